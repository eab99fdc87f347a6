/*
 * Works out where an item's art lies in the world, whether the current view hides it, and how its
 * pixels reach the render target. UpdateBounds stores a rectangle in world pixels; Draw subtracts
 * the grid scroll from it and the foliage test compares it with the player's, so it must be
 * current before either runs. Draw folds tile flags, hue, blood options and extra flags into one
 * selector that picks the span routine. The tile flags it reads pass through a file-wide override
 * held by a scope object, while IsHidden asks the item for its own flags.
 */
#include "render/item_draw.h"

#include "app/options.h"
#include "data/hues.h"
#include "data/map_view.h"
#include "housing/house_designer.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "render/transparency_circle.h"
#include "render/view_state.h"
#include "render/world_pass.h"
#include "world/item_queries.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kCensoredArt = 24871;
// Already an index: Draw passes it to SetCurrentHue as it stands, whereas an item's hue goes in
// less one, so this matches hue 54.
constexpr int kHighlightHueIndex = 53;

struct FlagsOverride {
    uint32_t orBits = 0;
    uint32_t replacement = 0;
    bool replace = false;
};
FlagsOverride g_flags;

uint32_t DrawnTileFlags(const CStaticItem& item)
{
    uint32_t flags
        = g_flags.replace ? g_flags.replacement : GetStaticTileFlags(item.m_artGraphic + item.m_graphicOffset);
    return flags | g_flags.orBits;
}

// The highlighted object must also be movable, but hovering needs only a dynamic item with the
// matching serial. A hover serial of 0 means nothing is hovered.
bool IsHighlightedOrHovered(const CStaticItem& item)
{
    if (HighlightedObject() == &item && item.IsMovable())
        return true;
    if (!item.IsDynamic())
        return false;
    const CPlayerMobile* player = GetPlayer();
    const uint32_t serial = static_cast<const CDynamicItem&>(item).GetSerial();
    return player && player->m_hoverSerial != 0 && player->m_hoverSerial == serial;
}

bool IsServerHidden(const CStaticItem& item)
{
    return item.IsDynamic() && (static_cast<const CDynamicItem&>(item).m_flags & 0x80);
}

bool IsPlayerDead()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->IsDead();
}

// The two roof thresholds: 6 below the cut for the lowered-roof graphics, else 3.
bool UnderRoofThreshold(const CStaticItem& item, int cut)
{
    // With a cut at 20, an ordinary roof graphic is caught from z 17 up and a lowered one from z
    // 14.
    return item.m_z >= cut - (CHouseDesigner::HasLoweredRoofOffset(item.m_graphic) ? 6 : 3);
}

// The right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
bool Overlaps(const WorldRect& a, const WorldRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The foliage rule: a tree in front of the player hides when it covers him.
bool ComputeFoliageHidden(const CStaticItem& item)
{
    // The player must exist here; IsHidden returns early without one before it calls this.
    const CPlayerMobile* player = GetPlayer();
    const WorldRect& pr = player->m_bounds;
    const int group = GetFoliageGroup(item.m_graphic);
    const int playerDepth = player->m_x + player->m_y;
    if (group == 0)
        return Overlaps(item.m_bounds, pr) && playerDepth < item.m_x + item.m_y;
    // Pieces of one tree share an x + y diagonal and stand as many tiles apart as their graphics
    // differ: graphics 2 apart must be 2 tiles apart. One piece covering the player therefore
    // hides its siblings, even those whose own picture misses him. The item also meets itself in
    // this list, with distance and difference both 0.
    for (const CStaticItem* other = GetWorldLists().placedHead; other; other = other->m_placedNext) {
        if (!other->m_placed || GetFoliageGroup(other->m_graphic) != group || !Overlaps(other->m_bounds, pr))
            continue;
        const int distance = GetWrappedTileDistance({ item.m_x, item.m_y }, { other->m_x, other->m_y });
        if (distance == std::abs(item.m_graphic - other->m_graphic) && other->m_x + other->m_y == item.m_x + item.m_y
            && other->m_x + other->m_y > playerDepth)
            return true;
    }
    return false;
}

} // namespace

ItemTileFlagsScope::ItemTileFlagsScope(uint32_t orBits, uint32_t replacement, bool replace)
    : savedOr_(g_flags.orBits)
    , savedReplacement_(g_flags.replacement)
    , savedReplace_(g_flags.replace)
{
    g_flags.orBits = orBits;
    g_flags.replacement = replacement;
    g_flags.replace = replace;
}

// Puts back what the constructor saved, so nested scopes work as long as the inner one ends first.
ItemTileFlagsScope::~ItemTileFlagsScope() { g_flags = { savedOr_, savedReplacement_, savedReplace_ }; }

bool IsNoDrawGraphic(int graphic) { return graphic == 1 || (graphic >= 8600 && graphic <= 8612) || graphic == 8636; }

ArtImage GetItemArt(const CStaticItem& item)
{
    if (GetOptions().censorFlesh && IsArtReplacedGraphic(&item))
        return GetArtImage(kStaticArtBase + kCensoredArt);
    const int id = item.GetArtImageId();
    return id < 0 ? ArtImage {} : GetArtImage(kStaticArtBase + id);
}

SpanRoutine SelectItemSpan(uint32_t selector)
{
    // Only exact combinations are listed. A partial-hue tile without a hue gives 0x40000 and falls
    // to the plain copy; with a hue it gives 0x40002 and is partly recoloured.
    switch (selector) {
    case 2:
    case 0x20002:
        return SpanHue;
    case 8:
    case 0x40008:
        return SpanTranslucent;
    case 10:
        return SpanHueTranslucent;
    case 0x10:
        return SpanCensoredBlood;
    case 0x20:
        return nullptr;
    case 0x20008:
    case 0x60008:
        return SpanTranslucentFaint;
    case 0x40002:
    case 0x60002:
        return SpanPartialHue;
    case 0x4000a:
        return SpanPartialHueTranslucent;
    default:
        return SpanCopy;
    }
}

void CStaticItem::UpdateBounds()
{
    const int base = (m_x + m_y) * 22 - 4 * m_z;
    const ArtImage art = GetItemArt(*this);
    if (!art) {
        const int left = m_columnKey * 22;
        m_bounds = { left, base, left + 44, base + 44 };
        return;
    }
    // The art stands on the bottom of its cell. With x + y = 100, z = 5 and art 60 high, base is
    // 2180, bottom 2223 and top 2163.
    const int bottom = base + 43;
    int width = art.width;
    int top = bottom - art.height;
    // Room for the second copy that Draw puts 5 pixels right and down. Raising the top keeps that
    // lower copy on the ground line, and the wider width centres the pair.
    if (IsStackOfSeveral()) {
        top -= 5;
        width += 5;
    }
    const int left = m_columnKey * 22 - (width >> 1);
    m_bounds = { left, top, left + width, bottom };
}

bool CStaticItem::IsHidden() const
{
    const CPlayerMobile* player = GetPlayer();
    if (!m_placed || !player)
        return true;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    if (grid.groundCut) {
        if (m_z >= grid.groundCutZ)
            return true;
        // Land earlier in the cell's chain at or above the cut hides the item too, even when its
        // own z is below it.
        for (const CWorldObject* e = m_prev; e; e = e->m_prev)
            if (e->IsLand() && e->m_z >= grid.groundCutZ)
                return true;
    }
    const int cut = grid.roofCutZ;
    if (m_z >= cut)
        return true;
    const uint32_t flags = GetTileFlags();
    if (CHouseDesigner::IsActive()) {
        if ((flags & kTileFlagRoof) && UnderRoofThreshold(*this, cut))
            return true;
    } else if ((flags & kTileFlagRoof) && !(flags & kTileFlagWall)) {
        // House parts go by their height against the cut, while other roofs vanish as soon as
        // there is a cut at all.
        if (IsMultiComponent() ? UnderRoofThreshold(*this, cut) : cut != kNoRoofCutZ)
            return true;
    }
    if ((flags & kTileFlagNoDraw) || CHouseDesigner::ShouldHideObject(this))
        return true;
    if (!(flags & kTileFlagFoliage))
        return false;
    // Outside a recompute the stored answer stands, which saves walking the placed list for each
    // foliage item on every query.
    if (!IsFoliageRecomputing())
        return m_foliageHidden != 0;
    const bool hidden = ComputeFoliageHidden(*this);
    const_cast<CStaticItem*>(this)->m_foliageHidden = hidden ? 1 : 0;
    return hidden;
}

void CStaticItem::Draw(const WorldRect& clip)
{
    const int designerCode = CHouseDesigner::GetComponentCode(this);
    const bool designerColoured = designerCode != -1;
    int hue = designerColoured ? designerCode : NormalizeHue(m_displayHue);
    const int drawn = m_artGraphic;
    if (IsNoDrawGraphic(drawn))
        return;
    const bool greyed = IsServerHidden(*this) || IsPlayerDead();
    // Designer colouring drops the tile flags, so neither the no-draw flag nor translucency
    // affects such a component.
    const uint32_t flags = designerColoured ? 0 : DrawnTileFlags(*this);
    if (flags & kTileFlagNoDraw)
        return;
    const ArtImage art = GetItemArt(*this);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int x = m_bounds.left - grid.scrollX;
    const int y = m_bounds.top - grid.scrollY;
    if (!art) {
        // Land art 0, grey or plain, as the land tiles draw (into the render target).
        DrawLandImage(LandImageWithFallback(0), x, y, GetRenderTarget().Clipped(clip), greyed);
        return;
    }
    if (hue > 60000)
        return;
    if ((IsRangeColorEnabled() && !IsInUpdateRange()) || greyed)
        hue = kGreyHue;
    const bool pointed = IsHighlightedOrHovered(*this);
    // The highlight wins over grey and over the item's own hue. Hue 0 means no hue, and the
    // selector below then gains no hue bit unless the item is pointed at.
    SetCurrentHue(pointed ? kHighlightHueIndex : hue - 1);

    uint32_t selector
        = (greyed || designerColoured) ? 0 : (flags & (kTileFlagPartialHue | kTileFlagFoliage | kTileFlagTranslucent));
    if (hue != 0 || pointed)
        selector += 2;
    // Later tests override earlier ones: omitting blood beats censoring it, except that
    // untargetable graphics are then censored instead of left out. The assignment also discards
    // the highlight's 2.
    if (hue == 0 && IsOptionBlitGraphic(this)) {
        if (GetOptions().censorBlood)
            selector = 0x10;
        if (GetOptions().omitBlood)
            selector = 0x20;
        if (IsUntargetableGraphic(this) && GetOptions().omitBlood)
            selector = 0x10;
    }
    selector |= m_extraDrawFlags;
    if (selector & 0x4)
        return;
    const SpanRoutine span = SelectItemSpan(selector);
    if (!span)
        return;

    const bool stack = IsStackOfSeveral();
    if (!CHouseDesigner::IsActive() && IsCircleTransEnabled() && span != SpanTranslucentFaint
        && IsCutByTransparencyCircle(this)) {
        DrawArtThroughCircle(span, art, clip, x, y);
        if (stack)
            DrawArtThroughCircle(span, art, clip, x + 5, y + 5);
        return;
    }
    const WorldRect screen { x, y, m_bounds.right - grid.scrollX, m_bounds.bottom - grid.scrollY };
    const bool inside = screen.left >= clip.left && screen.top >= clip.top && screen.right <= clip.right
        && screen.bottom <= clip.bottom;
    // DrawArt receives no clip rectangle, so it is used only when the whole picture lies inside.
    // Stacks take the clipped path below even then.
    if (inside && !stack) {
        DrawArt(span, art, x, y);
        return;
    }
    DrawArtClipped(span, art, clip, x, y);
    if (stack)
        DrawArtClipped(span, art, clip, x + 5, y + 5);
}

void CMultiPreviewItem::Draw(const WorldRect& clip)
{
    // The scope must outlive the base call, which reads the override. With replace set, the tile
    // data's flags are ignored: a floor piece draws translucent, the others opaque.
    ItemTileFlagsScope flags(0, m_floorFlag ? kTileFlagTranslucent : 0, true);
    CStaticItem::Draw(clip);
}

void CDynamicItem::GetScreenAnchor(int* x, int* y) const
{
    *x = (m_bounds.left + m_bounds.right) / 2;
    *y = (m_bounds.top + m_bounds.bottom) / 2;
}
