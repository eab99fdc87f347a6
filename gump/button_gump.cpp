/*
 * Implements the clickable controls of a window: an art button with push, toggle and repeat modes,
 * a variant that paints a text label on its art, and a plain button that reports to a listener.
 * Mouse handlers change a few state fields (frame, held, hovered), and Draw works out from those
 * fields which art to show. The first two kinds act through Fire, which runs a member function on
 * the parent window. That callback can close the window and destroy the button, so state is
 * settled before the call.
 */
#include "gump/button_gump.h"

#include <algorithm>

#include "app/main_window.h"
#include "data/cliloc.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"

void CValueListener::OnValueChanged(int32_t) { }

// ---- CButtonGump ------------------------------------------------------------------------------------

CButtonGump::CButtonGump(int px, int py, int buttonMode, int state, GumpCallback action, int art, int pressed,
    bool drawnWhileMinimised)
{
    // The position has to be set before Init, which copies it into the saved and icon positions.
    x = px;
    y = py;
    Init(buttonMode, state, action, art, pressed, drawnWhileMinimised);
    // A button with no normal art takes its size from the pressed art, so a toggle that shows only
    // when on still has an area to click.
    const ArtSize size = GumpArtSize(art != 0 ? art : pressed);
    width = size.width;
    height = size.height;
    rowPitch = width;
}

// Makes a button without art from a rectangle whose right and bottom edges are inclusive. An odd
// width is rounded up: left 10 and right 14 give 5, stored as 6.
CButtonGump* CButtonGump::CButtonGumpWithSize(
    int left, int top, int right, int bottom, int buttonMode, int state, GumpCallback action, bool drawnWhileMinimised)
{
    auto* button = new CButtonGump;
    button->x = left;
    button->y = top;
    button->Init(buttonMode, state, action, 0, 0, drawnWhileMinimised);
    button->width = right - left + 1;
    if (button->width & 1)
        ++button->width;
    button->height = bottom - top + 1;
    button->rowPitch = button->width;
    return button;
}

void CButtonGump::Init(int buttonMode, int state, GumpCallback action, int art, int pressed, bool drawnWhileMinimised)
{
    debugName = "Button gump";
    mode = buttonMode;
    currentFrame = state;
    callback = action;
    artId = art;
    pressedArt = pressed;
    drawnWhileParentMinimised = drawnWhileMinimised;
    savedX = iconX = x;
    savedY = iconY = y;
    frames.resize(2);
}

// A separate flag marks that an id was set, so 0 can be reported like any other id.
void CButtonGump::SetCommand(int id)
{
    command = id;
    reportsCommand = true;
}

// Does nothing without a valid parent. The command id is stored in the window first, so that a
// callback shared by several buttons can read which one fired.
void CButtonGump::Fire()
{
    CGump* window = parent;
    if (!window || !IsValidGump(window))
        return;
    if (reportsCommand)
        window->commandId = command;
    if (const GumpCallback action = callback)
        (window->*action)();
}

bool CButtonGump::HiddenWithParent() const { return parent && parent->minimised && !drawnWhileParentMinimised; }

// Returns the art for the current state, or 0 for nothing to draw, and sets the span routine to
// draw it with. Pressed art wins over hover, hover over flash, and flash over normal art. Only
// pressed and normal art get the disabled hue.
int CButtonGump::ArtToDraw(SpanRoutine& span) const
{
    span = SpanCopyNonZero;
    if (currentFrame == 1) {
        if (pressedArt == 0)
            return 0;
        if (disabled)
            span = SpanHueNonZero;
        return pressedArt;
    }
    if (hovered && hoverArt != 0 && !disabled)
        return hoverArt;
    if (artId == 0)
        return 0;
    if (flashPhase && flashArt != 0)
        return flashArt;
    if (disabled)
        span = SpanHueNonZero;
    return artId;
}

void CButtonGump::Draw(const GumpRect& clip)
{
    if (!visible || HiddenWithParent() || !RectsIntersect(ScreenRect(), clip))
        return;
    const GumpRect rect = ScreenRect();
    // A button with its own frames shows the one picked by currentFrame, and the art ids and
    // disabled hue play no part.
    if (ownFrames) {
        if (const GumpImage* frame = GetFrame(currentFrame))
            BlitImageOnScreen(*frame, rect.left, rect.top, clip);
        return;
    }
    SpanRoutine span = SpanCopyNonZero;
    const int art = ArtToDraw(span);
    if (art == 0)
        return;
    if (span == SpanHueNonZero)
        SetCurrentHue(kDisabledArtHue - 1);
    DrawGumpArtOnScreen(span, art, rect.left, rect.top, clip);
}

// The point is relative to the button's own top left corner. The rectangle is tested first, then
// the art's pixel where an exact hit is wanted.
bool CButtonGump::ContainsPoint(int px, int py)
{
    if (!visible || noHit || px < 0 || py < 0 || px >= width || py >= height)
        return false;
    if (!pixelExactHit || ownFrames)
        return true;
    // Art 0 is never drawn, so it has no pixel to hit. A toggle without art of its own (a scroll
    // lock's mark) shows, and takes clicks on, its pressed art while it is on.
    const int art = artId != 0 ? artId : (currentFrame == 1 ? pressedArt : 0);
    return art != 0 && GetGumpArtPixel(art, px, py) != 0;
}

void CButtonGump::OnLeftButtonDown(int, int)
{
    if (CGump* window = parent; window && IsValidGump(window)) {
        window->pressRepeat = 0;
        if (!window->IsMahjongTextGump())
            window->BringToFront(0);
    }
    // Set even when disabled, as is the raising of the window above; only the action is held back.
    held = true;
    if (disabled)
        return;
    if (mode == kPush) {
        currentFrame = 1;
    } else if (mode == kRepeat) {
        currentFrame = 1;
        // The press fires at once, the next five mouse ticks only count down, and from the sixth
        // on each tick fires while the button is held.
        repeatCountdown = 5;
        Fire();
    }
}

void CButtonGump::OnLeftButtonUp(int, int)
{
    held = false;
    // Capture and held state are released before the disabled test and before the callback, so
    // neither path leaves the mouse captured.
    SetMouseCapture(nullptr);
    CGump* window = parent;
    if (window && IsValidGump(window))
        window->pressRepeat = 0;
    if (disabled)
        return;
    switch (mode) {
    case kPush:
        currentFrame = 0;
        Fire();
        break;
    case kToggle:
        currentFrame ^= 1;
        Fire();
        // The callback may have closed the window and the button with it.
        if (IsValidGump(this) && window && IsValidGump(window))
            window->OnChildChanged(this);
        break;
    // A repeat button has already fired while it was down, so its release only restores the frame.
    default:
        currentFrame = 0;
        break;
    }
}

void CButtonGump::OnRightButtonDown(int px, int py)
{
    if (parent && IsValidGump(parent))
        parent->OnRightButtonDown(px, py);
}

void CButtonGump::OnRightButtonUp(int px, int py)
{
    if (parent && IsValidGump(parent))
        parent->OnRightButtonUp(px, py);
}

void CButtonGump::OnMouseMove(int, int)
{
    hovered = true;
    SetCursorForKind(0);
}

void CButtonGump::OnMouseLeave() { hovered = false; }

void CButtonGump::OnMouseTick()
{
    // A disabled button ignored its press, so it has nothing to repeat.
    if (mode != kRepeat || !held || disabled)
        return;
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return;
    }
    Fire();
}

// With flashOffTicks 10 and flashOnTicks 5, updates 1 to 10 are off and 11 to 16 are on; the
// counter returns to 0 on the 16th, which is still on.
void CButtonGump::Update()
{
    ++flashCounter;
    flashPhase = false;
    if (flashCounter > flashOffTicks)
        flashPhase = true;
    if (flashCounter > flashOffTicks + flashOnTicks)
        flashCounter = 0;
}

// ---- CTextButtonGump --------------------------------------------------------------------------------

CTextButtonGump::CTextButtonGump(int px, int py, int buttonMode, int state, GumpCallback action, int art,
    int pressed, bool drawnWhileMinimised)
    : CButtonGump(px, py, buttonMode, state, action, art, pressed, drawnWhileMinimised)
{
    const ArtSize size = GumpArtSize(art);
    AllocateFrame(0, size.width, size.height);
    flashOnTicks = 5;
}

void CTextButtonGump::SetLabel(std::u16string_view text)
{
    label_.assign(text.substr(0, text.find(u'\0')));
    int textWidth = 0;
    {
        UnicodeTextStateScope keep;
        SelectUnicodeFont(1);
        textWidth = MeasureUnicodeTextWidth(label_);
    }
    // Centres the label, but never starts it left of or above the button: width 60 and text 40
    // give 10, while text wider than the button starts at 0.
    labelX = std::max((width - textWidth) / 2, 0);
    labelY = std::max((height - 16) / 2 - 1, 0);
    // No look has the value 0, so the next Draw must paint the frame again with the new label.
    cachedLook_ = 0;
}

void CTextButtonGump::SetLabelFromCliloc(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    // An empty view stands in for a null buffer, since a string view cannot be built from a null
    // pointer.
    const char16_t* buffer = text.GetBuffer();
    SetLabel(buffer ? std::u16string_view(buffer) : std::u16string_view());
}

void CTextButtonGump::Update()
{
    if (flashArt == 0) {
        flashPhase = false;
        // Parks the counter at the limit, so the first update after flash art is set begins the
        // flash at once.
        flashCounter = flashOffTicks;
        return;
    }
    ++flashCounter;
    if (!flashPhase && flashCounter > flashOffTicks) {
        flashPhase = true;
        flashCounter = 0;
    } else if (flashPhase && flashCounter > flashOnTicks) {
        flashPhase = false;
        flashCounter = 0;
    }
}

void CTextButtonGump::Draw(const GumpRect& clip)
{
    // Drawing advances the flash, even on a pass where the button turns out to be hidden or
    // clipped.
    Update();
    if (!visible || HiddenWithParent() || !RectsIntersect(ScreenRect(), clip))
        return;
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // Looks are 1 normal, 2 hover or flash, 3 pressed. Art and label are painted into frame 0 only
    // when the look changes; a new labelColour or art id alone does not trigger it.
    const uint8_t look = currentFrame == 1 ? 3 : ((hovered || flashPhase) && hoverArt != 0) ? 2 : 1;
    if (look != cachedLook_) {
        cachedLook_ = look;
        image->Clear();
        const int art = look == 3 ? pressedArt : look == 2 ? hoverArt : artId;
        if (art != 0)
            ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, image->View());
        UnicodeTextStateScope keep;
        SelectUnicodeFont(1);
        const platform::SurfaceView view = image->View();
        const GumpRect all { 0, 0, image->width, image->height };
        if (look == 3)
            DrawUnicodeText(view, label_, labelX, labelY + 2, 0x7FE0, all);
        else if (look == 2)
            DrawUnicodeText(view, label_, labelX, labelY, 0x7FE0, all);
        else
            DrawUnicodeText(view, label_, labelX, labelY, static_cast<uint16_t>(labelColour), all);
    }
    const GumpRect rect = ScreenRect();
    BlitImageOnScreen(*image, rect.left, rect.top, clip);
}

// ---- CSimpleButton ----------------------------------------------------------------------------------

CSimpleButton::CSimpleButton()
{
    debugName = "Simple button";
    frames.resize(1);
}

int CSimpleButton::CurrentArt() const { return pressed ? pressedArt : hovered ? hoverArt : normalArt; }

void CSimpleButton::Redraw()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    if (const int art = CurrentArt(); art != 0)
        ::DrawGumpArt(SpanCopyNonZero, art, 10, 7, image->View());
}

void CSimpleButton::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpRect rect = ScreenRect();
    DrawGumpArtOnScreen(SpanCopyNonZero, CurrentArt(), rect.left, rect.top, clip);
}

// Both edges are exclusive: with width 20, px hits from 1 to 19.
bool CSimpleButton::ContainsPoint(int px, int py) { return px > 0 && px < width && py > 0 && py < height; }

void CSimpleButton::OnLeftButtonDown(int, int)
{
    pressed = true;
    Redraw();
}

void CSimpleButton::OnLeftButtonUp(int, int)
{
    pressed = false;
    SetMouseCapture(nullptr);
    Redraw();
    // The listener is told last, after the button is back in its released state; without one, the
    // click is not reported.
    if (CValueListener* target = listener)
        target->OnValueChanged(listenerArgument);
}

void CSimpleButton::OnMouseMove(int, int) { hovered = true; }
void CSimpleButton::OnMouseLeave() { hovered = false; }
