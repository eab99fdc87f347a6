#pragma once
// Band proxies: the lower part of a tall or lying figure is drawn again, 44 rows at a time, from
// cells further down the screen, so that it covers what stands in front of its own cell.

#include <cstdint>

#include "render/world_object.h"

class CContainerItem;

class CDrawProxy : public CWorldObject {
public:
    // Files a proxy for rows [bandTop, bandBottom) of the owner (scroll space) in cell (cellX,
    // cellY) and puts it at the head of the owner's proxy list. An ownerless proxy is fatal.
    CDrawProxy(int cellX, int cellY, int bandTop, int bandBottom, CContainerItem* owner);
    ~CDrawProxy() override;

    // Unlinks the proxy from its owner's list and from the grid, and deletes it.
    void Destroy() override;
    // The owner's Draw with the clip narrowed to the band.
    void Draw(const WorldRect& clip) override;
    // The rectangle is set once, at filing.
    void UpdateBounds() override { }
    bool IsDrawProxy() const override { return true; }
    bool IsHidden() const override;

    CContainerItem* Owner() const { return m_owner; }
    CDrawProxy* NextOfOwner() const { return m_nextProxy; }

private:
    int32_t m_bandTop;
    int32_t m_bandBottom;
    CContainerItem* m_owner;
    CDrawProxy* m_nextProxy = nullptr;
    CDrawProxy* m_prevProxy = nullptr;
};

// Set while a proxy draws its owner; the owner then draws only what the band's clip lets through
// instead of cutting itself at its foot line.
bool IsDrawingThroughProxy();

// Destroys every proxy of the owner.
void DestroyDrawProxies(CContainerItem* owner);
// Files the band proxies of a placed mobile or corpse: one per 44 rows from its foot line to the
// bottom of its rectangle, band k in cell (cellX + n + k, cellY - n + k), n being its cell shift.
// With `mountBand` one more band of rows foot - 22 .. foot + 22 goes first, at (cellX + n + 1,
// cellY - n + 1).
void CreateDrawProxies(CContainerItem* owner, int cellX, int cellY, bool mountBand);
