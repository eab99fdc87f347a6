#pragma once
// The line protocol of the GM chat and messenger link: every incoming line goes to its owner (the GM
// chat window, the messenger store and windows, the system line), and every outgoing command is
// formatted here and queued on the link's socket (gm_link_socket.h).
//
// A line is 16-bit little-endian units ended by one zero unit. Incoming: characters 1 and 2 are
// the command (without regard to case), the payload starts at character 5 ("/K": at character 4).
// Outgoing: prefix, payload, "\r\n"; the socket adds the terminator.

#include <cstddef>
#include <cstdint>
#include <string>

class CMessageReader;

// The longest incoming line handled, in units; a longer one is ignored whole.
inline constexpr size_t kGmsMaxLineUnits = 30000;
// The most units an outgoing command holds (prefix, payload and line end).
inline constexpr size_t kGmsCommandUnits = 32000;

// Outgoing command types.
enum GmsCommand : int {
    kGmsEcho = 0,
    kGmsRequestPage = 1,
    kGmsRequestAddresses = 2,
    kGmsStoreDescription = 3,
    kGmsDeleteEntry = 4,
    kGmsDeleteCard = 5,
    kGmsRequestBody = 6,
    kGmsSendMail = 7,
    kGmsDeleteMessage = 8,
    kGmsRequestList = 9,
    kGmsAcceptChat = 10,
    kGmsEndChat = 11,
    kGmsChatLine = 12,
    kGmsMessagesClosed = 13,
    kGmsMarkRead = 14,
    kGmsQuery = 15,
};

// What a requested message body opens when it arrives.
enum PendingBodyActionKind : int32_t {
    kBodyActionNone = -1,
    kBodyActionReply = 7,
    kBodyActionForward = 10,
    kBodyActionRead = 49,
};
struct PendingBodyActionState {
    int32_t action = kBodyActionNone;
    bool askedByMessages = false;
    bool askedByRead = false;
};
PendingBodyActionState& PendingBodyAction();

// The GM chat session the last "/i" named: the GM's number and name (at most 499 characters).
inline constexpr size_t kGmNameLimit = 499;
struct GmChatSession {
    int32_t gmId = 0;
    std::u16string gmName;
};
GmChatSession& GetGmChatSession();

// The player's messenger user id, -1 when none is assigned. The link connects only while it is 0 or
// more. Entering the game assigns the character's serial (the one id the client and the service
// both know the character by); logging out and the return to the login screen set -1 again.
int32_t& MessengerUserId();
// World entry: the messenger id is the player's serial (its sign bit cleared), -1 without one.
void AssignMessengerUserId(uint32_t playerSerial);

// The messenger service's mail domain and the address of its start page.
const char16_t* MessengerMailDomain();
const char16_t* MessengerStartPage();
// "<id@domain> ": the player's own address as commands 3 and mails give it.
std::u16string FormatOwnMessengerAddress();
// The character's name, " of " and the shard's name ("Nowhere" without one).
std::u16string MessengerSenderDisplayName();

// Handles one incoming line: `length` bytes from `bytes` (the line ends at the first zero unit
// within them, or at their end).
void HandleGmsLine(const uint8_t* bytes, size_t length);
// Appends the command for the type to `out` (null does nothing).
void FormatGmsCommand(std::u16string* out, int type, const char16_t* payload);
// Formats the command and queues it on the link: the bytes queued, 0 when it did not fit or there
// is no link object.
int SendGmsCommand(int type, const char16_t* text);
// The same for an 8-bit text, widened one unit per byte.
int SendGmsCommandA(int type, const char* text);

// Sends a mail over the link, or opens the mail form when the player is to choose the recipient or
// edit the subject or body (see the .cpp). The queued byte count (0 without a link object or when
// it did not fit); the form opened answers 0 as well.
int SendMessengerMail(bool askRecipient, const char16_t* toId, const char16_t* toName, bool useAccountName,
    bool editSubject, const char16_t* subject, bool editBody, const char16_t* body, const char16_t* title,
    const char16_t* senderId);

// Message 0xBF sub-command 0x03, the reader after the sub-command: four 8-bit fields of 32, 32, 32 and
// 128 bytes (to id, to name, subject, body) sent as a mail with the title "Help Email" and the to id
// as the sender id.
void SendHelpMail(CMessageReader& reader);

// The logout and the return to the login screen: deletes the link object, empties the messenger's
// messages and addresses, creates a new link object and forgets the messenger id.
void ResetMessengerLink();
