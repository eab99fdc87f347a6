#include "render/draw_grid.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/map.h"
#include "data/map_view.h"
#include "render/dirty_rects.h"
#include "render/land_tile.h"
#include "render/lighting.h"
#include "render/seated.h"
#include "render/transparency_circle.h"
#include "render/world_pass.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
WorldDrawGrid g_grid;

// A game object that is a multi component of tile height 0 or 1 goes before the run of its key.
bool IsFlatObject(const CWorldObject* object)
{
    if (!object->IsGameObject())
        return false;
    const auto* item = static_cast<const CStaticItem*>(object);
    return item->IsMultiComponent() && item->GetTileHeight() <= 1;
}

// The small helpers of filing and unlinking are inlined into each caller, so that the land's own
// paths (left out of the fuzz builds' coverage by name) make no traced call per tile.
[[gnu::always_inline]] inline void ClearObjectGridState(CWorldObject* object)
{
    object->m_placed = 0;
    object->m_next = nullptr;
    object->m_prev = nullptr;
}

void RecycleColumn(int column, LandSpares* spares)
{
    for (int row = 0; row < kDrawGridSize; ++row)
        ClearGridCell(column & 63, row, spares);
}

void RecycleRow(int row, LandSpares* spares)
{
    for (int column = 0; column < kDrawGridSize; ++column)
        ClearGridCell(column, row & 63, spares);
}
} // namespace

WorldDrawGrid& GetWorldDrawGrid() { return g_grid; }

// The one writer of an object's filed cell.
struct DrawGridLinks {
    static void SetFiledCell(CWorldObject* object, int cell) { object->m_filedCell = cell; }
};

namespace {
[[gnu::always_inline]] inline void LinkIntoCell(CWorldObject* object, CWorldObject* after, int cell)
{
    CWorldObject*& head = g_grid.cells[cell];
    if (!after) {
        object->m_prev = nullptr;
        object->m_next = head;
        if (head)
            head->m_prev = object;
        head = object;
    } else {
        object->m_prev = after;
        object->m_next = after->m_next;
        if (after->m_next)
            after->m_next->m_prev = object;
        after->m_next = object;
    }
    DrawGridLinks::SetFiledCell(object, cell);
}

[[gnu::always_inline]] inline void LandLeavesGrid(const CWorldObject* land)
{
    const WorldDrawGrid::LandSquare& square = g_grid.wholeLand;
    if (square.whole && std::abs(land->m_x - square.x) <= square.radius
        && std::abs(land->m_y - square.y) <= square.radius)
        g_grid.wholeLand.whole = false;
}
} // namespace

void NoteLandLeavingGrid(const CWorldObject* land) { LandLeavesGrid(land); }

void UnlinkFromGrid(CWorldObject* object)
{
    // A land tile being destroyed has told the grid already: its land part is gone by the time the
    // base destructor unlinks it.
    if (object->IsLand())
        LandLeavesGrid(object);
    if (object->m_prev) {
        object->m_prev->m_next = object->m_next;
    } else if (object->GetFiledCell() >= 0 || object->m_placed) {
        // It was a head: of its own cell normally, else of whichever cell points at it.
        int cell = object->GetFiledCell() >= 0 ? object->GetFiledCell() : DrawGridCellIndex(object->m_x, object->m_y);
        if (g_grid.cells[cell] != object) {
            cell = -1;
            for (int i = 0; i < kDrawGridCells; ++i) {
                if (g_grid.cells[i] == object) {
                    cell = i;
                    break;
                }
            }
        }
        if (cell >= 0)
            g_grid.cells[cell] = object->m_next;
    }
    if (object->m_next)
        object->m_next->m_prev = object->m_prev;
    ClearObjectGridState(object);
    DrawGridLinks::SetFiledCell(object, -1);
}

std::vector<CWorldObject*> TakeAllFromGrid()
{
    std::vector<CWorldObject*> taken;
    // One allocation for the grid's usual fill: the view's land and what stands on it.
    taken.reserve(kDrawGridCells);
    for (CWorldObject*& head : g_grid.cells) {
        for (CWorldObject* e = head; e;) {
            CWorldObject* next = e->m_next;
            ClearObjectGridState(e);
            DrawGridLinks::SetFiledCell(e, -1);
            taken.push_back(e);
            e = next;
        }
        head = nullptr;
    }
    // No land is left in the grid, whole or not.
    g_grid.wholeLand = {};
    return taken;
}

namespace {
// Filing once the place is found: linked after `after` (at the head when null), marked placed, its
// bounds updated and, when visible, invalidated.
[[gnu::always_inline]] inline void LinkFiled(CWorldObject* object, CWorldObject* after, int cell)
{
    LinkIntoCell(object, after, cell);
    object->m_placed = 1;
    object->UpdateBounds();
    // While the whole view waits to be redrawn (as after a jump, when every land tile is filed anew)
    // no rectangle is listed, so none is worked out.
    if (!InvalidationsIgnored() && !object->IsHidden())
        InvalidateWorldObject(object);
}
} // namespace

void FileLandInCell(CWorldObject* land, int cx, int cy)
{
    const int cell = DrawGridCellIndex(cx, cy);
    CWorldObject* after = nullptr;
    for (CWorldObject* e = g_grid.cells[cell]; e; e = e->m_next) {
        if (e->m_sortKey > land->m_sortKey || (e->m_sortKey == land->m_sortKey && !e->IsLand()))
            break;
        after = e;
    }
    LinkFiled(land, after, cell);
}

void FileInCell(CWorldObject* object, int cx, int cy)
{
    const bool isProxy = object->IsDrawProxy();
    if (!isProxy && object->IsLand()) {
        FileLandInCell(object, cx, cy);
        return;
    }
    const int cell = DrawGridCellIndex(cx, cy);
    const bool flat = !isProxy && IsFlatObject(object);
    CWorldObject* after = nullptr;
    for (CWorldObject* e = g_grid.cells[cell]; e; e = e->m_next) {
        if (isProxy) {
            if (e->IsLand()) {
                object->m_sortKey = e->m_sortKey;
                break;
            }
            after = e;
            continue;
        }
        if (e->m_sortKey > object->m_sortKey)
            break;
        if (e->m_sortKey == object->m_sortKey && flat)
            continue;
        after = e;
    }
    LinkFiled(object, after, cell);
}

void FileInShiftedCell(CWorldObject* object, int cx, int cy, const int32_t* cellShift)
{
    object->m_placed = 1;
    object->UpdateBounds();
    const int n = cellShift ? *cellShift : 0;
    const int cell = DrawGridCellIndex((cx + n) & 63, (cy - n) & 63);
    CWorldObject* after = nullptr;
    for (CWorldObject* e = g_grid.cells[cell]; e && e->m_sortKey <= object->m_sortKey; e = e->m_next)
        after = e;
    LinkIntoCell(object, after, cell);
    if (!InvalidationsIgnored() && !object->IsHidden())
        InvalidateWorldObject(object);
}

void BuildVisibleCellOrder()
{
    struct Rel {
        int c;
        int r;
    };
    std::vector<Rel> cells;
    cells.reserve(kDrawGridCells);
    for (int r = 0; r < kDrawGridSize; ++r)
        for (int c = 0; c < kDrawGridSize; ++c)
            if (c - r >= -29 && c - r <= 29 && c + r >= 31 && c + r <= 97)
                cells.push_back({ c, r });
    std::sort(cells.begin(), cells.end(),
        [](const Rel& a, const Rel& b) { return a.c + a.r != b.c + b.r ? a.c + a.r < b.c + b.r : a.c < b.c; });
    g_grid.visibleCount = static_cast<int32_t>(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        g_grid.visibleOrder[i] = static_cast<uint16_t>(cells[i].r * 64 + cells[i].c);
}

void InitViewState()
{
    g_grid.roofCutZ = kNoRoofCutZ;
    g_grid.groundCut = false;
    g_grid.groundCutZ = 0;
}

void InitWorldView()
{
    ClearDrawGrid();
    BuildVisibleCellOrder();
    InitViewState();
    ResetRoofCutMemory();
    InitTransparencyCircle();
    BuildSeatRemapTables();
    ResetDirtyRectState();
}

void ClearDrawGrid()
{
    for (CWorldObject*& head : g_grid.cells)
        head = nullptr;
    g_grid.wholeLand = {};
    g_grid.anchorX = -128;
    g_grid.anchorY = -128;
    g_grid.anchorLowX = 0;
    g_grid.anchorLowY = 0;
}

[[gnu::noinline]] void MoveLandToSpares(int cell, LandSpares& spares)
{
    // The cell is walked from its head, so a tile without a predecessor is the head.
    for (CWorldObject* e = g_grid.cells[cell]; e;) {
        CWorldObject* next = e->m_next;
        if (e->IsLand()) {
            LandLeavesGrid(e);
            (e->m_prev ? e->m_prev->m_next : g_grid.cells[cell]) = next;
            if (next)
                next->m_prev = e->m_prev;
            ClearObjectGridState(e);
            DrawGridLinks::SetFiledCell(e, -1);
            if (e->IsStretchedLand())
                spares.stretched.push_back(static_cast<CStretchedLandTile*>(e));
            else
                spares.flat.push_back(static_cast<CLandTile*>(e));
        }
        e = next;
    }
}

void ClearGridCell(int column, int row, LandSpares* spares)
{
    const int cell = DrawGridCellIndex(column, row);
    // The land goes to the spares first; the rest of the cell as without them.
    if (spares)
        MoveLandToSpares(cell, *spares);
    bool replacePlayer = false;
    CPlayerMobile* player = nullptr;
    // The next candidate is found from the head again after every destruction, since destroying
    // one object may take others of this cell (its draw proxies) with it.
    for (;;) {
        CWorldObject* e = g_grid.cells[cell];
        while (e && !(e->IsLand() || e->IsDynamic()))
            e = e->m_next;
        if (!e)
            break;
        UnlinkFromGrid(e);
        if (e->IsPlayer()) {
            RequestFullRedraw();
            replacePlayer = true;
            player = static_cast<CPlayerMobile*>(e);
        } else if (e->CanDiscardOffGrid()) {
            e->Destroy();
        }
    }
    if (replacePlayer && player == GetPlayer())
        player->PlaceInGrid();
}

void RebuildDrawGrid(LandSpares* spares)
{
    // Most cells hold nothing: those outside the last view's square, after a jump. Of the view's
    // cells most hold their land alone, and nothing is left to recycle once it has gone aside.
    for (CWorldObject*& head : g_grid.cells) {
        if (!head)
            continue;
        const int cell = static_cast<int>(&head - g_grid.cells);
        // The next cell's first object is fetched while this cell is emptied.
        if (cell + 1 < kDrawGridCells && g_grid.cells[cell + 1])
            __builtin_prefetch(g_grid.cells[cell + 1], 1);
        if (spares)
            MoveLandToSpares(cell, *spares);
        if (head)
            ClearGridCell(cell & 63, cell >> 6);
    }
}

void ScrollDrawGrid(LandSpares* spares)
{
    const MapViewState& view = GetMapViewState();
    const MapDimensions& dims = GetMapDimensions();
    const int newX = view.centerX - 32;
    const int newY = view.centerY - 32;
    if (newX == g_grid.anchorX && newY == g_grid.anchorY)
        return;
    int oldX = g_grid.anchorX;
    int oldY = g_grid.anchorY;
    // Bring the old anchor into the new one's wrap frame so that a step across the facet edge
    // recycles only the cells that really change.
    if (oldX + 32 < dims.wrapWidth) {
        if (oldX >= dims.wrapWidth - 64 && newX < 0)
            oldX -= dims.wrapWidth;
        else if (oldX < 0 && newX > dims.wrapWidth - 64)
            oldX += dims.wrapWidth;
        if (oldY >= dims.wrapHeight - 64 && newY < 0)
            oldY -= dims.wrapHeight;
        else if (oldY < 0 && newY > dims.wrapHeight - 64)
            oldY += dims.wrapHeight;
    }
    if (std::abs(newX - oldX) >= 64 || std::abs(newY - oldY) >= 64) {
        RebuildDrawGrid(spares);
    } else {
        for (int x = std::min(oldX, newX); x < std::max(oldX, newX); ++x)
            RecycleColumn(x, spares);
        for (int y = std::min(oldY, newY); y < std::max(oldY, newY); ++y)
            RecycleRow(y, spares);
    }
    g_grid.anchorX = newX;
    g_grid.anchorY = newY;
    g_grid.anchorLowX = newX & 63;
    g_grid.anchorLowY = newY & 63;
}

namespace {
// Calls fn(object) for every object of every visible cell.
template <typename Fn> void ForEachVisibleObject(Fn&& fn)
{
    for (int i = 0; i < g_grid.visibleCount; ++i) {
        const int rel = g_grid.visibleOrder[i];
        const int cell = DrawGridCellIndex(g_grid.anchorX + (rel & 63), g_grid.anchorY + (rel >> 6));
        for (CWorldObject* e = g_grid.cells[cell]; e; e = e->m_next)
            fn(e);
    }
}
} // namespace

void InvalidateObjectsChangingRange(int x1, int y1, int range1, int x2, int y2, int range2, bool force)
{
    // Nothing to mark while the whole view is to be redrawn anyway; and the same point and range
    // give every object the answer it had.
    if (InvalidationsIgnored() || (!force && x1 == x2 && y1 == y2 && range1 == range2))
        return;
    const int left = g_grid.scrollX;
    const int top = g_grid.scrollY;
    const int right = left + GetGameWindowWidth();
    const int bottom = top + GetGameWindowHeight();
    ForEachVisibleObject([&](CWorldObject* e) {
        const WorldRect& b = e->m_bounds;
        if (b.right < left || b.left > right || b.bottom < top || b.top > bottom)
            return;
        if (e->IsHidden() && !(e->IsGameObject() && (e->GetTileFlags() & kTileFlagFoliage)))
            return;
        const bool second = e->IsWithinRange(range2, x2, y2);
        if (e->IsWithinRange(range1, x1, y1) != second || (force && !second))
            InvalidateRect({ b.left - g_grid.scrollX, b.top - g_grid.scrollY, b.right - g_grid.scrollX,
                b.bottom - g_grid.scrollY });
    });
}

CWorldObject* FindLandTileAt(int screenX, int screenY)
{
    const int px = screenX + g_grid.scrollX;
    const int py = screenY + g_grid.scrollY;
    CWorldObject* best = nullptr;
    int bestDistance = 0;
    for (int i = g_grid.visibleCount - 1; i >= 0; --i) {
        const int rel = g_grid.visibleOrder[i];
        const int cell = DrawGridCellIndex(g_grid.anchorX + (rel & 63), g_grid.anchorY + (rel >> 6));
        for (CWorldObject* e = g_grid.cells[cell]; e; e = e->m_next) {
            if (!e->IsLand())
                continue;
            const WorldRect& b = e->m_bounds;
            if (px < b.left || px >= b.right || py < b.top || py >= b.bottom)
                continue;
            const int distance = std::abs(((b.left + b.right) >> 1) - px) + std::abs(((b.top + b.bottom) >> 1) - py);
            if (!best || distance < bestDistance) {
                best = e;
                bestDistance = distance;
            }
        }
    }
    return best;
}

CWorldObject* GetTopObjectInCell(int x, int y)
{
    CWorldObject* last = g_grid.cells[DrawGridCellIndex(x, y)];
    if (!last)
        return nullptr;
    while (last->m_next)
        last = last->m_next;
    CWorldObject* before = last->m_prev;
    if (before && before->IsGameObject() && (before->GetTileFlags() & kTileFlagRoof)
        && static_cast<CStaticItem*>(before)->IsMultiComponent() && (last->GetTileFlags() & kTileFlagSurface))
        return before;
    return last;
}

void InvalidateLandTilesOfTexture(uint16_t landId)
{
    for (CWorldObject* head : g_grid.cells)
        for (CWorldObject* e = head; e; e = e->m_next)
            if (e->IsLand() && e->m_placed && ((GetLandTileId(e->m_x, e->m_y) ^ landId) & 0x7FFF) == 0)
                InvalidateWorldObject(e);
}

void ReplaceGraphicInGrid(uint16_t graphic)
{
    // Collected first: placing again may file an object further along the list being walked.
    std::vector<CWorldObject*> matches;
    for (CWorldObject* head : g_grid.cells)
        for (CWorldObject* e = head; e; e = e->m_next)
            if (e->m_placed && e->IsGameObject() && !e->IsMobile()
                && static_cast<CStaticItem*>(e)->GetTileIndex() == graphic)
                matches.push_back(e);
    for (CWorldObject* e : matches) {
        e->RemoveFromGrid();
        e->PlaceInGrid();
    }
}
