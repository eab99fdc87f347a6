/*
 * Runs the chat window between the player and a game master, from the accept sent on opening to
 * the end command sent on destruction. OpenGmChatGump takes the GM's number and name from the
 * stored session and constructs the window, whose constructor builds the parts, lays them out and
 * announces the chat. Incoming lines reach the history through AddTypedLine, while a line typed in
 * the input pane goes out through OnLineEntered. History and scroll bar keep each other in step
 * through the window's callbacks. A clicked history line may be sent for translation, and
 * OnGmChatLineTranslated adds the answer to the history if that pane is still open.
 */
#include "comms/gm_chat_gump.h"

#include <algorithm>

#include "app/options.h"
#include "app/wide_chars.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/translation_link.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/resize_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {

// The constructor sets this and the destructor clears it, so GetGmChatGump answers null between
// windows and a late translation finds no pane to write to.
CGmChatGump* g_gmChat = nullptr;

// The default place and size when the desktop kept none.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// The largest side a kept desktop record may ask for.
constexpr int kLargestSide = 4096;

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

// The kind's text and name colours (RGB555 settings); the name colour is the highlight colour.
struct KindColours {
    int32_t text;
    int32_t name;
};
// A kind outside 1 to 5 gets the plain colours, so an unknown kind still yields a usable pair. The
// options are read at each call, so a changed setting affects lines added afterwards.
KindColours ColoursOfKind(int kind)
{
    const ConfigOptions& o = GetOptions();
    switch (kind) {
    case 1:
    case 3:
        return { o.chatColorOpsText, o.chatColorOpsName };
    case 2:
        return { o.chatColorMutedText, o.chatColorMutedName };
    case 4:
        return { o.chatColorSelfText, o.chatColorSelfName };
    case 5:
        return { o.chatColorSystemMessage, o.chatColorSystemMessage };
    default:
        return { o.chatColorText, o.chatColorName };
    }
}

// Only the low 15 bits of a setting count: 0x8421 becomes 0x0421 before it is converted for the
// screen.
uint16_t Pixel(int32_t colour555) { return ScreenColour(static_cast<uint16_t>(colour555 & 0x7FFF)); }

// "number name", as the accept, end and line commands carry the GM.
std::u16string GmWords(int32_t number, const std::u16string& name)
{
    char16_t digits[kIntToWideUnits] = {};
    IntToWide(number, digits, 10);
    // Number 7 and name "Ash" give "7 Ash". The name may itself hold blanks, so only the first
    // blank is a sure separator.
    return std::u16string(digits) + u" " + name;
}

} // namespace

// ---- The parts ----

CGmChatHistoryGump::CGmChatHistoryGump(
    CGump* window, int paneNumber, bool wrapLines, bool selectableLines, int lines, int32_t back)
    : CTextAreaGump(window, wrapLines, selectableLines, lines, paneNumber, back)
{
    debugName = "gm chat history gump";
}

CGmChatHistoryGump::~CGmChatHistoryGump() = default;

CGmChatScrollBarGump::CGmChatScrollBarGump(CGump* window)
    : CScrollBarGump(window)
{
    debugName = "gm chat scroll bar gump";
}

void CGmChatScrollBarGump::SetGeometry(int px, int py, int length)
{
    SetRect(px, py, length);
    // The strip is drawn from column 0, so the two extra columns lie to the right of the track.
    // Each layout allocates the frame anew, because the strip must match the new height.
    width = std::max(ArtWidth(kTrackArt) + 2, 1);
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    DrawVerticalStrip(*image, kTrackArt, 0, 0, height);
}

CGmChatEdgeGump::CGmChatEdgeGump(CGump* window)
    : CChildPanelGump(window)
{
    debugName = "gm chat edge gump";
}

// ---- The window ----

CGmChatGump* GetGmChatGump() { return g_gmChat; }

// The name is cut at its first zero unit, at its end or at 256 units, whichever comes first; a
// name without a zero unit makes find return the largest size_t, which then loses to the other
// two. The size is clamped, so a kept record of 50 x 9000 opens as 93 x 4096.
CGmChatGump::CGmChatGump(int px, int py, int w, int h, int32_t number, std::u16string_view name)
    : CChildPanelGump(nullptr, false)
    , gmNumber(number)
    , gmName(name.substr(0, std::min({ name.find(u'\0'), name.size(), kGmNameUnits })))
{
    debugName = "gm chat gump";
    x = savedX = px;
    y = savedY = py;
    width = std::clamp(w, kMinWidth, kLargestSide);
    height = std::clamp(h, kMinHeight, kLargestSide);
    rowPitch = width;
    // A second window would leave the first unreachable: the newest is the one.
    if (g_gmChat && IsValidGump(g_gmChat))
        delete g_gmChat;
    // Set only after the delete above: the old window's destructor clears this pointer, and its
    // end command goes out before this window's accept.
    g_gmChat = this;
    PaintMinimisedPicture();

    const ConfigOptions& o = GetOptions();
    for (CGmChatEdgeGump*& edge : edges)
        edge = new CGmChatEdgeGump(this);
    minimiseButton = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CGmChatGump::OnMinimiseClicked),
        kMinimiseArt, kMinimiseArt + 1, false);
    minimiseButton->AddToParent(this);
    closeButton = new CButtonGump(
        0, 0, CButtonGump::kPush, 0, GumpAction(&CGmChatGump::OnCloseClicked), kCloseArt, kCloseArt + 1, false);
    closeButton->AddToParent(this);
    // Created before the panes, so that it already exists when the history reports its content
    // through OnContentChanged.
    scrollBar = new CGmChatScrollBarGump(this);
    banner = new CGmChatHistoryGump(this, kBanner, false, false, 1, o.chatColorConferenceMenuBackground);
    history = new CGmChatHistoryGump(this, kHistory, true, false, 256, o.chatColorTextBackground);
    input = new CGmChatHistoryGump(this, kInput, true, false, 12, o.chatColorInputBackground);
    // The handle sits in the input area's corner: linked after the panes, it is drawn over them and
    // takes the clicks there.
    resizeButton = new CButtonGump(
        0, 0, CButtonGump::kPush, 0, GumpAction(&CGmChatGump::BeginGmChatResize), kResizeArt, kResizeArt, false);
    resizeButton->AddToParent(this);

    const uint16_t system = Pixel(o.chatColorSystemMessage);
    banner->AddLine(u"VARNHOLD ONLINE GM CHAT", system, system, -1, -1);
    history->AddLine(u"Welcome to Varnhold Online GM chat!", system, system, -1, -1);
    const uint16_t typed = Pixel(o.chatColorInput);
    // The input pane edits its newest line, so it needs this empty one to type into.
    input->AddLine(u"", typed, typed, -1, -1);

    // Layout uses the edges, buttons, scroll bar and panes without null checks, so it can run only
    // once they all exist.
    Layout();
    AddToParent(nullptr);
    SendGmsCommand(kGmsAcceptChat, GmWords(gmNumber, gmName).c_str());
}

CGmChatGump::~CGmChatGump()
{
    // A translation answered after the window went has nowhere to go.
    CancelTranslationRequests(history);
    SendGmsCommand(kGmsEndChat, GmWords(gmNumber, gmName).c_str());
    // The test keeps the destruction of one window from clearing the pointer to another.
    if (g_gmChat == this)
        g_gmChat = nullptr;
}

CGmChatHistoryGump* CGmChatGump::PaneAt(int pane) const
{
    return pane == kBanner ? banner : pane == kHistory ? history : pane == kInput ? input : nullptr;
}

// A height of 480 gives 360. At the least height, 98, the difference would be -22, so the floor of
// 90 applies and the input area shrinks instead.
int CGmChatGump::InputTop() const { return std::max(height - inputAreaHeight, kLeastInputTop); }

void CGmChatGump::PaintMinimisedPicture()
{
    const ArtSize icon = GumpArtSize(kMinimisedArt);
    minimisedWidth = std::max(icon.width, 1);
    minimisedHeight = std::max(icon.height, 1);
    AllocateFrame(0, 1, 1);
    // The picture goes into frame 1, the number that Draw and ContainsPoint pass for the minimised
    // window; frame 0 stays a single pixel because the open window shows only its parts.
    GumpImage* picture = AllocateFrame(1, minimisedWidth, minimisedHeight);
    ::DrawGumpArt(SpanCopy, kMinimisedArt, 0, 0, picture->View());
}

// The edges and the parts for the window's size (aw x ah the horizontal edge art, bw the vertical
// one's width, cw x ch the banner row's art, s the input area's top).
void CGmChatGump::Layout()
{
    const int ah = ArtHeight(kHorizontalEdgeArt);
    const int bw = ArtWidth(kVerticalEdgeArt);
    const int cw = ArtWidth(kBannerRowArt), ch = ArtHeight(kBannerRowArt);
    const int w = width, h = height, s = InputTop();
    // Keeps every part at least one pixel long in a tiny window: at height 98 the input top is 90,
    // and with edges 5 high the input pane would get 98 - (10 + 90) = -2.
    auto length = [](int value) { return std::max(value, 1); };

    edges[kTop]->MakeStrip(false, kHorizontalEdgeArt, 0, 0, length(w));
    edges[kBottom]->MakeStrip(false, kHorizontalEdgeArt, 0, h - ah, length(w));
    edges[kUpperSeparator]->MakeStrip(false, kHorizontalEdgeArt, bw, ah + ch, length(w - 2 * bw));
    edges[kLowerSeparator]->MakeStrip(false, kHorizontalEdgeArt, bw, s, length(w - 2 * bw));
    edges[kLeft]->MakeStrip(true, kVerticalEdgeArt, 0, ah, length(h - 2 * ah));
    edges[kRight]->MakeStrip(true, kVerticalEdgeArt, w - bw, ah, length(h - 2 * ah));
    edges[kBannerCap]->MakeStrip(true, kBannerCapArt, bw, ah, length(ch));

    const int rw = ArtWidth(kResizeArt), rh = ArtHeight(kResizeArt);
    const int lw = ArtWidth(kCloseArt), mw = ArtWidth(kMinimiseArt);
    resizeButton->x = w - rw - bw;
    resizeButton->y = h - rh - ah;
    closeButton->x = w - lw - bw;
    closeButton->y = ah;
    minimiseButton->x = w - lw - mw - bw;
    minimiseButton->y = ah;

    // The banner ends exactly where the minimise button begins, at w - bw - lw - mw, so a change
    // to either button's place must be matched here.
    banner->Resize(bw, ah, length(w - 2 * bw - lw - mw), length(ch));
    scrollBar->SetGeometry(bw, 2 * ah + ch, length(s - 2 * ah - ch));
    // History and scroll bar share top and length and end at the lower separator. With height 480,
    // ah 10 and ch 20, s is 360: both start at 40, are 320 long and end at 360. The input pane
    // then runs from 370 to 470, where the bottom edge begins.
    history->Resize(bw + cw + 2, 2 * ah + ch, length(w - (2 * bw + cw + 2)), length(s - 2 * ah - ch));
    input->Resize(bw, s + ah, length(w - 2 * bw), length(h - (2 * ah + s)));
}

void CGmChatGump::AddTypedLine(
    const char16_t* text, int kind, int highlightStart, int highlightEnd, const char* language)
{
    const KindColours colours = ColoursOfKind(kind);
    history->AddLine(
        text ? text : u"", Pixel(colours.text), Pixel(colours.name), highlightStart, highlightEnd, language);
}

// ---- Buttons ----

void CGmChatGump::OnMinimiseClicked()
{
    if (minimised)
        return;
    // The hidden input gives the keys back (to the speech line).
    if (KeyboardFocusWithin(this))
        ReleaseKeyboardFocus();
    Minimise();
}

// The destructor cancels pending translations and sends the end command, so closing needs no other
// step. No member may be touched after this.
void CGmChatGump::OnCloseClicked() { delete this; }

void CGmChatGump::BeginGmChatResize() { BeginResizeFromHandle(this, ResizeHandleKind::kFreeWindow); }

void CGmChatGump::Resize(int newWidth, int newHeight, int)
{
    // The same limits as in the constructor, applied before Layout, which derives every position
    // from width and height.
    width = std::clamp(newWidth, kMinWidth, kLargestSide);
    height = std::clamp(newHeight, kMinHeight, kLargestSide);
    rowPitch = width;
    Layout();
}

// ---- Drawing and hit testing ----

void CGmChatGump::Draw(const GumpRect& clip) { DrawChildrenOrIcon(*this, clip, 1); }

bool CGmChatGump::ContainsPoint(int px, int py) { return ChildrenOrIconContainPoint(*this, px, py, 1); }

CGump* CGmChatGump::HitTest(int px, int py, CGump* excluded)
{
    // The minimised window answers for its whole picture, and its hidden children are not
    // searched. When open, a point outside its parts yields null.
    if (minimised)
        return ContainsPoint(px, py) ? this : nullptr;
    if (!ContainsPoint(px, py))
        return nullptr;
    return CGump::HitTest(px, py, excluded);
}

// ---- Mouse and keys ----

void CGmChatGump::OnLeftButtonDown(int px, int py)
{
    BringToFront(KeyboardFocusWithin(this) ? 1 : 0);
    pressX = px;
    pressY = py;
    dragging = 1;
    if (!minimised)
        return;
    // A first press on the minimised picture records its time; a second press that finds state 1
    // still standing makes it 2, and the release then restores the window. The release after the
    // first press leaves state 1 alone, or no double click could form.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetTickCount32();
    }
}

void CGmChatGump::HandleCapturedMouseMove(int px, int py)
{
    // The press point stays fixed during the drag, since the coordinates are relative to the
    // window, which moves along. Pressed at (30, 10) and now at (35, 12), the window moves by (5,
    // 2).
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CGmChatGump::OnMouseTick()
{
    // Ends the wait for a second press. The unsigned difference stays right when the tick counter
    // wraps: a press at 0xFFFFFF00 seen at 0x100 is 512 ms old. If the button is still down, the
    // press counts as a hold.
    if (clickState == 1 && platform::GetTickCount32() - firstClickTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (dragging)
            held = 1;
    }
}

void CGmChatGump::OnLeftButtonUp(int px, int py)
{
    dragging = 0;
    if (held) {
        held = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) {
            Restore();
            PaintMinimisedPicture();
        }
    }
    // Tested again because Restore may just have run. A picture that stays minimised has no input
    // to focus and no line to translate, so only the capture is given up.
    if (minimised) {
        SetMouseCapture(nullptr);
        return;
    }
    const bool inBanner
        = px >= banner->x && px < banner->x + banner->width && py >= banner->y && py < banner->y + banner->height;
    // A release on the banner row, the place to drag by, neither moves the keyboard focus nor asks
    // for a translation.
    if (!inBanner) {
        FocusInput();
        TranslateLineAtMouse();
    }
    SetMouseCapture(nullptr);
}

void CGmChatGump::FocusInput()
{
    if (!input || !IsValidGump(input))
        return;
    ReleaseKeyboardFocus();
    SetKeyboardFocus(input);
    input->UpdateLastLineLength();
    input->Redraw();
}

// Translation on request: a click on a history line in another language asks for its translation,
// which arrives as a new line.
void CGmChatGump::TranslateLineAtMouse()
{
    if (GetOptions().translationServerAutomatic)
        return;
    int offset = 0;
    const CTextAreaGump::Line* line = history->LineAtMouse(offset);
    // Lines without a language code are skipped, and so are those whose code is refused as a
    // source language.
    if (!line || line->code.empty() || !SetSpeechSourceLanguage(line->code.c_str()))
        return;
    // Copied so that the text handed over does not depend on the history's own storage, which
    // changes as lines are added.
    const std::u16string text = line->text;
    // The history pane serves as the request's key: the destructor cancels by it, and
    // OnGmChatLineTranslated compares it with the open window's pane.
    TranslateText(nullptr, text.c_str(), OnGmChatLineTranslated, history, 0);
}

void CGmChatGump::OnKey(int code)
{
    if (input && IsValidGump(input))
        input->OnKey(code);
}

// ---- Family operations ----

int CGmChatGump::OnLineEntered(const char16_t* text, CGump*)
{
    // Number 7, name "Ash" and text "hi" make the payload "7 Ash hi"; SendGmsCommand adds the
    // command prefix and the line end.
    SendGmsCommand(kGmsChatLine, (GmWords(gmNumber, gmName) + u" " + (text ? text : u"")).c_str());
    return 1;
}

// A line picked in a selectable pane of another window goes into the input line ("$" at its end
// sends it at once).
void CGmChatGump::Notify(int, const char16_t* text, CGump*)
{
    if (!input || !IsValidGump(input))
        return;
    input->AppendToLastLine(text ? text : u"");
    // Appending can send the line at once, so the window is checked again before its members are
    // used.
    if (!IsValidGump(this))
        return;
    FocusInput();
}

void CGmChatGump::OnFocusLost()
{
    if (input && IsValidGump(input))
        input->OnFocusLost();
}

void CGmChatGump::OnContentChanged(int offset, int extent, int tag)
{
    // The tag is the pane's number, so changes in the banner and input panes leave the scroll bar
    // alone. Negative values are raised to 0 before the thumb is placed.
    if (tag == kHistory && scrollBar && IsValidGump(scrollBar))
        ScrollBarSetThumbPosition(scrollBar, std::max(offset, 0), std::max(extent, 0));
}

void CGmChatGump::OnScrollBarThumb(int position, int range, CGump*)
{
    if (history && IsValidGump(history))
        history->SetScrollFromThumb(position, range);
}

void CGmChatGump::OnScrollBarButton(int id, CGump*)
{
    if (history && IsValidGump(history))
        history->ScrollLine(id == 1);
}

// ---- Opening and translations ----

void OpenGmChatGump()
{
    if (CGmChatGump* window = GetGmChatGump()) {
        window->BringToFront(0);
        return;
    }
    if (!IsGmLinkOpen())
        return;
    const GmChatSession& session = GetGmChatSession();
    const SavedWindowPlace& kept = GetDesktopSavedPlaces().gmChat;
    // An x of -1 counts as no kept place, even in a known record, and the defaults are used.
    CGmChatGump* window = kept.known && kept.x != -1
        ? new CGmChatGump(kept.x, kept.y, kept.width, kept.height, session.gmId, session.gmName)
        : new CGmChatGump(0, 0, kDefaultWidth, kDefaultHeight, session.gmId, session.gmName);
    if (kept.known && kept.x != -1 && kept.minimised)
        window->OnMinimiseClicked();
    SendGmsCommand(kGmsAcceptChat, GmWords(session.gmId, session.gmName).c_str());
}

void OnGmChatLineTranslated(void* userData, uint32_t, const char16_t* name, const char16_t* text)
{
    // The window may have closed, or another may have opened, since the request was made. The user
    // data is only compared here, not dereferenced.
    CGmChatGump* window = GetGmChatGump();
    // The pane must still be the open window's history.
    if (!window || userData != window->PaneAt(CGmChatGump::kHistory))
        return;
    std::u16string line;
    if (name)
        line = std::u16string(name) + u": ";
    // Name "Ash" and text "hello" give "Ash: hello"; without a name the text stands alone.
    line += text ? text : u"";
    const uint16_t colour = Pixel(GetOptions().chatColorText);
    window->PaneAt(CGmChatGump::kHistory)->AddLine(line, colour, 0, -1, -1, GetSpeechLanguage().c_str());
}
