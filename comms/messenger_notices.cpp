#include "comms/messenger_notices.h"

#include <algorithm>

#include "comms/gm_chat_gump.h"
#include "gump/rich_text_gump.h"
#include "gumps/social/mahjong_board.h"

namespace {
constexpr int kMinWidth = 150;
constexpr int kMinHeight = 100;
constexpr int32_t kTopTextFlags = 134;
} // namespace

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
    // The least size is kept for later resizing but the given size stands.
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, false);
    AddToParent(owner);
}

CMessengerNoticeGump::~CMessengerNoticeGump()
{
    if (parent && IsValidGump(parent) && parent->IsMahjongBoardGump())
        static_cast<CMahjongBoardGump*>(parent)->ForgetNotice(this);
}

void CMessengerNoticeGump::OnCommand(int command)
{
    if (command == kOkCommand) {
        if (parent && IsValidGump(parent)) {
            // False: the parent closed itself, and this notice with it.
            if (!parent->OnDialogResult(resultCode, nullptr, 0))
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
