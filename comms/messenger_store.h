#pragma once
// The messenger's mailbox and address book while a character is in play: two bounded tables that
// the link's "/s" (message headers), "/r" (one body) and "/b" (address book) lines fill, their
// parsers and ordering, the read flags, the mail date parser and the bracket extractor the parsers
// share. A new list replaces and re-sorts a table, so windows keep a message's id or an address and
// look its index up when they use it; they change the tables only through these calls.

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Every stored text keeps at most this many units (the records' fields hold 255 plus a terminator).
inline constexpr size_t kMessengerFieldLength = 255;
// Both tables are arrays of this many pointers; an entry is refused when count + 1 would reach it.
inline constexpr int kMessengerTableSize = 2000;

struct MessengerMessage {
    std::u16string toName; // empty for messages the player received
    std::u16string toAddress;
    std::u16string fromName;
    std::u16string fromAddress;
    std::u16string subject;
    std::u16string date; // month/day/two-digit year, empty when the date did not parse
    int32_t sortKey = 0;
    int32_t id = 0;
    uint8_t bodyLoaded = 0;
    std::unique_ptr<std::u16string> body;
    int32_t read = 0; // 0 = unread
};

struct MessengerAddress {
    std::u16string address;
    std::u16string name;
    std::u16string description;
    // A service entry: the description's first unit lies in 1..5.
    uint8_t flag = 0;
};

// What the message list view can show; Unavailable at start.
enum MessengerListState : int32_t {
    kMessengerListUnavailable = 0,
    kMessengerListWaiting = 1,
    kMessengerListReceived = 2,
    kMessengerListProcessing = 3,
};
MessengerListState GetMessengerListState();
void SetMessengerListState(MessengerListState state);

// Taken by every change, count and rebuild of the tables; never around a call into the link or a
// window. Recursive, since a rebuild may count the unread messages.
std::recursive_mutex& MessengerLock();

// ---- Messages ----------------------------------------------------------------------------------

int MessengerMessageCount();
// The record at a table index, null outside 0 .. count - 1.
MessengerMessage* GetMessengerMessage(int index);
// The index of the message with that id, -1 when none.
int FindMessengerMessageById(int32_t id);

// A "/s" payload: id lines, each followed by its header lines.
void ParseMessengerMessageList(std::u16string_view payload);
void ParseMessengerMessageList(const char16_t* payload);
// One entry's header lines (the text after its id line); answers how much of the text it used, so
// the list parser goes on at the next id line. At a full table the whole rest is used.
size_t ParseMessengerMessageEntry(std::u16string_view text, int32_t id);
// A "/r" payload: the id line, header lines, a blank line and the body. The index of the message
// that took the body, or -1 (unknown id, or a message the service reports gone).
int StoreMessengerMessageBody(std::u16string_view payload);
int StoreMessengerMessageBody(const char16_t* payload);
// The count before the call; an index outside 0 .. count - 1 changes nothing.
int RemoveMessengerMessage(int index);
void ClearMessengerMessages();
// Sets the list state to Processing, then releases every message.
void ForgetMessengerMessages();
int CountUnreadMessengerMessages();
// Every open paperdoll is marked for redrawing and the Messages, Read and compose windows are laid
// out again at their size.
void RefreshMessengerWindows();

// ---- Addresses ---------------------------------------------------------------------------------

int MessengerAddressCount();
MessengerAddress* GetMessengerAddress(int index);
// The index of the first entry with that address, -1 when none. Windows keep the address and look
// it up when they use it: a new address book re-sorts the table.
int FindMessengerAddress(std::u16string_view address);
// A "/b" payload: one entry a line, up to a line that begins with ".".
void ParseMessengerAddressList(std::u16string_view payload);
void ParseMessengerAddressList(const char16_t* payload);
// One "<address> \"name\" (description)" line.
void ParseMessengerAddressEntry(std::u16string_view line);
int RemoveMessengerAddress(int index);
void ClearMessengerAddresses();
void ForgetMessengerAddresses();

// The address entry the link's commands carry: "<" address "> \"" name "\" (" description ")".
std::u16string FormatMessengerAddressEntry(const MessengerAddress& entry);
// What the windows show for an address: the name, then " (" description ")" when the description
// is not empty and its first unit is above 5.
std::u16string MessengerAddressDisplayText(const MessengerAddress& entry);

// ---- Helpers -----------------------------------------------------------------------------------

// "Dow, Mon dd hh:mm:ss yyyy zone" into a local broken-down time: 0, or -1 (no text or an empty
// one), -2 (bad format, month or zone), -3 (the time cannot be formed), -4 (no local time).
int ParseMailDate(struct tm* out, const char* text);
// The zone's offset from universal time in minutes; false for a zone the mail dates never use.
bool MailZoneOffsetMinutes(std::string_view zone, int& minutes);
// The units after the first `open` (searched up to CR, LF or the end) up to its closing character
// (")" for "(", ">" for "<", "}" for "{", "]" for "[", else `open` itself), CR, LF, the end or
// capacity - 1 units. Empty when `open` is not found.
std::u16string ExtractBracketed(std::u16string_view text, char16_t open, size_t capacity);
// The leading decimal number of a text (blanks and a sign allowed before it), 0 when none;
// clamped to the 32-bit range.
int32_t LeadingNumber(std::u16string_view text);
