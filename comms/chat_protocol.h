#pragma once
// The chat system's protocol: the server drives the chat windows (comms/chat_windows.h) with the
// chat command message and sends conference text; the client answers with typed lines, each
// beginning with a command letter, and asks to join the chat. Every text the chat shows comes from
// the "chat" string table of the current language.
//
// 0xB2 (server): u16 command; 4 bytes language (3 letters, NUL); first argument: UTF-16 big-endian
//       units ended by a zero unit; second argument: the same. At most 1023 units of each are used.
// 0xB3 (server): 4 bytes language; u16 kind; UTF-16 big-endian text ended by a zero unit (at most
//       1023 units used).
// 0xB3 (client): 4 bytes language (the client's); the line as UTF-16 big-endian units ended by a
//       zero unit; its first unit is the command letter ("a" a message to the conference, "b" join,
//       "c" a new conference, "e" a private message, ..., "X" leave the chat).
// 0xB5 (client, 64 bytes): byte 0; the chat name as 30 UTF-16 big-endian units, zero-padded (a
//       longer name is cut); one more zero unit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Units of a chat argument or text that are used; the rest up to its zero unit is dropped.
inline constexpr size_t kChatTextUnits = 1023;
inline constexpr size_t kChatNameUnits = 30;

// "chat" string table entries with a fixed use.
enum ChatEntry : int {
    kChatNewConferenceRow = 0,
    kChatNoConference = 1,
    kChatCommandHeader = 2,
    kChatNameTitle = 16,
    kChatNameLabel = 17,
    kChatNewConferenceTitle = 18,
    kChatNewConferenceName = 19,
    kChatNewConferenceValue = 20,
    kChatJoinCommand = 65,
    kChatPrivateMessage = 68,
    kChatWelcome = 94,
    kChatConferenceEntered = 95,
    kChatFirstArgumentTitle = 96,
};

// The kinds of conversation lines by their colours: 1 and 3 operators, 2 muted users, 4 the
// player's own lines, 5 the system; others ordinary users.
enum ChatLineKind : int { kChatKindOperator = 1, kChatKindMuted = 2, kChatKindSelf = 4, kChatKindSystem = 5 };
struct ChatColours {
    uint16_t text = 0;
    uint16_t name = 0;
};
// The kind's pair from the chat colour settings, as pixel values.
ChatColours ChatColourPair(int kind);
// A chat colour setting (RGB555) as a pixel value.
uint16_t ChatPixel(int32_t setting);

void HandleChatMessage(std::span<const uint8_t> message); // 0xB2
void HandleChatTextMessage(std::span<const uint8_t> message); // 0xB3
void RegisterChatHandlers();

// The entry of the "chat" table of the current language; empty when the table or entry is missing.
std::u16string GetChatString(int entry);
// The entry with "%1" made the name and any other "%" and character made the text; the name's first
// and last characters' places in the result (-1, -1 when it is not in it).
void FormatChatEntry(
    int entry, std::u16string& out, std::u16string_view name, std::u16string_view text, int& nameStart, int& nameEnd);

// 0xB5 for the name (a longer name cut at 30 units); false when the buffer is too small.
bool BuildOpenChatMessage(std::span<uint8_t> buffer, std::u16string_view name);
// Builds and sends it, when a game connection exists.
void SendOpenChatMessage(std::u16string_view name);
// Sends one line as 0xB3 with the client's language, when a game connection exists.
void SendChatLine(std::u16string_view line);

// A typed line as it goes out: its command letter and argument.
struct TypedChatCommand {
    char16_t letter = u'a';
    std::u16string argument;
};
// The command words of the "chat" table are tried in order: the first whose text without its last
// character starts the line (in any case) gives its letter, and the argument is the rest after one
// blank; a line that starts with none is a message to the conference ("a" and the whole line).
TypedChatCommand ParseTypedChatLine(std::u16string_view line);
// Enter in the chat's input line: the line goes out with its letter, when connected.
void SendChatText(std::u16string_view line);

// The translation link's answer for a chat line: "name: text" (or the text alone) added to the
// conversation, when it is still open, in the text colour and the client's language.
void OnChatTranslated(void* conversation, uint32_t serial, const char16_t* name, const char16_t* text);
