// The height a walking mobile is drawn at, from the surface it walks on (land corners, stairs, the
// top of an item) and its fall, and the player's view scroll.

#include <algorithm>

#include "data/map.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "world/movement/walk_queue.h"
#include "world/movement/walk_test.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

// Stair tile flags: the side the stairs rise toward.
constexpr uint32_t kStairDirectionMask = 0xC0000000;

struct StepPlace {
    int x = 0;
    int y = 0;
    int z = 0;
    int phase = 0;
    int direction = 0;
};

// The first object of the cell whose surface is at the height: land or a game object other than
// a mobile (a mobile's top is never a floor).
CWorldObject* FindSurfaceAt(int x, int y, int z)
{
    for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next) {
        if (e->IsMobile() || !(e->IsLand() || e->IsGameObject()))
            continue;
        if (e->GetSurfaceZ() == z)
            return e;
    }
    return nullptr;
}

int StairRisingDirection(uint32_t flags)
{
    switch (flags & kStairDirectionMask) {
    case 0x40000000:
        return 2;
    case 0x80000000:
        return 6;
    case 0xC0000000:
        return 4;
    default:
        return 0;
    }
}

int StairHeight(const CStaticItem* stairs, int phase, int direction)
{
    const int h = stairs->GetTileHeight();
    const int b = stairs->m_z;
    const int relative = (direction - StairRisingDirection(stairs->GetTileFlags())) & 7;
    const bool up = relative == 7 || relative == 0 || relative == 1;
    const bool down = relative == 3 || relative == 4 || relative == 5;
    if (up && phase == 1)
        return b + h - (h >> 2);
    if (up && phase == 2)
        return b + h;
    if (down && phase == 1)
        return b + (h >> 2);
    if (down && phase == 2)
        return b;
    return b + (h >> 1);
}

// Steps 2 to 5 of the draw height: `fallHeight` is used while falling on land or an item.
int SurfaceDrawZ(const StepPlace& at, bool falling, int fallHeight)
{
    CWorldObject* surface = FindSurfaceAt(at.x, at.y, at.z);
    if (!surface || surface->IsLand()) {
        if (falling)
            return fallHeight;
        if (!surface)
            return at.z;
        const int8_t* corners = GetCornerHeights(at.x, at.y);
        return GetLandCornerZ(corners, IsLandQuadSplitOnOtherDiagonal(corners), at.phase, at.direction);
    }
    auto* item = static_cast<CStaticItem*>(surface);
    if (item->GetTileFlags() & kTileFlagBridge)
        return StairHeight(item, at.phase, at.direction);
    return falling ? fallHeight : surface->GetSurfaceZ();
}

// start + (end - start) * done / span, the product first; a span below 1 counts as 1.
int Interpolate(int start, int end, int done, int span) { return start + (end - start) * done / std::max(span, 1); }

} // namespace

void CMobile::ComputeStepDrawZ()
{
    const int n = GetStepTime();
    const int p = m_stepCountdown;
    const int facing = m_direction & 7;
    StepPlace at { m_x, m_y, m_z, 0, facing };
    if (p > n / 2) {
        at = { m_previousX, m_previousY, m_previousZ, n - p, facing };
    } else if (p > 0) {
        at = { m_x, m_y, m_z, p, (facing + 4) & 7 };
    }
    const bool falling = m_dropStep != 0;
    const int start = m_z + m_dropSize;
    const int done = n - p;
    const int fallHeight = done < 2 ? start : Interpolate(start, m_z, done - 2, n - 2);
    m_drawZ = SurfaceDrawZ(at, falling, fallHeight);
}

void CPlayerMobile::ComputeStepDrawZ()
{
    const WalkState& walk = GetWalkState();
    const int k = walk.framesIntoStep;
    const int facing = m_direction & 7;
    StepPlace at { m_x, m_y, m_z, k, facing };
    const WalkQueue& q = walk.queue;
    if (k >= 3 && q.nextIndex < q.count) {
        const WalkStep& step = q.steps[q.nextIndex];
        at = { m_x + kWalkDeltaX[step.direction & 7], m_y + kWalkDeltaY[step.direction & 7], step.newZ, 4 - k,
            (facing + 4) & 7 };
    }
    const int fallHeight
        = k < 2 ? walk.fallStartZ : Interpolate(walk.fallStartZ, walk.fallEndZ, k - 2, walk.framesOfStep - 2);
    m_drawZ = SurfaceDrawZ(at, walk.falling, fallHeight);

    WorldDrawGrid& grid = GetWorldDrawGrid();
    grid.scrollX = (m_x - m_y + GetDrawFacetWidth()) * 22 - (GetGameWindowHalfWidth() - 1) + walk.scrollOffsetX;
    grid.scrollY = (m_x + m_y) * 22 - 4 * m_drawZ - (GetGameWindowHalfHeight() - 23) + walk.scrollOffsetY;
}
