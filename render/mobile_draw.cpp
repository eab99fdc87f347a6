/*
 * Draws mobiles with their mounts and worn items, and works out the rectangles they cover. Drawing
 * and measuring both go through ReadFigureFrames, which reads the body frame, the anchor and then
 * the mount frame, and both resolve worn items with ResolveWornLayer, so a change to frame choice
 * reaches the two alike. The body comes first because its read settles the action that the mount
 * and the worn items follow. Seated mobiles leave this path early for routines of their own. The
 * rest answers questions about a mobile's anchor, its draw proxies and whether it is hidden.
 */
#include "render/mobile_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/session_commands.h"
#include "comms/page_queue.h"
#include "data/art_access.h"
#include "data/body_conversion.h"
#include "data/def_table.h"
#include "data/hues.h"
#include "data/mob_types.h"
#include "data/tile_data.h"
#include "net/connection_registry.h"
#include "render/anim_index.h"
#include "render/draw_grid.h"
#include "render/draw_proxy.h"
#include "render/seated.h"
#include "render/view_state.h"
#include "world/effects/effect_anchor.h"
#include "world/movement/walk_queue.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

const CDefTable* BodyDef() { return GetDefTableSet().Get(CDefTableSet::kBody); }

int TileAnimId(int graphic)
{
    const StaticTileData* record = LookupStaticTileData(graphic);
    return record ? record->animation : 0;
}

bool IsHumanBody(int body) { return GetBodyTypeTable().IsHuman(body); }

bool IsDying(const CMobile& mobile) { return (mobile.GetSerial() & kDyingSerialBit) != 0; }

// The worn item of a layer; for a dying mobile with the layer empty, the one its corpse lists.
const CDynamicItem* WornItem(const CMobile& mobile, int layer)
{
    if (const CDynamicItem* item = mobile.GetLayer(layer))
        return item;
    // The corpse's list starts at layer 1, kept at index 0, so the range test must come before the
    // lookup; a serial of 0 there means no item.
    if (!IsDying(mobile) || layer < 1 || layer > kCorpseEquipmentLayers)
        return nullptr;
    const CDynamicItem* corpse = FindCorpseOfDyingMobile(mobile.GetSerial());
    if (!corpse || !corpse->IsCorpse())
        return nullptr;
    const uint32_t serial = static_cast<const CCorpseItem*>(corpse)->m_equipment[layer - 1];
    return serial ? FindObjectBySerial(serial) : nullptr;
}

// Step 2 of the drawing: the colour the whole figure takes, and whether a rule forced it.
struct FigureHue {
    uint16_t hue = 0;
    // When set, the hue also replaces the mount's and the worn items' own hues.
    bool forced = false;
    // Keeps the grey of death off the figure, both in ChooseFigureHue and for the worn items.
    bool exempt = false;
};

// Later rules overwrite earlier ones, so their order is their priority: highlight, flag 0x80,
// marked serial, page customer, death. A marked mobile with flag 0x80 therefore ends with hue 8
// and not grey, and being exempt it also keeps 8 when dead.
FigureHue ChooseFigureHue(const CMobile& mobile)
{
    FigureHue h;
    h.hue = mobile.m_hue;
    // Only the hue is wanted here; the body returned is dropped.
    if (h.hue == 0)
        ThroughBodyDef(mobile.m_graphic, &h.hue);
    const CPlayerMobile* player = GetPlayer();
    const bool isPlayer = mobile.IsPlayer();
    auto force = [&](uint16_t hue) {
        h.hue = hue;
        h.forced = true;
    };
    if (!isPlayer && player) {
        // Pointing at a mobile counts only in target or war mode; the combat target and the
        // hovered serial highlight it in any mode.
        const bool pointed = (GetTargetModeState().active || player->m_warMode) && HighlightedObject() == &mobile;
        if (pointed || player->m_combatTarget == &mobile
            || (player->m_hoverSerial != 0 && player->m_hoverSerial == mobile.GetSerial()))
            force(static_cast<uint16_t>(GetNotorietyHue(&mobile)));
    }
    if (mobile.m_flags & 0x80)
        force(kGreyHue);
    if (!isPlayer) {
        const CShardLink* link = GetCurrentShardLink();
        const bool marked = link && link->markedSerials.count(mobile.GetSerial()) != 0;
        if (marked) {
            force(8);
            h.exempt = true;
        }
        // Without the test for 0, having no page customer would match a mobile whose serial is 0.
        if (GetPageCustomerSerial() != 0 && GetPageCustomerSerial() == mobile.GetSerial()) {
            force(marked ? 368 : 53);
            h.exempt = true;
        }
    }
    // The player's own death greys the other figures too, not just his.
    if (((player && player->IsDead()) || mobile.IsDead()) && !h.exempt)
        force(kGreyHue);
    return h;
}

bool RidesCreatureLike(const CMobile& mobile)
{
    MountInfo mount;
    return ResolveMount(mobile, mount) && GetBodyTypeTable().IsCreatureLike(mount.body);
}

// Decides both whether proxies are created and whether the direct drawing is cut at the foot line,
// so the two stay in step. Either the mobile's own body or its mount's is enough.
bool UsesProxies(const CMobile& mobile)
{
    return GetBodyTypeTable().IsCreatureLike(GetDrawnBody(mobile.m_graphic)) || RidesCreatureLike(mobile);
}

bool DrawWornLayers(CMobile& mobile, const FigureHue& figure, const FigureFrames& f, const WorldRect& clip);

// Paints from back to front: body shadow, mount shadow, mount, body, worn items, fixed effects.
// Nothing is painted when the body frame cannot be read.
void DrawMobileFigure(CMobile& mobile, const WorldRect& clipIn)
{
    if (!mobile.m_shown)
        return;
    if (IsMobileSeated(&mobile)) {
        DrawSeatedMobile(mobile, clipIn);
        return;
    }
    const int body = GetDrawnBody(mobile.m_graphic);
    const FigureHue figure = ChooseFigureHue(mobile);
    FigureFrames f;
    if (!ReadFigureFrames(mobile, f))
        return;
    const bool mirrored = f.mirrored;
    const int ax = f.anchorX;
    const int ay = f.anchorY;

    WorldRect clip = clipIn;
    // The foot line is in world pixels and the clip is not, hence the scroll is taken off. A
    // mobile with proxies is cut here when drawn directly, but keeps the full clip when drawn
    // through a proxy.
    if (!IsDrawingThroughProxy() && UsesProxies(mobile))
        clip.bottom = std::min(clip.bottom, GetMobileFootLine(mobile) - GetWorldDrawGrid().scrollY);
    if (clip.top >= clip.bottom)
        return;

    const bool serverHidden = (mobile.m_flags & 0x80) != 0;
    // The player loses his shadow with flag 0x80 or when dead; other mobiles keep theirs.
    // ComputeDrawRect repeats this test to make room for the shadow, so change both together.
    const bool shadows = !mobile.IsPlayer() || (!serverHidden && !mobile.IsDead());
    if (shadows && CastsShadow(body))
        DrawAnimFrameShadow(mirrored, ax, ay, clip, f.body.view);
    const int raise = f.Raise();
    if (f.mounted) {
        // CastsShadow is asked about the rider's body only, so a mount has its shadow even when
        // that body has none.
        if (shadows)
            DrawAnimFrameShadow(mirrored, ax, ay, clip, f.mountFrame.view);
        const uint16_t mountHue = figure.forced ? figure.hue : (serverHidden ? kGreyHue : f.mount.hue);
        DrawAnimFrame(mirrored, mountHue, ax, ay, clip, f.mountFrame.view);
    }
    // The raise lifts the rider and his worn items over the mount; the mount and the shadows stay
    // at the anchor's height.
    DrawAnimFrame(mirrored, figure.hue, ax, ay - raise, clip, f.body.view);

    // A worn frame that cannot be read also leaves out the fixed effects.
    if (IsHumanBody(body) && !DrawWornLayers(mobile, figure, f, clip))
        return;
    DrawMobileFixedEffects(mobile, clip);
}

// The worn items of a human figure in the facing's order; false when a worn frame cannot be read,
// which ends the figure's drawing there.
bool DrawWornLayers(CMobile& mobile, const FigureHue& figure, const FigureFrames& f, const WorldRect& clip)
{
    const bool mirrored = f.mirrored;
    const int ax = f.anchorX;
    const int ay = f.anchorY;
    const int action = f.action;
    const int raise = f.Raise();
    const CPlayerMobile* player = GetPlayer();
    const bool anyDead = (player && player->IsDead()) || mobile.IsDead();
    const EquipmentOrder& order
        = GetWorldEquipmentOrder(mobile.m_direction, UsesAlternateEquipmentOrder(mobile.m_layers));
    // Places in the order are read from 1 to 24; index 0 is not used. Layer 21 is passed over, and
    // a dead mobile shows layer 22 alone.
    for (int i = 1; i <= 24; ++i) {
        const int layer = order[static_cast<size_t>(i)];
        if (layer == 21 || (mobile.IsDead() && layer != 22))
            continue;
        WornLayer worn;
        if (!ResolveWornLayer(mobile, layer, true, worn))
            continue;
        AnimFrameCopy frame;
        if (!ReadMobileLayerFrame(mobile, worn.body, action, mobile.GetServerAnimationFrame(), frame))
            return false;
        uint16_t hue = figure.forced ? figure.hue : worn.hue;
        // The partial bit is added only for tiles flagged for it and not to grey. When the mobile
        // or the player is dead, a figure that is not exempt gets plain grey whatever the item's
        // hue.
        if (!anyDead || figure.exempt) {
            if (hue != kGreyHue && (worn.item->GetTileFlags() & kTileFlagPartialHue))
                hue |= kHuePartialBit;
        } else {
            hue = kGreyHue;
        }
        DrawAnimFrame(mirrored, hue, ax, ay - raise, clip, frame.view);
    }
    return true;
}

} // namespace

// ---- Helpers ----

MobileMotion GetMobileMotion(const CMobile& mobile)
{
    if (mobile.IsPlayer()) {
        // The player's step is the walk's: its offset is the view's, so he stays in the middle.
        const WalkState& walk = GetWalkState();
        return { walk.scrollOffsetX, walk.scrollOffsetY, walk.walkFrameCounter, IsPlayerRunning() };
    }
    // Other mobiles store their step offset with the opposite sign to the view's scroll offset, so
    // it is negated here to let callers add either kind.
    return { -mobile.m_stepOffsetX, -mobile.m_stepOffsetY, mobile.m_frameCounter, mobile.m_running != 0 };
}

// Four bodies borrow another's animation, for example 402 draws as 400 and 608 as 606. Map the
// mobile's graphic through here before reading frames or asking the body type table; the hue
// lookup in ChooseFigureHue uses the unmapped graphic.
int GetDrawnBody(int body)
{
    switch (body) {
    case 402:
        return 400;
    case 403:
        return 401;
    case 607:
        return 605;
    case 608:
        return 606;
    default:
        return body;
    }
}

bool CastsShadow(int body)
{
    return body != 21 && body != 52 && body != 95 && body != 150 && body != 151 && body != 221;
}

int GetMobileFootLine(const CMobile& mobile) { return (mobile.m_x + mobile.m_y) * 22 - 4 * mobile.m_drawZ + 20; }

void GetMobileAnchor(const CMobile& mobile, int* x, int* y)
{
    const MobileMotion motion = GetMobileMotion(mobile);
    *x = mobile.m_columnKey * 22 + 1 + motion.offsetX;
    *y = GetMobileFootLine(mobile) + motion.offsetY;
}

bool AnimFrameCopy::Take(const AnimFrameEntry* entry)
{
    // Cleared first, so a failed read leaves no view of an earlier frame behind.
    view = {};
    if (!entry)
        return false;
    view = MakeAnimFrameView(entry);
    if (!view)
        return false;
    std::memcpy(palette, entry->palette, sizeof palette);
    // The view now points at this object's own copy of the palette, so it must not outlive the
    // object.
    view.palette = palette;
    frameCount = entry->frameCount;
    return true;
}

bool ReadMobileBodyFrame(CMobile& mobile, AnimFrameCopy& out, int* action)
{
    const int body = GetDrawnBody(mobile.m_graphic);
    if (body >= 1000)
        return false;
    const MobileMotion motion = GetMobileMotion(mobile);
    // Goes in as the mobile's current action and comes back as the one the art cache settled on,
    // which the mount and worn layers then use.
    int word = mobile.m_animation.action;
    const int offset = mobile.m_animation.running ? mobile.m_animation.repeatCounter : 0;
    int index = 0;
    const AnimFrameEntry* entry
        = GetArtCache()->GetAnimFrame(body, mobile.m_direction, motion.frameCounter, mobile.GetServerAnimationFrame(),
            0, &word, offset, motion.running ? 1 : 0, &index, &out.frame, &mobile, nullptr, true);
    // Handed over before the entry is checked, so the caller gets the action even when the read
    // fails.
    if (action)
        *action = word;
    return out.Take(entry);
}

bool ReadMobileLayerFrame(CMobile& mobile, int body, int action, int serverFrame, AnimFrameCopy& out)
{
    const MobileMotion motion = GetMobileMotion(mobile);
    // The repeat counter applies only while a server animation runs and the caller passes a frame
    // of 0 or more.
    const int offset = serverFrame >= 0 && mobile.m_animation.running ? mobile.m_animation.repeatCounter : 0;
    int index = kNoAnimIndex;
    // The data layer reads the mobile's state to choose the action and stores the entry's frame count
    // on it; the body's count is the one a server animation runs by, so a worn item's or a mount's
    // entry must not replace it.
    const int32_t bodyFrameCount = mobile.m_animation.frameCount;
    const AnimFrameEntry* entry = GetArtCache()->GetAnimFrame(body, mobile.m_direction, motion.frameCounter,
        serverFrame, 0, &action, offset, motion.running ? 1 : 0, &index, &out.frame, &mobile, nullptr, true);
    mobile.m_animation.frameCount = bodyFrameCount;
    return out.Take(entry);
}

bool ResolveMount(const CMobile& mobile, MountInfo& out)
{
    const CDynamicItem* item = mobile.GetLayer(kMountLayer);
    if (!item)
        return false;
    out = {};
    out.item = item;
    out.hue = item->m_hue;
    int graphic = item->m_graphic;
    const int tableBody = GetMountBodyForGraphic(graphic);
    // The body table works on bodies but the mount table is searched by graphic, so the graphic is
    // turned into a body, remapped and turned back before the row is looked up. The table's hue is
    // taken only if the item's own is 0.
    if (const CDefTable* def = BodyDef(); def && def->Remaps(tableBody)) {
        uint16_t hue = out.hue;
        graphic = GetMountGraphicForBody(ThroughBodyDef(tableBody, &hue));
        out.hue = hue;
    }
    const MountRow* row = FindMountRow(graphic);
    out.graphic = graphic;
    out.inTable = row != nullptr;
    // A mount without a row takes its body from the tile data and lifts the rider by nothing.
    out.body = row ? row->body : TileAnimId(graphic);
    out.raise = row ? row->raise : 0;
    return true;
}

// Translates the rider's action into one the mount has; 13 tells ReadMountFrame to draw no mount.
// Rider action 24 becomes 1 on an animal, but on another mount from the table it is above 12 and
// becomes 13. Mounts outside the table take the rider's action unchanged.
int GetMountAction(const MountInfo& mount, int riderAction)
{
    if (!mount.inTable)
        return riderAction;
    const CMobTypeTable& types = GetBodyTypeTable();
    if (types.IsAnimal(mount.body)) {
        switch (riderAction) {
        case 5:
        case 6:
        case 25:
            return 2;
        case 23:
            return 0;
        case 24:
            return 1;
        case 26:
        case 27:
        case 28:
        case 29:
            return types.HasFlag0x4000(mount.body) ? 2 : 5;
        default:
            break;
        }
    }
    return riderAction > 12 ? 13 : riderAction;
}

bool ReadFigureFrames(CMobile& mobile, FigureFrames& out)
{
    if (!ReadMobileBodyFrame(mobile, out.body, &out.action))
        return false;
    out.mirrored = IsFacingMirrored(mobile.m_direction);
    GetMobileAnchor(mobile, &out.anchorX, &out.anchorY);
    // Having no mount frame is no failure: the function still returns true and only the mounted
    // flag is false.
    out.mounted = ReadMountFrame(mobile, out.action, out.mount, out.mountFrame);
    return true;
}

bool ReadMountFrame(CMobile& mobile, int riderAction, MountInfo& mount, AnimFrameCopy& frame)
{
    if (!ResolveMount(mobile, mount))
        return false;
    const int action = GetMountAction(mount, riderAction);
    // The server frame is capped at 4 for the mount; a negative one passes through min unchanged.
    return action != 13
        && ReadMobileLayerFrame(mobile, mount.body, action, std::min(mobile.GetServerAnimationFrame(), 4), frame);
}

// Returns the body unchanged, and leaves the hue alone, when the table does not remap it. A hue
// that is already set wins over the table's.
int ThroughBodyDef(int body, uint16_t* hue)
{
    const CDefTable* def = BodyDef();
    if (!def || !def->Remaps(body))
        return body;
    if (hue && *hue == 0)
        if (const DefEntry* entry = def->Find(body))
            *hue = static_cast<uint16_t>(entry->value);
    return def->PickAlternative(body, 0);
}

// The order of steps matters: the 400 to 999 range is tested on the body after the body table but
// before the equipment conversion, so the converted body may lie outside it. On false, out may be
// partly filled and must not be used.
bool ResolveWornLayer(const CMobile& mobile, int layer, bool convert, WornLayer& out)
{
    const CDynamicItem* item = WornItem(mobile, layer);
    if (!item || IsEquipmentLayerCovered(layer, mobile.m_layers))
        return false;
    out.item = item;
    out.hue = item->m_hue;
    out.body = ThroughBodyDef(GetItemAnimId(item), &out.hue);
    if (out.body < 400 || out.body > 999)
        return false;
    // Layer 4 with body 488 over a layer 3 item of animation 476 becomes 431, and hue 1175 if it
    // had none; the conversion below then starts from 431.
    if (layer == 4 && out.body >= 487 && out.body <= 489 && GetItemAnimId(WornItem(mobile, 3)) == 476) {
        out.body = 431;
        if (out.hue == 0)
            out.hue = 1175;
    }
    if (convert)
        out.body = GetEquipConvAnim(GetDrawnBody(mobile.m_graphic), out.body);
    return true;
}

void CreateMobileDrawProxies(CMobile* mobile, int cellX, int cellY)
{
    if (!mobile->m_placed || !UsesProxies(*mobile))
        return;
    MountInfo mount;
    // The graphics are compared with the item's own, not with the one ResolveMount may have
    // remapped.
    const bool tallMount = ResolveMount(*mobile, mount) && GetBodyTypeTable().IsCreatureLike(mount.body)
        && (mount.item->m_graphic == 16016 || mount.item->m_graphic == 16020 || mount.item->m_graphic == 16024
            || mount.item->m_graphic == 16061 || mount.item->m_graphic == 16062);
    CreateDrawProxies(mobile, cellX, cellY, tallMount);
}

// ---- The class operations ----

void CMobile::ComputeDrawRect(WorldRect* out)
{
    int ax = 0;
    int ay = 0;
    GetMobileAnchor(*this, &ax, &ay);
    // These fields are set before any early return, so a seated or unreadable mobile keeps no
    // values from an earlier call. With no body frame, the result is an empty rectangle at the
    // anchor.
    m_footLine = GetMobileFootLine(*this);
    m_cellShift = 0;
    m_widenX = 0;
    m_widenY = 0;
    *out = { ax, ay, ax, ay };
    if (IsMobileSeated(this)) {
        ComputeSeatedRect(*this, out);
        WidenForFixedEffects(*this, *out, m_widenX, m_widenY);
        return;
    }
    const int body = GetDrawnBody(m_graphic);
    FigureFrames f;
    if (!ReadFigureFrames(*this, f))
        return;
    const bool mirrored = f.mirrored;
    const int action = f.action;
    const bool mountDrawn = f.mounted;
    const int raise = f.Raise();
    WorldRect rect = GetAnimFrameRect(f.body.view, mirrored, ax, ay - raise);
    // Counts whole 44-pixel widths from 22 left of the anchor to the body frame's right edge: an
    // edge 60 past the anchor gives 82 and a shift of 1, 70 gives 92 and 2, while exactly 44 gives
    // 0. It must be taken before shadow and mount widen the rectangle.
    const int d = rect.right - ax + 22;
    m_cellShift = d > 44 ? d / 44 : 0;
    if (CastsShadow(body)) {
        const bool shadows = !IsPlayer() || (!(m_flags & 0x80) && !IsDead());
        if (shadows) {
            // Room for the shadow, which reaches right by half the body's height.
            rect.right += f.body.view.height / 2;
            if (!IsPlayer())
                rect.left -= 20;
        }
    }
    if (mountDrawn) {
        const AnimFrameView& m = f.mountFrame.view;
        WorldRect mr;
        // Half the width is added on the right. A mirrored frame 80 wide with its centre at 30
        // runs from ax - 50 to ax + 70. The rider's raise does not apply.
        mr.left = ax - (mirrored ? m.width - m.centreX : m.centreX);
        mr.right = mr.left + m.width + m.width / 2;
        mr.bottom = ay - m.centreY;
        mr.top = mr.bottom - m.height;
        UniteRect(rect, mr);
    }
    if (IsHumanBody(body)) {
        const int lift = std::abs(raise);
        // A union does not depend on order, so the equipment order is not needed. An unreadable
        // frame is skipped here, where drawing would stop, and layers that death hides still
        // count, so the rectangle can be larger than the figure.
        for (int layer = 1; layer <= 24; ++layer) {
            WornLayer worn;
            AnimFrameCopy frame;
            if (layer == 21 || !ResolveWornLayer(*this, layer, true, worn)
                || !ReadMobileLayerFrame(*this, worn.body, action, GetServerAnimationFrame(), frame))
                continue;
            UniteRect(rect, GetAnimFrameRect(frame.view, mirrored, ax, ay - lift));
        }
    }
    WidenForFixedEffects(*this, rect, m_widenX, m_widenY);
    *out = rect;
}

void CMobile::UpdateBounds() { ComputeDrawRect(&m_bounds); }

void CPlayerMobile::UpdateBounds() { ComputeDrawRect(&m_bounds); }

void CMobile::ComputeScreenBox() { UpdateBounds(); }

void CMobile::Draw(const WorldRect& clip) { DrawMobileFigure(*this, clip); }

void CPlayerMobile::Draw(const WorldRect& clip) { DrawMobileFigure(*this, clip); }

// Takes the top from m_bounds, so UpdateBounds must have run for the mobile's present state. The y
// from GetMobileAnchor is only a scratch value and is overwritten.
void CMobile::GetScreenAnchor(int* x, int* y) const
{
    // Over the head: the anchor column at the top of the figure.
    int ax = 0;
    GetMobileAnchor(*this, &ax, y);
    *x = ax;
    *y = m_bounds.top;
}

void CPlayerMobile::GetScreenAnchor(int* x, int* y) const { CMobile::GetScreenAnchor(x, y); }

int CMobile::GetSitPose() const { return IsMobileSeated(this) ? 1 : 0; }

bool CMobile::GetMountFrameBox(int graphic, int x, int y, WorldRect* out)
{
    if (!FindMountRow(graphic))
        return false;
    // The table's extra width and height are 0 in every row.
    *out = { x, y, x, y };
    return true;
}

// The coordinates are both input and output, and stay as they were when the graphic has no mount
// row.
bool CMobile::GetGraphicBox(int graphic, int* x, int* y) const
{
    WorldRect box;
    if (!GetMountFrameBox(graphic, *x, *y, &box))
        return false;
    *x = box.left;
    *y = box.top;
    return true;
}

bool CMobile::IsHidden() const
{
    if (!m_placed)
        return true;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    if (m_z >= grid.roofCutZ)
        return true;
    // Walks back through the objects linked before the mobile; land among them above the cut
    // height hides it.
    if (grid.groundCut)
        for (const CWorldObject* e = m_prev; e; e = e->m_prev)
            if (e->IsLand() && e->m_z > grid.groundCutZ)
                return true;
    // Covered: a roof or floor at least 20 above in its own cell and the four toward the viewer.
    static constexpr int kCover[5][2] = { { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 }, { 2, 2 } };
    // All five cells must be covered, so the first open one settles that the mobile shows. For a
    // mobile at height 0, a roof at 20 covers and one at 19 does not. A roof that is itself hidden
    // does not count, and testing IsMobile before IsHidden keeps this check from starting the same
    // one on another mobile.
    for (const auto& step : kCover) {
        bool covered = false;
        for (const CWorldObject* e = grid.cells[DrawGridCellIndex(m_x + step[0], m_y + step[1])]; e && !covered;
             e = e->m_next)
            covered = e->m_z >= m_z + 20 && !e->IsMobile() && !e->IsLand() && !e->IsDrawProxy() && !e->IsHidden()
                && (e->GetTileFlags() & (kTileFlagRoof | kTileFlagSurface));
        if (!covered)
            return false;
    }
    return true;
}
