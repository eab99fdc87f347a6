/*
 * Shows a scrolling text window whose body can be edited, and reports a changed text when it is
 * destroyed. The constructor stores shortened texts with an untouched copy of the profile, adds
 * the thumb, and draws through Resize before linking the window. Mouse, wheel, thumb and key
 * handlers change the scroll offset, caret or editing flag and then call Render, which repeats
 * RenderPass until the offset stands still or four passes are done. RenderPass also works out the
 * greatest offset from the drawn height. The destructor compares the two profile copies to decide
 * whether to send.
 */
#include "gumps/social/profile_gump.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/options.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_entry.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/parchment_frame.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kMinimisedArt = 2516;
constexpr int kResizePressedArt = 2095;
constexpr int kHeight = 300;
constexpr int kTextFont = 1;
constexpr int kWheelStep = 10;
constexpr uint16_t kHeaderColour = 0x0860;
constexpr int kFirstDividerArt = 92;
constexpr int kSecondDividerArt = 95;
constexpr int kEnterCharacter = 13;
// The update carries the profile as 16-bit units after a 12-byte head.
constexpr size_t kUpdateMessageBytes = 16 + 2 * kProfileTextChars;

// A divider: the left piece, the middle repeated, the right piece ending the span.
void DrawDivider(const platform::SurfaceView& view, int first, int x, int y, int span, int middleDrop)
{
    const ArtSize left = GumpArtSize(first);
    const ArtSize middle = GumpArtSize(first + 1);
    const ArtSize right = GumpArtSize(first + 2);
    ::DrawGumpArt(SpanCopyNonZero, first, x, y, view);
    // Middle pieces are laid until the next would start at or after this x; the right piece is
    // drawn afterwards, over any overlap. With x 40, span 200 and a right piece 20 wide, it starts
    // at 220 and ends at 240.
    const int end = x + span - right.width;
    // A middle piece of zero width would never advance the loop, so it is skipped.
    if (middle.width > 0)
        for (int at = x + left.width; at < end; at += middle.width)
            ::DrawGumpArt(SpanCopyNonZero, first + 1, at, y + middleDrop, view);
    ::DrawGumpArt(SpanCopyNonZero, first + 2, end, y, view);
}

// Measures with the Unicode font selected at the time, so the caller must select kTextFont first
// for the height to match the drawn text.
int WrappedHeight(std::u16string_view text, int width)
{
    int widest = 0, total = 0, third = 0;
    MeasureWrappedUnicodeText(text, width, widest, total, third);
    return total;
}

std::u16string Cut(std::u16string_view text) { return std::u16string(text.substr(0, kProfileTextChars)); }

} // namespace

// The received copies are taken from the shortened texts, not from the arguments. Otherwise a
// profile over 1023 characters would count as changed without a keystroke. This relies on footer
// and profile being declared before their copies.
CProfileGump::CProfileGump(std::string_view headerText, std::u16string_view footerText,
    std::u16string_view profileText, bool mayEdit, uint32_t character)
    : CGump(170, 90, nullptr, nullptr, 2, GumpArtSize(kParchmentArt).width, kHeight)
    , editable(mayEdit ? 1 : 0)
    , serial(character)
    , footer(Cut(footerText))
    , receivedFooter(footer)
    , profile(Cut(profileText))
    , receivedProfile(profile)
{
    debugName = "profile gump";
    artId = kParchmentArt;
    ownerSerial = character;
    savedX = iconX = x;
    savedY = iconY = y;
    // Going through uint8_t keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (char c : headerText.substr(0, kProfileTextChars))
        header.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    caret = static_cast<int>(EditText().size());
    MakeParchmentIcon(*this, kMinimisedArt, kMinimisedArt);
    thumb = AddParchmentControls(*this, GumpAction(&CProfileGump::BeginHeightResize), kResizePressedArt, 0);
    // The height stays the same here, so the children are moved by 0; the call is made for its
    // Render, which draws the first picture and positions the thumb added just above.
    Resize(width, height, 0);
    AddToParent(nullptr);
}

CProfileGump::~CProfileGump()
{
    if (!CanSendGameMessages() || !WouldSendUpdate())
        return;
    // Sized for the longest profile: 16 + 2 * 1023 = 2062 bytes. Typing cannot outgrow it, because
    // OnKey stops inserting far below 1023 characters.
    std::vector<uint8_t> buffer(kUpdateMessageBytes);
    if (BuildProfileUpdateMessage(buffer, serial, profile))
        SendGameMessage(buffer);
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

bool CProfileGump::RenderPass()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    // With no picture to draw on, the pass reports success so that Render does not repeat it.
    if (!frame || width <= 0 || height <= 0)
        return true;
    const platform::SurfaceView view = frame->View();
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    const int s = scrollOffset;
    DrawParchment(view);

    // The header's clip is exactly headerWidth wide, from 90 to width - 70. The body reuses its
    // top and bottom but moves the sides out to 40 and width - 50, which matches textWidth.
    GumpRect clip { 90, 60, width - 70, height - 70 };
    const int headerWidth = width - 160;
    DrawWrappedUnicodeText(view, headerWidth, header, 90, 56 - s, ScreenColour(kHeaderColour), clip, false);
    const int y1 = WrappedHeight(header, headerWidth) - s + 30;
    DrawDivider(view, kFirstDividerArt, 40, y1, width - 85, 0);

    clip.left = 40;
    clip.right = width - 50;
    const int textWidth = width - 90;
    const ConfigOptions& options = GetOptions();
    const int profileTop = y1 + 44;
    const uint16_t profileColour = ScreenColour(static_cast<uint16_t>(options.profileColor2));
    DrawWrappedUnicodeText(view, textWidth, profile, 40, profileTop, profileColour, clip, false);
    const int profileHeight = WrappedHeight(profile, textWidth);
    // Draws the caret as an underscore at its wrapped position and returns how far the bottom of
    // its line lies below the clip; zero or less means that the bottom is not cut off.
    const auto drawCaret = [&](const std::u16string& text, int top, uint16_t colour) {
        int cx = 0, cy = 0;
        GetWrappedUnicodeCharPos(caret, text, textWidth, cx, cy);
        DrawUnicodeText(view, u"_", 40 + cx, top + cy, colour, clip);
        int w = 0, lineHeight = 0, third = 0;
        MeasureUnicodeText(u"Aq", w, lineHeight, third);
        return top + cy + lineHeight - clip.bottom;
    };
    if (editing && editable) {
        // The caret stays in sight: the view scrolls down to it.
        const int overflow = drawCaret(profile, profileTop, profileColour);
        // If the caret's line ends at 260 and the clip at 230, the offset grows by 30 and the next
        // pass draws that line ending at 230.
        if (overflow > 0) {
            scrollOffset += overflow;
            return false;
        }
    }
    int end = profileTop + profileHeight;
    // An empty footer takes its divider and spacing with it, so the scroll range then ends with
    // the profile text.
    if (!footer.empty()) {
        const int y2 = profileTop + profileHeight;
        DrawDivider(view, kSecondDividerArt, 40, y2, width - 85, 9);
        const uint16_t footerColour = ScreenColour(static_cast<uint16_t>(options.profileColor1));
        DrawWrappedUnicodeText(view, textWidth, footer, 40, y2 + 26, footerColour, clip, false);
        if (editing && !editable)
            drawCaret(footer, y2 + 26, footerColour);
        end = y2 + 26 + WrappedHeight(footer, textWidth);
    }
    // The end is already shifted up by the offset, so adding it back gives the same limit at any
    // scroll position. At height 300, an end of 400 with offset 0 and an end of 350 with offset 50
    // both give 180. Fully scrolled, the text ends 80 pixels above the window's bottom, clear of
    // the clip edge at 70.
    maxScrollOffset = std::max(end + s - height + 80, 0);
    // The offset can be too large after a wheel turn, a deletion or a gain in height. It is pulled
    // back, and the false result has the picture drawn again.
    if (scrollOffset > maxScrollOffset) {
        scrollOffset = maxScrollOffset;
        return false;
    }
    return true;
}

void CProfileGump::Render()
{
    // A pass that moves the scroll offset draws again; the offset settles within a few passes.
    for (int pass = 0; pass < 4 && !RenderPass(); ++pass) { }
    // The thumb's range is kept at 1 or more even when all the text fits and the greatest offset
    // is 0.
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(scrollOffset, std::max<int>(maxScrollOffset, 1));
}

void CProfileGump::Draw(const GumpRect& clip) { DrawWindowOrIcon(*this, clip); }

bool CProfileGump::ContainsPoint(int px, int py) { return ShownFrameContainsPoint(*this, px, py); }

// ---- The mouse --------------------------------------------------------------------------------------------------

void CProfileGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    buttonDown = 1;
    BringToFront();
    CountPress(clickStage, pressTime);
}

// A second press counted by CountPress reopens the window from its icon; on the open window it
// only resets the count. Any other release on an open, editable profile starts editing.
void CProfileGump::OnLeftButtonUp(int, int)
{
    buttonDown = 0;
    if (clickStage == 2) {
        clickStage = 0;
        if (minimised)
            Restore();
    } else if (!minimised && editable && !editing) {
        ReleaseKeyboardFocus();
        SetKeyboardFocus(this);
        // Set after the focus calls, since OnFocusLost clears this flag.
        editing = 1;
        Render();
    }
    ReleaseMouseCaptureOf(this);
}

// The capture is dropped before the window is deleted, so it cannot go on pointing at a destroyed
// gump. The destructor then sends a changed profile.
void CProfileGump::OnRightButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    delete this;
}

// A positive notch scrolls towards the top by 10 pixels. The lower end is not checked here;
// RenderPass pulls an offset past the end back.
void CProfileGump::OnMouseWheel(int, int, int notches)
{
    // Never above the text's top: the thumb's range starts at 0 too.
    scrollOffset = std::max(scrollOffset - notches * kWheelStep, 0);
    Render();
}

void CProfileGump::HandleCapturedMouseMove(int px, int py)
{
    if (buttonDown)
        MoveBy(px - pressX, py - pressY, true);
}

// Scales the thumb's position to pixels: position 30 in a range of 120 with a greatest offset of
// 180 gives 45. The product is taken in 64 bits so it cannot overflow, and an empty range gives 0.
void CProfileGump::OnThumbMoved(int position, int range, CGump*)
{
    const int offset = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * maxScrollOffset / range) : 0;
    if (offset == scrollOffset)
        return;
    scrollOffset = offset;
    Render();
}

void CProfileGump::BeginHeightResize() { BeginResizeFromHandle(this, ResizeHandleKind::kHeight); }

// The width argument is ignored, so only the height changes. The difference must be taken before
// height is overwritten, because the children are moved by it.
void CProfileGump::Resize(int, int newHeight, int)
{
    newHeight = std::max(newHeight, 1);
    const int dh = newHeight - height;
    MoveChildrenForResize(*this, thumb, 0, dh);
    height = newHeight;
    if (thumb && thumb->y > thumb->maxY)
        thumb->y = thumb->maxY;
    Render();
}

// ---- The editor -------------------------------------------------------------------------------------------------

void CProfileGump::OnFocusLost()
{
    editing = 0;
    Render();
}

void CProfileGump::OnKey(int code)
{
    if (!editing)
        return;
    using namespace text_keys;
    std::u16string& text = EditText();
    // The edits below index the text with the caret, so it is first brought into the range from 0
    // to the text's length, where the length means after the last character.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    switch (code) {
    case kTab:
        return;
    // Escape undoes nothing: it gives up the focus, and the typed text stays to be sent on
    // closing.
    case kEscape:
        ReleaseKeyboardFocus();
        return;
    case kBackspace:
        if (caret == 0)
            return;
        --caret;
        text.erase(static_cast<size_t>(caret), 1);
        break;
    case kDelete:
        if (caret >= static_cast<int>(text.size()))
            return;
        text.erase(static_cast<size_t>(caret), 1);
        break;
    // Down and Up do not move by wrapped lines; they act as End and Home.
    case kEnd:
    case kDown:
        caret = static_cast<int>(text.size());
        break;
    case kHome:
    case kUp:
        caret = 0;
        break;
    case kLeft:
        caret = std::max(caret - 1, 0);
        break;
    case kRight:
        caret = std::min(caret + 1, static_cast<int>(text.size()));
        break;
    default: {
        // Lets through 32 to 0xDFFF and the enter character. Enter also skips the glyph test
        // below, as it is stored as a line break rather than drawn.
        if (code >= 0xE000 || code > 0xFFFF || (code < 32 && code != kEnterCharacter))
            return;
        if (code != kEnterCharacter) {
            const UnicodeTextStateScope keep;
            SelectUnicodeFont(kTextFont);
            if (!HasUnicodeGlyph(static_cast<char16_t>(code)))
                return;
        }
        // Tested before inserting, so a text of 510 characters still takes one more and stops at
        // 511. A longer received profile can only be shortened until it is back at 510.
        if (text.size() > kProfileEditLimit)
            return;
        text.insert(static_cast<size_t>(caret), 1, static_cast<char16_t>(code));
        ++caret;
        break;
    }
    }
    Render();
}

// ---- Finding and asking -----------------------------------------------------------------------------------------

CProfileGump* FindProfileGump(uint32_t serial)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        // The walk ends at an invalid gump, as its next pointer cannot be relied on.
        if (!IsValidGump(gump))
            break;
        // The type test must come first: it is what makes the cast to CProfileGump valid.
        if (gump->IsProfileGump() && static_cast<CProfileGump*>(gump)->Serial() == serial)
            return static_cast<CProfileGump*>(gump);
    }
    return nullptr;
}

void SendProfileRequest(uint32_t serial)
{
    if (!CanSendGameMessages())
        return;
    std::array<uint8_t, 16> buffer {};
    if (BuildProfileRequestMessage(buffer, serial))
        SendGameMessage(buffer);
}
