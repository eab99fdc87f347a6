#pragma once
// CWorldObject: the base of everything filed in the 64 x 64-cell draw grid, with its 25 operations.

#include <cstdint>

#include "render/dirty_rects.h"

class CWorldObject {
public:
    CWorldObject();
    virtual ~CWorldObject();
    CWorldObject(const CWorldObject&) = delete;
    CWorldObject& operator=(const CWorldObject&) = delete;

    // Ends the object's life: deletes it, or returns it to its pool in the pooled classes.
    virtual void Destroy();
    virtual void Draw(const WorldRect& clip) = 0;
    virtual void UpdateBounds() = 0;
    // Files the object in its cell by its sort key; an object already placed is taken out first.
    virtual void PlaceInGrid();
    // Invalidates and unlinks the object from its cell; nothing when it is not placed.
    virtual void RemoveFromGrid();
    virtual bool IsGameObject() const { return false; }
    virtual bool IsLand() const { return false; }
    virtual bool IsStretchedLand() const { return false; }
    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsDynamic() const { return true; }
    virtual bool HasCellShift() const { return false; }
    virtual bool IsEffect() const { return false; }
    virtual bool IsDrawProxy() const { return false; }
    virtual bool IsHidden() const { return m_placed == 0; }
    virtual uint32_t GetTileFlags() const { return 0; }
    virtual int GetSurfaceZ() const { return m_z; }
    virtual int GetMinZ() const { return m_z; }
    virtual int GetZAtBorderPoint(int /*point*/) const { return m_z; }
    virtual void RemoveFromWorld() { }
    virtual bool IsWithinRange(int range, int x, int y) const;
    virtual bool IsWithinRangeOfPlayer(int range) const;
    virtual bool IsInUpdateRange() const;
    virtual bool CanDiscardOffGrid() const { return true; }

    // (x - y + W) * 22 - scroll x and (x + y) * 22 - 4z - scroll y + 20.
    int GetScreenX() const;
    int GetScreenY() const;
    // The cell the object is filed in while placed (0..4095), -1 otherwise.
    int GetFiledCell() const { return m_filedCell; }

    // Read by IsLiveObject; kLivenessGuard from construction until destruction.
    uint32_t m_guard;
    WorldRect m_bounds {};
    CWorldObject* m_next = nullptr;
    CWorldObject* m_prev = nullptr;
    int32_t m_placed = 0;
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_z = 0;
    int32_t m_columnKey = 0;
    int32_t m_depthKey = 0;
    int32_t m_sortKey = 0;

protected:
    // Stores the column and depth keys of the object's position.
    void ComputePlacementKeys();

private:
    // The draw grid's filing and unlinking keep the cell up to date.
    friend struct DrawGridLinks;
    int m_filedCell = -1;
};

// The facet width W used by the column key.
int GetDrawFacetWidth();

// Inlined into every placement: a call cost more than its two sums, on every tile a view build files.
[[gnu::always_inline]] inline void CWorldObject::ComputePlacementKeys()
{
    m_columnKey = m_x - m_y + GetDrawFacetWidth();
    m_depthKey = m_x + m_y;
}

// Invalidates the object's rectangle (bounds minus scroll); nothing for null, the freed fill or an
// object that is not placed.
void InvalidateWorldObject(const CWorldObject* object);

// The cell of (x, y): (y & 63) * 64 + (x & 63).
constexpr int DrawGridCellIndex(int x, int y) { return ((y & 63) << 6) + (x & 63); }

// The screen centre of a cell's diamond at altitude 0.
void TileToScreen(int x, int y, int* screenX, int* screenY);
