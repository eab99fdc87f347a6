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
    // The land diamond, grey while the player is dead or the tile is out of range with range
    // colouring on; graphic 2 is never drawn.
    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    bool IsLand() const override { return true; }
    // Not placed, or above the ground cut.
    bool IsHidden() const override;

    uint16_t m_graphic = 0;
    uint16_t m_drawGraphic = 0;
};

class CStretchedLandTile : public CLandTile {
public:
    CStretchedLandTile() = default;

    // Stores graphic, position and corner heights; works out the vertex light from the map's
    // corner heights round the cell, the split into two triangles and their highest corners.
    void SetTile(int graphic, int x, int y, int z, const int8_t corners[4]);

    void Destroy() override;
    // The texture stretched over the two triangles, lit by the vertex light.
    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    bool IsStretchedLand() const override { return true; }
    // Not placed, or both triangles' highest corners above the ground cut.
    bool IsHidden() const override;
    // The centre height by the quad's split diagonal; it is also the tile's sort key (less one).
    int GetSurfaceZ() const override;
    // The lowest corner.
    int GetMinZ() const override;
    // The height halfway along the edge toward a direction (a corner for the diagonals).
    int GetZAtBorderPoint(int direction) const override;
    // True when corner 2 stands 11 or more above corner 0: the tile faces away and is not drawn.
    bool IsBackFacing() const { return m_corners[2] >= m_corners[0] + 11; }

    // Darkness 0..15 at each corner, from the slope of the four cells that share it.
    int32_t m_vertexLight[4] = { 0, 0, 0, 0 };
    int32_t m_triangles[2][3] = { { 0, 1, 2 }, { 2, 3, 0 } };
    int32_t m_highestCorner[2] = { 0, 0 };
    int8_t m_corners[4] = { 0, 0, 0, 0 };
    uint8_t m_backFacing = 0;
};

// The darkness of a land corner from the averaged normals of the four cells round it, each cell's
// normal taken from its corner heights: (88 (h3 - h1), 88 (h0 - h2), 968). Flat ground gives 5.
int ComputeVertexLight(const int8_t (&cellCorners)[4][4]);
