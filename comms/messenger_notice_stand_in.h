#pragma once
// The least of the messenger's notice page that the mahjong board's leave question uses before the
// messenger windows are built: a framed text with OK and Cancel inside its parent window. OK reports
// the notice's result code to the parent through CGump::OnDialogResult and closes the notice when
// the parent answers true; Cancel only closes it. The messenger part replaces this file with the
// same names.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CMessengerNoticeGump : public CGump {
public:
    static constexpr int kOkCommand = 3;
    static constexpr int kCancelCommand = 4;

    // Added to the parent (at the top level when there is none). A style other than 0 frames the
    // text with the panel frame (3500-3508).
    CMessengerNoticeGump(
        CGump* parent, int x, int y, int width, int height, int code, std::u16string_view text, int style);
    // A mahjong board forgets its open notice.
    ~CMessengerNoticeGump() override;

    void OnCommand(int command) override;

    int32_t resultCode = 0;
    int32_t style = 0;
    std::u16string text;
};
