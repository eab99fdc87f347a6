#pragma once
// Writing mail: CMessengerComposeGump (a new message, a reply or a forward), CMessengerMailFormGump
// (a form prefilled by its caller) and CMessengerAddressPickerGump (choosing a recipient from the
// address book). Both compose kinds build the mail text and send it as link command 7. One compose
// window (of either kind) and one picker exist at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comms/messenger_gump.h"

inline constexpr char16_t kRecipientPrompt[] = u"[Click here to select recipient.]";
inline constexpr char16_t kSubjectPlaceholder[] = u"[Enter message subject here.]";
inline constexpr char16_t kBodyPlaceholder[] = u"[Enter message body here.]\n";

class CMessengerComposeGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 450;
    static constexpr int kMinHeight = 300;

    // Every index -1 when unused: a reply when replyIndex is 0 or more, a forward when
    // forwardIndex is, else a new message (to addressIndex, or to nobody yet).
    CMessengerComposeGump(
        CGump* owner, int x, int y, int width, int height, int addressIndex, int replyIndex, int forwardIndex);
    // Clears the compose global and closes the address picker.
    ~CMessengerComposeGump() override;

    void OnCommand(int command) override;
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    void OnTabKey() override;

    // The mail text Send would queue now.
    std::u16string BuildMailText() const;
    bool CanSend() const;

    // The recipient's index in the address book now, -1 when none is set or it is gone.
    int RecipientIndex() const;

    // The recipient, by its address: a new address book re-sorts the table while the window is open.
    std::optional<std::u16string> recipient;
    bool includeQuote = false;
    bool isReply = false;

protected:
    void OnPressedBringPicker() override;
};

class CMessengerMailFormGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 450;
    static constexpr int kMinHeight = 300;

    CMessengerMailFormGump(CGump* owner, int x, int y, int width, int height, bool askRecipient,
        std::u16string_view toId, std::u16string_view toName, bool useAccountName, bool editSubject,
        std::u16string_view subject, bool editBody, std::u16string_view body, std::u16string_view title);
    ~CMessengerMailFormGump() override;

    void OnCommand(int command) override;
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;
    void OnTabKey() override;

    std::u16string BuildMailText() const;
    bool CanSend() const;

    // The picked address's index in the address book now, -1 when none was picked or it is gone.
    int PickedIndex() const;

    std::u16string givenToId;
    // The picked recipient, by its address.
    std::optional<std::u16string> picked;
    bool includeQuote = false;

protected:
    void OnPressedBringPicker() override;
};

class CMessengerAddressPickerGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 200;

    CMessengerAddressPickerGump(CGump* owner, int x, int y, int width, int height);
    ~CMessengerAddressPickerGump() override;

    void OnCommand(int command) override;

    CGump* owner = nullptr;
};

// The open compose window of either kind, and the open picker.
CMessengerGump* MessengerComposeWindow();
CMessengerAddressPickerGump* MessengerAddressPicker();

// The link's "/r" opens a reply or a forward compose window over the window at its place and size;
// the help mail and the other prefilled mails open the mail form over the Messages window (at the
// Messages window's place and size, else at 120, 90 with 450 x 300).
void OpenMessengerComposeGump(CGump* over, int index, bool forward);
void OpenMessengerMailFormGump(bool askRecipient, const char16_t* toId, const char16_t* toName, bool useAccountName,
    bool editSubject, const char16_t* subject, bool editBody, const char16_t* body, const char16_t* title,
    const char16_t* senderId);

// The account name, for the mails that go out under it.
std::u16string MessengerAccountName();
// The sender address of the player's mails: the messenger user id, "@" and the mail domain.
std::u16string MessengerSenderAddress();
