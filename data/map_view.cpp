#include "data/map_view.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "app/session_commands.h"
#include "data/def_table.h"
#include "data/map.h"
#include "data/tile_data.h"
#include "gump/gump_manager.h"
#include "gumps/character/radar_gump.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "render/picking.h"
#include "world/multi_components.h"
#include "world/object_pools.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
MapViewState g_view;

constexpr int kBeyondWrapLandTile = 580;

// The heights of a cell's four corners, as GetCornerHeights gives them. Kept by value, so that a flat
// tile's build keeps them in registers.
struct CornerHeights {
    int8_t z[4] = { 0, 0, 0, 0 };
};

struct CellEntry {
    uint32_t generation = 0;
    int32_t x = 0;
    int32_t y = 0;
    int8_t z = 0;
    bool present = false;
    uint8_t known = 0;
};

// The map cells one view build reads. Each land tile reads its four corners and, when flat, the
// 4 x 4 cells around it, so a cell is asked for up to twenty times in one build; the map does not
// change meanwhile, so each cell's height and its block's presence are read once and kept by the
// coordinates asked for, and each block is looked up once. The first reads come in the same order
// as without it, so the map's block check sees the blocks in the same order.
class CellReads {
public:
    CellReads()
        : dims_(GetMapDimensions())
    {
        // A new build forgets the last one's cells.
        if (++generation_ == 0) {
            entries_.fill(CellEntry {});
            generation_ = 1;
        }
    }
    const MapDimensions& Dims() const { return dims_; }
    [[gnu::always_inline]] bool IsOutsideMap(int x, int y) const
    {
        return x < 0 || y < 0 || x >= dims_.width || y >= dims_.height;
    }
    int LandTileId(int x, int y) { return map_.LandTileId(x, y); }
    // The texture of a land tile id; a view's tiles come in runs of the same few.
    int TextureOf(int landId)
    {
        if (landId != textureLandId_) {
            const LandTileData* record = GetLandTileData(landId & 0x7FFF);
            textureLandId_ = landId;
            texture_ = record ? record->textureId : 0;
        }
        return texture_;
    }
    [[gnu::always_inline]] int Z(int x, int y)
    {
        CellEntry& e = At(x, y);
        if (!(e.known & kZ)) {
            e.z = static_cast<int8_t>(map_.CellZ(x, y));
            e.known |= kZ;
        }
        return e.z;
    }
    bool BlockPresent(int x, int y)
    {
        CellEntry& e = At(x, y);
        if (!(e.known & kBlock)) {
            e.present = map_.BlockPresent(x, y);
            e.known |= kBlock;
        }
        return e.present;
    }
    // As GetCornerHeights: cells (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); 0 off the map.
    [[gnu::always_inline]] CornerHeights Corners(int x, int y)
    {
        CornerHeights corners;
        if (IsOutsideMap(x, y)) {
            haveLastCorners_ = false;
            return corners;
        }
        // The tile before in the row has read the west corners, as its east ones.
        const bool follows = haveLastCorners_ && x == lastCornersX_ + 1 && y == lastCornersY_;
        corners.z[0] = follows ? lastCorners_.z[1] : static_cast<int8_t>(Z(x, y));
        corners.z[1] = static_cast<int8_t>(Z(x + 1, y));
        corners.z[2] = static_cast<int8_t>(Z(x + 1, y + 1));
        corners.z[3] = follows ? lastCorners_.z[2] : static_cast<int8_t>(Z(x, y + 1));
        lastCorners_ = corners;
        haveLastCorners_ = true;
        lastCornersX_ = x;
        lastCornersY_ = y;
        return corners;
    }

private:
    static constexpr uint8_t kZ = 1;
    static constexpr uint8_t kBlock = 2;
    // A view and its border span 41 x 41 cells: a 64 x 64 table holds them all, and a cell that
    // shares a slot with another (coordinates past a wrap) is read again rather than mixed up.
    [[gnu::always_inline]] CellEntry& At(int x, int y)
    {
        CellEntry& e = entries_[static_cast<size_t>(((y & 63) << 6) | (x & 63))];
        if (e.generation != generation_ || e.x != x || e.y != y)
            e = CellEntry { generation_, x, y, 0, false, 0 };
        return e;
    }
    const MapDimensions& dims_;
    MapCellReader map_;
    int textureLandId_ = -1;
    int texture_ = 0;
    bool haveLastCorners_ = false;
    int lastCornersX_ = 0;
    int lastCornersY_ = 0;
    CornerHeights lastCorners_;
    static inline std::array<CellEntry, 64 * 64> entries_ {};
    static inline uint32_t generation_ = 0;
};

int Wrap(int value, int size)
{
    if (value < 0)
        return value + size;
    if (value >= size)
        return value - size;
    return value;
}

// A flat or stretched land tile for cell (x, y): one the scroll took out of the grid, set up anew, or
// a new one when none of its kind is left.
[[gnu::always_inline]] inline CWorldObject* FlatLandTile(LandSpares& spares, int landId, int x, int y, int z)
{
    if (spares.flat.empty())
        return AllocLandTile(landId, x, y, z);
    CLandTile* tile = spares.flat.back();
    spares.flat.pop_back();
    // The spares lie scattered over the tile pool: the next one is fetched while this one is set up.
    if (!spares.flat.empty())
        __builtin_prefetch(spares.flat.back(), 1);
    tile->SetTile(landId, x, y, z);
    return tile;
}

CWorldObject* StretchedLandTile(LandSpares& spares, int landId, int x, int y, int z, CornerHeights corners)
{
    if (spares.stretched.empty())
        return AllocStretchedLandTile(landId, x, y, z, corners.z);
    CStretchedLandTile* tile = spares.stretched.back();
    spares.stretched.pop_back();
    tile->SetTile(landId, x, y, z, corners.z);
    return tile;
}

// Creates and places the land tile of cell (x, y), reading the map at (dataX, dataY).
void CreateLandTile(CellReads& cells, LandSpares& spares, int x, int y, int dataX, int dataY, int landId)
{
    const CornerHeights corners = cells.Corners(dataX, dataY);
    const int8_t(&z)[4] = corners.z;
    const int texture = cells.TextureOf(landId);
    bool stretched = false;
    if (texture != 0) {
        if (z[0] != z[1] || z[0] != z[2] || z[0] != z[3]) {
            stretched = true;
        } else {
            bool outside = false;
            for (int cy = dataY - 1; cy <= dataY + 2 && !outside && !stretched; ++cy) {
                for (int cx = dataX - 1; cx <= dataX + 2; ++cx) {
                    if (cells.IsOutsideMap(cx, cy)) {
                        outside = true;
                        break;
                    }
                    if (!cells.BlockPresent(cx, cy))
                        continue;
                    if (cells.Z(cx, cy) != z[0]) {
                        stretched = true;
                        break;
                    }
                }
            }
            if (outside)
                stretched = false;
        }
    }
    CWorldObject* tile;
    if (stretched)
        tile = StretchedLandTile(spares, landId, x, y, (z[0] + z[1] + z[2] + z[3]) >> 2, corners);
    else
        tile = FlatLandTile(spares, landId, x, y, z[0]);
    if (tile)
        tile->PlaceInGrid();
}

void CreateLandTileWrapped(CellReads& cells, LandSpares& spares, int x, int y)
{
    const MapDimensions& dims = cells.Dims();
    const int dataX = Wrap(x, dims.wrapWidth);
    const int dataY = Wrap(y, dims.wrapHeight);
    const int landId = cells.IsOutsideMap(dataX, dataY) ? kNoLandTile : cells.LandTileId(dataX, dataY);
    CreateLandTile(cells, spares, x, y, dataX, dataY, landId);
}

void CreateLandTileBeyondWrap(CellReads& cells, LandSpares& spares, int x, int y)
{
    const MapDimensions& dims = cells.Dims();
    int landId;
    if (x < dims.wrapWidth || x >= dims.width || y < 0 || y >= dims.wrapHeight)
        landId = kBeyondWrapLandTile;
    else if (cells.IsOutsideMap(x, y))
        landId = kNoLandTile;
    else
        landId = cells.LandTileId(x, y);
    CreateLandTile(cells, spares, x, y, x, y, landId);
}

[[gnu::always_inline]] inline bool HasLandAt(int x, int y)
{
    for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
        if (e->IsLand() && e->m_x == x && e->m_y == y)
            return true;
    return false;
}

// Gives every cell within the view radius of (cx, cy) its land tile, from the spares first, and
// destroys the spares left. Out of line, so that the builds that trace coverage can leave the view's
// land out by name (fuzz/coverage_ignorelist.txt): no input makes it.
[[gnu::noinline]] void BuildViewLand(int cx, int cy, LandSpares& spares)
{
    const MapDimensions& dims = GetMapDimensions();
    CellReads cells;
    const auto ensureLand = [&](int x, int y) {
        if (HasLandAt(x, y))
            return;
        if (cx < dims.wrapWidth)
            CreateLandTileWrapped(cells, spares, x, y);
        else
            CreateLandTileBeyondWrap(cells, spares, x, y);
    };
    // The cells of the last rebuild's square still hold their land while none of it has left the
    // grid: only the cells of the view outside it are looked at (after a step, one row and column).
    WorldDrawGrid::LandSquare& kept = GetWorldDrawGrid().wholeLand;
    const int left = cx - kViewLandRadius;
    const int right = cx + kViewLandRadius;
    for (int y = cy - kViewLandRadius; y <= cy + kViewLandRadius; ++y) {
        const int keptLeft = std::max(left, kept.x - kept.radius);
        const int keptRight = std::min(right, kept.x + kept.radius);
        if (!kept.whole || std::abs(y - kept.y) > kept.radius || keptLeft > keptRight) {
            for (int x = left; x <= right; ++x)
                ensureLand(x, y);
            continue;
        }
        for (int x = left; x < keptLeft; ++x)
            ensureLand(x, y);
        for (int x = keptRight + 1; x <= right; ++x)
            ensureLand(x, y);
    }
    kept = { true, cx, cy, kViewLandRadius };
    for (CLandTile* tile : spares.flat)
        tile->Destroy();
    for (CStretchedLandTile* tile : spares.stretched)
        tile->Destroy();
    spares.flat.clear();
    spares.stretched.clear();
}

bool IsPlayerInWorld()
{
    const CPlayerMobile* player = GetPlayer();
    return player && !player->IsOffWorld();
}
} // namespace

MapViewState& GetMapViewState() { return g_view; }

void ResetMapViewStateForTest() { g_view = MapViewState {}; }

void ResetMapBlockWindow()
{
    g_view.windowBlockX = kNoStaticsWindow;
    g_view.windowBlockY = kNoStaticsWindow;
    for (int32_t& block : g_view.loadedBlocks)
        block = -1;
    g_view.regionByte = -1;
    RebuildDrawGrid();
}

void SetViewCenter(int x, int y, int z, int regionByte)
{
    RequestFullRedraw();
    if (x != -1) {
        g_view.centerX = x;
        g_view.centerY = y;
        g_view.centerZ = z;
    }
    g_view.regionByte = regionByte;
    if (IsPlayerInWorld() && x != -1) {
        RebuildView();
        // Effects fly between screen points of the old view; after a jump they would point nowhere.
        CloseEffectGumps();
    }
}

void MoveViewCenter(int dx, int dy, int z)
{
    const MapDimensions& dims = GetMapDimensions();
    if (g_view.centerX >= dims.wrapWidth) {
        g_view.centerX += dx;
        g_view.centerY += dy;
    } else {
        g_view.centerX += dx;
        g_view.centerY += dy;
        if (g_view.centerX >= dims.wrapWidth) {
            g_view.centerX -= dims.wrapWidth;
            ShiftWorldObjects(-dims.wrapWidth, 0);
        } else if (g_view.centerX < 0) {
            g_view.centerX += dims.wrapWidth;
            ShiftWorldObjects(dims.wrapWidth, 0);
        }
        if (g_view.centerY >= dims.wrapHeight) {
            g_view.centerY -= dims.wrapHeight;
            ShiftWorldObjects(0, -dims.wrapHeight);
        } else if (g_view.centerY < 0) {
            g_view.centerY += dims.wrapHeight;
            ShiftWorldObjects(0, dims.wrapHeight);
        }
    }
    g_view.centerZ = z;
    if (IsPlayerInWorld()) {
        RebuildView();
        RefreshRangeColouring(g_view.centerX, g_view.centerY);
    }
}

void RebuildView()
{
    // The land the scroll takes out of the grid (all of it after a jump) is filed again in the cells
    // the view gains. Only its storage outlives the call: it is emptied before the end.
    static LandSpares spares;
    ScrollDrawGrid(&spares);
    LoadStaticsWindow();
    const int cx = g_view.centerX;
    const int cy = g_view.centerY;
    BuildViewLand(cx, cy, spares);
    RebuildRadarImage();
    int landZ = 0;
    for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(cx, cy)]; e; e = e->m_next) {
        if (e->IsLand()) {
            landZ = e->m_z;
            break;
        }
    }
    const int a = g_view.centerZ + 16;
    if (a < landZ && !g_view.landCut) {
        ClearGameArea();
        g_view.landCut = true;
        g_view.landCutZ = a;
        RequestFullRedraw();
    } else if (a < landZ && g_view.landCutZ != a) {
        g_view.landCutZ = a;
        RequestFullRedraw();
    } else if (a >= landZ && g_view.landCut) {
        g_view.landCut = false;
        RequestFullRedraw();
    }
    // The world draw reads the cut from the grid's view cut state.
    WorldDrawGrid& grid = GetWorldDrawGrid();
    grid.groundCut = g_view.landCut;
    grid.groundCutZ = g_view.landCut ? g_view.landCutZ : 0;
}

void LoadStaticsWindow()
{
    const int bx0 = (g_view.centerX - kViewLandRadius) >> 3;
    const int by0 = (g_view.centerY - kViewLandRadius) >> 3;
    if (bx0 == g_view.windowBlockX && by0 == g_view.windowBlockY)
        return;
    auto inWindow = [&](int bx, int by) {
        return bx >= bx0 && bx < bx0 + kStaticsWindowBlocks && by >= by0 && by < by0 + kStaticsWindowBlocks;
    };
    // Map statics own nothing, so destroying one leaves the rest of the list as it was.
    for (CStaticItem* item = GetWorldLists().placedHead; item;) {
        CStaticItem* next = item->m_placedNext;
        if (!item->IsDynamic() && !item->IsMultiComponent() && !inWindow(item->m_x >> 3, item->m_y >> 3))
            item->Destroy();
        item = next;
    }
    const MapDimensions& dims = GetMapDimensions();
    const int blocksHigh = dims.blocksHigh > 0 ? dims.blocksHigh : 1;
    bool anyLoaded = false;
    for (int32_t& block : g_view.loadedBlocks) {
        if (block >= 0 && !inWindow(block / blocksHigh, block % blocksHigh))
            block = -1;
        anyLoaded = anyLoaded || block >= 0;
    }
    // After a jump no block stays: each block of the window takes the next slot, as the search for
    // a free one would give it, without the search.
    int nextSlot = 0;
    const CDefTable* art = GetDefTableSet().Get(CDefTableSet::kArt);
    for (int by = by0; by < by0 + kStaticsWindowBlocks; ++by) {
        if (by < 0 || by >= dims.blocksHigh)
            continue;
        for (int bx = bx0; bx < bx0 + kStaticsWindowBlocks; ++bx) {
            if (bx < 0 || bx >= dims.blocksWide)
                continue;
            const int n = by + blocksHigh * bx;
            int32_t* freeSlot = nullptr;
            bool loaded = false;
            if (!anyLoaded) {
                freeSlot = &g_view.loadedBlocks[nextSlot++];
            } else {
                for (int32_t& block : g_view.loadedBlocks) {
                    if (block == n) {
                        loaded = true;
                        break;
                    }
                    if (block < 0 && !freeSlot)
                        freeSlot = &block;
                }
            }
            if (loaded)
                continue;
            int32_t length = 0;
            int32_t extra = 0;
            const uint8_t* records = LookupStaticsBlock(n, &length, &extra);
            const int count = records ? StaticRecordCount(length) : 0;
            for (int i = 0; i < count; ++i) {
                const StaticRecord record = ReadStaticRecord(records, i);
                const int graphic = record.graphic >= 0x4000 ? 1 : record.graphic;
                CStaticItem* item = AllocStaticItem(graphic);
                if (!item)
                    break;
                if (const StaticTileData* tile = LookupStaticTileData(graphic);
                    tile && (tile->flags & kTileFlagGivesLight))
                    item->m_direction = tile->quality;
                const int remapId = item->m_graphic + 0x4000;
                const DefEntry* entry = art && art->IsRemapped(remapId) ? art->Find(remapId) : nullptr;
                item->m_hue = NormalizeHue(record.hue);
                item->m_displayHue = (entry && record.hue == 0) ? static_cast<uint16_t>(entry->value) : item->m_hue;
                item->PlaceAt(bx * 8 + record.x, by * 8 + record.y, record.z);
            }
            if (freeSlot)
                *freeSlot = n;
        }
    }
    g_view.windowBlockX = bx0;
    g_view.windowBlockY = by0;
}

void ShiftWorldObjects(int dx, int dy)
{
    RequestFullRedraw();
    // Every object moves, so all of them leave the grid at once and are filed again where they went.
    const std::vector<CWorldObject*> filed = TakeAllFromGrid();
    for (CWorldObject* e : filed) {
        e->m_x = static_cast<int16_t>(e->m_x + dx);
        e->m_y = static_cast<int16_t>(e->m_y + dy);
    }
    for (CWorldObject* e : filed)
        e->PlaceInGrid();
}

int GetWrappedTileDistance(MapPoint a, MapPoint b)
{
    const MapDimensions& dims = GetMapDimensions();
    if ((a.x < dims.wrapWidth) != (b.x < dims.wrapWidth))
        return 9999;
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    if (a.x < dims.wrapWidth) {
        dx = std::min(dx, dims.wrapWidth - dx);
        dy = std::min(dy, dims.wrapHeight - dy);
    }
    return std::max(dx, dy);
}

int GetWrappedTileDistanceTo(MapPoint a, int x, int y) { return GetWrappedTileDistance(a, { x, y }); }

int HasLineOfSight(MapPoint3 from, MapPoint3 to, uint32_t flagMask)
{
    if (from.x == to.x && from.y == to.y && from.z == to.z)
        return 1;
    const int n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (n == 0)
        return 1;
    const int64_t stepX = (static_cast<int64_t>(to.x - from.x) * 65536) / n;
    const int64_t stepY = (static_cast<int64_t>(to.y - from.y) * 65536) / n;
    const int64_t stepZ = (static_cast<int64_t>(to.z - from.z) * 65536) / n;
    int64_t px = static_cast<int64_t>(from.x) * 65536;
    int64_t py = static_cast<int64_t>(from.y) * 65536;
    int64_t pz = static_cast<int64_t>(from.z) * 65536;
    for (int i = 0; i < n - 1; ++i) {
        px += stepX;
        py += stepY;
        pz += stepZ;
        const CStaticItem* object
            = FindObjectAtHeight(static_cast<int>(px >> 16), static_cast<int>(py >> 16), static_cast<int>(pz >> 16));
        if (object && (object->GetTileFlags() & flagMask))
            return 0;
    }
    return 1;
}

void DeleteWorldObjectsExceptPlayer()
{
    if (CPlayerMobile* player = GetPlayer()) {
        if (!player->IsOffWorld())
            player->RemoveFromWorld();
        for (int layer = 0; layer <= kMountLayer; ++layer)
            if (CDynamicItem* worn = player->m_layers[layer])
                worn->Destroy();
    }
    DestroyPlacedObjectsExceptPlayer();
}

CWorldObject* PickSelectableObjectAt(int screenX, int screenY, bool widen)
{
    CWorldObject* object = PickWorldObjectAt(screenX, screenY, true, false);
    if (!object && widen)
        object = PickWorldObjectAt(screenX, screenY, true, true);
    return object && object->IsGameObject() ? object : nullptr;
}
