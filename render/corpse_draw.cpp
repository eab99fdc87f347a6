/*
 * Turns a corpse's body number and facing into one animation frame, works out the rectangle it
 * covers and paints it, with the equipment still held in the corpse when the body is human.
 * UpdateBounds and Draw both take poses from ReadDeathPose and worn items from CorpseLayerItem and
 * CorpseItemBody, so the stored rectangle follows what is painted. Draw reads m_footLine, which
 * UpdateBounds sets, so UpdateBounds has to run after a corpse moves and before it is drawn.
 */
#include "render/corpse_draw.h"

#include <algorithm>

#include "data/art_access.h"
#include "data/def_table.h"
#include "data/hues.h"
#include "data/mob_types.h"
#include "render/anim_frame.h"
#include "render/anim_index.h"
#include "render/draw_grid.h"
#include "render/draw_proxy.h"
#include "render/equipment_order.h"
#include "render/mobile_draw.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

// Use `out` only after a true result: a missing entry, a frame at or past the entry's count and a
// failed Take all give false.
bool ReadDeathPose(int body, int facing, AnimFrameCopy& out)
{
    int index = kNoAnimIndex;
    int frame = 0;
    GetCorpseAnimIndex(body, facing, &index, &frame);
    const AnimFrameEntry* entry = GetArtCache()->GetAnimFrameAt(index, frame);
    if (!entry || frame >= entry->frameCount)
        return false;
    return out.Take(entry);
}

int CorpseAnchorX(const CCorpseItem& corpse) { return corpse.m_columnKey * 22 + 1; }
// A step in x or y lowers the foot line by 22 pixels and a unit of z raises it by 4: x 10, y 5, z
// 3 gives 330 - 12 + 20 = 338.
int CorpseFootLine(const CCorpseItem& corpse) { return (corpse.m_x + corpse.m_y) * 22 - 4 * corpse.m_z + 20; }

namespace {

// The item of the corpse's contents named in its layer table for a layer.
const CDynamicItem* CorpseLayerItem(const CCorpseItem& corpse, int layer)
{
    // Layers count from 1 and the table from 0, so layer 13 reads entry 12; the range check keeps
    // the index inside the table.
    if (layer < 1 || layer > kCorpseEquipmentLayers)
        return nullptr;
    const uint32_t serial = corpse.m_equipment[layer - 1];
    const CDynamicItem* item = serial ? FindObjectBySerial(serial) : nullptr;
    // The table may still name an item that now lies elsewhere; only one whose parent is this
    // corpse counts as worn.
    return item && item->m_parent == &corpse ? item : nullptr;
}

// The animation body of a corpse item after the body .def table, with its hue (the .def's when the
// item has none); false outside 400..999.
bool CorpseItemBody(const CDynamicItem& item, int* body, uint16_t* hue)
{
    *hue = item.m_hue;
    *body = ThroughBodyDef(GetItemAnimId(&item), hue);
    return *body >= 400 && *body <= 999;
}
} // namespace

void CCorpseItem::UpdateBounds()
{
    const int ax = CorpseAnchorX(*this);
    m_footLine = CorpseFootLine(*this);
    m_cellShift = 0;
    // An empty rectangle at the anchor is what remains when the body is 1000 or more or has no
    // pose.
    m_bounds = { ax, m_footLine, ax, m_footLine };
    const int body = m_amount;
    AnimFrameCopy pose;
    if (body >= 1000 || !ReadDeathPose(body, m_direction, pose))
        return;
    const bool mirrored = IsFacingMirrored(m_direction);
    m_bounds = GetAnimFrameRect(pose.view, mirrored, ax, m_footLine);
    // Counts the whole 44-pixel cells in the pose's reach right of the anchor plus 22: a reach of
    // 70 gives 92 / 44 = 2, and a reach up to 22 gives 0.
    const int d = m_bounds.right - ax + 22;
    m_cellShift = d > 44 ? d / 44 : 0;
    if (!GetBodyTypeTable().IsHuman(body))
        return;
    for (int layer = 1; layer <= 24; ++layer) {
        const CDynamicItem* item = layer == 21 ? nullptr : CorpseLayerItem(*this, layer);
        // The same body Draw shows, so the rectangle covers what is drawn.
        int itemBody = 0;
        uint16_t itemHue = 0;
        AnimFrameCopy frame;
        if (item && CorpseItemBody(*item, &itemBody, &itemHue) && ReadDeathPose(itemBody, m_direction, frame))
            UniteRect(m_bounds, GetAnimFrameRect(frame.view, mirrored, ax, m_footLine));
    }
}

void CCorpseItem::Draw(const WorldRect& clipIn)
{
    if (IsInDeathLinks(GetSerial(), 0))
        return;
    const int body = m_amount;
    if (body >= 1000)
        return;
    const CPlayerMobile* player = GetPlayer();
    const bool playerDead = player && player->IsDead();
    // The corpse's own hue wins over the one in the corpse table, and grey replaces either when
    // flag 0x80 is set or the player is dead.
    uint16_t hue = m_hue;
    if (hue == 0)
        if (const CDefTable* def = GetDefTableSet().Get(CDefTableSet::kCorpse); def && def->Remaps(body))
            if (const DefEntry* entry = def->Find(body))
                hue = static_cast<uint16_t>(entry->value);
    if ((m_flags & 0x80) || playerDead)
        hue = kGreyHue;
    WorldRect clip = clipIn;
    // The foot line is in scroll space and the clip is not, hence the subtraction of scrollY;
    // outside the proxy nothing below the foot line is painted.
    if (!IsDrawingThroughProxy())
        clip.bottom = std::min(clip.bottom, m_footLine - GetWorldDrawGrid().scrollY);
    if (clip.top >= clip.bottom)
        return;
    AnimFrameCopy pose;
    if (!ReadDeathPose(body, m_direction, pose))
        return;
    const bool mirrored = IsFacingMirrored(m_direction);
    const int ax = CorpseAnchorX(*this);
    DrawAnimFrame(mirrored, hue, ax, m_footLine, clip, pose.view);
    if (!GetBodyTypeTable().IsHuman(body))
        return;
    // A torso item with animation 921 to 925 selects another layer order; the test uses the item's
    // own animation, before the body table changes it.
    const CDynamicItem* torso = CorpseLayerItem(*this, 13);
    const int torsoAnim = torso ? GetItemAnimId(torso) : 0;
    const EquipmentOrder& order = GetWorldEquipmentOrder(m_direction, torsoAnim >= 921 && torsoAnim <= 925);
    for (uint8_t layer : order) {
        if (layer == 21 || layer == kMountLayer)
            continue;
        const CDynamicItem* item = CorpseLayerItem(*this, layer);
        int itemBody = 0;
        uint16_t itemHue = 0;
        AnimFrameCopy frame;
        if (!item || !CorpseItemBody(*item, &itemBody, &itemHue) || !ReadDeathPose(itemBody, m_direction, frame))
            continue;
        if (playerDead)
            itemHue = kGreyHue;
        else if (item->GetTileFlags() & kTileFlagPartialHue)
            itemHue |= kHuePartialBit;
        DrawAnimFrame(mirrored, itemHue, ax, m_footLine, clip, frame.view);
    }
}
