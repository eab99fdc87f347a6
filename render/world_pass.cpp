/*
 * Draws the visible cells of the world grid inside a clip rectangle and works out the altitude at
 * which roofs above the player are cut. DrawWorldInRect follows the grid's visible order and skips
 * objects whose bounds miss the clip. UpdateRoofCut looks for a ceiling over the player and a roof
 * diagonally in front, stores the cut in the grid, refreshes foliage, and asks for a full redraw
 * when the result changed.
 */
#include "render/world_pass.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/draw_grid.h"
#include "render/item_draw.h"
#include "render/render_target.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kTileFlagNoRoofCut = 0x4;

struct RoofCutMemory {
    int cut = kNoRoofCutZ;
    int unclamped = kNoRoofCutZ;
};
RoofCutMemory g_roofMemory;
std::array<uint8_t, kDrawGridCells> g_floodMap {};
bool g_foliageRecompute = false;

struct FoliageRange {
    int first;
    int last;
};
constexpr FoliageRange kFoliageGroups[] = { { 3397, 3404 }, { 3405, 3411 }, { 3420, 3426 }, { 3427, 3433 },
    { 3443, 3449 }, { 3450, 3455 }, { 3463, 3467 }, { 3468, 3472 }, { 4798, 4807 } };

// Bounds are in world pixels and the clip in screen pixels, so the scroll is added to the clip.
// Edges that merely touch count as meeting.
bool Meets(const WorldRect& b, const WorldRect& clip, int sx, int sy)
{
    return sy + clip.bottom >= b.top && b.bottom >= sy + clip.top && sx + clip.right >= b.left
        && b.right >= sx + clip.left;
}

void ClearRect(const WorldRect& clip)
{
    const RenderTarget target = GetRenderTarget().Clipped(clip);
    for (int y = target.clip.top; y < target.clip.bottom; ++y) {
        int x0 = target.clip.left;
        int x1 = target.clip.right;
        if (uint16_t* d = target.Row(y, x0, x1))
            std::fill(d, d + (x1 - x0), uint16_t { 0 });
    }
}

bool IsRoofCandidate(const CWorldObject* e) { return !e->IsLand() && !e->IsMobile() && !e->IsDrawProxy(); }

} // namespace

void DrawWorldInRect(const WorldRect& clip)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    if (grid.groundCut)
        ClearRect(clip);
    const int sx = grid.scrollX;
    const int sy = grid.scrollY;
    for (int i = 0; i < grid.visibleCount; ++i) {
        // The low six bits are the column and the rest the row, relative to the anchor: 130 is
        // column 2, row 2.
        const int rel = grid.visibleOrder[i];
        const int cell = DrawGridCellIndex(grid.anchorX + (rel & 63), grid.anchorY + (rel >> 6));
        for (CWorldObject* e = grid.cells[cell]; e; e = e->m_next) {
            if (!Meets(e->m_bounds, clip, sx, sy))
                continue;
            if (!e->IsHidden()) {
                e->Draw(clip);
            } else if (e->IsGameObject() && (e->GetTileFlags() & kTileFlagFoliage)) {
                // Hidden foliage stays as a faint outline: drawn as if its tile were translucent.
                ItemTileFlagsScope faint(kTileFlagTranslucent, 0);
                e->Draw(clip);
            }
        }
    }
}

// Spreads over the four neighbours from roof piece to roof piece and returns the lowest altitude
// met. Heights are compared with the piece just left, so a slope can descend step by step: from
// 20, a piece at 14 is followed but one at 13 is not.
int FloodRoofCut(int current, int x, int y, int referenceZ)
{
    const int cell = DrawGridCellIndex(x, y);
    if (g_floodMap[static_cast<size_t>(cell)])
        return current;
    // Marked before spreading; otherwise two neighbouring roof cells would call each other
    // endlessly.
    g_floodMap[static_cast<size_t>(cell)] = 1;
    for (CWorldObject* e = GetWorldDrawGrid().cells[cell]; e; e = e->m_next) {
        if (!e->IsGameObject() || e->IsMobile())
            continue;
        if (!(GetStaticTileFlags(static_cast<CStaticItem*>(e)->GetTileIndex()) & kTileFlagRoof))
            continue;
        if (std::abs(referenceZ - e->m_z) >= 7)
            continue;
        const int z = e->m_z;
        current = std::min(current, z);
        current = FloodRoofCut(current, x - 1, y, z);
        current = FloodRoofCut(current, x + 1, y, z);
        current = FloodRoofCut(current, x, y - 1, z);
        current = FloodRoofCut(current, x, y + 1, z);
        return current;
    }
    return current;
}

void UpdateRoofCut()
{
    WorldDrawGrid& grid = GetWorldDrawGrid();
    const CPlayerMobile* player = GetPlayer();
    int cut = kNoRoofCutZ;
    int unclamped = kNoRoofCutZ;
    if (player && player->m_placed) {
        const int pz = player->m_z;
        // A ceiling straight over the player: floors, and roofs that are also walkable surfaces.
        for (CWorldObject* e = grid.cells[DrawGridCellIndex(player->m_x, player->m_y)]; e; e = e->m_next) {
            if (!IsRoofCandidate(e))
                continue;
            const uint32_t flags = e->GetTileFlags();
            // With the player at 0, only pieces at 15 or higher count, and the lowest of them
            // wins.
            if (pz + 14 < e->m_z && e->m_z < cut && !(flags & (kTileFlagFoliage | kTileFlagNoRoofCut))
                && (!(flags & kTileFlagRoof) || (flags & kTileFlagSurface))) {
                cut = e->m_z;
                unclamped = std::min(unclamped, cut);
            }
        }
        // A roof diagonally in front: everything of the roof it belongs to counts.
        const int fx = player->m_x + 1;
        const int fy = player->m_y + 1;
        for (CWorldObject* e = grid.cells[DrawGridCellIndex(fx, fy)]; e; e = e->m_next) {
            if (!IsRoofCandidate(e))
                continue;
            const uint32_t flags = e->GetTileFlags();
            // cut still holds the ceiling found above, so only a lower roof starts a flood.
            if (pz + 14 < e->m_z && e->m_z < cut && (flags & kTileFlagRoof)
                && !(flags & (kTileFlagSurface | kTileFlagNoRoofCut))) {
                cut = e->m_z;
                // Marks of an earlier flood would stop this one at its first cell.
                g_floodMap.fill(0);
                unclamped = std::min(unclamped, FloodRoofCut(e->m_z, fx, fy, e->m_z));
            }
        }
        // Keeps the cut at least 16 above the player: with the player at 0, a roof descending to 3
        // leaves unclamped at 3 but cut at 16.
        cut = std::max(unclamped, pz + 16);
    }
    grid.roofCutZ = cut;

    g_foliageRecompute = true;
    for (CStaticItem* item = GetWorldLists().placedHead; item; item = item->m_placedNext) {
        if (!item->m_placed || !(item->GetTileFlags() & kTileFlagFoliage))
            continue;
        // Read before IsHidden, so the comparison holds even if that call updates the field.
        const int before = item->m_foliageHidden;
        const bool hidden = item->IsHidden();
        if (hidden != (before != 0))
            InvalidateWorldObject(item);
    }
    g_foliageRecompute = false;

    // unclamped is compared too, since it can change while the clamp holds cut at the same value.
    if (cut != g_roofMemory.cut || unclamped != g_roofMemory.unclamped) {
        g_roofMemory = { cut, unclamped };
        RequestFullRedraw();
    }
}

void ResetRoofCutMemory() { g_roofMemory = {}; }

bool IsFoliageRecomputing() { return g_foliageRecompute; }

// Groups count from 1 in table order, 0 meaning none: 3405 gives 2, while 3412 lies in a gap and
// gives 0.
int GetFoliageGroup(int graphic)
{
    for (size_t i = 0; i < std::size(kFoliageGroups); ++i)
        if (graphic >= kFoliageGroups[i].first && graphic <= kFoliageGroups[i].last)
            return static_cast<int>(i) + 1;
    return 0;
}
