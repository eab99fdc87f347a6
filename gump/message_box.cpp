/*
 * Builds a framed text box with one button, shows it, and tears it down again. ShowMessageBox
 * creates the box and passes it to Show, which records the text, makes the box modal and links it
 * at top level. Both constructors cut their text and hand over to Build, which takes the focus,
 * sizes and draws the frame and adds the button. The destructor leaves the dialog list, pops the
 * busy cursor and hands the focus back. ForgetWaitingGumpOwner walks that shared list to clear
 * pointers to a gump that is going away.
 */
#include "gump/message_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/text_utf.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gump/unicode_input_control.h"
#include "gump/yes_no_gump.h"
#include "gumps/login/login_flow.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/unicode_fonts.h"
#include "world/world_helpers.h"

namespace {

// The open boxes and questions, which hold pointers to other gumps.
std::vector<CGump*>& OwnerDialogs()
{
    // Being local to the function, the list is built on first use, so a dialog may register at
    // whatever point of start-up it is made. It holds plain pointers and owns none of them.
    static std::vector<CGump*> dialogs;
    return dialogs;
}

// Grows by one text per Show until TakeShownMessageBoxes empties it.
std::vector<std::string> g_shownBoxes;

constexpr int kSmallInnerWidth = 115;
constexpr int kSmallInnerHeight = 33;
constexpr int kLargeInnerWidth = 320;
constexpr int kLargeInnerHeight = 200;
constexpr int kTextX = 44;
constexpr int kTextY = 44;
constexpr int kBackdropArt = 3500;
// The backdrop frame is this much larger than the inner size (145 x 63 and 350 x 230).
constexpr int kBackdropMargin = 30;
constexpr int kLargeWrap = 312;
// Between the text's last line and the button.
constexpr int kTextGap = 2;

struct ButtonArts {
    int normal, pressed, hover;
};
// Indexed by the button kind, which Build first reduces to 0 or 1.
constexpr ButtonArts kButtonArts[2] = { { 1153, 1155, 1154 }, { 1150, 1152, 1151 } };
// The layout uses this art's size for both kinds, so the box measures the same whichever button it
// carries.
constexpr int kButtonSizeArt = 1150;

CWaitingGump* Show(CWaitingGump* box)
{
    g_shownBoxes.push_back(box->TextForDisplay());
    TraceHook("ShowMessageBox " + box->TextForDisplay());
    ModalGump() = box;
    box->AddToParent(nullptr, 0);
    return box;
}

} // namespace

// The text ends at the first NUL, at the limit or at its own end, whichever comes first. Without a
// NUL, find gives npos, which min passes over: a 2000-character text keeps 1023, and one with a
// NUL at index 2 keeps 2.
CWaitingGump::CWaitingGump(int px, int py, std::string_view text, CGump* boxOwner, int buttonKind, bool large,
    bool returnToLogin, bool backdrop)
    : large_(large)
    , returnToLogin_(returnToLogin)
    , backdrop_(backdrop)
    , wide_(false)
    , text8_(text.substr(0, std::min({ text.find('\0'), kMaxText8, text.size() })))
{
    x = px;
    y = py;
    Build(boxOwner, buttonKind);
}

CWaitingGump::CWaitingGump(int px, int py, std::u16string_view text, CGump* boxOwner, int buttonKind, bool large,
    bool returnToLogin, bool backdrop)
    : large_(large)
    , returnToLogin_(returnToLogin)
    , backdrop_(backdrop)
    , wide_(true)
    , text16_(text.substr(0, std::min({ text.find(u'\0'), kMaxText16, text.size() })))
{
    x = px;
    y = py;
    Build(boxOwner, buttonKind);
}

void CWaitingGump::Build(CGump* boxOwner, int buttonKind)
{
    RegisterOwnerDialog(this);
    debugName = "waiting gump";
    artId = kFrameArt;
    owner = boxOwner;
    // Any value but 1 counts as 0, which keeps the index into kButtonArts in range.
    buttonKind = buttonKind == 1 ? 1 : 0;

    // The box takes the keyboard focus and remembers who had it.
    savedFocus = KeyboardFocusGump();
    if (savedFocus != this) {
        ReleaseKeyboardFocus();
        SetKeyboardFocus(this);
    }

    const ArtSize corner = GumpArtSize(kFrameArt);
    const ArtSize buttonSize = GumpArtSize(kButtonSizeArt);
    int innerWidth = large_ ? kLargeInnerWidth : kSmallInnerWidth;
    int innerHeight = large_ ? kLargeInnerHeight : kSmallInnerHeight;
    int wrap = large_ ? kLargeWrap : kSmallInnerWidth;
    // The text ends above the button: a small box whose text does not fit grows, first taller and
    // then as wide as a large box, never beyond the large box's size.
    if (!large_) {
        // This is the button placement below solved for the inner height. With a text 30 high,
        // buttonTop comes out at 44 + 30 + 2 = 76 and the text area ends at 74, just where the
        // text does. A change to buttonTop or the gap has to be made in both places.
        const auto innerHeightFor = [&](int wrapWidth) {
            return kTextY + TextHeight(wrapWidth) + kTextGap + 2 * buttonSize.height - 2 * corner.height;
        };
        int needed = innerHeightFor(wrap);
        // The narrow wrap is tried first. Only when it needs more than 200 does the box widen, and
        // the text must then be measured again because the wider wrap gives fewer lines. large_
        // stays false, so a widened box keeps the small font and can still be dragged.
        if (needed > kLargeInnerHeight) {
            innerWidth = kLargeInnerWidth;
            wrap = kLargeWrap;
            needed = innerHeightFor(wrap);
        }
        // A need of 20 becomes 33, 120 stays, and 260 becomes 200.
        innerHeight = std::clamp(needed, kSmallInnerHeight, kLargeInnerHeight);
    }
    width = innerWidth + 2 * corner.width;
    height = innerHeight + 2 * corner.height;
    rowPitch = width;
    if (IsInGame()) {
        x = GetGameWindowHalfWidth() - width / 2;
        y = GetGameWindowHalfHeight() - height / 2;
    } else {
        x = 320 - width / 2;
        y = 240 - height / 2;
    }
    savedX = iconX = x;
    savedY = iconY = y;

    // Frame 1 keeps the empty background and frame 0 starts as a copy of it that receives the
    // text. Both have the same size, so the pixels can be copied whole.
    GumpImage* background = AllocateFrame(1, width, height);
    DrawGumpArtFrame(kFrameArt, background->View(), false);
    if (backdrop_)
        DrawGumpArtFrameRect(corner.width - 15, corner.height - 15, innerWidth + kBackdropMargin,
            innerHeight + kBackdropMargin, kBackdropArt, background->View(), false);
    GumpImage* shown = AllocateFrame(0, width, height);
    shown->pixels = background->pixels;
    const platform::SurfaceView view = shown->View();
    const int buttonTop = height - 2 * buttonSize.height;
    // A text longer than the largest box is cut at the button rather than drawn under it.
    const GumpRect textArea { 0, 0, width, std::max(0, buttonTop - kTextGap) };
    // Font and style must match those used in TextHeight, or the measured height would not fit
    // what is drawn here.
    if (wide_) {
        UnicodeTextStateScope keep;
        UseBoxUnicodeStyle();
        DrawWrappedUnicodeText(view, wrap, text16_, kTextX, kTextY, TextHueColour(kDefaultTextHue), textArea, false);
    } else {
        DrawAsciiTextWrapped(kTextX, kTextY, AsciiFont(), kDefaultTextHue, text8_, wrap, view, textArea, 0, 0, false);
    }

    const ButtonArts& arts = kButtonArts[buttonKind];
    // The top lies two button heights above the box's lower edge, which leaves one button height
    // free beneath it.
    button_ = new CButtonGump((width - buttonSize.width) / 2, buttonTop, CButtonGump::kPush, 0,
        GumpAction(&CWaitingGump::OnMessageBoxButton), arts.normal, arts.pressed, false);
    button_->hoverArt = arts.hover;
    button_->AddToParent(this, 0);

    // busyCursor_ remembers the push, so the destructor pops only what this box pushed.
    if (large_ && buttonKind == 1) {
        busyCursor_ = true;
        PushBusyCursor();
        SetCursorKind(kCursorNormal);
    }
}

CWaitingGump::~CWaitingGump()
{
    UnregisterOwnerDialog(this);
    if (busyCursor_) {
        PopBusyCursor();
        SetCursorKind(kCursorNormal);
    }
    ForgetLoginWaitBox(this);
    // The focus goes back to the gump that had it, unless another one has taken it meanwhile.
    const bool holdsFocus = KeyboardFocusGump() == this;
    // holdsFocus was read before this release, since afterwards the focus no longer tells whether
    // the box had it.
    if (holdsFocus)
        ReleaseKeyboardFocusOf(this);
    // The saved gump also gets the focus when nobody holds it. savedFocus may have been cleared by
    // ForgetWaitingGumpOwner while the box was open.
    if (savedFocus && IsValidGump(savedFocus) && (holdsFocus || !KeyboardFocusGump())) {
        SetKeyboardFocus(savedFocus);
        // The field shows its caret again.
        if (savedFocus->IsInputControl())
            static_cast<CInputControl*>(savedFocus)->Render();
        else if (savedFocus->IsUnicodeInputControl())
            static_cast<CUnicodeInputControl*>(savedFocus)->RenderText();
    }
}

int CWaitingGump::AsciiFont() const { return large_ ? 2 : 1; }

// Changes settings shared by Unicode text drawing, so both callers open a UnicodeTextStateScope
// first.
void CWaitingGump::UseBoxUnicodeStyle()
{
    SelectUnicodeFont(0);
    SetUnicodeSpaceWidth(6);
    SetUnicodeEdgeShading(false);
}

// Only the total height is used; the other two results are required by the measuring calls and
// dropped.
int CWaitingGump::TextHeight(int wrapWidth) const
{
    int widest = 0, total = 0, other = 0;
    if (wide_) {
        UnicodeTextStateScope keep;
        UseBoxUnicodeStyle();
        MeasureWrappedUnicodeText(text16_, wrapWidth, widest, total, other);
    } else {
        MeasureWrappedAsciiText(AsciiFont(), text8_, wrapWidth, widest, total, other, 0);
    }
    return std::max(total, 0);
}

// The box may be deleted by the time this returns, so a caller must not touch its members
// afterwards. OnKey therefore makes it the last thing it does.
void CWaitingGump::OnMessageBoxButton()
{
    if (owner && IsValidGump(owner))
        owner->visible = true;
    ForgetLoginWaitBox(this);
    // ReturnToLoginScreen can delete this box, so only the pointer itself is checked before the
    // delete.
    if (returnToLogin_) {
        ReturnToLoginScreen();
        // Going back to the login screen closes every window; a box it left would only lead there
        // again.
        if (IsValidGump(this))
            delete this;
        return;
    }
    delete this;
}

// The button is hidden, not removed, and OnKey tests its visibility, so Enter stops working too.
void CWaitingGump::HideButton()
{
    if (button_ && IsValidGump(button_))
        button_->visible = false;
}

std::string CWaitingGump::TextForDisplay() const { return wide_ ? Utf16ToUtf8(text16_) : text8_; }

// A large box claims every point, even outside its frame. A small one is hit only where frame 0
// has a non-zero pixel.
bool CWaitingGump::ContainsPoint(int px, int py)
{
    if (large_)
        return true;
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

void CWaitingGump::OnLeftButtonDown(int px, int py)
{
    if (ModalGump() != this)
        BringToFront(0);
    if (large_)
        return;
    dragging_ = true;
    pressX = px;
    pressY = py;
}

void CWaitingGump::OnLeftButtonUp(int, int)
{
    dragging_ = false;
    SetMouseCapture(nullptr);
}

// The coordinates are local to the box. Pressed at 10 and now at 15, it moves by 5, which puts the
// pointer back at local 10, so the press point stays valid for the next move.
void CWaitingGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging_ && !large_)
        MoveBy(px - pressX, py - pressY, true);
}

void CWaitingGump::OnKey(int code)
{
    // Enter is the button; a hidden button has nothing to press.
    if (code == 13 && button_ && IsValidGump(button_) && button_->visible)
        OnMessageBoxButton();
}

// ---- Showing boxes ----------------------------------------------------------------------------------------

CWaitingGump* ShowMessageBox(std::string_view text, CGump* owner, bool large, bool returnToLogin, bool backdrop)
{
    // The position is a placeholder that Build replaces by the centring.
    return Show(new CWaitingGump(-1, -1, text, owner, 0, large, returnToLogin, backdrop));
}

CWaitingGump* ShowMessageBox(std::u16string_view text, CGump* owner, bool large, bool returnToLogin, bool backdrop)
{
    return Show(new CWaitingGump(-1, -1, text, owner, 0, large, returnToLogin, backdrop));
}

std::vector<std::string> TakeShownMessageBoxes() { return std::exchange(g_shownBoxes, {}); }

void ForgetWaitingGumpOwner(const CGump* gump)
{
    for (CGump* g : OwnerDialogs()) {
        // The gump going away may itself still be listed; it is skipped so that no virtual call or
        // cast is made on it.
        if (g == gump)
            continue;
        if (g->IsWaitingGump()) {
            auto* box = static_cast<CWaitingGump*>(g);
            if (box->owner == gump)
                box->owner = nullptr;
            if (box->savedFocus == gump)
                box->savedFocus = nullptr;
        } else if (auto* question = dynamic_cast<CYesNoGump*>(g)) {
            if (question->owner == gump)
                question->owner = nullptr;
            if (question->previousModal == gump)
                question->previousModal = nullptr;
        } else if (auto* notice = dynamic_cast<CUnicodeYesNoGump*>(g); notice && notice->owner == gump) {
            notice->owner = nullptr;
        }
    }
}

void RegisterOwnerDialog(CGump* dialog) { OwnerDialogs().push_back(dialog); }

void UnregisterOwnerDialog(const CGump* dialog)
{
    std::vector<CGump*>& dialogs = OwnerDialogs();
    // An unlisted pointer changes nothing, and a repeated one is removed completely.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}
