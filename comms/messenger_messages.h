#pragma once
// The messenger's main window (Messages: the message list with buttons to write, reply, forward,
// read and delete, and the way to the address book) and the Read Message window (one message with
// its header lines and body). Both ask the service for a body on demand and open the follow-up
// window when the body arrives.

#include <cstdint>
#include <vector>

#include "comms/messenger_gump.h"

// A second press on the selected row of the message list.
inline constexpr int kMessengerReadCommand = 49;

class CMessengerMessagesGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 300;

    CMessengerMessagesGump(int x, int y, int width, int height);
    // Closes the compose, Read, Addresses and picker windows and tells the service (command 13).
    ~CMessengerMessagesGump() override;

    void OnCommand(int command) override;
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;

    // The selection start when it names a stored message, else -1.
    int SelectedIndex() const;

private:
    // Reply (7), forward (10) or read (49) the selection, asking for its body first when needed.
    void ActOnSelection(int action);
    void AskToDelete(int command);

    // The ids each open delete question is about, by the question's number (the index its notice
    // reports): a new list may renumber the table meanwhile, and a question cancelled leaves the
    // others' ids alone.
    struct DeleteQuestion {
        int32_t number = 0;
        std::vector<int32_t> ids;
    };
    std::vector<DeleteQuestion> questions_;
    int32_t nextQuestion_ = 1;
};

class CMessengerReadGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 450;
    static constexpr int kMinHeight = 300;

    // Marks the message read and tells the service (command 14).
    CMessengerReadGump(CGump* parent, int x, int y, int width, int height, int messageIndex);
    ~CMessengerReadGump() override;

    void OnCommand(int command) override;
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;

    // The shown message's place in the table now (-1 when it is gone).
    int CurrentIndex() const;

    int32_t messageIndex = -1;
    int32_t messageId = 0;
};

CMessengerMessagesGump* MessengerMessagesWindow();
CMessengerReadGump* MessengerReadWindow();

// Asks for the message list, then raises the Messages window, or opens it at the desktop's saved
// place (120, 90, 400 x 400 when none).
void OpenMessengerMessages();

// The link's "/r" opens these when a requested body arrives: the windows while open (else null),
// and a Read window for the stored message over the window (at its place and size).
CGump* GetMessengerMessagesGump();
CGump* GetMessengerReadGump();
void OpenMessengerReadGump(CGump* over, int index);

// Deletes a stored message on the service and in the store (command 8).
void DeleteMessengerMessageById(int32_t id);
// Deletes the greeting card given to a message's sender (command 5, when the sender is in the
// address book) and the message itself.
void DeleteMessengerCardOfMessageId(int32_t id);
