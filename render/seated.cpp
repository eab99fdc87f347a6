/*
 * Draws, measures and hit-tests mobiles that sit on furniture. Body and worn layers are rendered
 * as animation frames into a small off-screen buffer, then copied to the render target through
 * per-facing index tables that shift and bend the figure into the seat; for some seats part of the
 * seat is drawn again on top. The steps share one g_seat: IsMobileSeated selects the seat row,
 * PrepareSeat derives facing and position from it, and the buffer is filled before it is copied or
 * tested. They must run in that order for one mobile before the next one begins.
 */
#include "render/seated.h"

#include <algorithm>
#include <array>
#include <cstring>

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
#include "render/equipment_order.h"
#include "render/mobile_draw.h"
#include "render/view_state.h"
#include "world/effects/effect_anchor.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The second number is the facing mask: 1, 2, 4 and 8 allow facings 0, 2, 4 and 6, and 16 asks
// that IsMobileStanding holds. So 10 allows facings 2 and 6, and 26 (16 + 8 + 2) allows the same
// two for a standing mobile only.
constexpr SeatRow kSeats[] = {
    { 2862, 4, 6, 6, 0 },
    { 2863, 2, 6, 6, 0 },
    { 2894, 2, 0, 0, 0 },
    { 2895, 4, 0, 0, 0 },
    { 2898, 2, 0, 0, 0 },
    { 2899, 4, 0, 0, 0 },
    { 2902, 2, 4, 4, 0 },
    { 2903, 4, 4, 4, 0 },
    { 2906, 2, 8, 8, 0 },
    { 2907, 4, 8, 8, 0 },
    { 4632, 4, 4, 4, 0 },
    { 4633, 2, 4, 4, 0 },
    { 11743, 5, 2, 2, 0 },
    { 11744, 10, 2, 2, 0 },
    { 11747, 2, 4, 4, 0 },
    { 11748, 4, 4, 4, 0 },
    { 11749, 8, 4, 4, 0 },
    { 11750, 1, 4, 4, 0 },
    { 11755, 1, 4, 4, 0 },
    { 11756, 4, 4, 4, 0 },
    { 11757, 2, 4, 4, 0 },
    { 11758, 8, 4, 4, 0 },
    { 11766, 4, 4, 4, 0 },
    { 11765, 2, 4, 4, 0 },
    { 12424, 5, 4, 4, 0 },
    { 12426, 10, 4, 4, 0 },
    { 12425, 5, 4, 4, 0 },
    { 12427, 10, 4, 4, 0 },
    { 2864, 8, -8, 8, 1 },
    { 2865, 1, 0, 4, 1 },
    { 2896, 1, 0, 0, 1 },
    { 2897, 8, 0, 0, 1 },
    { 2900, 1, 0, 0, 1 },
    { 2901, 8, 0, 0, 1 },
    { 2904, 8, 0, 8, 1 },
    { 2905, 1, 0, 8, 1 },
    { 2908, 1, 0, 8, 1 },
    { 2909, 8, 0, 8, 1 },
    { 4634, 1, 0, 8, 3 },
    { 4635, 8, 0, 8, 3 },
    { 2866, 4, 0, 0, 0 },
    { 2867, 2, 0, 0, 0 },
    { 5415, 2, 0, 0, 0 },
    { 10840, 4, 0, 0, 0 },
    { 10841, 2, 0, 0, 0 },
    { 10842, 4, 0, 0, 0 },
    { 10843, 4, 10, 10, 0 },
    { 10879, 2, 0, 0, 0 },
    { 10880, 2, 0, 0, 0 },
    { 1113, 5, 2, 2, 0 },
    { 1114, 10, 2, 2, 0 },
    { 1115, 5, 2, 2, 0 },
    { 1116, 10, 2, 2, 0 },
    { 2860, 10, 2, 2, 0 },
    { 2861, 5, 2, 2, 0 },
    { 15871, 5, 2, 2, 0 },
    { 15872, 10, 2, 2, 0 },
    { 2911, 10, 3, 14, 0 },
    { 2912, 10, 3, 14, 0 },
    { 2913, 10, 3, 14, 0 },
    { 2914, 10, 3, 10, 0 },
    { 2915, 10, 3, 10, 0 },
    { 2916, 10, 3, 10, 0 },
    { 2917, 5, 3, 10, 0 },
    { 2918, 5, 3, 10, 0 },
    { 2919, 5, 3, 10, 0 },
    { 2920, 5, 3, 10, 0 },
    { 2921, 5, 3, 10, 0 },
    { 2922, 5, 3, 10, 0 },
    { 2961, 4, 6, 6, 0 },
    { 2962, 4, 6, 6, 0 },
    { 2963, 2, 6, 6, 0 },
    { 2964, 2, 6, 6, 0 },
    { 7623, 10, 3, 10, 0 },
    { 7624, 10, 3, 10, 0 },
    { 7625, 10, 3, 10, 0 },
    { 7626, 5, 3, 10, 0 },
    { 7627, 5, 3, 10, 0 },
    { 7628, 5, 3, 10, 0 },
    { 7629, 10, 3, 10, 0 },
    { 7630, 10, 3, 10, 0 },
    { 7631, 10, 3, 10, 0 },
    { 7632, 5, 3, 10, 0 },
    { 7633, 5, 3, 10, 0 },
    { 7634, 10, 3, 10, 0 },
    { 4604, 15, 2, 7, 0 },
    { 2602, 15, -4, -4, 0 },
    { 2603, 15, -8, -8, 0 },
    { 3315, 26, 2, 8, 0 },
    { 3316, 26, 2, 8, 0 },
    { 3318, 21, 2, 8, 0 },
    { 3319, 21, 2, 8, 0 },
    { 6001, 31, 0, 0, 0 },
    { 6006, 31, 0, 0, 0 },
    { 6009, 31, 0, 0, 0 },
};
static_assert(std::size(kSeats) == 95);

// Later entries are drawn over earlier ones. ForEachSeatedLayer starts at entry 1, so the leading
// 25 is not drawn, and it skips layer 21; the four orders then differ only in where layers 2, 6
// and 20 come.
constexpr EquipmentOrder kSeatedNorth
    = { 25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6 };
constexpr EquipmentOrder kSeatedEast
    = { 25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 2, 6 };
constexpr EquipmentOrder kSeatedSouthEast
    = { 25, 20, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21 };
constexpr EquipmentOrder kSeatedSouth
    = { 25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 6, 2 };

using SeatBuffer = std::array<uint16_t, kSeatBufferWidth * kSeatBufferHeight>;

constexpr SeatBuffer EmptySeatBuffer()
{
    SeatBuffer b {};
    b.fill(kSeatBufferEmpty);
    return b;
}

// The one seat renderer every seated mobile shares, one at a time.
struct SeatRenderer {
    // Keeps its old value when IsMobileSeated finds no seat, and is also set when a seat is found
    // but refused because the mobile is not standing. Use it only after that call returned true.
    const SeatRow* row = nullptr;
    SeatBuffer buffer = EmptySeatBuffer();
    // For each even facing, the buffer index whose pixel is shown at each place of the copied
    // picture.
    std::array<std::array<uint16_t, kSeatBufferWidth * kSeatBufferHeight>, 4> remap {};
    bool remapBuilt = false;
    int cornerX = 0;
    int cornerY = 0;
    bool mirrored = false;
    int seatFacing = 0;
    WorldRect clip {};
};
SeatRenderer g_seat;

int RemapSlot(int seatFacing) { return (seatFacing & 7) / 2; }

// Odd facings give 0 and so never match a mask. Negative values work through the & 7: -2 becomes 6
// and gives bit 8.
int MaskBit(int facing) { return (facing & 1) ? 0 : 1 << ((facing & 7) / 2); }

bool NotStepping(const CMobile& mobile)
{
    if (mobile.IsPlayer())
        return static_cast<const CPlayerMobile&>(mobile).m_stepPhase == 0;
    return mobile.m_stepCountdown == 0;
}

// The seat object of the selected row in the mobile's own cell, within 1 z.
CStaticItem* FindSeatObject(const CMobile& mobile, bool requireSelectedRow)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    for (CWorldObject* e = grid.cells[DrawGridCellIndex(mobile.m_x, mobile.m_y)]; e; e = e->m_next) {
        if (e->m_x != mobile.m_x || e->m_y != mobile.m_y || std::abs(e->m_z - mobile.m_z) > 1 || !e->IsGameObject()
            || e->IsMobile())
            continue;
        auto* item = static_cast<CStaticItem*>(e);
        // Comparing addresses is enough, because FindSeatRow returns a pointer into the one table.
        if (!requireSelectedRow || FindSeatRow(item->m_graphic) == g_seat.row)
            return item;
    }
    return nullptr;
}

void ClearSeatBuffer() { g_seat.buffer.fill(kSeatBufferEmpty); }

// Renders the seated body and worn layers of a mobile into the buffer; false when the body's frame
// is missing. `hueOf` gives each frame's hue word.
struct SeatedFigure {
    int seatFacing = 0;
    int body = 0;
    bool human = false;
};

SeatedFigure PrepareSeat(const CMobile& mobile)
{
    SeatedFigure f;
    f.seatFacing = ChooseSeatFacing(mobile.m_direction);
    f.body = mobile.m_graphic;
    f.human = GetBodyTypeTable().IsHuman(GetDrawnBody(ThroughBodyDef(mobile.m_graphic, nullptr)));
    g_seat.seatFacing = f.seatFacing;
    g_seat.mirrored = IsFacingMirrored(f.seatFacing);
    int ax = 0;
    int ay = 0;
    GetMobileAnchor(mobile, &ax, &ay);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // RenderFrameToSeatBuffer draws with the anchor at (32, 80) of the buffer; taking off the same
    // offset puts that pixel back on the mobile's anchor. The two pairs of numbers must change
    // together.
    g_seat.cornerX = ax - grid.scrollX - 32;
    g_seat.cornerY = ay - grid.scrollY - 80;
    return f;
}

bool RenderSeatedFrame(int body, int seatFacing, uint16_t hue)
{
    int index = kNoAnimIndex;
    int frame = 0;
    GetSeatedAnimIndex(body, seatFacing, &index, &frame);
    const AnimFrameView view = MakeAnimFrameView(GetArtCache()->GetAnimFrameAt(index, frame));
    if (!view)
        return false;
    RenderFrameToSeatBuffer(hue, view);
    return true;
}

// The player's order follows the seat facing, that of other mobiles their own direction, which may
// differ from the way they sit. For those others, animation 528 on layer 19 or 538 on layer 13
// selects the normal world order even where the alternate one would apply.
const EquipmentOrder& SeatedOrder(const CMobile& mobile, int seatFacing)
{
    const bool alternate = UsesAlternateEquipmentOrder(mobile.m_layers);
    if (mobile.IsPlayer())
        return GetWorldEquipmentOrder(seatFacing, alternate);
    const CDynamicItem* torso19 = mobile.GetLayer(19);
    const CDynamicItem* torso13 = mobile.GetLayer(13);
    if ((torso19 && GetItemAnimId(torso19) == 528) || (torso13 && GetItemAnimId(torso13) == 538))
        return GetWorldEquipmentOrder(mobile.m_direction, false);
    if (alternate)
        return GetWorldEquipmentOrder(mobile.m_direction, true);
    switch (mobile.m_direction & 7) {
    case 3:
        return kSeatedSouthEast;
    case 1:
    case 2:
        return kSeatedEast;
    case 4:
    case 5:
        return kSeatedSouth;
    default:
        return kSeatedNorth;
    }
}

// The worn layers drawn on a seated figure, in order; fn(item, animation body).
template <typename Fn> void ForEachSeatedLayer(const CMobile& mobile, int seatFacing, bool convert, Fn&& fn)
{
    const EquipmentOrder& order = SeatedOrder(mobile, seatFacing);
    const CDynamicItem* robe = mobile.GetLayer(22);
    const bool longRobe = robe && robe->m_artGraphic == 8270;
    for (int i = 1; i <= 24; ++i) {
        const int layer = order[static_cast<size_t>(i)];
        if (layer == 21)
            continue;
        const CDynamicItem* item = mobile.GetLayer(layer);
        if (!item || IsEquipmentLayerCovered(layer, mobile.m_layers))
            continue;
        if (longRobe) {
            const StaticTileData* record = LookupStaticTileData(item->m_graphic);
            if (record && (record->quality == 11 || record->quality == 16))
                continue;
        }
        int body = GetItemAnimId(item);
        // The range is tested on the item's own animation, before it is converted for the wearer's
        // body.
        if (body < 400 || body > 999)
            continue;
        if (convert)
            body = GetEquipConvAnim(GetDrawnBody(mobile.m_graphic), body);
        fn(*item, body);
    }
}

// Step 1 of the seated draw: the figure's colour; false when the figure is not drawn.
struct SeatedHue {
    uint16_t hue = 0;
    bool forced = false;
    bool greyed = false;
};

// A forced hue colours body and worn layers alike; otherwise each item keeps its own. The player's
// branch returns before highlight, marks and greying are considered, so only the hidden flag
// changes the player's hue.
bool ChooseSeatedHue(const CMobile& mobile, SeatedHue& out)
{
    const CPlayerMobile* player = GetPlayer();
    const bool serverHidden = (mobile.m_flags & 0x80) != 0;
    out = {};
    if (mobile.IsPlayer()) {
        out.hue = mobile.m_hue;
        if (serverHidden) {
            out.hue = kGreyHue;
            out.forced = true;
        }
        return true;
    }
    if (serverHidden) {
        if (!player || player->m_graphic != 987)
            return false;
        out.hue = kGreyHue;
        out.forced = true;
    } else if (HighlightedObject() == &mobile) {
        out.hue = static_cast<uint16_t>(GetNotorietyHue(&mobile));
        out.forced = true;
    } else {
        const CShardLink* link = GetCurrentShardLink();
        const bool marked = link && link->markedSerials.count(mobile.GetSerial()) != 0;
        if (GetPageCustomerSerial() != 0 && GetPageCustomerSerial() == mobile.GetSerial()) {
            out.hue = marked ? 368 : 53;
            out.forced = true;
        } else if (marked) {
            out.hue = 8;
            out.forced = true;
        } else {
            out.hue = mobile.m_hue;
            if (out.hue == 0)
                ThroughBodyDef(mobile.m_graphic, &out.hue);
        }
    }
    const bool playerDead = player && player->IsDead();
    // Grey when exactly one of the two is dead; without a player object the player counts as
    // alive. A mobile that passed IsMobileSeated is alive, so for it this means the player is
    // dead. It overrides the highlight and mark colours above.
    out.greyed = playerDead != mobile.IsDead();
    if (out.greyed) {
        out.hue = kGreyHue;
        out.forced = true;
    }
    return true;
}

// Renders body and worn layers into the buffer; false when the body's frame is missing.
bool RenderSeatedFigure(const CMobile& mobile, const SeatedFigure& figure, const SeatedHue* hue, bool convert)
{
    ClearSeatBuffer();
    // Hit testing passes no hue, since it only asks which pixels are filled.
    if (!RenderSeatedFrame(figure.body, figure.seatFacing, hue ? hue->hue : 0))
        return false;
    if (!figure.human)
        return true;
    const bool playerHidden = mobile.IsPlayer() && (mobile.m_flags & 0x80);
    ForEachSeatedLayer(mobile, figure.seatFacing, convert, [&](const CDynamicItem& item, int body) {
        uint16_t h = 0;
        if (hue) {
            if (playerHidden) {
                h = kGreyHue;
            } else if (hue->forced) {
                h = hue->hue;
            } else {
                h = item.m_hue;
                if (h == 0)
                    ThroughBodyDef(GetItemAnimId(&item), &h);
            }
            if (!mobile.IsPlayer() && hue->greyed)
                h = kGreyHue;
            if (h != kGreyHue && (item.GetTileFlags() & kTileFlagPartialHue))
                h |= kHuePartialBit;
        }
        // The result is ignored: a worn layer without a frame is left out and the rest is still
        // drawn.
        RenderSeatedFrame(body, figure.seatFacing, h);
    });
    return true;
}

// The value is added to the window's y, so a positive one lowers the figure and a negative one
// raises it.
int SeatRise()
{
    if (!g_seat.row)
        return 0;
    return (g_seat.seatFacing == 2 || g_seat.seatFacing == 4) ? g_seat.row->riseSide : g_seat.row->riseFront;
}

} // namespace

const SeatRow* FindSeatRow(int graphic)
{
    for (const SeatRow& row : kSeats)
        if (row.graphic == graphic)
            return &row;
    return nullptr;
}

// Besides answering, this selects g_seat.row for the drawing, measuring or hit testing that
// follows.
bool IsMobileSeated(const CMobile* mobile)
{
    if (!mobile || !mobile->m_placed)
        return false;
    const int body = ThroughBodyDef(mobile->m_graphic, nullptr);
    if (!GetBodyTypeTable().IsHuman(body) || mobile->m_graphic < 400 || mobile->m_graphic > 999 || mobile->IsDead()
        || !NotStepping(*mobile) || mobile->GetLayer(kMountLayer))
        return false;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    for (CWorldObject* e = grid.cells[DrawGridCellIndex(mobile->m_x, mobile->m_y)]; e; e = e->m_next) {
        if (e->m_x != mobile->m_x || e->m_y != mobile->m_y || std::abs(e->m_z - mobile->m_z) > 1 || !e->IsGameObject()
            || e->IsMobile())
            continue;
        const SeatRow* row = FindSeatRow(static_cast<CStaticItem*>(e)->m_graphic);
        if (!row || row->mask == 0)
            continue;
        g_seat.row = row;
        // A refusal here does not end the search: a later object in the cell can still seat the
        // mobile, and its row then replaces this one.
        if (!(row->mask & 0x10) || IsMobileStanding(*mobile))
            return true;
    }
    return false;
}

// Tries the facing itself, then its neighbours at growing distance, the higher one first. Facing 3
// with mask 2 tries 4 (bit 4, not allowed) and then 2 (bit 2, allowed); with mask 15 it stops at
// 4.
int ChooseSeatFacing(int facing)
{
    const int mask = g_seat.row ? g_seat.row->mask : 0;
    const int f = facing & 7;
    if (mask & MaskBit(f))
        return f;
    for (int d : { 1, -1, 2, -2, 3, -3 })
        if (mask & MaskBit(f + d))
            return (f + d) & 7;
    // Only the opposite facing is left: facing 0 with mask 4 ends here as 4. With no row selected
    // the mask is 0, and any facing, odd ones included, is turned round.
    return (f - 4) & 7;
}

int GetSeatedAnimIndex(int body, int seatFacing, int* outIndex, int* outFrame)
{
    const int converted = ConvertBodyAndSelectSet(GetDrawnBody(ThroughBodyDef(body, nullptr)));
    // Body and worn items both get their index here, so their frames share one pose: 25 for
    // facings 0 and 6, 4 for the others.
    const int f = seatFacing & 7;
    *outIndex = GetAnimEntryIndex(AnimLayout::People, converted, (f == 0 || f == 6) ? 25 : 4, f);
    *outFrame = 0;
    return converted;
}

// Uses g_seat.mirrored, so PrepareSeat must have run. Nothing is cleared here, which lets body and
// worn layers pile up in the order they are rendered.
void RenderFrameToSeatBuffer(uint16_t hue, const AnimFrameView& frame)
{
    const RenderTarget target = MakeRenderTarget(g_seat.buffer.data(), kSeatBufferWidth, kSeatBufferHeight);
    DrawAnimRuns(target, frame, g_seat.mirrored, static_cast<uint16_t>(hue & ~kHueShadowBit), 32, 80);
}

void BuildSeatRemapTables()
{
    for (int slot = 0; slot < 4; ++slot)
        for (int r = 0; r < kSeatBufferHeight; ++r)
            for (int c = 0; c < kSeatBufferWidth; ++c)
                g_seat.remap[static_cast<size_t>(slot)][static_cast<size_t>(r * kSeatBufferWidth + c)]
                    = static_cast<uint16_t>(GetSeatRemapSource(slot * 2, r, c));
    g_seat.remapBuilt = true;
}

// Works backwards, from the place shown to the buffer pixel it takes, so stretching or bending
// leaves no holes. Facings 0 and 6 move the whole figure 26 rows down and 3 columns right or left:
// for facing 0, row 30, column 10 reads row 4, column 7.
int GetSeatRemapSource(int seatFacing, int r, int c)
{
    auto at = [](int row, int column) {
        // Places without a source read index 0, the buffer's top-left pixel, and show nothing as
        // long as no frame has drawn there.
        if (row < 0 || row >= kSeatBufferHeight || column < 0 || column >= kSeatBufferWidth)
            return 0;
        return row * kSeatBufferWidth + column;
    };
    switch (seatFacing & 7) {
    case 0:
        return at(r - 26, c - 3);
    case 6:
        return at(r - 26, std::min(c + 3, 63));
    case 2:
    case 4: {
        const bool left = (seatFacing & 7) == 2;
        // The upper body moves 12 rows down, so row 55 reads row 43 and the bend below continues
        // at 44.
        if (r < 56)
            return at(r - 12, c);
        // Sixteen rows show source rows 44 to 62 without 48, 53 and 58, sliding one column every
        // two rows. Row 60 has k = 4 and reads row 44 + 4 + 1 = 49, two columns over.
        if (r < 72) {
            const int k = r - 56;
            return at(44 + k + k / 4, std::clamp(left ? c - k / 2 : c + k / 2, 0, 63));
        }
        // Continues the bend at its full 8 columns. Reading c - 8 for facing 2 moves this part
        // right on the screen; facing 4 moves it left.
        return at(r - 8, std::clamp(left ? c - 8 : c + 8, 0, 63));
    }
    default:
        return 0;
    }
}

const uint16_t* GetSeatBuffer() { return g_seat.buffer.data(); }

void DrawSeatBuffer(CMobile* mobile)
{
    if (!g_seat.remapBuilt)
        BuildSeatRemapTables();
    const RenderTarget target = GetRenderTarget().Clipped(g_seat.clip);
    const auto& remap = g_seat.remap[static_cast<size_t>(RemapSlot(g_seat.seatFacing))];
    const int top = g_seat.cornerY + SeatRise();
    for (int r = 0; r < kSeatBufferHeight; ++r) {
        int x0 = g_seat.cornerX;
        int x1 = g_seat.cornerX + kSeatBufferWidth;
        // Row may narrow x0 and x1, and d then points at the new x0. The buffer column is
        // therefore counted from cornerX, not from the start of the piece.
        uint16_t* d = target.Row(top + r, x0, x1);
        if (!d)
            continue;
        for (int x = x0; x < x1; ++x, ++d) {
            const uint16_t p = g_seat.buffer[remap[static_cast<size_t>(r * kSeatBufferWidth + x - g_seat.cornerX)]];
            if (p != kSeatBufferEmpty)
                *d = p;
        }
    }
    // Only at facings 0 and 6, and only for seats with a margin, is part of the seat drawn again
    // over the figure.
    const int m = g_seat.row ? g_seat.row->backMargin : 0;
    if (m == 0 || (g_seat.seatFacing != 0 && g_seat.seatFacing != 6) || !mobile)
        return;
    CStaticItem* chair = FindSeatObject(*mobile, true);
    if (!chair)
        return;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int half = (chair->m_bounds.right - chair->m_bounds.left) / 2;
    WorldRect clip = g_seat.clip;
    // Facing 6 redraws the seat's right half and facing 0 its left half, each extended m pixels
    // past the middle. A seat 44 wide with margin 1 has half = 22, so for facing 6 the clip starts
    // 21 pixels from its left edge.
    if (g_seat.seatFacing == 6)
        clip.left = std::max(clip.left, chair->m_bounds.left - grid.scrollX + half - m);
    else
        clip.right = std::min(clip.right, chair->m_bounds.right - grid.scrollX - half + m);
    if (clip.left < clip.right)
        chair->Draw(clip);
}

// Goes through the same remap and rise as the drawing, so hits follow the bent shape. The buffer
// must already hold the mobile being tested.
bool HitTestSeatBuffer(int pointX, int pointY)
{
    if (!g_seat.remapBuilt)
        BuildSeatRemapTables();
    const int c = pointX - g_seat.cornerX;
    const int r = pointY - (g_seat.cornerY + SeatRise());
    if (c < 0 || c >= kSeatBufferWidth || r < 0 || r >= kSeatBufferHeight)
        return false;
    const auto& remap = g_seat.remap[static_cast<size_t>(RemapSlot(g_seat.seatFacing))];
    return g_seat.buffer[remap[static_cast<size_t>(r * kSeatBufferWidth + c)]] != kSeatBufferEmpty;
}

// IsMobileSeated must have accepted this mobile just before, as the seat row is not selected here.
// If the body's frame is missing, the fixed effects are left out too.
void DrawSeatedMobile(CMobile& mobile, const WorldRect& clip)
{
    SeatedHue hue;
    if (!ChooseSeatedHue(mobile, hue))
        return;
    const SeatedFigure figure = PrepareSeat(mobile);
    g_seat.clip = clip;
    if (!RenderSeatedFigure(mobile, figure, &hue, true))
        return;
    DrawSeatBuffer(&mobile);
    DrawMobileFixedEffects(mobile, clip);
}

// Gives an empty rectangle at the anchor when the mobile is hidden from the player or its body has
// no frame. The scroll position is not taken off, unlike in g_seat's corner.
void ComputeSeatedRect(CMobile& mobile, WorldRect* out)
{
    int ax = 0;
    int ay = 0;
    GetMobileAnchor(mobile, &ax, &ay);
    *out = { ax, ay, ax, ay };
    const CPlayerMobile* player = GetPlayer();
    if ((mobile.m_flags & 0x80) && !mobile.IsPlayer() && !(player && player->m_graphic == 987))
        return;
    const SeatedFigure figure = PrepareSeat(mobile);
    const bool mirrored = g_seat.mirrored;
    bool any = false;
    auto add = [&](int body) {
        int index = kNoAnimIndex;
        int frame = 0;
        GetSeatedAnimIndex(body, figure.seatFacing, &index, &frame);
        const AnimFrameView f = MakeAnimFrameView(GetArtCache()->GetAnimFrameAt(index, frame));
        if (!f)
            return false;
        const WorldRect r = GetAnimFrameRect(f, mirrored, ax, ay);
        if (any)
            UniteRect(*out, r);
        else
            *out = r;
        any = true;
        return true;
    };
    if (!add(figure.body))
        return;
    // Covered layers count as well, so the rectangle can be larger than the figure drawn.
    for (int layer = 1; layer <= 25; ++layer) {
        const CDynamicItem* item = mobile.GetLayer(layer);
        const int body = item ? GetItemAnimId(item) : 0;
        if (layer != 21 && body >= 400 && body <= 999)
            add(body);
    }
    // The frames were measured before the remap, which moves pixels down by up to 26 rows and
    // sideways by up to 8; the margins, largest at the bottom, allow for such shifts.
    out->left -= 16;
    out->top -= 16;
    out->right += 16;
    out->bottom += 32;
}

bool CMobile::HitTestSitting(int x, int y)
{
    SeatedHue hue;
    // IsMobileSeated comes first because it selects the seat row. The hue serves only to learn
    // whether the mobile is drawn at all.
    if (!IsMobileSeated(this) || !ChooseSeatedHue(*this, hue))
        return false;
    const SeatedFigure figure = PrepareSeat(*this);
    // Overwrites the figure in the shared buffer, which is why DrawSeatedMobile renders afresh on
    // each call.
    if (!RenderSeatedFigure(*this, figure, nullptr, false))
        return false;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    return HitTestSeatBuffer(x - grid.scrollX, y - grid.scrollY);
}
