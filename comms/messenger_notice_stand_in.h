#pragma once
// The least of the messenger's notice pages that the mahjong board's leave question and the GM chat
// link use before the messenger windows are built: a framed text with OK and Cancel (the notice) or
// OK alone (the info), inside its parent window or at the top level. OK reports the result code to
// the parent through CGump::OnDialogResult and closes the page when the parent answers true; without
// a parent, the notice's code 51 accepts the GM's chat request (OpenGmChatGump). Cancel only closes
// it. The messenger part replaces this file with the same names.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CMessengerNoticeGump : public CGump {
public:
    static constexpr int kOkCommand = 3;
    static constexpr int kCancelCommand = 4;
    static constexpr int kGmChatRequestCode = 51;

    // Added to the parent (at the top level when there is none). A style other than 0 frames the
    // text with the panel frame (3500-3508).
    CMessengerNoticeGump(CGump* parent, int x, int y, int width, int height, int code, std::u16string_view text,
        int style, bool withCancel = true);
    // A mahjong board forgets its open notice.
    ~CMessengerNoticeGump() override;

    void OnCommand(int command) override;

    int32_t resultCode = 0;
    int32_t style = 0;
    std::u16string text;
};

class CMessengerInfoGump : public CMessengerNoticeGump {
public:
    // The notice with OK alone; its OK only closes it when there is no parent.
    CMessengerInfoGump(CGump* parent, int x, int y, int width, int height, int code, std::u16string_view text);
};
