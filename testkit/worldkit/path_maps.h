#pragma once
// Three areas of one small data-kit map for the path search: an open field, a maze of corridors
// two cells wide, and a goal walled in on every side. Each area fits the 64-cell draw grid round
// its centre.

#include "testkit/datakit/datakit.h"
#include "testkit/datakit/map_writer.h"

namespace worldkit {

struct PathArea {
    int cx;
    int cy;
};
constexpr PathArea kOpenField { 32, 32 };
constexpr PathArea kMaze { 32, 100 };
constexpr PathArea kWalledIn { 32, 170 };
// The maze: a square of walls 12 cells round its centre with seven inner walls, each open at one
// end, the ends alternating; the way from the top-left corner to the bottom-left one runs through
// every corridor.
constexpr int kMazeRadius = 12;
// A floor tile (surface, flat) the tests may place.
constexpr int kPathFloor = 1000;

datakit::TileDataBuilder PathTiles();
datakit::FacetMapBuilder PathMap();
// True where PathMap puts a wall.
bool IsPathMapWall(int x, int y);

} // namespace worldkit
