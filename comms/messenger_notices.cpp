#include "comms/messenger_notices.h"

#include <algorithm>

#include "comms/gm_chat_gump.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"
#include "gumps/social/mahjong_board.h"
#include "render/unicode_fonts.h"

namespace {
// The GM chat request the player is being asked about: the service may send its request line any
// number of times, and every notice left open would hold its bitmaps.
CMessengerNoticeGump* g_chatRequest = nullptr;

constexpr int kMinWidth = 150;
constexpr int kMinHeight = 100;
constexpr int32_t kTopTextFlags = 134;
// The word-wrapped text's style, as the base draws it.
constexpr int kTopTextStyle = 0;
// Room kept between the text and the button row, and between two buttons of the row.
constexpr int kTextGap = 4;
constexpr int kButtonGap = 10;

// A notice is asked for at a small fixed size, but a frame with wide corners and wide buttons does
// not leave room in it for its text and its button row: the buttons would lie on each other and on
// the text, and OK could not be pressed. The size grows to what the frame, the text and the buttons
// need (never shrinks), keeping the notice centred on the place it was meant for.
void FitNoticeToContent(CMessengerGump& notice, int& px, int& py, int& w, int& h)
{
    const int cw = notice.CornerWidth();
    const int ch = notice.CornerHeight();
    int rowWidth = 0, rowHeight = 0, buttons = 0;
    for (int type = CMessengerGump::kOkButton; type < CMessengerGump::kButtonTypes; ++type)
        if (const CGump* button = notice.StandardButton(type)) {
            rowWidth += button->width;
            rowHeight = std::max(rowHeight, button->height);
            ++buttons;
        }
    // The row's end places (codes 1 and 5) lie 5 pixels inside the corners.
    const int neededWidth = 2 * cw + 10 + rowWidth + std::max(buttons - 1, 0) * kButtonGap;
    const int newWidth = std::max(w, neededWidth);
    int textHeight = 0;
    if (!notice.topText.empty() && notice.style == 0) {
        const UnicodeTextStateScope keep;
        PushUnicodeTextStyle(kTopTextStyle);
        int widest = 0, third = 0;
        MeasureWrappedUnicodeText(notice.topText, std::max(newWidth - cw, 1), widest, textHeight, third);
        PopUnicodeTextStyle();
        textHeight += 2 + kTextGap;
    }
    const int newHeight = std::max(h, 2 * ch + textHeight + rowHeight);
    px -= (newWidth - w) / 2;
    py -= (newHeight - h) / 2;
    w = newWidth;
    h = newHeight;
}
} // namespace

CMessengerNoticeGump* GmChatRequestNotice() { return g_chatRequest; }

bool ReportDialogResult(CGump* owner, int code, const char16_t* text, int index)
{
    if (!owner || !IsValidGump(owner))
        return true;
    return owner->OnDialogResult(code, text, index);
}

CMessengerNoticeGump::CMessengerNoticeGump(
    CGump* owner, int px, int py, int w, int h, int code, std::u16string_view text, int frameStyle)
    : CMessengerGump(frameStyle)
    , resultCode(code)
{
    debugName = "messenger notice gump";
    if (!owner && code == kDialogAcceptGmChat) {
        if (g_chatRequest)
            delete g_chatRequest;
        g_chatRequest = this;
    }
    x = px;
    y = py;
    CreateIconFrame();
    topText = std::u16string(text.substr(0, 255));
    if (style != 0) {
        topTextView = new CRichTextGump(this, 0, kTopTextFlags, 0, 1);
        topTextView->placeholder = false;
    }
    AddStandardButton(kOkButton, 1);
    AddStandardButton(kCancelButton, 5);
    // The least size is kept for later resizing but the given size stands, unless the content
    // does not fit in it.
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    FitNoticeToContent(*this, x, y, w, h);
    ApplySize(w, h, false);
    AddToParent(owner);
}

CMessengerNoticeGump::~CMessengerNoticeGump()
{
    if (g_chatRequest == this)
        g_chatRequest = nullptr;
    if (parent && IsValidGump(parent) && parent->IsMahjongBoardGump())
        static_cast<CMahjongBoardGump*>(parent)->ForgetNotice(this);
}

void CMessengerNoticeGump::OnCommand(int command)
{
    if (command == kOkCommand) {
        if (parent && IsValidGump(parent)) {
            // False: the parent closed itself, and this notice with it.
            if (!parent->OnDialogResult(resultCode, nullptr, resultIndex))
                return;
        } else if (resultCode == kDialogAcceptGmChat) {
            OpenGmChatGump();
            if (!IsValidGump(this))
                return;
        }
        delete this;
    } else if (command == kCancelCommand) {
        delete this;
    }
}

CMessengerInfoGump::CMessengerInfoGump(
    CGump* owner, int px, int py, int w, int h, int code, std::u16string_view text)
    : CMessengerGump(0)
    , resultCode(code)
{
    debugName = "messenger info gump";
    x = px;
    y = py;
    CreateIconFrame();
    topText = std::u16string(text.substr(0, 255));
    AddStandardButton(kOkButton, 2);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    FitNoticeToContent(*this, x, y, w, h);
    ApplySize(w, h, true);
    AddToParent(owner);
}

void CMessengerInfoGump::OnCommand(int command)
{
    if (command != kOkCommand)
        return;
    if (parent && IsValidGump(parent) && !parent->OnDialogResult(resultCode, nullptr, 0))
        return;
    delete this;
}
