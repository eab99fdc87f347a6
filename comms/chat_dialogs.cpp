// The chat system's small windows: the dialog (CChatGump) and the drop-down list (CChatListGump).
#include <algorithm>

#include "app/exiting_flag.h"
#include "app/options.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "gump/thumb_gump.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"

namespace {

CChatGump* g_nameDialog = nullptr;

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

// Width of a text in the chat's font settings.
int ChatTextWidth(std::u16string_view text)
{
    // SelectUnicodeFont and the two setters below change shared text state, so the scope object
    // must stand before them and live until the width has been returned.
    UnicodeTextStateScope keep;
    const ConfigOptions& options = GetOptions();
    SelectUnicodeFont(options.chatFontNumber);
    // Zero or a negative setting means no override: the space width stays as SelectUnicodeFont
    // left it.
    if (options.chatSpaceWidth > 0)
        SetUnicodeSpaceWidth(options.chatSpaceWidth);
    SetUnicodeEdgeShading(options.chatAntiAlias);
    return MeasureUnicodeTextWidth(text);
}

// Makes one border strip as a child of `owner`, at least 1 long even if the caller's arithmetic
// gives zero or less. With a `list` the strip is also recorded there, which CChatListGump::Fit
// needs to replace its strips; CChatGump lays its frame out once and passes nullptr.
CChildPanelGump* AddStrip(
    CGump* owner, std::vector<CChildPanelGump*>* list, bool vertical, int art, int x, int y, int length)
{
    auto* strip = new CChildPanelGump(owner);
    strip->MakeStrip(vertical, art, x, y, std::max(length, 1));
    if (list)
        list->push_back(strip);
    return strip;
}

// Both windows measure their borders from these two arts: the vertical strip's width is the side
// border `a`, the horizontal strip's height is the border `b`.
constexpr int kHorizontal = CChatConversationGump::kHorizontalStripArt;
constexpr int kVertical = CChatConversationGump::kVerticalStripArt;

} // namespace

// ---- CChatGump ----

CChatGump* GetChatNameDialog() { return g_nameDialog; }

// Lays the dialog out from top to bottom: prompt, one or two input rows, then the buttons. A null
// `window` makes it the free-standing name dialog; otherwise `dialogIndex` goes back to the owner
// in OnPromptClosed. A null `secondLabel` means one row, while an empty one still gives a second
// input, only without a label.
CChatGump::CChatGump(CChatConversationGump* window, int dialogIndex, std::u16string_view promptText,
    std::u16string_view firstLabel, const char16_t* secondLabel)
    : CChildPanelGump(window, false)
    , owner(window)
    , index(dialogIndex)
{
    debugName = "chat gump";
    const ConfigOptions& o = GetOptions();
    const int a = ArtWidth(kVertical), b = ArtHeight(kHorizontal);
    const int okWidth = ArtWidth(kOkArt), okHeight = ArtHeight(kOkArt);
    const int cancelWidth = ArtWidth(kCancelArt);
    const int inside = kWidth - 2 * a;

    // The prompt is filled before anything else is placed, because the height its line takes at
    // the inside width decides every position below it.
    prompt = new CTextAreaGump(this, true, false, 1, 0, o.chatColorDialogBackground);
    prompt->Resize(a, b, inside, kRowHeight);
    prompt->AddLine(promptText, kPromptColour, 0, -1, -1);
    const int promptHeight = prompt->Lines().empty() ? kRowHeight : prompt->Lines().front().height;
    // Resized from the provisional single row to the height of its line, then scrolled back to the
    // top so that the whole prompt shows.
    prompt->Resize(a, b, inside, promptHeight);
    prompt->ScrollTo(0);

    const bool two = secondLabel != nullptr;
    width = kWidth;
    // Four strips are counted: above and below the prompt, below the first row and at the bottom.
    // With b = 4, a prompt of 40, a button of 20 and a row of 18, that is 40 + 20 + 16 + 18 = 94;
    // a second row adds 22.
    height = promptHeight + okHeight + 4 * b + kRowHeight + (two ? b + kRowHeight : 0);
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    image->Fill(ChatPixel(o.chatColorDialogBackground));

    int rowY = 2 * b + promptHeight;
    // The null test matters: a string view must not be built from a null pointer.
    const std::u16string_view labelTexts[2] = { firstLabel, secondLabel ? std::u16string_view(secondLabel) : u"" };
    AddStrip(this, nullptr, false, kHorizontal, 0, 0, width);
    AddStrip(this, nullptr, false, kHorizontal, 0, b + promptHeight, width);
    for (int i = 0; i < (two ? 2 : 1); ++i) {
        // A label gets its text width plus 4 pixels, but at most half of the inside, so the input
        // beside it keeps the other half. An empty label takes no width and the input fills the
        // row.
        const int labelWidth = labelTexts[i].empty() ? 0 : std::min(ChatTextWidth(labelTexts[i]) + 4, inside / 2);
        if (labelWidth > 0) {
            labels[i] = new CTextAreaGump(this, false, false, 1, 0, o.chatColorDialogBackground);
            labels[i]->Resize(a, rowY, labelWidth, kRowHeight);
            labels[i]->AddLine(labelTexts[i], kLabelColour, 0, -1, -1);
        }
        inputs[i] = new CTextAreaGump(this, false, false, 1, 0, o.chatColorDialogBackground);
        inputs[i]->Resize(a + labelWidth, rowY, inside - labelWidth, kRowHeight);
        // The empty line is the one the user edits: InputText and Select both work on the last
        // line of the area.
        inputs[i]->AddLine(u"", kInputColour, 0, -1, -1);
        AddStrip(this, nullptr, false, kHorizontal, 0, rowY + kRowHeight, width);
        rowY += kRowHeight + b;
    }
    AddStrip(this, nullptr, false, kHorizontal, 0, height - b, width);
    AddStrip(this, nullptr, true, kVertical, 0, 0, height);
    AddStrip(this, nullptr, true, kVertical, width - a, 0, height);

    const int buttonY = height - b - okHeight;
    cancelButton = new CButtonGump(kWidth - a - cancelWidth, buttonY, CButtonGump::kPush, 0,
        &CGump::DispatchButtonCommand, kCancelArt, kCancelArt + 1, false);
    // The command numbers are what OnCommand tells the buttons apart by: 0 here, 1 for OK.
    cancelButton->SetCommand(0);
    cancelButton->AddToParent(this);
    okButton = new CButtonGump(cancelButton->x - okWidth, buttonY, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand,
        kOkArt, kOkArt + 1, false);
    okButton->SetCommand(1);
    okButton->AddToParent(this);

    if (owner) {
        x = (owner->width - width) / 2;
        y = (owner->height - height) / 2;
        AddToParent(owner);
    } else {
        // Without an owner the dialog is centred on the point (320, 240): a width of 200 would
        // give x = 220.
        x = 320 - width / 2;
        y = 240 - height / 2;
        AddToParent(nullptr);
        // Set only for a dialog without an owner, so GetChatNameDialog never returns one that
        // belongs to a conversation window.
        g_nameDialog = this;
    }
    Select(0);
}

CChatGump::~CChatGump()
{
    // The comparison keeps the end of an owned dialog from clearing the pointer to a name dialog
    // that is still open.
    if (g_nameDialog == this)
        g_nameDialog = nullptr;
}

std::u16string CChatGump::InputText(int input) const
{
    // Accept asks for both inputs whether or not there is a second row, so a missing one has to
    // read as empty text.
    if (input < 0 || input > 1 || !inputs[input])
        return {};
    return inputs[input]->GetLastLineText();
}

void CChatGump::Select(int input)
{
    if (input < 0 || input > 1 || !inputs[input])
        return;
    selected = input;
    SetKeyboardFocus(inputs[input]);
    inputs[input]->UpdateLastLineLength();
    inputs[input]->Redraw();
}

// Hands the entered text on and closes the dialog. The texts, the owner and the index are copied
// to locals first, since no member may be touched after `delete this`; the owner is told only when
// the dialog is already gone.
void CChatGump::Accept()
{
    cancelled = false;
    const std::u16string first = InputText(0);
    const std::u16string second = InputText(1);
    CChatConversationGump* window = owner;
    const int dialogIndex = index;
    delete this;
    if (window) {
        if (IsValidGump(window))
            window->OnPromptClosed(dialogIndex, first, second);
    } else if (!IsExiting()) {
        // The chat name dialog asks the server for the chat under the name.
        SendOpenChatMessage(first);
    }
}

// Neither calls OnPromptClosed nor sends a message. The object is gone on return, so callers must
// not touch it afterwards.
void CChatGump::Cancel() { delete this; }

void CChatGump::OnLeftButtonDown(int, int py)
{
    BringToFront();
    const CTextAreaGump* firstInput = inputs[0];
    // Splits the dialog at the lower edge of the first input: a click above it, on the prompt too,
    // selects the first input, and one further down the second if there is one.
    Select(inputs[1] && py >= firstInput->y + firstInput->height ? 1 : 0);
}

void CChatGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
void CChatGump::HandleCapturedMouseMove(int, int) { }

void CChatGump::OnKey(int code)
{
    if (inputs[selected] && IsValidGump(inputs[selected]))
        inputs[selected]->OnKey(code);
}

int CChatGump::OnLineEntered(const char16_t*, CGump*)
{
    // Accept deletes this dialog, so only a constant may follow it.
    Accept();
    return 0;
}

void CChatGump::OnCommand(int command)
{
    if (command == 1)
        Accept();
    else
        Cancel();
}

// ---- CChatListGump ----

CChatListGump::CChatListGump(
    CChatConversationGump* window, int px, int py, const std::vector<std::u16string>& rows, int32_t back)
    : CChildPanelGump(window, false)
    , owner(window)
    , names(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(rows.size(), kMostRows)))
    , background(back)
{
    // `names` holds its own copy of the rows, cut to kMostRows, so Fit can fill the list again
    // without the caller's vector. The text area must exist and the window have its parent before
    // Fit runs.
    debugName = "chat list gump";
    x = px;
    y = py;
    list = new CTextAreaGump(this, false, true, kMostRows, 0, background);
    AddToParent(owner);
    Fit();
}

// Sizes the window to its names and builds its contents anew. It can run again on a window already
// laid out: old strips and thumb are deleted and the list is cleared before new ones go in.
void CChatListGump::Fit()
{
    const int a = ArtWidth(kVertical), b = ArtHeight(kHorizontal);
    const int m = ArtWidth(CChatConversationGump::kMenuButtonArt), n = ArtHeight(CChatConversationGump::kMenuButtonArt);
    const int thumbHeight = ArtHeight(CChatConversationGump::kThumbArt);
    int widest = 0;
    for (const std::u16string& name : names)
        widest = std::max(widest, ChatTextWidth(name));
    // The scroll track has a column of width `m` inside the left border. With a = 4, m = 16 and a
    // widest name of 100, w is 128, which leaves the list 128 - 8 - 16 = 104.
    int w = widest + 2 * a + m + 4;
    int h = 2 * b + kRowHeight * std::min<int>(static_cast<int>(names.size()), kShownRows);
    // However few the names, the height between the borders has room for the thumb and twice the
    // menu button's height.
    h = std::max(h, thumbHeight + 2 * b + 2 * n);
    if (owner && IsValidGump(owner)) {
        w = std::min(w, owner->width);
        h = std::min(h, owner->height - n - b);
    }
    // These floors come after the limits set by the owner, so that the list area is at least one
    // pixel wide and high even in a tiny owner.
    width = std::max(w, 2 * a + m + 1);
    height = std::max(h, 2 * b + 1);
    rowPitch = width;

    for (CChildPanelGump* strip : strips)
        if (IsValidGump(strip))
            delete strip;
    strips.clear();
    AddStrip(this, &strips, false, kHorizontal, 0, 0, width);
    AddStrip(this, &strips, false, kHorizontal, 0, height - b, width);
    AddStrip(this, &strips, true, kVertical, 0, b, height - 2 * b);
    AddStrip(this, &strips, true, kVertical, width - a, b, height - 2 * b);
    AddStrip(this, &strips, true, CChatConversationGump::kTrackArt, a, b, height - 2 * b);

    list->Resize(a + m, b, width - 2 * a - m, height - 2 * b);
    list->Clear();
    const uint16_t colour = ChatPixel(GetOptions().chatColorMenuOption);
    for (const std::u16string& name : names)
        list->AddLine(name, colour, colour, -1, -1);
    if (thumb && IsValidGump(thumb))
        delete thumb;
    thumb = new CThumbGump(a, b, true, height - b, this, CChatConversationGump::kThumbArt);
    thumb->AddToParent(this);
    // OnContentChanged works on `thumb`, so the list goes to its top only when the new thumb is in
    // place.
    list->ScrollTo(0);
}

void CChatListGump::Notify(int code, const char16_t* text, CGump* sender)
{
    // The owner closes the list: nothing of it may be used after this call.
    if (sender == list && owner && IsValidGump(owner))
        owner->Notify(code, text, this);
}

void CChatListGump::OnContentChanged(int offset, int extent, int) { FollowChatPane(thumb, offset, extent); }

// The way back from OnContentChanged: there the thumb follows the list, here the list follows the
// thumb.
void CChatListGump::OnThumbMoved(int position, int range, CGump*)
{
    if (list && IsValidGump(list))
        list->SetScrollFromThumb(position, range);
}

void CChatListGump::OnLeftButtonDown(int, int) { }
void CChatListGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
