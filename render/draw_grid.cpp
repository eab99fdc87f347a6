#include "render/draw_grid.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/map.h"
#include "data/map_view.h"
#include "render/dirty_rects.h"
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

void ClearObjectGridState(CWorldObject* object)
{
    object->m_placed = 0;
    object->m_next = nullptr;
    object->m_prev = nullptr;
}

void RecycleColumn(int column)
{
    for (int row = 0; row < kDrawGridSize; ++row)
        ClearGridCell(column & 63, row);
}

void RecycleRow(int row)
{
    for (int column = 0; column < kDrawGridSize; ++column)
        ClearGridCell(column, row & 63);
}
} // namespace

WorldDrawGrid& GetWorldDrawGrid() { return g_grid; }

void LinkIntoCell(CWorldObject* object, CWorldObject* after, int cell)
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
    object->m_filedCell = cell;
}

void NoteLandLeavingGrid(const CWorldObject* land)
{
    const WorldDrawGrid::LandSquare& square = g_grid.wholeLand;
    if (square.whole && std::abs(land->m_x - square.x) <= square.radius
        && std::abs(land->m_y - square.y) <= square.radius)
        g_grid.wholeLand.whole = false;
}

void UnlinkFromGrid(CWorldObject* object)
{
    // A land tile being destroyed has told the grid already: its land part is gone by the time the
    // base destructor unlinks it.
    if (object->IsLand())
        NoteLandLeavingGrid(object);
    if (object->m_prev) {
        object->m_prev->m_next = object->m_next;
    } else if (object->m_filedCell >= 0 || object->m_placed) {
        // It was a head: of its own cell normally, else of whichever cell points at it.
        int cell = object->m_filedCell >= 0 ? object->m_filedCell : DrawGridCellIndex(object->m_x, object->m_y);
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
    object->m_filedCell = -1;
}

void FileInCell(CWorldObject* object, int cx, int cy)
{
    const int cell = DrawGridCellIndex(cx, cy);
    const bool isProxy = object->IsDrawProxy();
    const bool isLand = object->IsLand();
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
        if (e->m_sortKey == object->m_sortKey) {
            if (isLand && !e->IsLand())
                break;
            if (flat)
                continue;
        }
        after = e;
    }
    LinkIntoCell(object, after, cell);
    object->m_placed = 1;
    object->UpdateBounds();
    if (!object->IsHidden())
        InvalidateWorldObject(object);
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
    if (!object->IsHidden())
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

void ClearGridCell(int column, int row)
{
    const int cell = DrawGridCellIndex(column, row);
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

void RebuildDrawGrid()
{
    for (int row = 0; row < kDrawGridSize; ++row)
        for (int column = 0; column < kDrawGridSize; ++column)
            ClearGridCell(column, row);
}

void ScrollDrawGrid()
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
        RebuildDrawGrid();
    } else {
        for (int x = std::min(oldX, newX); x < std::max(oldX, newX); ++x)
            RecycleColumn(x);
        for (int y = std::min(oldY, newY); y < std::max(oldY, newY); ++y)
            RecycleRow(y);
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
