#pragma once
// The least of the GM chat and messenger link (its socket and line protocol) that the login
// denial, the rich-text links and the messenger windows use before the link is built. The link's
// part replaces this file with the same names.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Deletes the GM chat and messenger socket, empties the stored messages and addresses, creates a
// new socket and sets the messenger id to -1 (none).
void ResetMessengerLink();

// Queues a line of the given command type on the GM chat and messenger link: 0 (nothing sent),
// since there is no link yet. Command 9 (ask for the message list) sets the list state to Waiting.
int SendGmsCommand(int type, const char16_t* text);
// The same for an 8-bit text, widened one unit per byte.
int SendGmsCommandA(int type, const char* text);

// True while the link object exists with an open socket.
bool IsMessengerLinkOpen();
// Test support: what IsMessengerLinkOpen answers.
void SetMessengerLinkOpenForTest(bool open);

// The player's messenger user id, -1 when none is assigned.
int32_t& MessengerUserId();
// The mail domain of the messenger service and the address of its start page (settings).
std::u16string MessengerMailDomain();
std::string MessengerStartPage();
// The current character's name, " of " and the shard's name ("Nowhere" without one).
std::u16string MessengerSenderDisplayName();
// The account name, for the mails that go out under it.
std::u16string MessengerAccountName();

// Opens (or raises) the GM chat window, which accepts the GM's session.
void OpenGmChatGump();

// Test support: the commands "sent" since the last take, oldest first.
std::vector<std::pair<int, std::u16string>> TakeSentGmsCommandsForTest();
