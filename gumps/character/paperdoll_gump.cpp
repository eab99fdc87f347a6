/*
 * Builds the doll window of a mobile, paints it and handles its mouse and buttons. Compose paints
 * the figure, worn items, slot boxes and scrolls into frame 0, and Draw copies that frame, or the
 * small frame 1 when minimised, to the screen, so a change of look needs needsRedraw set. LayerAt
 * and the click actions repeat the places used by Compose as their own numbers, so both sides must
 * change together. A press records a layer and a click state, which later becomes a drag, a
 * delayed single click or a double click. The mobile can vanish while the window is open, so the
 * methods look it up again through Mobile().
 */
#include "gumps/character/paperdoll_gump.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/session.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/outgoing_speech.h"
#include "data/body_conversion.h"
#include "data/def_table.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/desktop_layout.h"
#include "gump/drag_gump.h"
#include "gump/gump_art.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gump/yes_no_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/social/party_gump.h"
#include "gumps/social/profile_gump.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/equipment_order.h"
#include "render/mobile_draw.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "render/world_object.h"
#include "world/object_updates.h"
#include "world/quick_actions.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

constexpr int kTitleHue = 902;
constexpr int kNoticeHue = 995;
constexpr int kScrollArt = 2002;
constexpr int kIconArt = 113;
constexpr int kSlotBackgroundArt = 9274;
constexpr int kSlotFrameArt = 9028;
constexpr int kCombatBookAreaArt = 11060;
// The pointer must go past this many pixels on one axis: a move of 4 is still a click, 5 is a
// drag.
constexpr int kDragThreshold = 4;
constexpr int kFigureX = 8;
constexpr int kFigureY = 19;
constexpr int kBackpackLayer = 21;
constexpr int kRobeLayer = 22;
// Layers from this number up are skipped both when drawing and when hit testing.
constexpr int kNoLayer = 25;
constexpr uint32_t kFemaleFlag = 0x02;
// Both limits are exclusive: a worn item can be hit only when its gump number lies strictly
// between them.
constexpr int kLowestHitGump = 50000;
constexpr int kHighestHitGump = 115526;

// The five slot boxes of the own doll: place and layer.
struct SlotBox {
    int x, y, layer;
};
// The boxes stand 21 pixels apart. LayerAt holds matching ranges for the same layers, so a moved
// box needs its range moved too.
constexpr SlotBox kSlotBoxes[] = { { 2, 75, 6 }, { 2, 96, 18 }, { 2, 117, 10 }, { 2, 138, 8 }, { 2, 159, 14 } };

// What the doll draws the mobile as.
struct Figure {
    int body = 0;
    int hue = 0;
    int figureGump = 12;
    // Chooses the art of the worn items, while figureGump is the picture of the body itself.
    int baseBody = 400;
    // When not zero, this replaces the mobile's hue for the figure but not for the overlay.
    int figureHue = 0;
    bool partialHue = false;
    bool overlay = false;
    bool dead = false;
};

// Works on the body after the body table has mapped it. The hue is passed by address, so the
// mapping can change it, and it is read only afterwards.
Figure FigureOf(const CMobile& mobile)
{
    Figure f;
    uint16_t hue = mobile.m_hue;
    f.body = ThroughBodyDef(mobile.m_graphic, &hue);
    // Keeps the low 14 bits as the hue number, so 0x8021 becomes 0x0021.
    f.hue = hue & 0x3FFF;
    const int female = (mobile.m_flags & kFemaleFlag) ? 1 : 0;
    switch (f.body) {
    case 402:
    case 403:
    case 607:
    case 608:
        f.dead = true;
        [[fallthrough]];
    case 400:
    case 401:
    case 605:
    case 606: {
        // A ghost takes the figure of the living body two below its own.
        const int living = f.dead ? f.body - 2 : f.body;
        // Body 608 is dead, so living is 606, the figure is 15 and the items are those of body
        // 606.
        f.baseBody = living;
        f.figureGump = living == 400 ? 12 : living == 401 ? 13 : living == 605 ? 14 : 15;
        break;
    }
    case 744:
        f.figureGump = 12;
        f.baseBody = 400;
        break;
    case 745:
        f.figureGump = 13;
        f.baseBody = 401;
        break;
    case 987:
        // The female flag adds one to both numbers, giving figure 13 and base body 401 instead of
        // 12 and 400.
        f.figureGump = 12 + female;
        f.baseBody = 400 + female;
        f.figureHue = 1002;
        f.partialHue = true;
        f.overlay = true;
        break;
    default:
        // A body without a figure of its own is drawn as a person of the mobile's race.
        const bool elf = mobile.m_race == 2;
        // A female of race 2 gets figure 14 + 1 = 15 and base body 605 + 1 = 606.
        f.figureGump = (elf ? 14 : 12) + female;
        f.baseBody = (elf ? 605 : 400) + female;
        break;
    }
    return f;
}

void DrawArt(GumpImage& image, SpanRoutine span, int artId, int x, int y)
{
    DrawGumpArt(span, artId, x, y, image.View());
}

// Hued art with the partial or the full hue span; plain without a hue.
SpanRoutine HuedSpan(int hue, bool partial, bool translucent)
{
    if (hue == 0)
        return translucent ? SpanTranslucentNonZero : SpanCopyNonZero;
    // Hue numbers count from 1 and the current hue from 0, so hue 1 selects entry 0; numbers above
    // 60000 all select entry 1. The returned span relies on this setting, so draw with it before
    // another hue is set.
    SetCurrentHue(hue > 60000 ? 1 : hue - 1);
    if (translucent)
        return partial ? SpanPartialHueTranslucentNonZero : SpanHueTranslucentNonZero;
    return partial ? SpanPartialHueNonZero : SpanHueNonZero;
}

// The appends run in order and stop at the first failure, so the message goes out only when each
// field was written.
void SendIconResponse(uint32_t mobile)
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 32> b {};
    if (BeginMessage(b, 0xB1) && AppendUInt32(b, player->GetSerial()) && AppendUInt32(b, 461) && AppendUInt32(b, 1)
        && AppendUInt32(b, 1) && AppendUInt32(b, mobile) && AppendUInt32(b, 0))
        SendGameMessage(b);
}

bool IsPlayerDead()
{
    const CPlayerMobile* player = GetPlayer();
    // With no player the answer is false, so callers treat that case as not dead.
    return player && player->IsDead();
}

// Gives the last column that still counts as the scroll, inclusive. For art 30 wide at 23 that is
// 23 + 30 - 5 = 48.
int ScrollRight(int left)
{
    const ArtSize size = GumpArtSize(kScrollArt);
    return left + size.width - 5;
}

} // namespace

// Prefers the converted gump when its art exists. Otherwise the gump table may offer a
// replacement, and if it has none the converted number is returned although it has no art, so
// callers can get a gump that draws nothing.
int PaperdollItemGump(int baseBody, int animation)
{
    const int gump = GetEquipConvGump(baseBody, animation);
    if (GumpArtExists(gump))
        return gump;
    const CDefTable* def = GetDefTableSet().Get(CDefTableSet::kGump);
    return def && def->IsRemapped(gump) ? def->PickAlternative(gump, 0) : gump;
}

// ---- Construction --------------------------------------------------------------------------------------------------

CPaperdollGump::CPaperdollGump(int px, int py, CGump* parentGump, CMobile* mobile, std::string_view titleText, bool war)
{
    debugName = "paperdoll gump";
    artId = -1;
    ownerObject = mobile;
    ownerSerial = mobile ? mobile->GetSerial() : 0;
    own = mobile && mobile->IsPlayer() ? 1 : 0;
    // The copy ends at kTitleLength characters or at the first zero byte, whichever comes first.
    const size_t length = std::min(titleText.size(), static_cast<size_t>(kTitleLength));
    for (size_t i = 0; i < length && titleText[i] != '\0'; ++i)
        title[i] = titleText[i];
    // Takes the first free link of the mobile. When all links are taken the doll stays unlinked
    // and still works through its serial.
    if (mobile)
        for (CGump*& link : mobile->m_attachedGumps)
            if (!link || link == this) {
                link = this;
                break;
            }
    const ArtSize figure = GumpArtSize(kOwnPaperdollArt);
    width = figure.width;
    height = figure.height;
    rowPitch = width;
    const ArtSize icon = GumpArtSize(kMinimisedPaperdollArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    // Frame 0 is the full doll, painted later by Compose. Frame 1 is the minimised picture,
    // painted once here because Compose does not touch it.
    AllocateFrame(0, width, height);
    if (GumpImage* picture = AllocateFrame(1, minimisedWidth, minimisedHeight))
        DrawArt(*picture, SpanCopyNonZero, kMinimisedPaperdollArt, 0, 0);
    // A saved desktop place of the player's doll (and its minimised state) is taken by the opener
    // once the doll is on the top level (ApplyRestoredPaperdollPlace).
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    if (parentGump)
        AddToParent(parentGump);
    // The buttons must exist before the war look is set, because SetWarLook needs warButton.
    AddButtons();
    SetWarLook(war);
}

// Someone else's doll gets the status button alone; the other rows and the minimise button belong
// to the player's own doll.
void CPaperdollGump::AddButtons()
{
    struct Row {
        int y, normal, pressed, third;
        GumpCallback action;
        bool ownOnly;
    };
    const Row rows[] = {
        { 44, 2031, 2032, 2033, GumpAction(&CPaperdollGump::OnHelp), true },
        { 71, 2006, 2007, 2008, GumpAction(&CPaperdollGump::OnOptions), true },
        { 98, 2009, 2010, 2011, GumpAction(&CPaperdollGump::OnQuit), true },
        { 124, 22453, 22455, 22454, GumpAction(&CPaperdollGump::OnQuestLog), true },
        { 151, 2015, 2016, 2017, GumpAction(&CPaperdollGump::OnSkills), true },
        { 179, 22450, 22452, 22451, GumpAction(&CPaperdollGump::OnGuild), true },
        { 205, 2021, 2022, 2023, GumpAction(&CPaperdollGump::OnWarMode), true },
        { 233, 2027, 2028, 2029, GumpAction(&CPaperdollGump::OnStatus), false },
    };
    for (const Row& row : rows) {
        if (row.ownOnly && !own)
            continue;
        auto* button = new CButtonGump(185, row.y, CButtonGump::kPush, 0, row.action, row.normal, row.pressed, false);
        button->hoverArt = row.third;
        button->AddToParent(this);
        // The war button is recognised by its normal art and remembered, so that SetWarLook can
        // swap its pictures later.
        if (row.normal == 2021)
            warButton = button;
    }
    if (own) {
        CButtonGump* minimise = CButtonGump::CButtonGumpWithSize(
            223, 258, 245, 280, CButtonGump::kPush, 0, GumpAction(&CPaperdollGump::OnMinimise), false);
        // No art number is given for this button, so it is hit by its area and not by picture
        // pixels.
        minimise->pixelExactHit = false;
        minimise->AddToParent(this);
    }
}

CPaperdollGump::~CPaperdollGump()
{
    // Capture is given up first, so that captured mouse input does not go to a deleted gump.
    ReleaseMouseCaptureOf(this);
    // The labels standing on the doll (its scrolls' names, the worn items' labels) go with it.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [this](CGump* gump) {
        if (gump->IsBarkGump() && gump->AttachedToGump() == this)
            delete gump;
    });
}

// Gives null when neither the live owner nor the serial leads to a mobile, so callers must test
// the result.
CMobile* CPaperdollGump::Mobile() const
{
    // Another object may live at a deleted mobile's address: only its serial finds it again.
    if (CWorldObject* owner = LiveOwner(); owner && owner->IsMobile())
        return static_cast<CMobile*>(owner);
    CDynamicItem* found = FindObjectBySerial(ownerSerial);
    return found && found->IsMobile() ? static_cast<CMobile*>(found) : nullptr;
}

void CPaperdollGump::SetWarLook(bool war)
{
    // Other mobiles' dolls have no war button, so for them this does nothing.
    if (!warButton || !IsValidGump(warButton))
        return;
    // All three pictures change together; otherwise hovering or pressing would show the look of
    // the other mode.
    warButton->artId = war ? 2024 : 2021;
    warButton->pressedArt = war ? 2025 : 2022;
    warButton->hoverArt = war ? 2026 : 2023;
}

void CPaperdollGump::Update()
{
    // The doll closes itself once its mobile cannot be found. Nothing of it may be used after the
    // delete.
    if (!Mobile()) {
        delete this;
        return;
    }
    CMobile* mobile = Mobile();
    if (ownerObject != mobile) {
        // The mobile came back under its serial (a world reset): follow the new object.
        ownerObject = mobile;
        for (CGump*& link : mobile->m_attachedGumps)
            if (!link || link == this) {
                link = this;
                break;
            }
        needsRedraw = 1;
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------------------

void CPaperdollGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    // Composing waits while the doll is minimised. The flag stays set, so the first draw after a
    // restore paints the changes.
    if (needsRedraw && !minimised)
        Compose();
    currentFrame = minimised ? 1 : 0;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    // Children are drawn from the last to the first, which leaves the first one on top.
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        // A button shows when its marker matches the minimised state; other children show only at
        // full size.
        if (child->IsButtonGump() ? (child->MinimisedViewMarker() != 0) == (minimised != 0) : !minimised)
            child->Draw(clip);
    }
}

void CPaperdollGump::Compose()
{
    // Cleared before the frame is checked, so a doll without a frame does not try again at each
    // draw.
    needsRedraw = 0;
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    CMobile* mobile = Mobile();
    // The order of the calls from here on is the paint order: what is drawn later covers what was
    // drawn before.
    DrawArt(*image, SpanCopyNonZero, own ? kOwnPaperdollArt : kOtherPaperdollArt, 0, 0);

    platform::SurfaceView view = image->View();
    // Keeps the title out of the bottom 22 rows. The max stops a very low image from giving a
    // negative edge.
    const platform::SurfaceRect titleClip { 0, 0, image->width, std::max(0, image->height - 22) };
    DrawAsciiTextWrapped(39, own ? 264 : 263, 1, kTitleHue, title, 186, view, titleClip, 0, 0, false);
    // Without a mobile only the background and the title are painted.
    if (!mobile)
        return;

    DrawArt(*image, SpanCopyNonZero, kScrollArt, 23, 196);
    if (own)
        DrawArt(*image, SpanCopyNonZero, kScrollArt, 37, 196);
    DrawArt(*image, SpanCopyNonZero, kIconArt, 80, 4);

    const Figure figure = FigureOf(*mobile);
    if (figure.hue != 0) {
        // A fixed figure hue wins over the mobile's own: 1002 selects entry 1001.
        SetCurrentHue((figure.figureHue ? figure.figureHue : figure.hue) - 1);
        DrawArt(
            *image, figure.partialHue ? SpanPartialHueNonZero : SpanHueNonZero, figure.figureGump, kFigureX, kFigureY);
    } else {
        DrawArt(*image, SpanCopyNonZero, figure.figureGump, kFigureX, kFigureY);
    }
    // The overlay takes the mobile's own hue, even where the figure beneath it was drawn with the
    // fixed one.
    if (figure.overlay)
        DrawArt(*image, HuedSpan(figure.hue, false, false), 50987, kFigureX, kFigureY);

    if (own && !figure.dead)
        for (const SlotBox& box : kSlotBoxes)
            DrawSlotBox(box.x, box.y, mobile->GetLayer(box.layer));

    // The worn items, with the dragged item put in the free layer the drag marks as a preview.
    std::array<CDynamicItem*, kLayerCount> worn {};
    // Working on a copy lets the dragged item be added for this picture without changing what the
    // mobile wears.
    std::copy(std::begin(mobile->m_layers), std::end(mobile->m_layers), worn.begin());
    // Owns the temporary item until the drawing is done, since the worn list holds only a plain
    // pointer to it.
    std::unique_ptr<CDynamicItem> temporary;
    int preview = -1;
    const CDragGump* drag = GetDragGump();
    // A preview needs a drag that has marked this very doll, a marked layer from 1 to 24 and
    // nothing worn in that layer.
    if (drag && IsValidGump(drag) && drag->markedPaperdoll == this && markedLayer >= 1 && markedLayer <= 24
        && !worn[static_cast<size_t>(markedLayer)]) {
        const DragRecord& record = GetDragRecord();
        CDynamicItem* item = FindObjectBySerial(record.serial);
        // The dragged item may not be found among the world's objects, so the drag record supplies
        // graphic, offset and hue for drawing it.
        if (!item) {
            temporary = std::make_unique<CDynamicItem>();
            temporary->m_graphic = record.graphic;
            temporary->m_graphicOffset = record.graphicOffset;
            temporary->m_hue = record.hue;
            item = temporary.get();
        }
        worn[static_cast<size_t>(markedLayer)] = item;
        preview = markedLayer;
    }
    EquipmentOrder order {};
    // The order is built with the preview already in the list, so the previewed item is drawn at
    // the depth it would have when worn.
    BuildEquipmentDrawOrder(order, worn.data());
    for (const uint8_t layer : order) {
        if (layer >= kNoLayer)
            continue;
        const CDynamicItem* item = worn[layer];
        if (!item)
            continue;
        const bool previewed = layer == preview;
        if (previewed && previewOff)
            continue;
        // The preview skips the covering test, so it is drawn even where worn items would hide it.
        if (!previewed && IsEquipmentLayerCovered(layer, worn.data()))
            continue;
        // On a dead figure only the robe layer is drawn.
        if (figure.dead && layer != kRobeLayer)
            continue;
        const int gump = PaperdollItemGump(figure.baseBody, GetItemAnimId(item));
        const bool partial = (GetStaticTileFlags(item->GetTileIndex()) & kTileFlagPartialHue) != 0;
        const int hue = previewed ? GetDragRecord().displayHue : item->m_hue & 0x3FFF;
        // The worn backpack is drawn without a hue and at x 3 instead of 8; LayerAt uses the same
        // offset.
        if (layer == kBackpackLayer && !previewed)
            DrawArt(*image, SpanCopyNonZero, gump, 3, kFigureY);
        else
            DrawArt(*image, HuedSpan(hue, partial, previewed), gump, kFigureX, kFigureY);
    }
    InvalidateWorldObject(mobile);
}

void CPaperdollGump::DrawSlotBox(int bx, int by, const CDynamicItem* item)
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    const ArtSize box = GumpArtSize(kSlotFrameArt);
    platform::SurfaceView inside = image->View();
    // The background is cut to the size of the frame art, so a larger background does not spill
    // out of the box. The frame is then drawn over it.
    inside.SetClip({ bx, by, bx + box.width, by + box.height });
    ::DrawGumpArt(SpanCopyNonZero, kSlotBackgroundArt, bx, by, inside);
    ::DrawGumpArt(SpanCopyNonZero, kSlotFrameArt, bx, by, image->View());
    if (!item)
        return;
    const ArtImage art = GetArtImage(kStaticArtBase + item->GetTileIndex());
    // Missing, land or empty art leaves just the empty box.
    if (!art || art.land || art.width <= 0 || art.height <= 0)
        return;
    // The art drawn alone, then cut to its non-zero bounds and centred in the box.
    std::vector<uint16_t> pixels(static_cast<size_t>(art.width) * art.height, 0);
    const int hue = item->m_hue & 0x3FFF;
    const bool partial = (GetStaticTileFlags(item->GetTileIndex()) & kTileFlagPartialHue) != 0;
    SpanRoutine span = SpanCopy;
    if (hue != 0) {
        SetCurrentHue(hue > 60000 ? 1 : hue - 1);
        span = partial ? SpanPartialHue : SpanHue;
    }
    DrawArtInto(span, art, 0, 0, MakeRenderTarget(pixels.data(), art.width, art.height));
    // The bounds start inside out, so the first pixel found sets all four. If right is still -1
    // afterwards, the picture has no visible pixel.
    int left = art.width, top = art.height, right = -1, bottom = -1;
    for (int py = 0; py < art.height; ++py)
        for (int px = 0; px < art.width; ++px)
            if (pixels[static_cast<size_t>(py) * art.width + px]) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    if (right < 0)
        return;
    const int w = right - left + 1, h = bottom - top + 1;
    // Art larger than the box starts outside it: 30 pixels in a box of 20 gives (20 - 30) / 2 =
    // -5, and the tests below cut off both sides equally.
    const int ox = bx + (box.width - w) / 2, oy = by + (box.height - h) / 2;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const int tx = ox + px, ty = oy + py;
            // These bounds keep the item inside the box and also keep the write below within the
            // image's pixels.
            if (tx < bx || ty < by || tx >= bx + box.width || ty >= by + box.height || tx >= image->width
                || ty >= image->height)
                continue;
            const uint16_t colour = pixels[static_cast<size_t>(top + py) * art.width + left + px];
            // Zero pixels are left out, so the box background shows through.
            if (colour)
                image->pixels[static_cast<size_t>(ty) * image->width + tx] = colour;
        }
}

bool CPaperdollGump::ContainsPoint(int px, int py)
{
    if (noHit)
        return false;
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height)
        return false;
    // The answer comes from the frame's pixels, so pending changes must be painted before they are
    // read.
    if (!minimised && needsRedraw)
        Compose();
    // A zero pixel is a see-through part of the picture, so a point there does not count as the
    // doll.
    return frame->At(px, py) != 0;
}

// ---- Hit tests -----------------------------------------------------------------------------------------------------

int CPaperdollGump::LayerAt(int px, int py, bool includeBackpack)
{
    // A minimised doll shows no items, so -1, meaning no layer, is the answer.
    if (minimised)
        return -1;
    const CMobile* mobile = Mobile();
    if (!mobile)
        return -1;
    // The slot boxes are tested before the figure. A box whose layer is empty gives no hit, and
    // the test goes on to the figure.
    if (own) {
        const ArtSize box = GumpArtSize(kSlotFrameArt);
        const int w = box.width, h = box.height;
        struct Range {
            int layer, low, high;
            bool lowInclusive;
        };
        // The upper limits depend on the frame's height. With a height of 20 the first range takes
        // rows 77 to 93 and the second 98 to 114, so the rows between belong to no box.
        const Range ranges[] = { { 6, 76, h + 73, false }, { 18, 97, h + 94, false }, { 10, 118, h + 115, false },
            { 8, 140, h + 136, true }, { 14, 160, h + 157, false } };
        if (px >= 4 && px <= w)
            for (const Range& r : ranges)
                if ((r.lowInclusive ? py >= r.low : py > r.low) && py <= r.high && mobile->GetLayer(r.layer))
                    return r.layer;
    }
    // Item hits begin at x 8 and y 19, where the figure is drawn.
    if (px <= 7 || py <= 18)
        return -1;
    EquipmentOrder order {};
    BuildEquipmentDrawOrder(order, mobile->m_layers);
    // Walks the draw order backwards, so the item drawn last, which lies on top, is found first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int layer = *it;
        // Layers 11 and 16 are never hit here, so a click on them reaches the item behind.
        if (layer >= kNoLayer || layer == 11 || layer == 16 || (layer == kBackpackLayer && !includeBackpack))
            continue;
        const CDynamicItem* item = mobile->GetLayer(layer);
        if (!item)
            continue;
        const int gump = PaperdollItemGump(mobile->m_graphic, GetItemAnimId(item));
        if (gump <= kLowestHitGump || gump >= kHighestHitGump)
            continue;
        const int ox = layer == kBackpackLayer ? 3 : kFigureX;
        // The point is moved into the item's own picture: for an item drawn at 8, 19 the point 50,
        // 60 reads pixel 42, 41. A zero pixel lets the search go on to the item beneath.
        if (GetGumpArtPixel(gump, px - ox, py - kFigureY) != 0)
            return layer;
    }
    return -1;
}

CDynamicItem* CPaperdollGump::WornItemAt(int px, int py)
{
    // The backpack counts as a worn item here, unlike in the layer recorded by a press.
    const int layer = LayerAt(px, py, true);
    const CMobile* mobile = Mobile();
    return layer >= 0 && mobile ? mobile->GetLayer(layer) : nullptr;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------

void CPaperdollGump::OnLeftButtonDown(int px, int py)
{
    leftButtonHeld = 1;
    pressX = px;
    pressY = py;
    BringToFront();
    // The handlers below read a click state of 1 as a click still waiting and 2 as a double click.
    CountPress(clickState, firstPressTime);
    // The backpack is left out, so a press on it usually gives -1 and dragging there moves the
    // window instead of lifting the backpack.
    pressedLayer = LayerAt(px, py, false);
    // Capture lets the doll see the moves and the release even when the pointer leaves it.
    SetMouseCapture(this);
}

void CPaperdollGump::OnLeftButtonUp(int px, int py)
{
    leftButtonHeld = 0;
    // A release that ends a drag must not also count as a click.
    if (dragging) {
        dragging = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        pressedLayer = -1;
        previewOff = 0;
        ReleaseMouseCaptureOf(this);
        // The action may close this doll (a quit, a window opening over it): nothing of it is used after.
        DoubleClickAction(px, py);
        return;
    }
    // A click state of 1 is kept on purpose: OnMouseTick or OnMouseLeave settles it as a single
    // click later.
    pressedLayer = -1;
    previewOff = 0;
    ReleaseMouseCaptureOf(this);
}

void CPaperdollGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    // A right click closes the doll, so the delete has to stay the last statement.
    delete this;
}

void CPaperdollGump::HandleCapturedMouseMove(int px, int py)
{
    if (leftButtonHeld && clickState != 0
        && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold)) {
        dragging = 1;
        // Ends the waiting click, so that the release after this drag does not trigger a click
        // action.
        clickState = 0;
        LiftItem();
    }
    // LiftItem clears leftButtonHeld when it lifts something, so the flag is tested again here. A
    // pressed layer of -1 means that no item was under the press, and the window itself moves.
    if (leftButtonHeld && pressedLayer == -1)
        MoveBy(px - pressX, py - pressY, true);
}

void CPaperdollGump::OnMouseTick()
{
    // A single click acts only after the double-click time has passed, since until then a second
    // press can still make it a double click.
    if (clickState == 1 && platform::GetTickCount32() - firstPressTime > platform::GetDoubleClickTime())
        SettlePendingClick();
}

void CPaperdollGump::OnMouseLeave()
{
    // Leaving the doll settles the click at once instead of waiting for the time to run out.
    if (clickState == 1)
        SettlePendingClick();
    CGump::OnMouseLeave();
}

void CPaperdollGump::SettlePendingClick()
{
    clickState = 0;
    // A button still held when the time runs out means a drag, not a click, so the item is lifted
    // without any movement.
    if (leftButtonHeld) {
        dragging = 1;
        LiftItem();
        return;
    }
    // The action uses the point of the press, not where the pointer is now.
    SingleClickAction(pressX, pressY);
}

void CPaperdollGump::OnMouseMove(int px, int py)
{
    SetCursorKind(GetTargetModeState().active ? kCursorTarget : 0);
    // The backpack shows its properties only on the player's own doll.
    const int layer = LayerAt(px, py, own != 0);
    CMobile* mobile = Mobile();
    const CDynamicItem* item = mobile && layer >= 0 ? mobile->GetLayer(layer) : nullptr;
    // Leaving the items hides the properties shown for the last one.
    if (!item) {
        HideItemProperties();
        return;
    }
    const uint32_t serial = item->GetSerial();
    // The pointer sends many moves over one item, so an item already shown or hovered is not asked
    // for again.
    if (serial != ItemPropsShownSerial() && serial != ItemPropsHoveredSerial())
        ShowItemProperties(serial, 0, 1);
}

void CPaperdollGump::LiftItem()
{
    // The press was not on a liftable item, and the caller may then move the window instead.
    if (pressedLayer < 0)
        return;
    CMobile* mobile = Mobile();
    CDynamicItem* item = mobile ? mobile->GetLayer(pressedLayer) : nullptr;
    if (!item)
        return;
    previewOff = 0;
    // Items on someone else's doll can be lifted only when mayLift was granted by OpenPaperdoll,
    // and a dead player can lift nothing.
    if ((!own && !mayLift) || IsPlayerDead())
        return;
    needsRedraw = 1;
    // The press state is cleared before the lift. The drag gump will get the release, so this doll
    // would otherwise go on believing that the button is held.
    leftButtonHeld = 0;
    dragging = 0;
    clickState = 0;
    ReleaseMouseCaptureOf(this);
    // The lift makes the drag gump, which takes the capture and marks this doll.
    PickUpWorldItem(item, 0);
}

void CPaperdollGump::SingleClickAction(int px, int py)
{
    // Unlike the press, a click does include the backpack.
    const int layer = LayerAt(px, py, true);
    CMobile* mobile = Mobile();
    if (!mobile)
        return;
    if (layer < 0) {
        const ArtSize scroll = GumpArtSize(kScrollArt);
        const bool inRows = py >= 196 && py < 196 + scroll.height;
        // The first scroll is tested first, so it wins where the two overlap. The second answers
        // only on the player's own doll.
        if (inRows && px >= 23 && px <= ScrollRight(23))
            mobile->AddOverheadText("Character Profile", kNoticeHue, 3, this, 0);
        else if (own && inRows && px >= 38 && px <= ScrollRight(37))
            mobile->AddOverheadText("Party Manifest", kNoticeHue, 3, this, 0);
        return;
    }
    CDynamicItem* item = mobile->GetLayer(layer);
    if (!item)
        return;
    // While a target is being chosen, the click hands over the item as the target and sends no
    // click request.
    if (GetTargetModeState().active && TargetCallback()) {
        SelectTargetObject(item);
        return;
    }
    // The popup menu is asked for in addition to the ordinary click request, not in place of it.
    if (WantsContextMenu())
        RequestPopupMenu(item->GetSerial());
    SendSingleClickRequest(item);
}

void CPaperdollGump::DoubleClickAction(int px, int py)
{
    // Double clicks do nothing while a target is being chosen.
    if (GetTargetModeState().active)
        return;
    // On the minimised picture a double click just restores the doll; the areas tested below exist
    // only at full size.
    if (minimised) {
        Restore();
        return;
    }
    CMobile* mobile = Mobile();
    if (!mobile)
        return;
    // Both ends are inclusive, which makes a square of 33 by 33 pixels at the place where Compose
    // draws the icon.
    if (px >= 80 && px <= 112 && py >= 4 && py <= 36) {
        SendIconResponse(mobile->GetSerial());
        return;
    }
    if (own) {
        const ArtSize book = GumpArtSize(kCombatBookAreaArt);
        // The limits are exclusive: the area covers x from 156 to 155 plus the art's width, and y
        // from 198 to 197 plus its height.
        if (px > 155 && px < 156 + book.width && py > 197 && py < 198 + book.height) {
            CreateGumpByArtId(11010);
            return;
        }
    }
    const int layer = LayerAt(px, py, true);
    // The scrolls are tried only when no item was hit, with the same areas as for a single click.
    if (layer < 0) {
        const ArtSize scroll = GumpArtSize(kScrollArt);
        const bool inRows = py >= 196 && py < 196 + scroll.height;
        if (inRows && px >= 23 && px <= ScrollRight(23)) {
            if (CanSendGameMessages())
                SendProfileRequest(mobile->GetSerial());
        } else if (own && inRows && px >= 38 && px <= ScrollRight(37)) {
            ShowPartyGump();
        }
        return;
    }
    CDynamicItem* item = mobile->GetLayer(layer);
    if (!item)
        return;
    // A dead player can use only an item with graphic 51; for others a notice appears over the
    // player.
    if (IsPlayerDead() && item->m_graphic != 51) {
        if (CPlayerMobile* player = GetPlayer())
            player->AddOverheadText("I am dead and cannot do that.", kNoticeHue, 3, nullptr, 0);
        return;
    }
    // A serial without the item bit is not passed on for use.
    if (item->GetSerial() & kItemSerialBit)
        UseWorldItem(item);
}

// ---- Buttons -------------------------------------------------------------------------------------------------------

void CPaperdollGump::OnHelp() { SendHelpRequest(); }

void CPaperdollGump::OnOptions() { CreateGumpByArtId(5000); }

void CPaperdollGump::OnQuit()
{
    // Saved before the question is shown, so the desktop is kept whichever answer is given.
    SaveDesktop();
    auto* question = new CYesNoGump(
        "Quit         Varnhold Online?", [](CGump&) { ReturnToLoginScreen(); }, DeleteGumpCallback,
        this);
    // A null parent puts the question on the top level instead of inside the doll.
    question->AddToParent(nullptr);
}

void CPaperdollGump::OnQuestLog() { SendQuestLogButtonRequest(); }

void CPaperdollGump::OnSkills()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 5, player->GetSerial()))
        SendGameMessage(request);
    // The skill window is not opened here, only marked as pending after the request.
    SetSkillGumpPending(true);
}

void CPaperdollGump::OnGuild() { SendGuildButtonRequest(); }

void CPaperdollGump::OnWarMode()
{
    // The first test matters when there is no player: two null pointers would compare equal.
    if (Mobile() && Mobile() == GetPlayer())
        SetWarMode(-1);
}

void CPaperdollGump::OnStatus()
{
    CMobile* mobile = Mobile();
    if (!mobile)
        return;
    const bool player = mobile->IsPlayer();
    // An open window of this mobile is reused, so the button does not open a second one.
    if (CGump* open = FindGumpForObject(mobile, false, false, TopLevelGumpList(), true)) {
        if (player && open->minimised && open->IsStatusGump()) {
            // The player's bar goes back to its saved place and gives up its icon place.
            open->Restore();
        }
        open->visible = true;
        // The type is tested before the cast, because the search may find another kind of window.
        if (open->IsStatusGump())
            static_cast<CStatusGump*>(open)->Redraw();
        open->BringToFront();
    } else {
        OpenStatusGump(mobile, !player);
    }
    // The request goes out for a reused window as well as for a new one.
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, mobile->GetSerial()))
        SendGameMessage(request);
}

void CPaperdollGump::OnMinimise() { Minimise(); }

// ---- Opening -------------------------------------------------------------------------------------------------------

CPaperdollGump* FindPaperdollOf(const CMobile* mobile)
{
    if (!mobile)
        return nullptr;
    CGump* found = FindGumpForObject(mobile, true, false, TopLevelGumpList(), false);
    // The search can return a gump of another kind, so the type is tested before the cast.
    return found && found->IsPaperdollGump() ? static_cast<CPaperdollGump*>(found) : nullptr;
}

// Bit 1 of flags gives a new doll its war look and bit 2 allows lifting. A doll already open for
// the mobile is brought back instead, and it keeps its old title and war look.
CPaperdollGump* OpenPaperdoll(uint32_t serial, std::string_view titleText, uint8_t flags)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    if (!object || !object->IsMobile())
        return nullptr;
    auto* mobile = static_cast<CMobile*>(object);
    CPaperdollGump* doll = FindPaperdollOf(mobile);
    if (doll) {
        if (doll->minimised)
            doll->Restore();
        doll->KeepOnScreen();
        doll->BringToFront();
    } else {
        int screenW = 0, screenH = 0;
        GetGumpScreenSize(screenW, screenH);
        const ArtSize place = GumpArtSize(mobile->IsPlayer() ? kOwnPaperdollPlaceArt : kOtherPaperdollPlaceArt);
        // Places the doll at the top right: on a screen 800 wide, art 260 wide gives x 540.
        doll = new CPaperdollGump(screenW - place.width, 0, nullptr, mobile, titleText, (flags & 1) != 0);
        doll->AddToParent(nullptr);
        ApplyRestoredPaperdollPlace(doll);
    }
    // Set for a reused doll too, so the permission follows the latest call.
    doll->SetMayLift((flags & 2) != 0);
    return doll;
}

void RedrawPaperdollsOf(const CMobile* wearer)
{
    if (!wearer)
        return;
    // Dolls are matched by serial, not by pointer, and are only marked here; the painting waits
    // for their next draw or hit test at full size.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return;
        if (gump->IsPaperdollGump() && gump->ownerSerial == wearer->GetSerial())
            static_cast<CPaperdollGump*>(gump)->SetNeedsRedraw();
    }
}
