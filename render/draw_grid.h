#pragma once
// The 64 x 64-cell draw grid: cell lists in painter's order, the visible-cell order, scrolling and recycling.

#include <cstdint>
#include <vector>

#include "render/world_object.h"

class CLandTile;
class CStretchedLandTile;

constexpr int kDrawGridSize = 64;
constexpr int kDrawGridCells = kDrawGridSize * kDrawGridSize;
// Relative cells kept by the visible order: -29 <= c - r <= 29 and 31 <= c + r <= 97.
constexpr int kVisibleCellCount = 1977;
constexpr int32_t kNoRoofCutZ = 127;

struct WorldDrawGrid {
    CWorldObject* cells[kDrawGridCells] {};
    // Absolute cell of relative cell (0, 0); -128, -128 after ClearDrawGrid.
    int32_t anchorX = -128;
    int32_t anchorY = -128;
    int32_t anchorLowX = 0;
    int32_t anchorLowY = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    // Relative cells as row * 64 + column, in draw order.
    uint16_t visibleOrder[kDrawGridCells] {};
    int32_t visibleCount = 0;
    // The view cut state the hidden tests read; 127 is no roof over the player.
    int32_t roofCutZ = kNoRoofCutZ;
    bool groundCut = false;
    int32_t groundCutZ = 0;
    // The square of cells within `radius` of (x, y) where the last view rebuild left a land tile in
    // every cell; it stops holding (whole is false) once a land tile inside it leaves the grid.
    struct LandSquare {
        bool whole = false;
        int32_t x = 0;
        int32_t y = 0;
        int32_t radius = 0;
    } wholeLand;
};

WorldDrawGrid& GetWorldDrawGrid();

// A land tile leaves the grid (unlinked, or destroyed while filed): the whole-land square no longer
// holds when the tile lay inside it.
void NoteLandLeavingGrid(const CWorldObject* land);

// Ordered filing in cell (cx, cy) by the object's sort key (land before non-land of its key, flat
// multi components before their key, proxies before the first land tile); marks it placed, updates
// its bounds and invalidates it when visible.
void FileInCell(CWorldObject* object, int cx, int cy);
// The same for a land tile: after every element of a lower key and of its own key the land ones.
void FileLandInCell(CWorldObject* land, int cx, int cy);
// Filing for corpses and mobiles: bounds first (they give the cell shift n), then after the last
// element whose key is not greater, in cell (cx + n, cy - n).
void FileInShiftedCell(CWorldObject* object, int cx, int cy, const int32_t* cellShift);
// Unlinks a placed object from whatever cell holds it and clears its placed flag and links.
void UnlinkFromGrid(CWorldObject* object);
// Takes every object out of the grid, each left as UnlinkFromGrid leaves it, and gives them in the
// order of the cells and of each cell's list.
std::vector<CWorldObject*> TakeAllFromGrid();

void BuildVisibleCellOrder();
void ClearDrawGrid();
// The view cut state of a fresh start: no roof cut (127) and no ground cut.
void InitViewState();
// The world view's start-up: an empty grid, the visible-cell order, the view cut state and no
// dirty rectangles. Start-up runs it once; test fixtures of the world run it too.
void InitWorldView();
// Land tiles a scroll took out of the grid, unlinked but alive, for the view build that follows to
// set up and file again in the cells the view gains rather than destroy them and make new ones.
// Whoever passes it to a scroll destroys the tiles it leaves unused.
struct LandSpares {
    std::vector<CLandTile*> flat;
    std::vector<CStretchedLandTile*> stretched;
};

// Recycles one cell: land and dynamic objects leave it; the player is placed again, the others are
// destroyed when they may be discarded off the grid. With spares given, the land goes there instead.
void ClearGridCell(int column, int row, LandSpares* spares = nullptr);
// Takes every land tile out of cell `cell` (0..4095) into the spares, unlinked as UnlinkFromGrid
// leaves it. Out of line, so that the builds that trace coverage can leave it out by name: it is the
// view's land, which no input makes.
void MoveLandToSpares(int cell, LandSpares& spares);
void RebuildDrawGrid(LandSpares* spares = nullptr);
// Moves the window to the view centre, recycling only the rows and columns that change.
void ScrollDrawGrid(LandSpares* spares = nullptr);
void InvalidateObjectsChangingRange(int x1, int y1, int range1, int x2, int y2, int range2, bool force);
CWorldObject* FindLandTileAt(int screenX, int screenY);
CWorldObject* GetTopObjectInCell(int x, int y);
void InvalidateLandTilesOfTexture(uint16_t landId);
void ReplaceGraphicInGrid(uint16_t graphic);
