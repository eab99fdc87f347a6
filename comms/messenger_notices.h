#pragma once
// The messenger's two small pages: CMessengerNoticeGump (a question with OK and Cancel) and
// CMessengerInfoGump (a message with OK). A notice usually lives inside the window that asked; OK
// reports the notice's result code to that window through CGump::OnDialogResult, and the notice
// closes itself only when the window answers true (false: the window closed, the notice with it).

#include <cstdint>
#include <string_view>

#include "comms/messenger_gump.h"

// Result codes the messenger's dialogs report.
enum MessengerDialogCodes : int {
    kDialogLeaveTable = 0,
    kDialogDiscardMail = 4,
    kDialogDeleteMessage = 8,
    kDialogDeleteCard = 9,
    kDialogStoreDescription = 11,
    kDialogDeleteMessages = 47,
    kDialogDeleteCards = 48,
    kDialogUseRecipient = 50,
    kDialogAcceptGmChat = 51,
};

class CMessengerNoticeGump : public CMessengerGump {
public:
    static constexpr int kOkCommand = 3;
    static constexpr int kCancelCommand = 4;

    // Added to the parent, or at the top level when there is none. A style other than 0 shows the
    // text in a rich-text view inside the style's frame. A GM chat request (no parent, code 51)
    // closes the request notice that is open: the player is asked about the newest request only.
    CMessengerNoticeGump(
        CGump* parent, int x, int y, int width, int height, int code, std::u16string_view text, int style);
    // A mahjong board forgets its open notice.
    ~CMessengerNoticeGump() override;

    void OnCommand(int command) override;

    int32_t resultCode = 0;
    // The index OK reports with the code: 0, or the asking window's number for this question when
    // it may have several open at once.
    int32_t resultIndex = 0;
};

class CMessengerInfoGump : public CMessengerGump {
public:
    static constexpr int kOkCommand = 3;

    CMessengerInfoGump(CGump* parent, int x, int y, int width, int height, int code, std::u16string_view text);

    void OnCommand(int command) override;

    int32_t resultCode = 0;
};

// The open GM chat request notice, or null.
CMessengerNoticeGump* GmChatRequestNotice();

// A child dialog's result to its owner: the owner's answer, or true when the owner is gone.
bool ReportDialogResult(CGump* owner, int code, const char16_t* text, int index);
