#pragma once
// CHousePreviewItem: the designer's floor marker, a translucent floor tile on an empty cell of an
// upper floor of the house being designed. An ordinary static item otherwise, owned by the
// designer's marker list; whoever destroys one, the list forgets it.

#include <cstddef>
#include <cstdint>

#include "world/world_objects.h"

class CHousePreviewItem final : public CStaticItem {
public:
    static constexpr int kMarkerGraphic = 1174;

    // Graphic 1174 (through the art remap table), the hue, placed in the world at (x, y, z).
    CHousePreviewItem(int x, int y, int z, uint16_t hue);
    ~CHousePreviewItem() override;

    void Destroy() override { delete this; }
    bool IsDesignerFloorMarker() const override { return true; }
    // Drawn as a static item, always translucent.
    void Draw(const WorldRect& clip) override;

    // Where the marker stands in the designer's list; kNoSlot outside it.
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    size_t m_markerSlot = kNoSlot;
};
