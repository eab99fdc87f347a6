/*
 * Decides whether the player can step from one cell into a neighbouring one and at what height the
 * step ends. Each object of a cell is reduced to a record with a low z, a top z and flags.
 * GetStandingRange takes the heights within reach from the cell being left, and CanStepTo searches
 * the sorted records of the target cell for a free gap with a surface under it. CheckWalkStep
 * builds on both: it starts where the queued steps will leave the player and settles diagonals by
 * testing the directions on either side. Cells are collected through one shared memo, which
 * answers from old readings while it is open, so the world must stand still until it is closed.
 */
#include "world/movement/walk_test.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/facets.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "housing/house_designer.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "world/movement/walk_queue.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kLandFlagImpassable = 0x40;
constexpr uint32_t kFlagWet = 0x80;
constexpr uint32_t kFlagBridge = 0x400;
constexpr uint32_t kFlagDoor = 0x20000000;
constexpr int kSeaMountGraphic = 16051;
constexpr int kGhostBody = 987;
// The sky above every cell: nothing stands higher.
constexpr CellSurfaceRecord kSky { kSurfaceBlocks, 128, 128, 128, nullptr };

// Land with these graphics yields no record, so it neither blocks nor carries anyone; the cell is
// judged by whatever else stands in it.
bool IsVoidLand(int graphic) { return graphic == 2 || (graphic >= 430 && graphic <= 437) || graphic == 475; }

// A ghost passes what the living cannot: these graphics, movable items and doors.
bool IsGhostPassable(const CStaticItem* item, uint32_t tileFlags)
{
    const int g = item->m_graphic;
    if (g == 1682 || g == 1781 || g == 1782 || g == 2118 || g == 2163)
        return true;
    // IsDynamic has to be asked first, because the downcast is only valid for a dynamic item.
    if (item->IsDynamic() && static_cast<const CDynamicItem*>(item)->IsMovable())
        return true;
    return (tileFlags & kFlagDoor) != 0;
}

// Land blocks in every mode; the mode only decides whether one may also stand on it. At sea that
// takes the wet flag, otherwise the absence of the impassable flag. A graphic without tile data
// counts as having no flags: walkable on foot, a bare obstacle at sea.
uint16_t LandFlags(const CLandTile* land, WalkMode mode)
{
    const LandTileData* data = GetLandTileData(land->m_graphic & 0x7FFF);
    const uint32_t flags = data ? data->flags : 0;
    if (mode == WalkMode::Sea)
        return (flags & kFlagWet) ? (kSurfaceBlocks | kSurfaceStandable | kSurfaceBridge) : kSurfaceBlocks;
    return (flags & kLandFlagImpassable) ? kSurfaceBlocks : (kSurfaceBlocks | kSurfaceStandable | kSurfaceBridge);
}

uint16_t ItemFlags(const CStaticItem* item, WalkMode mode)
{
    const uint32_t f = item->GetTileFlags();
    // At sea an item never blocks: a wet one can be stood on, and any other gives 0, which makes
    // ReadCellSurfaces leave it out.
    if (mode == WalkMode::Sea)
        return (f & kFlagWet) ? (kSurfaceStandable | kSurfaceBridge) : 0;
    uint16_t flags = 0;
    if (f & (kTileFlagImpassable | kTileFlagSurface))
        flags = kSurfaceBlocks;
    // Impassable wins over surface: an item with both flags only blocks. One with the bridge flag
    // alone can be climbed but does not close the space it fills.
    if (!(f & kTileFlagImpassable)) {
        if (f & kTileFlagSurface)
            flags |= kSurfaceStandable;
        if (f & kFlagBridge)
            flags |= kSurfaceBridge;
    }
    if (mode == WalkMode::Ghost && IsGhostPassable(item, f))
        flags &= ~kSurfaceBlocks;
    // Only the blocking bit goes, for graphic 130 and for 14662 to 14692. An impassable item is
    // left with 0 and drops out of the cell.
    if (item->IsDynamic() && ((item->m_graphic > 14661 && item->m_graphic <= 14692) || item->m_graphic == 130))
        flags &= ~kSurfaceBlocks;
    return flags;
}

// Record heights are 16 bits wide. Clamping turns 40000 into 32767, where a plain cast would wrap
// it to -25536.
int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// The cells collected while the memo is open: their records one after another in one store, found
// through an open-addressed table whose slots of earlier openings are told apart by generation, so
// opening clears nothing. Past half full, cells are collected afresh instead of kept.
class CellSurfaceMemo {
public:
    void Open()
    {
        // The table is allocated by the first opening, so Find and Keep must not run before it;
        // CollectCellSurfaces sees to that by asking IsOpen.
        if (m_slots.empty())
            m_slots.resize(kCapacity);
        // When the counter wraps to 0, old slots could carry the numbers about to be used again.
        // They are all reset to 0 and counting restarts at 1, which no slot then holds.
        if (++m_generation == 0) {
            for (Slot& s : m_slots)
                s.generation = 0;
            m_generation = 1;
        }
        m_cells = 0;
        m_records.clear();
        m_open = true;
    }
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    // The kept records of a cell, or -1 when it has none yet.
    int Find(CellSurfaceRecord* records, int x, int y, WalkMode mode) const
    {
        // Linear probing from the hashed slot. A slot of another generation counts as free and
        // ends the search; since Keep fills at most half the table, there is always one to stop
        // at.
        for (size_t i = Hash(x, y);; i = (i + 1) & (kCapacity - 1)) {
            const Slot& s = m_slots[i];
            if (s.generation != m_generation)
                return -1;
            if (s.x == x && s.y == y && s.mode == mode) {
                std::copy_n(m_records.begin() + s.first, s.count, records);
                // May be 0: a cell found empty is remembered too, which is why a miss is told by
                // -1.
                return s.count;
            }
        }
    }
    // Expects that Find has just missed for the same cell and mode: it takes the first free slot
    // without looking for a duplicate.
    void Keep(const CellSurfaceRecord* records, int count, int x, int y, WalkMode mode)
    {
        if (m_cells >= kCapacity / 2)
            return;
        size_t i = Hash(x, y);
        while (m_slots[i].generation == m_generation)
            i = (i + 1) & (kCapacity - 1);
        // The size of m_records is taken before the insert below, so it is the index of this
        // cell's first record.
        m_slots[i] = { x, y, mode, m_generation, static_cast<uint32_t>(m_records.size()), count };
        m_records.insert(m_records.end(), records, records + count);
        ++m_cells;
    }

private:
    static constexpr size_t kCapacity = 1u << 16;
    // The mode is part of the key because the same object gets different flags in each mode.
    struct Slot {
        int32_t x = 0;
        int32_t y = 0;
        WalkMode mode = WalkMode::OnFoot;
        uint32_t generation = 0;
        uint32_t first = 0;
        int32_t count = 0;
    };
    static size_t Hash(int x, int y)
    {
        // The casts through uint32_t keep the sign bits of a negative y out of the half that holds
        // x.
        const uint64_t key = (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (kCapacity - 1);
    }
    std::vector<Slot> m_slots;
    std::vector<CellSurfaceRecord> m_records;
    size_t m_cells = 0;
    uint32_t m_generation = 0;
    bool m_open = false;
};

CellSurfaceMemo g_memo;

} // namespace

// ---- Land heights ----

bool IsLandQuadSplitOnOtherDiagonal(const int8_t c[4]) { return std::abs(c[1] - c[3]) >= std::abs(c[0] - c[2]); }

// The centre is the middle of the diagonal whose ends differ less, with corners 0 and 2 taken on a
// tie. Corners 0, 10, 4, 2 differ by 8 and by 4, so the centre is (0 + 4) >> 1 = 2. The shift
// rounds down: a sum of -3 gives -2.
int GetLandCentreZ(const int8_t c[4])
{
    return IsLandQuadSplitOnOtherDiagonal(c) ? (c[0] + c[2]) >> 1 : (c[1] + c[3]) >> 1;
}

// Even directions cross an edge and average its two corners; odd ones point at a corner and take
// its height. The default can only be direction 7.
int GetLandBorderZ(const int8_t c[4], int direction)
{
    switch (direction & 7) {
    case 0:
        return (c[0] + c[1]) >> 1;
    case 1:
        return c[1];
    case 2:
        return (c[1] + c[2]) >> 1;
    case 3:
        return c[2];
    case 4:
        return (c[2] + c[3]) >> 1;
    case 5:
        return c[3];
    case 6:
        return (c[3] + c[0]) >> 1;
    default:
        return c[0];
    }
}

int GetLandCornerZ(const int8_t corners[4], bool split, int phase, int direction)
{
    // With corners 0, 10, 4, 2 and direction 2 the centre is 2 and the border 7, so phase 1 gives
    // 4.
    const int centre = split ? (corners[0] + corners[2]) >> 1 : (corners[1] + corners[3]) >> 1;
    if (phase == 1)
        return (centre + GetLandBorderZ(corners, direction)) >> 1;
    if (phase == 2)
        return GetLandBorderZ(corners, direction);
    return centre;
}

// ---- Collecting a cell ----

namespace {
int ReadCellSurfaces(CellSurfaceRecord* records, int x, int y, WalkMode mode)
{
    int count = 0;
    auto append = [&](const CellSurfaceRecord& r) {
        if (count < kMaxCellSurfaces)
            records[count++] = r;
    };
    // The cell list backwards from its top object; the grid is a ring, so this reads the objects
    // filed for this cell whichever side of the facet wrap their coordinates lie on.
    for (CWorldObject* e = GetTopObjectInCell(x, y); e && count < kMaxCellSurfaces; e = e->m_prev) {
        if (e->IsEffect())
            continue;
        if (e->IsLand()) {
            auto* land = static_cast<CLandTile*>(e);
            if (IsVoidLand(land->m_graphic))
                continue;
            const int low = e->GetMinZ();
            const int top = e->GetSurfaceZ();
            append({ LandFlags(land, mode), Clamp16(low), Clamp16(top), static_cast<uint16_t>(top - low), e });
            continue;
        }
        // Mobiles found in the grid are passed over; those that count as obstacles come from the
        // mobile list below.
        if (!e->IsGameObject() || e->IsPlayer() || e->IsMobile())
            continue;
        auto* item = static_cast<CStaticItem*>(e);
        const uint16_t flags = ItemFlags(item, mode);
        if (flags == 0)
            continue;
        append({ flags, item->m_z, Clamp16(item->GetSurfaceZ()), static_cast<uint16_t>(item->GetTileHeight()), e });
    }

    const CPlayerMobile* player = GetPlayer();
    // Other mobiles stand in the way only of a player on foot on facet 0, without flag 0x10 and
    // with stamina off its maximum. In all other cases the objects of the grid are the whole
    // answer.
    if (mode != WalkMode::OnFoot || !player || GetCurrentFacet() != 0 || (player->m_flags & 0x10)
        || player->m_stamina == player->m_staminaMax)
        return count;
    for (CMobile* m = GetWorldLists().mobileHead; m && count < kMaxCellSurfaces; m = m->m_mobileNext) {
        if (m == player || m->m_x != x || m->m_y != y || m->IsDead() || (m->m_flags & 0x10))
            continue;
        // The body is as high as the gap CanStepTo asks for. It only blocks, so no step can end on
        // top of it.
        append({ kSurfaceBlocks, m->m_z, Clamp16(m->m_z + 16), 16, nullptr });
    }
    return count;
}

} // namespace

void OpenCellSurfaceMemo() { g_memo.Open(); }
void CloseCellSurfaceMemo() { g_memo.Close(); }

int CollectCellSurfaces(CellSurfaceRecord* records, int x, int y, WalkMode mode)
{
    if (!g_memo.IsOpen())
        return ReadCellSurfaces(records, x, y, mode);
    if (const int kept = g_memo.Find(records, x, y, mode); kept >= 0)
        return kept;
    const int count = ReadCellSurfaces(records, x, y, mode);
    // Keep may decline when the table is half full; the caller's buffer is filled already, so the
    // answer is the same.
    g_memo.Keep(records, count, x, y, mode);
    return count;
}

bool CompareCellSurfaces(const CellSurfaceRecord& a, const CellSurfaceRecord& b)
{
    if (a.lowZ != b.lowZ)
        return a.lowZ < b.lowZ;
    return a.height < b.height;
}

// ---- Standing range and step test ----

void GetStandingRange(int* low, int* high, int x, int y, int z, int direction, WalkMode mode)
{
    const int d = direction & 7;
    CellSurfaceRecord records[kMaxCellSurfaces];
    // Going back by the direction's delta gives the cell the mover stands on. It is not wrapped
    // here: after a step east over the edge the target x is 0 and this asks for x -1.
    const int count = CollectCellSurfaces(records, x - kWalkDeltaX[d], y - kWalkDeltaY[d], mode);
    int lo = -128;
    int hi = z;
    for (int i = 0; i < count; ++i) {
        const CellSurfaceRecord& r = records[i];
        // Land counts by its height at the border being crossed. Standing at z 0 with that border
        // at 6, both bounds rise to 6 and *high ends at 8.
        if (r.object && r.object->IsLand() && r.topZ <= z) {
            const int border = r.object->GetZAtBorderPoint(d);
            lo = std::max(lo, border);
            hi = std::max(hi, border);
            continue;
        }
        if ((r.flags & kSurfaceBlocks) && r.topZ <= z && r.topZ > lo)
            lo = r.topZ;
        // A bridge topping out exactly underfoot widens the range to its foot and its full height.
        // A blocking one with low z 0, height 10 and top 5, stood on at 5, gives low 0 and high
        // 12.
        if ((r.flags & kSurfaceBridge) && r.topZ == z) {
            hi = std::max(hi, r.lowZ + r.height);
            lo = std::min(lo, static_cast<int>(r.lowZ));
        }
    }
    *low = lo;
    *high = hi + 2;
}

WalkMode GetPlayerWalkMode()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return WalkMode::OnFoot;
    // Death is tested before the mount, so a dead player is a ghost even on a sea mount.
    if (player->IsDead() || player->m_graphic == kGhostBody)
        return WalkMode::Ghost;
    if (player->IsMounted()) {
        const CDynamicItem* mount = player->GetLayer(kMountLayer);
        if (mount && mount->m_graphic == kSeaMountGraphic)
            return WalkMode::Sea;
    }
    return WalkMode::OnFoot;
}

// Goes up through the sorted records of the target cell and looks under each blocker for a gap of
// at least 16. Of the surfaces in such gaps that lie within reach, the one whose top is nearest
// the starting height wins. *newZ is written in every case and is -128 when no surface is found.
bool CanStepTo(int x, int y, int z, int direction, int* newZ)
{
    if (CHouseDesigner::IsActive()) {
        *newZ = z;
        return true;
    }
    const WalkMode mode = GetPlayerWalkMode();
    int low = 0;
    int high = 0;
    GetStandingRange(&low, &high, x, y, z, direction, mode);

    CellSurfaceRecord records[kMaxCellSurfaces + 1];
    const int count = CollectCellSurfaces(records, x, y, mode);
    // A cell holds a handful of records; an insertion sort keeps equal ones in collected order
    // without the buffer a library stable sort allocates.
    for (int i = 1; i < count; ++i) {
        const CellSurfaceRecord r = records[i];
        int j = i;
        for (; j > 0 && CompareCellSurfaces(r, records[j - 1]); --j)
            records[j] = records[j - 1];
        records[j] = r;
    }
    // Added after the sort so that it is last: it closes the gap above the topmost object. Above a
    // blocker with its top at 20 that gap is 108.
    records[count] = kSky;

    const int from = std::max(z, low);
    int best = 1000000;
    int result = -128;
    // Both track the highest blocking top passed so far, but floor starts at low, so that space
    // below the mover's reach does not count as a gap.
    int floor = low;
    int ceiling = -128;
    for (int b = 0; b <= count; ++b) {
        const CellSurfaceRecord& blocker = records[b];
        if (!(blocker.flags & kSurfaceBlocks))
            continue;
        // Take land at 0 under a solid item from 10 to 13. The gap of 10 is too small; then the
        // ceiling rises to 13, the land lies below it, and the sky's turn cannot choose it either.
        // With the item at 20 the step ends at 0.
        if (blocker.lowZ - floor >= 16) {
            for (int s = b - 1; s >= 0; --s) {
                const CellSurfaceRecord& surface = records[s];
                const bool standable = (surface.flags & kSurfaceStandable) != 0;
                const bool bridge = (surface.flags & kSurfaceBridge) != 0;
                if (!standable && !bridge)
                    continue;
                if (surface.topZ < ceiling || blocker.lowZ - surface.topZ < 16)
                    continue;
                // A plain surface needs its top within reach, a bridge only its foot. With high 2,
                // a bridge from 0 with its top at 5 is accepted and the step ends at 5.
                if (!((standable && surface.topZ <= high) || (bridge && surface.lowZ <= high)))
                    continue;
                const int distance = std::abs(from - surface.topZ);
                if (distance < best) {
                    best = distance;
                    result = surface.topZ;
                }
            }
        }
        floor = std::max(floor, static_cast<int>(blocker.topZ));
        ceiling = std::max(ceiling, static_cast<int>(blocker.topZ));
    }
    *newZ = result;
    return result != -128;
}

// ---- The player's next step ----

void GetWalkStart(int* x, int* y, int* z)
{
    const MapViewState& view = GetMapViewState();
    int sx = view.centerX;
    int sy = view.centerY;
    int sz = view.centerZ;
    const WalkQueue& queue = GetWalkState().queue;
    for (int i = 0; i < queue.count; ++i) {
        const WalkStep& step = queue.steps[i];
        // Turns do not move the start. From 100, 100 an unconfirmed move east, a turn and a move
        // in direction 3 give 102, 101.
        if (step.acknowledged || !step.IsMove())
            continue;
        sx += kWalkDeltaX[step.direction & 7];
        sy += kWalkDeltaY[step.direction & 7];
        sz = step.newZ;
    }
    *x = sx;
    *y = sy;
    *z = sz;
}

bool CheckWalkStep(int* direction, int* newZ, bool allowMove)
{
    const WalkQueue& queue = GetWalkState().queue;
    const CPlayerMobile* player = GetPlayer();
    int facing = player ? player->m_direction & 7 : 0;
    // The last queued step tells which way the player will face by the time this one is carried
    // out.
    if (queue.count > 0)
        facing = queue.steps[queue.count - 1].direction & 7;
    const int d = *direction & 7;
    if (!allowMove)
        return d != facing;

    int x = 0;
    int y = 0;
    int z = 0;
    GetWalkStart(&x, &y, &z);
    const MapDimensions& dims = GetMapDimensions();
    // The target cell wraps round the facet, unless the start lies beyond the wrapping area.
    auto target = [&](int dir, int* tx, int* ty) {
        *tx = x + kWalkDeltaX[dir];
        *ty = y + kWalkDeltaY[dir];
        // One width or height is enough to come back, since a step moves one cell: going west from
        // x 0 gives -1 and then wrapWidth - 1.
        if (x < 5120 && dims.wrapWidth > 0 && dims.wrapHeight > 0) {
            if (*tx < 0)
                *tx += dims.wrapWidth;
            else if (*tx >= dims.wrapWidth)
                *tx -= dims.wrapWidth;
            if (*ty < 0)
                *ty += dims.wrapHeight;
            else if (*ty >= dims.wrapHeight)
                *ty -= dims.wrapHeight;
        }
    };
    auto test = [&](int dir, int* z2) {
        int tx = 0;
        int ty = 0;
        target(dir, &tx, &ty);
        return CanStepTo(tx, ty, z, dir, z2);
    };

    if ((d & 1) == 0) {
        if (test(d, newZ))
            return true;
        // A blocked step still counts as a turn when the player faces elsewhere. *newZ then holds
        // the -128 of the failed test and is no height to walk at.
        return d != facing;
    }
    // Adding 7 goes back one direction modulo 8: for d = 1 left is 0 and right is 2.
    const int left = (d + 7) & 7;
    const int right = (d + 1) & 7;
    int zd = 0;
    int zl = 0;
    int zr = 0;
    const bool okD = test(d, &zd);
    const bool okL = test(left, &zl);
    const bool okR = test(right, &zr);
    if (okD && okL && okR) {
        *newZ = zd;
        return true;
    }
    // Right is tried first, so with both sides free and only the diagonal blocked, direction 1
    // becomes 2.
    if (okR) {
        *direction = right;
        *newZ = zr;
        return true;
    }
    if (okL) {
        *direction = left;
        *newZ = zl;
        return true;
    }
    return d != facing;
}
