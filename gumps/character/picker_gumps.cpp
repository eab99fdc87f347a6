/*
 * Shows two choice dialogs, one sliding a strip of item pictures and one listing texts beside
 * toggles, and sends the index picked, counted from 1, or 0 for none. In the object picker a
 * release over an entry sets chosen and closes the gump, and its destructor builds the answer. The
 * text picker sends from Answer, and its destructor sends only if answered is still false. The
 * scroll methods only start a slide; Update carries it on and redraws the strip. Both gumps delete
 * themselves when they close, so no member may be touched after a closing call.
 */
#include "gumps/character/picker_gumps.h"

#include <algorithm>

#include "app/main_window.h"
#include "data/def_table.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gumps/character/held_press.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/item_queries.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kStripStart = 40;
// Stands in for the width of an entry without art, in DrawStrip and EntryWidth alike, so that
// drawing and hit testing agree on the room it takes.
constexpr int kMissingWidth = 44;
constexpr int kFrameArt = 5100;
constexpr int kToggleOffArt = 5002;
constexpr int kToggleOnArt = 5003;
constexpr int kPromptWidth = 360;
constexpr int kEntryTextWidth = 330;
// A slide always moves at least this far a step, so no art width can hold it still.
constexpr int kSlideFinishStep = 3;

// The picture of a graphic: the art remap's substitute (and its hue when the entry has none).
struct EntryPicture {
    ArtImage art;
    uint16_t hue;
};

// Takes the remap's hue only where the entry has hue 0, so a hue given with the entry wins. The
// returned art is empty when even the fallback picture cannot be had, and callers test for that.
EntryPicture PictureOf(uint16_t graphic, uint16_t hue)
{
    int artId = kStaticArtBase + graphic;
    if (const CDefTable* remap = GetDefTableSet().Get(CDefTableSet::kArt); remap && remap->Find(artId)) {
        if (hue == 0)
            hue = static_cast<uint16_t>(remap->Find(artId)->value);
        // An alternative outside the static art range, or above 0xFFFF, is ignored and the
        // original picture stays.
        const int picked = remap->PickAlternative(artId, 0);
        if (picked >= kStaticArtBase && picked <= 0xFFFF)
            artId = picked;
    }
    ArtImage art = GetArtImage(artId);
    // Missing or land art falls back to the first static picture. The return tests again, because
    // the fallback can be missing too.
    if (!art || art.land)
        art = GetArtImage(kStaticArtBase);
    return { art && !art.land ? art : ArtImage {}, hue };
}

} // namespace

// Both dialogs answer through here. Nothing is sent when the builder reports failure.
void SendItemListMenuResponse(uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue)
{
    uint8_t buffer[32];
    if (BuildItemListMenuResponseMessage(buffer, serial, menuId, index, graphic, hue))
        SendGameMessage(buffer);
}

// ---- Object picker --------------------------------------------------------------------------------------

CObjPickerGump::CObjPickerGump(int px, int py, std::string_view promptText, uint32_t serial, uint16_t menu, int count,
    std::span<const uint16_t> graphicList, std::span<const uint16_t> hueList, std::span<const std::string> texts)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0)
{
    debugName = "objpicker gump";
    artId = kArt;
    dialogSerial = serial;
    menuId = menu;
    entryCount = std::clamp(count, 0, kMaxEntries);
    // Limits the count to the shorter list, so the assigns below cannot run past either: a count
    // of 10 with 8 graphics and 9 hues gives 8 entries.
    entryCount = std::min({ entryCount, static_cast<int>(graphicList.size()), static_cast<int>(hueList.size()) });
    graphics.assign(graphicList.begin(), graphicList.begin() + entryCount);
    hues.assign(hueList.begin(), hueList.begin() + entryCount);
    prompt = std::string(promptText.substr(0, std::min(promptText.size(), kMaxPrompt)));
    for (int i = 0; i < entryCount; ++i) {
        const bool hasText = static_cast<size_t>(i) < texts.size() && !texts[static_cast<size_t>(i)].empty();
        // A missing or empty text falls back to the tile's name. The names keep the same index as
        // the graphics, which OnMouseMove relies on.
        if (hasText) {
            names[static_cast<size_t>(i)] = texts[static_cast<size_t>(i)];
        } else {
            const CNarrowString tile = FormatTileName(graphics[static_cast<size_t>(i)], false);
            names[static_cast<size_t>(i)] = tile.GetBuffer() ? tile.GetBuffer() : "";
        }
    }
    // The frame needs its size and picture before the prompt is drawn, as the text goes straight
    // into the same pixels.
    GumpImage* frame = SizeToArtPicture(*this, kArt);
    int pw = 0, ph = 0, baseline = 0;
    MeasureAsciiText(kFont, prompt, pw, ph, baseline);
    DrawAsciiText(39, 18 + baseline, kFont, kHue, prompt, frame->View(), { 0, 0, width, height });

    nameBox = CInputControl::CInputControlSized(39, 103, 218, 16, 0, 183, kFont, kHue, false, false, false);
    nameBox->readOnly = true;
    nameBox->Render();
    nameBox->AddToParent(this);
    DrawStrip();
    leftButton = CButtonGump::CButtonGumpWithSize(
        22, 61, 35, 79, CButtonGump::kRepeat, 0, GumpAction(&CObjPickerGump::ScrollObjPickerLeft), false);
    rightButton = CButtonGump::CButtonGumpWithSize(
        261, 61, 274, 79, CButtonGump::kRepeat, 0, GumpAction(&CObjPickerGump::ScrollObjPickerRight), false);
    for (CButtonGump* button : { leftButton, rightButton }) {
        button->pixelExactHit = false;
        button->AddToParent(this);
    }
}

// The answer is sent here and not in the click handlers, so closing by other means is covered too.
// As chosen counts from 1, a value of 3 reads graphics[2]; 0 gives an answer of zeros.
CObjPickerGump::~CObjPickerGump()
{
    if (answered || !CanSendGameMessages())
        return;
    const bool any = chosen >= 1 && chosen <= entryCount;
    const size_t at = any ? static_cast<size_t>(chosen - 1) : 0;
    SendItemListMenuResponse(dialogSerial, menuId, any ? static_cast<uint16_t>(chosen) : 0, any ? graphics[at] : 0,
        any ? hues[at] : 0);
}

// Looks the picture up through PictureOf, so the width is that of the remapped art which DrawStrip
// draws.
int CObjPickerGump::EntryWidth(int index) const
{
    if (index < 0 || index >= entryCount)
        return kMissingWidth;
    const EntryPicture picture = PictureOf(graphics[static_cast<size_t>(index)], hues[static_cast<size_t>(index)]);
    return picture.art ? picture.art.width : kMissingWidth;
}

// Works in two passes: the pictures go into a scratch image in their own pixel format, then its
// non-zero pixels are copied over the freshly filled strip. Drawing straight into the frame would
// leave 5-5-5 pixels among those in the back buffer's form.
void CObjPickerGump::DrawStrip()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    const platform::SurfaceView view = frame->View();
    const uint16_t fill = MakeColor16(8, 8, 8);
    for (int y = std::max(strip.top, 0); y < std::min<int>(strip.bottom, frame->height); ++y)
        for (int x = std::max(strip.left, 0); x < std::min<int>(strip.right, frame->width); ++x)
            frame->pixels[static_cast<size_t>(y) * frame->width + static_cast<size_t>(x)] = fill;
    GumpImage scratch;
    scratch.width = frame->width;
    scratch.height = frame->height;
    scratch.pixels.assign(frame->pixels.size(), 0);
    // The clip keeps pictures that are partly slid out from spilling onto the frame around the
    // strip.
    const RenderTarget target = MakeRenderTarget(scratch.View()).Clipped(strip);
    // While sliding, the first entry starts left of the strip: with a slideOffset of 10 it is
    // drawn from x 30, and its first ten columns are clipped away.
    int x = kStripStart - (sliding ? slideOffset : 0);
    for (int i = firstVisible; i < entryCount && x <= strip.right; ++i) {
        const uint16_t graphic = graphics[static_cast<size_t>(i)];
        if (graphic > 0x4000)
            continue;
        const EntryPicture picture = PictureOf(graphic, hues[static_cast<size_t>(i)]);
        if (!picture.art) {
            x += kMissingWidth;
            continue;
        }
        const int stripHeight = strip.bottom - strip.top;
        // Centres a picture lower than the strip: 20 rows in a strip of 44 start at 47 + 12 = 59.
        // A taller one starts at the top and loses its lower rows to the clip.
        const int y = picture.art.height < stripHeight ? strip.top + (stripHeight - picture.art.height) / 2 : strip.top;
        SpanRoutine span = SpanCopyNonZero;
        if (picture.hue != 0) {
            // The entry's hue counts from 1, since 0 means no hue, so the hue set is one less;
            // values above 60000 are drawn with 1.
            SetCurrentHue(picture.hue > 60000 ? 1 : picture.hue - 1);
            span = SpanHue;
        }
        DrawArtInto(span, picture.art, x, y, target);
        x += picture.art.width;
    }
    // Static art is 5-5-5; the window shows it in the back buffer's form.
    const bool widen = IsBackBuffer565();
    for (int y = strip.top; y < strip.bottom && y < frame->height; ++y)
        for (int px = strip.left; px < strip.right && px < frame->width; ++px) {
            const size_t at = static_cast<size_t>(y) * frame->width + static_cast<size_t>(px);
            // A scratch pixel still at 0 was not drawn, so the fill stays visible there.
            if (const uint16_t p = scratch.pixels[at])
                frame->pixels[at] = widen ? Convert555To565(p) : p;
        }
    (void)view;
}

// Walks the entries from the strip's left edge, taking each width off the offset until the rest
// falls inside one. With widths 44 and 30, px 90 gives offset 50, then 6, which lies in the second
// visible entry. A point beyond the last entry gives -1.
int CObjPickerGump::EntryAt(int px, int py) const
{
    if (sliding || px < strip.left || px >= strip.right || py < strip.top || py >= strip.bottom)
        return -1;
    int offset = px - kStripStart;
    if (offset < 0)
        return -1;
    for (int i = firstVisible; i < entryCount; ++i) {
        const int w = EntryWidth(i);
        if (offset < w)
            return i;
        offset -= w;
    }
    return -1;
}

// Steps firstVisible back at once, since the returning entry must be drawn during the slide, then
// lets the offset fall to 0. For a width of 44 the step is -9 and the offset runs 43, 34, 25, 16,
// 7 and ends on the next update.
void CObjPickerGump::ScrollObjPickerLeft()
{
    if (sliding || firstVisible == 0)
        return;
    --firstVisible;
    const int w = EntryWidth(firstVisible);
    sliding = 1;
    slideOffset = w - 1;
    slideStep = -std::max((w - 6) / 4, kSlideFinishStep);
    DrawStrip();
}

// Here firstVisible moves on only when Update finishes the slide, because the leaving entry is
// still partly shown. The second test keeps the last entry from being scrolled away.
void CObjPickerGump::ScrollObjPickerRight()
{
    if (sliding || firstVisible + 1 >= entryCount)
        return;
    const int w = EntryWidth(firstVisible);
    sliding = 1;
    slideOffset = 1;
    slideStep = std::max((w - 6) / 4, kSlideFinishStep);
    DrawStrip();
}

void CObjPickerGump::Update()
{
    if (!sliding)
        return;
    const int w = EntryWidth(firstVisible);
    if (slideStep < 0) {
        // Within 6 pixels of the end the slide goes on by kSlideFinishStep instead of the larger
        // step.
        slideOffset += slideOffset > 6 ? slideStep : -kSlideFinishStep;
        if (slideOffset <= 0) {
            sliding = 0;
            slideOffset = 0;
        }
    } else {
        slideOffset += slideOffset < w - 6 ? slideStep : kSlideFinishStep;
        // For a width of 44 the offset runs 1, 10, 19, 28, 37, and then 46 passes 43. The offset
        // must return to 0 together with the step to the next entry, or the strip would jump by a
        // whole picture.
        if (slideOffset >= w - 1) {
            sliding = 0;
            slideOffset = 0;
            ++firstVisible;
        }
    }
    DrawStrip();
}

// Frame pixels of 0 count as outside, so a click beside the art's outline misses the window.
bool CObjPickerGump::ContainsPoint(int px, int py)
{
    if (px < 0 || py < 0 || px >= width || py >= height)
        return false;
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

// A second press within the double-click time gives state 2, and any other press starts again at
// 1. The unsigned tick difference stays right when the counter wraps.
void CObjPickerGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    held = 1;
    pressX = px;
    pressY = py;
    if (clickState == 1 && platform::GetTickCount32() - pressTick <= platform::GetDoubleClickTime()) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTick = platform::GetTickCount32();
    }
}

void CObjPickerGump::OnLeftButtonUp(int, int)
{
    if (!ReleaseHeldPress(*this))
        return;
    // Looks up the entry at the point of the press, not at that of the release.
    const int entry = EntryAt(pressX, pressY);
    if (entry < 0)
        return;
    chosen = entry + 1;
    // This deletes the gump, and the destructor sends the choice, so chosen must be set before it
    // and no member used after it.
    OnRightButtonUp(pressX, pressY);
}

// Closes with whatever chosen holds, which is 0 unless OnLeftButtonUp set it first. The capture is
// released while the gump still exists.
void CObjPickerGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

// The name box is rendered again only when the entry under the pointer changes. During a slide
// EntryAt gives -1, so a move then empties the box.
void CObjPickerGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    const int now = EntryAt(px, py);
    if (now == hovered)
        return;
    hovered = now;
    if (nameBox && IsValidGump(nameBox)) {
        nameBox->SetText(now >= 0 ? names[static_cast<size_t>(now)] : std::string());
        nameBox->Render();
    }
}

// The point is local, so moving by its difference from the press point brings the pressed spot
// back under the pointer. A press at 50 with the pointer now at 53 moves the window by 3, and
// pressX can stay as it is.
void CObjPickerGump::HandleCapturedMouseMove(int px, int py)
{
    // The window follows a held press; only the mouse tick makes the press a drag, so a pointer
    // that slips a pixel between the presses of a double click still chooses.
    if (held && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CObjPickerGump::OnMouseTick() { LonePressEnded(*this); }

// ---- Text picker ----------------------------------------------------------------------------------------

CStringPickerGump::CStringPickerGump(std::string_view prompt, uint32_t serial, uint16_t menu, int count,
    std::span<const uint16_t> graphicList, std::span<const std::string> texts)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0)
{
    debugName = "stringpicker gump";
    dialogSerial = serial;
    menuId = menu;
    // The count is bounded by the fixed graphics array and by the list given. The texts may be
    // fewer; the rows beyond them get an empty text.
    count = std::clamp(count, 0, static_cast<int>(graphics.size()));
    count = std::min(count, static_cast<int>(graphicList.size()));
    for (int i = 0; i < count; ++i)
        graphics[static_cast<size_t>(i)] = graphicList[static_cast<size_t>(i)];
    const std::string promptText(prompt);
    int widest = 0, promptHeight = 0, baseline = 0;
    MeasureWrappedAsciiText(kFont, promptText, kPromptWidth, widest, promptHeight, baseline, 0);
    // The texts are measured before anything is drawn, because the window's height must be known
    // when its frame is allocated.
    std::vector<int> textHeights;
    // The 106 holds 36 above the rows and 70 below them. A prompt 20 high with two texts 16 high
    // gives 126 + 22 + 22 = 170, with rows at 56 and 78 and the buttons at 126.
    int total = promptHeight + 106;
    for (int i = 0; i < count; ++i) {
        const std::string_view text
            = static_cast<size_t>(i) < texts.size() ? std::string_view(texts[static_cast<size_t>(i)]) : std::string_view();
        int h = 0;
        MeasureWrappedAsciiText(kFont, text, kEntryTextWidth, widest, h, baseline, 0);
        textHeights.push_back(h);
        total += h + 6;
    }
    width = kWidth;
    // A list taller than the screen still fits the 16-bit picture size.
    height = std::min(total, 0xFFFF);
    rowPitch = width;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    x = (screenW - width) / 2;
    y = (screenH - height) / 2;
    GumpImage* frame = AllocateFrame(0, width, height);
    const platform::SurfaceView view = frame->View();
    DrawGumpArtFrame(kFrameArt, view, true);
    const GumpRect all { 0, 0, width, height };
    DrawAsciiTextWrapped(20, 16, kFont, kHue, promptText, kPromptWidth, view, all, 0, 0, false);
    int rowY = promptHeight + 36;
    for (int i = 0; i < count; ++i) {
        auto* toggle = new CToggleControl(20, rowY, kToggleOffArt, kToggleOnArt, kFont, kHue, "", false, 0, 0);
        toggle->AddToParent(this);
        // Kept in entry order, so that toggles[i] stands for index i + 1 in ChosenIndex.
        toggles.push_back(toggle);
        const std::string_view text
            = static_cast<size_t>(i) < texts.size() ? std::string_view(texts[static_cast<size_t>(i)]) : std::string_view();
        DrawAsciiTextWrapped(50, rowY + 2, kFont, kHue, text, kEntryTextWidth, view, all, 0, 0, false);
        // Must match the h + 6 added to the total above, or the rows would drift from the height
        // reserved for them.
        rowY += textHeights[static_cast<size_t>(i)] + 6;
    }
    auto* cancel = new CButtonGump(
        40, height - 44, CButtonGump::kPush, 0, GumpAction(&CStringPickerGump::CancelStringPicker), 5200, 5201, false);
    cancel->AddToParent(this);
    auto* accept = new CButtonGump(
        160, height - 44, CButtonGump::kPush, 0, GumpAction(&CStringPickerGump::AcceptStringPicker), 5042, 5043, false);
    accept->AddToParent(this);
}

CStringPickerGump::~CStringPickerGump()
{
    if (!answered)
        SendItemListMenuResponse(dialogSerial, menuId, 0, 0, 0);
}

// Sets answered before the delete, so that the destructor does not send a second answer. Index 0
// fails the range test and goes out with graphic 0; the hue is 0 for this dialog.
void CStringPickerGump::Answer(int index)
{
    answered = true;
    const uint16_t graphic = index >= 1 && static_cast<size_t>(index) <= graphics.size()
        ? graphics[static_cast<size_t>(index - 1)]
        : 0;
    SendItemListMenuResponse(dialogSerial, menuId, static_cast<uint16_t>(index), graphic, 0);
    delete this;
}

// A toggle that is no longer a live gump is skipped without shifting the numbers of the rest.
int CStringPickerGump::ChosenIndex() const
{
    for (size_t i = 0; i < toggles.size(); ++i)
        if (IsValidGump(toggles[i]) && static_cast<CToggleControl*>(toggles[i])->IsOn())
            return static_cast<int>(i) + 1;
    return 0;
}

// With no toggle on, the dialog stays open and nothing is sent. Otherwise Answer deletes the gump,
// so it has to be the last call.
void CStringPickerGump::AcceptStringPicker()
{
    const int index = ChosenIndex();
    if (index == 0) {
        ShowMessageBox("Must choose one to continue.");
        return;
    }
    Answer(index);
}

void CStringPickerGump::CancelStringPicker() { Answer(0); }

// IsOn already gives the state after the change: turning the third toggle on while the first is on
// turns the first off. The IsToggleControl test guards the cast, as the two buttons are children
// as well.
void CStringPickerGump::OnChildChanged(CGump* child)
{
    if (!child || !child->IsToggleControl())
        return;
    auto* toggle = static_cast<CToggleControl*>(child);
    if (!toggle->IsOn()) {
        // One choice is always kept: a click on the chosen one leaves it chosen.
        toggle->SetOn(true);
        return;
    }
    for (CGump* other : toggles)
        if (other != child && IsValidGump(other) && static_cast<CToggleControl*>(other)->IsOn())
            static_cast<CToggleControl*>(other)->SetOn(false);
}

bool CStringPickerGump::ContainsPoint(int px, int py)
{
    if (px < 0 || py < 0 || px >= width || py >= height)
        return false;
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

void CStringPickerGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    TakeHeldPress(*this, px, py);
}

void CStringPickerGump::OnLeftButtonUp(int, int) { DropHeldPress(*this); }

// The capture is released first, because cancelling deletes the gump.
void CStringPickerGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    CancelStringPicker();
}

void CStringPickerGump::OnMouseTick() { LonePressEnded(*this); }
