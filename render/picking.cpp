/*
 * Finds the world object under a screen point by searching the drawn scene from front to back.
 * PickWorldObjectAt moves the point into scroll space, walks the visible cells and their lists
 * from the end, and drops objects by rectangle and state before any shape test. Land, corpses,
 * mobiles and other items each have their own shape test. The draw grid must already hold the
 * cells, scroll and visible order of the scene.
 */
#include "render/picking.h"

#include <cstdint>

#include "data/art_access.h"
#include "data/mob_types.h"
#include "housing/house_designer.h"
#include "render/anim_frame.h"
#include "render/anim_index.h"
#include "render/corpse_draw.h"
#include "render/draw_grid.h"
#include "render/equipment_order.h"
#include "render/item_draw.h"
#include "render/mobile_draw.h"
#include "render/seated.h"
#include "render/transparency_circle.h"
#include "world/world_objects.h"

namespace {

bool HitsCorpse(const CCorpseItem& corpse, int px, int py)
{
    AnimFrameCopy pose;
    // The amount, together with the direction, selects the death pose here; 1000 and above is a
    // miss before any frame is read.
    if (corpse.m_amount >= 1000 || !ReadDeathPose(corpse.m_amount, corpse.m_direction, pose))
        return false;
    return HitTestAnimFrame(
        px, py, IsFacingMirrored(corpse.m_direction), CorpseAnchorX(corpse), CorpseFootLine(corpse), pose.view);
}

// The body, the mount and every uncovered worn layer, each tested as drawn.
bool HitsMobile(CMobile& mobile, int px, int py)
{
    if (mobile.m_graphic >= 1000)
        return false;
    if (IsMobileSeated(&mobile))
        return mobile.HitTestSitting(px, py);
    FigureFrames f;
    if (!ReadFigureFrames(mobile, f))
        return false;
    const bool mirrored = f.mirrored;
    const int ax = f.anchorX;
    const int ay = f.anchorY;
    const int raise = f.Raise();
    // Screen y grows downward, so the raise is subtracted: with a foot line of 300 and a raise of
    // 10 the rider is tested at 290, his mount at 300.
    if (HitTestAnimFrame(px, py, mirrored, ax, ay - raise, f.body.view))
        return true;
    if (!GetBodyTypeTable().IsHuman(GetDrawnBody(mobile.m_graphic)))
        return false;
    const EquipmentOrder& order
        = GetWorldEquipmentOrder(mobile.m_direction, UsesAlternateEquipmentOrder(mobile.m_layers));
    for (uint8_t layer : order) {
        if (layer == kMountLayer) {
            // The mount counts as its rider wherever it is drawn.
            if (f.mounted && HitTestAnimFrame(px, py, mirrored, ax, ay, f.mountFrame.view))
                return true;
            continue;
        }
        WornLayer worn;
        AnimFrameCopy frame;
        // ResolveWornLayer must come first, as it fills in the body that ReadMobileLayerFrame
        // reads; the figure's action keeps the layer in the body's pose.
        if (layer == 21 || !ResolveWornLayer(mobile, layer, false, worn)
            || !ReadMobileLayerFrame(mobile, worn.body, f.action, mobile.GetServerAnimationFrame(), frame))
            continue;
        if (HitTestAnimFrame(px, py, mirrored, ax, ay - raise, frame.view))
            return true;
    }
    return false;
}

bool HitsItem(const CStaticItem& item, int dx, int dy)
{
    if (IsNoDrawGraphic(item.m_artGraphic))
        return false;
    const ArtImage art = GetItemArt(item);
    if (!art)
        return IsInLandDiamond(dx, dy);
    if (GetArtPixel(art, dx, dy) != 0)
        return true;
    // A stack also counts as a second copy five pixels right and down: point (12, 9) looks at art
    // pixel (7, 4) too.
    return item.IsStackOfSeveral() && GetArtPixel(art, dx - 5, dy - 5) != 0;
}

} // namespace

// Sums 21 to 65 and differences -22 to 22 pass: row 0 keeps columns 21 and 22, while rows 21 and
// 22 keep all 44.
bool IsInLandDiamond(int dx, int dy) { return dx + dy > 20 && dx + dy < 66 && dy - dx > -23 && dy - dx < 23; }

CWorldObject* PickWorldObjectAt(int screenX, int screenY, bool skipLand, bool firstHit)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int px = screenX + grid.scrollX;
    const int py = screenY + grid.scrollY;
    const bool circle = IsCircleTransEnabled() && !CHouseDesigner::IsActive();
    for (int i = grid.visibleCount - 1; i >= 0; --i) {
        // The low six bits are the column and the rest the row, both counted from the anchor: 130
        // means column 2, row 2.
        const int rel = grid.visibleOrder[i];
        CWorldObject* head = grid.cells[DrawGridCellIndex(grid.anchorX + (rel & 63), grid.anchorY + (rel >> 6))];
        CWorldObject* e = head;
        // Within a cell the tail of the list lies on top, so the walk starts there; an empty cell
        // leaves e null and is passed over.
        while (e && e->m_next)
            e = e->m_next;
        for (; e; e = e->m_prev) {
            const WorldRect& b = e->m_bounds;
            if (px < b.left || px >= b.right || py < b.top || py >= b.bottom)
                continue;
            if (e->IsHidden() || e->IsDrawProxy() || e->IsEffect())
                continue;
            // Offsets from the top-left, as 16-bit unsigned values.
            const int dx = static_cast<uint16_t>(px - b.left);
            const int dy = static_cast<uint16_t>(py - b.top);
            if (e->IsLand()) {
                if (skipLand || (grid.groundCut && e->m_z > grid.groundCutZ))
                    continue;
                if (IsInLandDiamond(dx, dy))
                    return e;
                continue;
            }
            if (!e->IsGameObject())
                continue;
            auto* item = static_cast<CStaticItem*>(e);
            // What the circle cuts away is passed over, so that an object behind it can be picked.
            if ((circle && IsCutByTransparencyCircle(e)) || item->m_extraDrawFlags == 4 || item->m_extraDrawFlags == 8)
                continue;
            if (firstHit)
                return e;
            if (item->IsCorpse()) {
                if (HitsCorpse(static_cast<CCorpseItem&>(*item), px, py))
                    return e;
                continue;
            }
            if (e->IsMobile()) {
                if (HitsMobile(static_cast<CMobile&>(*item), px, py))
                    return e;
                continue;
            }
            if (HitsItem(*item, dx, dy))
                return e;
        }
    }
    return nullptr;
}
