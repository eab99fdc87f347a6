#pragma once
// The least of the messenger (its store of messages and addresses and its windows) that the GM chat
// and messenger link hands its lines to before the messenger is built: the store keeps nothing and
// no messenger window ever exists, so the lines for them are dropped as for closed windows. The
// messenger part replaces this file with the same names.

#include <cstdint>

class CGump;

// The message list's state as the list view shows it.
enum MessengerListState : int32_t {
    kMessengerListUnavailable = 0,
    kMessengerListWaiting = 1,
    kMessengerListReceived = 2,
    kMessengerListProcessing = 3,
};
MessengerListState GetMessengerListState();
void SetMessengerListState(MessengerListState state);

// ---- The store ----
void ClearMessengerMessages();
void ClearMessengerAddresses();
void ForgetMessengerMessages();
void ForgetMessengerAddresses();
// "/s" and "/b" payloads.
void ParseMessengerMessageList(const char16_t* payload);
void ParseMessengerAddressList(const char16_t* payload);
// "/r" payload: the stored message's index, or -1.
int StoreMessengerMessageBody(const char16_t* payload);
int CountUnreadMessengerMessages();
void RefreshMessengerWindows();

// ---- The windows ----
// The web page window, the Messages window and the Read window while open; null without them.
CGump* GetMessengerWebPageGump();
CGump* GetMessengerMessagesGump();
CGump* GetMessengerReadGump();
// CMessengerWebPageGump::SetPage on the web page window.
void SetMessengerWebPage(CGump* window, const char16_t* html);
// A compose window (reply, or forward) or a Read window for the stored message, over the window.
void OpenMessengerComposeGump(CGump* over, int index, bool forward);
void OpenMessengerReadGump(CGump* over, int index);
// The mail form the help mail and the other prefilled mails open over the Messages window.
void OpenMessengerMailFormGump(bool askRecipient, const char16_t* toId, const char16_t* toName, bool useAccountName,
    bool editSubject, const char16_t* subject, bool editBody, const char16_t* body, const char16_t* title,
    const char16_t* senderId);
