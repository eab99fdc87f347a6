#pragma once
// Land tiles: a flat diamond at one height, or one stretched over the four corner heights of its cell.

#include <cstdint>

#include "render/world_object.h"

class CLandTile : public CWorldObject {
public:
    CLandTile() = default;

    // Stores graphic and position; the graphic passes through the art remap table for drawing.
    void SetTile(int graphic, int x, int y, int z);

    // Returns the tile to its pool.
    void Destroy() override;
    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    bool IsLand() const override { return true; }
    bool IsHidden() const override { return m_placed == 0; }

    uint16_t m_graphic = 0;
    uint16_t m_drawGraphic = 0;
};

class CStretchedLandTile : public CLandTile {
public:
    CStretchedLandTile() = default;

    void SetTile(int graphic, int x, int y, int z, const int8_t corners[4]);

    void Destroy() override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    bool IsStretchedLand() const override { return true; }
    // The centre height by the quad's split diagonal; it is also the tile's sort key (less one).
    int GetSurfaceZ() const override;
    // The lowest corner.
    int GetMinZ() const override;
    // The height halfway along the edge toward a direction (a corner for the diagonals).
    int GetZAtBorderPoint(int direction) const override;
    // True when corner 2 stands 11 or more above corner 0: the tile faces away and is not drawn.
    bool IsBackFacing() const { return m_corners[2] >= m_corners[0] + 11; }

    int8_t m_corners[4] = { 0, 0, 0, 0 };
};
