/*
 * Builds the tile data and the map that the path tests walk on. Two predicates, one for the maze
 * and one for the ring round the walled-in goal, meet in IsPathMapWall, and PathMap puts a wall
 * static on each cell where it holds. A test that asks the same predicate therefore agrees with
 * the placed walls.
 */
#include "testkit/worldkit/path_maps.h"

#include <cstdlib>

#include "testkit/worldkit/map_world.h"

namespace worldkit {

namespace {
    constexpr uint16_t kGrass = 3;
    constexpr uint16_t kWall = 1001;

    bool IsMazeWall(int x, int y)
    {
        const int dx = x - kMaze.cx;
        const int dy = y - kMaze.cy;
        if (std::abs(dx) > kMazeRadius || std::abs(dy) > kMazeRadius)
            return false;
        if (std::abs(dx) == kMazeRadius || std::abs(dy) == kMazeRadius)
            return true;
        // Inner walls every third row, open at the right end, then the left, and so on.
        const int row = dy + kMazeRadius;
        // Rows 0 and 24 are the outer wall and have returned already, so rows 3, 6 and so on to 21
        // give the seven inner walls.
        if (row % 3 != 0)
            return false;
        const int wall = row / 3;
        // The gap is the one cell next to the outer wall: wall 1 (y 91) opens at x 43, wall 2 (y
        // 94) at x 21.
        const int gap = (wall % 2 == 1) ? kMazeRadius - 1 : -(kMazeRadius - 1);
        return dx != gap;
    }

    bool IsRingWall(int x, int y)
    {
        const int dx = std::abs(x - kWalledIn.cx);
        const int dy = std::abs(y - kWalledIn.cy);
        // The outline of a 7 by 7 square, corners included, so no diagonal step slips out.
        return (dx == 3 && dy <= 3) || (dy == 3 && dx <= 3);
    }
} // namespace

datakit::TileDataBuilder PathTiles()
{
    datakit::TileDataBuilder t;
    t.Land(kGrass) = { 0, 1, "grass" };
    t.Static(kWall) = { 0x40, 255, 0, 0, 0, 0, 0, 20, "wall" };
    t.Static(kPathFloor) = { 0x200, 255, 0, 0, 0, 0, 0, 0, "floor" };
    return t;
}

bool IsPathMapWall(int x, int y) { return IsMazeWall(x, y) || IsRingWall(x, y); }

datakit::FacetMapBuilder PathMap()
{
    datakit::FacetMapBuilder m(kMapWorldWidth, kMapWorldHeight, kGrass, 0);
    // The last wall row is y 173, the ring's lower edge, so 256 rows take in both areas.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < kMapWorldWidth; ++x)
            if (IsPathMapWall(x, y))
                m.AddStatic(x, y, kWall, 0);
    return m;
}

} // namespace worldkit
