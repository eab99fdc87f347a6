#pragma once
// The walk test: whether the player may step from one cell into the next and at which height the
// step ends, from the land, statics, server items and mobiles of the cells; and the land heights
// that a walking mobile is drawn at.

#include <cstdint>

class CWorldObject;

// Cell deltas of the directions 0 (north) to 7, clockwise. Ten entries: the last two repeat
// directions 0 and 1, so that d + 1 can be looked up for d = 7 without a wrap.
constexpr int kWalkDeltaX[10] = { 0, 1, 1, 1, 0, -1, -1, -1, 0, 1 };
constexpr int kWalkDeltaY[10] = { -1, -1, 0, 1, 1, 1, 0, -1, -1, -1 };

// Record flags.
constexpr uint16_t kSurfaceBlocks = 0x1;
constexpr uint16_t kSurfaceStandable = 0x2;
constexpr uint16_t kSurfaceBridge = 0x4;

// One object of a cell as the walk test sees it. Left without initialisers: the test fills
// buffers of 257 of them many times per path search, and only the part it fills is read.
struct CellSurfaceRecord {
    uint16_t flags;
    int16_t lowZ;
    int16_t topZ;
    uint16_t height;
    // The object it came from; null for mobiles and the sky.
    CWorldObject* object;
};

// A cell yields at most this many records; the step test appends the sky above them.
constexpr int kMaxCellSurfaces = 256;

enum class WalkMode { OnFoot, Ghost, Sea };

// The land height of a step phase: 0 the centre, 1 halfway from the centre to the border point
// toward the direction, 2 the border point; any other phase the centre. Corners as in
// GetCornerHeights; split is the land quad's diagonal test.
int GetLandCornerZ(const int8_t corners[4], bool split, int phase, int direction);
// True when |c1 - c3| >= |c0 - c2|: the quad is split along its other diagonal.
bool IsLandQuadSplitOnOtherDiagonal(const int8_t corners[4]);
int GetLandCentreZ(const int8_t corners[4]);
int GetLandBorderZ(const int8_t corners[4], int direction);

// Fills at most kMaxCellSurfaces records of cell (x, y) from the draw grid and the mobile list;
// returns the count.
int CollectCellSurfaces(CellSurfaceRecord* records, int x, int y, WalkMode mode);
// While the memo is open, each cell's records are collected once and given again on later asks: a
// path search tests the same cells many times over (every node's cell once for each of its
// neighbours), and nothing moves while it runs. Whoever opens it closes it before the world
// changes.
void OpenCellSurfaceMemo();
void CloseCellSurfaceMemo();
// Sort order: low z ascending, then height ascending.
bool CompareCellSurfaces(const CellSurfaceRecord& a, const CellSurfaceRecord& b);
// The height range reachable from the cell the mover stands on; (x, y) is the cell it steps to.
void GetStandingRange(int* low, int* high, int x, int y, int z, int direction, WalkMode mode);
// The player's walk mode: ghost when dead (or body 987), sea on a sea mount, else on foot.
WalkMode GetPlayerWalkMode();
// Whether the player at height z can step onto (x, y) coming in the direction, and at which height.
bool CanStepTo(int x, int y, int z, int direction, int* newZ);
// Where the player's next step starts: the view centre advanced by the queued moves that the
// server has not confirmed yet, at the height of the last of them.
void GetWalkStart(int* x, int* y, int* z);
// The test of the player's next queued step. With allowMove false only a turn is asked for. A
// diagonal that is not clear on both sides may become the free orthogonal step (direction is
// changed). True when a step or a turn is to be queued.
bool CheckWalkStep(int* direction, int* newZ, bool allowMove);
