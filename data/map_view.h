#pragma once
// The map view window: the view centre, the statics block window around it, the land cut, and the
// queries that follow the facet wrap (distance, line of sight, the world reset, picking).

#include <cstdint>

class CWorldObject;

constexpr int kViewLandRadius = 18;
constexpr int kStaticsWindowBlocks = 6;
constexpr int kNoStaticsWindow = -9999;

struct MapViewState {
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t centerZ = 0;
    int32_t windowBlockX = kNoStaticsWindow;
    int32_t windowBlockY = kNoStaticsWindow;
    int32_t loadedBlocks[kStaticsWindowBlocks * kStaticsWindowBlocks];
    int32_t regionByte = -1;
    int32_t mapAreaLeft = 0;
    int32_t mapAreaTop = 0;
    int32_t mapAreaWidth = 0;
    int32_t mapAreaHeight = 0;
    bool landCut = false;
    int32_t landCutZ = 0;
    MapViewState()
    {
        for (int32_t& block : loadedBlocks)
            block = -1;
    }
};

MapViewState& GetMapViewState();

struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct MapPoint3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// Forgets every loaded block and rebuilds the draw grid.
void ResetMapBlockWindow();
// Sets the centre (x = -1 keeps it), remembers the region byte and, with the player in the world,
// rebuilds the view.
void SetViewCenter(int x, int y, int z, int regionByte);
// Moves the centre, wrapping at the facet edges, and rebuilds the view.
void MoveViewCenter(int dx, int dy, int z);
void RebuildView();
void LoadStaticsWindow();
// Adds (dx, dy) to every object filed in the draw grid and files each again.
void ShiftWorldObjects(int dx, int dy);
// The tile distance, or 9999 when one point lies in the wrapping part and the other does not.
int GetWrappedTileDistance(MapPoint a, MapPoint b);
int GetWrappedTileDistanceTo(MapPoint a, int x, int y);
// 1 when no object between the two points has a tile flag of the mask, else 0.
int HasLineOfSight(MapPoint3 from, MapPoint3 to, uint32_t flagMask);
// Destroys every world object but the player.
void DeleteWorldObjectsExceptPlayer();
// The selectable object under a game-area point, or null.
CWorldObject* PickSelectableObjectAt(int screenX, int screenY, bool widen);
// Test support: the state of a fresh start.
void ResetMapViewStateForTest();
