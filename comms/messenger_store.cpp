/*
 * Keeps the messenger's messages and address book in two sorted tables of fixed size and fills
 * them from the service's text. A list payload is cut into lines, and each entry becomes a record
 * inserted at its sorted place; message bodies come separately and are attached by id. One
 * recursive lock covers both tables, so a caller can hold it across a lookup and the use of its
 * result. Parsing adds to what a table already holds, so a complete new list needs the table
 * emptied first. Insertions and removals can shift indices, but a record keeps its address until
 * it is removed.
 */
#include "comms/messenger_store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "app/report.h"
#include "comms/messenger_lists.h"
#include "comms/gm_link_protocol.h"

namespace {

// The tables own their records; a slot past the count is always null.
struct MessageTable {
    std::array<std::unique_ptr<MessengerMessage>, kMessengerTableSize> records;
    int count = 0;
};
struct AddressTable {
    std::array<std::unique_ptr<MessengerAddress>, kMessengerTableSize> records;
    int count = 0;
};

// Built on first use. The reference itself is unguarded, so MessengerLock has to be held for as
// long as it is used, as the functions below do.
MessageTable& Messages()
{
    static MessageTable table;
    return table;
}
AddressTable& Addresses()
{
    static AddressTable table;
    return table;
}

// Set when a NEW_ADDRESS notice is met while a message list is parsed.
bool g_refreshAddresses = false;

std::u16string Bounded(std::u16string_view text)
{
    return std::u16string(text.substr(0, kMessengerFieldLength));
}

// Folds only A to Z (65 becomes 97), so the result does not depend on the locale and other letters
// have to match exactly.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

// A line of the text from `pos`: its end (the first CR or LF) and where the next one begins (past
// one CR LF pair, or one lone CR or LF).
void NextLine(std::u16string_view text, size_t pos, size_t& end, size_t& next)
{
    // For a pos inside the text, next ends up past pos even on an empty line, which is what lets
    // the parsing loops finish. On a last line without a line break, end and next are both
    // text.size().
    end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    next = end;
    if (next < text.size()) {
        if (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n')
            next += 2;
        else
            ++next;
    }
}

// Code-unit order, case counting (unsigned units).
int CompareUnits(std::u16string_view a, std::u16string_view b) { return a.compare(b); }

// Seconds since an epoch of the year 1900, in 32-bit arithmetic that wraps: only the order of two
// keys matters, and it holds from February 1968 to 2104.
int32_t SortKeyOf(const struct tm& t)
{
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined. The start
    // of 2000 (tm_year 100) gives 36500 * 86400 = 3153600000, stored as -1141367296; the start of
    // 1970 gives -2087447296, still the smaller of the two.
    uint32_t key = 365u * static_cast<uint32_t>(t.tm_year) + static_cast<uint32_t>(t.tm_yday);
    key = key * 24u + static_cast<uint32_t>(t.tm_hour);
    key = key * 60u + static_cast<uint32_t>(t.tm_min);
    key = key * 60u + static_cast<uint32_t>(t.tm_sec);
    return static_cast<int32_t>(key);
}

std::u16string Widen(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<unsigned char>(*p));
    return out;
}

std::u16string Decimal(int32_t value) { return Widen(std::to_string(value).c_str()); }

} // namespace

namespace {
MessengerListState g_listState = kMessengerListUnavailable;
}

MessengerListState GetMessengerListState() { return g_listState; }
void SetMessengerListState(MessengerListState state) { g_listState = state; }

// Recursive because functions that hold it call others that take it: StoreMessengerMessageBody
// calls FindMessengerMessageById under the lock.
std::recursive_mutex& MessengerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Skips spaces and tabs, takes one sign, then reads digits up to the first other character. Text
// without a leading number gives 0, which is how the message parsers tell header and blank lines
// from an id line, whose number is above 0.
int32_t LeadingNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i] - u'0');
        // The cap, one past the largest int32, keeps the 64-bit product from overflowing however
        // many digits follow and still lets "-2147483648" come out exactly. "99999999999" is
        // capped here and clamped to 2147483647 at the end.
        if (value > std::numeric_limits<int32_t>::max())
            value = int64_t { std::numeric_limits<int32_t>::max() } + 1;
        ++i;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Returns what stands between the first `open` of the line and its closing character, or nothing
// if the line ends before `open`. The capacity counts a terminator, so kMessengerFieldLength + 1
// lets through at most kMessengerFieldLength units. In "Ann" (guild), the parenthesis gives guild
// and the quote gives Ann. If the closing character is missing, the text runs to the end of the
// line or to the capacity.
std::u16string ExtractBracketed(std::u16string_view text, char16_t open, size_t capacity)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size() && text[i] != open && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    if (i >= text.size() || text[i] != open || capacity == 0)
        return out;
    // A character without a case below closes itself; quoted names rely on this.
    char16_t close = open;
    switch (open) {
    case u'(':
        close = u')';
        break;
    case u'<':
        close = u'>';
        break;
    case u'{':
        close = u'}';
        break;
    case u'[':
        close = u']';
        break;
    default:
        break;
    }
    for (++i; i < text.size() && out.size() + 1 < capacity; ++i) {
        const char16_t c = text[i];
        if (c == close || c == u'\r' || c == u'\n' || c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

// ---- Mail dates ---------------------------------------------------------------------------------

bool MailZoneOffsetMinutes(std::string_view zone, int& minutes)
{
    // Stays 0, meaning universal time, for the zones accepted without an offset of their own: two
    // characters such as "UT", a single letter, or three characters starting with G.
    minutes = 0;
    switch (zone.size()) {
    case 1: {
        const char c = zone[0];
        // J is the one capital letter refused; lower case is refused as well.
        return (c >= 'A' && c <= 'I') || (c >= 'K' && c <= 'Z');
    }
    case 2:
        return true;
    case 3: {
        // The middle letter chooses between standard and daylight time: "EST" gives -300 and "EDT"
        // gives -240.
        const bool standard = zone[1] == 'S';
        switch (zone[0]) {
        case 'C':
            minutes = standard ? -360 : -300;
            return true;
        case 'E':
            minutes = standard ? -300 : -240;
            return true;
        case 'G':
            return true;
        case 'M':
            minutes = standard ? -420 : -360;
            return true;
        case 'P':
            minutes = standard ? -480 : -420;
            return true;
        default:
            return false;
        }
    }
    case 5: {
        if (zone[0] != '+' && zone[0] != '-')
            return false;
        for (size_t i = 1; i < 5; ++i)
            if (zone[i] < '0' || zone[i] > '9')
                return false;
        // The digits are hours and minutes, not one number: "-0530" gives 5 * 60 + 30 = 330 and
        // then -330.
        const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
        const int mins = (zone[3] - '0') * 10 + (zone[4] - '0');
        minutes = hours * 60 + mins;
        if (zone[0] == '-')
            minutes = -minutes;
        return true;
    }
    default:
        return false;
    }
}

namespace {

// The month from its letters (first, second, third), without regard to case; -1 for none.
int MonthOf(const char letters[3])
{
    // toupper is defined only for EOF and values an unsigned char can hold, so a negative char
    // must be cast first.
    const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[0])));
    const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[1])));
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[2])));
    // Tests just the letters that tell real month names apart: the third separates Jun from Jul
    // and Mar from May. The result counts from 0, as tm_mon does.
    switch (a) {
    case 'A':
        return b == 'P' ? 3 : 7;
    case 'D':
        return 11;
    case 'F':
        return 1;
    case 'J':
        if (b == 'A')
            return 0;
        return c == 'N' ? 5 : 6;
    case 'M':
        return c == 'R' ? 2 : 4;
    case 'N':
        return 10;
    case 'O':
        return 9;
    case 'S':
        return 8;
    default:
        return -1;
    }
}

} // namespace

// Returns 0 with `out` in this computer's local time, or a negative value: -1 for missing or blank
// text, -2 for fields, a month or a zone that cannot be read, -3 for a time that cannot be
// represented, -4 when the local conversion fails. For "Fri, Mar 8 10:00:00 2024 -0500" the offset
// is -300, so the moment converted is 15:00 universal time.
int ParseMailDate(struct tm* out, const char* text)
{
    if (!out || !text)
        return -1;
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (!*text)
        return -1;
    // Read only to get past it; the four characters take in the comma or space after the day's
    // name.
    char weekday[4] = {};
    // Not terminated, since %3c adds no zero: it holds exactly the three letters MonthOf reads.
    char month[3] = {};
    int day = 0, hour = 0, minute = 0, second = 0, year = 0;
    // Widths on every field: the raw date is up to 255 characters of the service's text.
    char zone[16] = {};
    const int fields = std::sscanf(
        text, "%4c %3c %d %d:%d:%d %d %15s", weekday, month, &day, &hour, &minute, &second, &year, zone);
    if (fields < 7)
        return -2;
    // Seven fields mean that only the zone is missing, and the date is then read as universal
    // time.
    if (fields == 7)
        std::strcpy(zone, "UT");
    const int monthIndex = MonthOf(month);
    if (monthIndex < 0)
        return -2;
    int offset = 0;
    if (!MailZoneOffsetMinutes(zone, offset))
        return -2;
    // The year is the text's number: one that the year field cannot hold is no time.
    const int64_t yearSince1900 = int64_t { year } - 1900;
    if (yearSince1900 < std::numeric_limits<int>::min() || yearSince1900 > std::numeric_limits<int>::max())
        return -3;
    struct tm fieldsTime {};
    fieldsTime.tm_year = static_cast<int>(yearSince1900);
    fieldsTime.tm_mon = monthIndex;
    fieldsTime.tm_mday = day;
    fieldsTime.tm_hour = hour;
    fieldsTime.tm_min = minute;
    fieldsTime.tm_sec = second;
    fieldsTime.tm_isdst = 0;
    // The fields are the sender's zone's clock: read them as universal time and take the zone away.
    // (Reading them as this computer's local time would shift every date by the local offset.)
    const time_t universal = timegm(&fieldsTime);
    if (universal == static_cast<time_t>(-1))
        return -3;
    const time_t when = universal - static_cast<time_t>(offset) * 60;
    if (!localtime_r(&when, out))
        return -4;
    return 0;
}

// ---- Messages ----------------------------------------------------------------------------------

int MessengerMessageCount()
{
    std::lock_guard guard(MessengerLock());
    return Messages().count;
}

// The lock is released on return, so a caller that uses the pointer while another thread may
// remove records has to hold MessengerLock itself. Inserting or removing other records does not
// move this one.
MessengerMessage* GetMessengerMessage(int index)
{
    std::lock_guard guard(MessengerLock());
    MessageTable& table = Messages();
    if (index < 0 || index >= table.count)
        return nullptr;
    return table.records[static_cast<size_t>(index)].get();
}

// The index names this message only until the table next changes, so hold MessengerLock from the
// search to the use of the index.
int FindMessengerMessageById(int32_t id)
{
    std::lock_guard guard(MessengerLock());
    MessageTable& table = Messages();
    for (int i = 0; i < table.count; ++i)
        if (table.records[static_cast<size_t>(i)]->id == id)
            return i;
    return -1;
}

// Reads header lines up to the next line that starts with a positive number and returns the units
// used. That line is left for the caller, as it is the next entry's id line. Header lines it does
// not know are skipped. The record goes into the table only when complete, so no reader meets a
// half-filled one.
size_t ParseMessengerMessageEntry(std::u16string_view text, int32_t id)
{
    {
        std::lock_guard guard(MessengerLock());
        // One slot stays unused: once count + 1 reaches kMessengerTableSize, no more messages are
        // taken. Returning the whole length ends the loop in ParseMessengerMessageList, which
        // drops the rest of the payload.
        if (Messages().count + 1 >= kMessengerTableSize)
            return text.size();
    }
    auto record = std::make_unique<MessengerMessage>();
    record->id = id;
    bool serviceNotice = false;
    std::string rawDate;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = 0, next = 0;
        NextLine(text, pos, end, next);
        const std::u16string_view line = text.substr(pos, end - pos);
        if (LeadingNumber(line) > 0)
            break;
        if (StartsWithNoCase(line, u"To: ")) {
            const std::u16string_view value = line.substr(4);
            record->toAddress = ExtractBracketed(value, u'<', kMessengerFieldLength + 1);
            record->toName = ExtractBracketed(value, u'"', kMessengerFieldLength + 1);
        } else if (StartsWithNoCase(line, u"From: ")) {
            const std::u16string_view value = line.substr(6);
            record->fromAddress = ExtractBracketed(value, u'<', kMessengerFieldLength + 1);
            record->fromName = ExtractBracketed(value, u'"', kMessengerFieldLength + 1);
            serviceNotice = value.starts_with(u"\"0\"<0@0>(0)");
        } else if (StartsWithNoCase(line, u"Date: ")) {
            rawDate.clear();
            // Narrowed to 8 bits for the date parser; units of 128 and above cannot be part of one.
            for (char16_t c : line.substr(6, kMessengerFieldLength))
                if (c < 128 && c != 0)
                    rawDate.push_back(static_cast<char>(c));
        } else if (StartsWithNoCase(line, u"Subject: ")) {
            record->subject = Bounded(line.substr(9));
        } else if (StartsWithNoCase(line, u"Read: ")) {
            // Only one character counts: "Read: 0" stores 0, the value
            // CountUnreadMessengerMessages looks for. With nothing after the prefix the value is
            // -48, which does not count as unread.
            record->read = line.size() > 6 ? static_cast<int32_t>(line[6]) - u'0' : -u'0';
        }
        pos = next;
    }

    if (serviceNotice && StartsWithNoCase(record->subject, u"NEW_ADDRESS")) {
        // The service tells us the address book changed: acknowledge the notice, and the list
        // parser asks for the new book at its end.
        g_refreshAddresses = true;
        SendGmsCommand(8, Decimal(id).c_str());
        return pos;
    }

    // localtime_r, which ParseMailDate uses, is not required to load the time zone setting, so it
    // is loaded here.
    tzset();
    struct tm when {};
    if (!rawDate.empty() && ParseMailDate(&when, rawDate.c_str()) == 0) {
        char date[32];
        // Month, day and two-digit year: tm_year 124 prints 24. Adding 100 before the second
        // remainder keeps years before 1900 from printing a minus sign: -1 becomes 99.
        std::snprintf(date, sizeof date, "%d/%d/%02d", when.tm_mon + 1, when.tm_mday, ((when.tm_year % 100) + 100) % 100);
        record->date = Widen(date);
        record->sortKey = SortKeyOf(when);
    }

    std::lock_guard guard(MessengerLock());
    MessageTable& table = Messages();
    // The table is ordered by recipient name and then by date, oldest first. Stopping only at a
    // strictly greater record puts a new message after its equals.
    int at = 0;
    while (at < table.count) {
        const MessengerMessage& other = *table.records[static_cast<size_t>(at)];
        const int order = CompareUnits(other.toName, record->toName);
        if (order > 0 || (order == 0 && other.sortKey > record->sortKey))
            break;
        ++at;
    }
    // Works down from the end so that each record moves into a free slot; going upwards would
    // destroy the neighbour it lands on. With 3 records and at = 1, slot 2 moves to 3, then 1 to
    // 2.
    for (int i = table.count; i > at; --i)
        table.records[static_cast<size_t>(i)] = std::move(table.records[static_cast<size_t>(i - 1)]);
    table.records[static_cast<size_t>(at)] = std::move(record);
    ++table.count;
    return pos;
}

void ParseMessengerMessageList(std::u16string_view payload)
{
    // Cleared for each list, so a notice met in an earlier one does not cause another request.
    g_refreshAddresses = false;
    size_t pos = 0;
    while (pos < payload.size()) {
        // A line whose number is not above 0 is passed over, so text ahead of the first id does no
        // harm.
        const int32_t id = LeadingNumber(payload.substr(pos));
        const size_t lf = payload.find(u'\n', pos);
        if (lf == std::u16string_view::npos)
            break;
        pos = lf + 1;
        if (id > 0)
            pos += ParseMessengerMessageEntry(payload.substr(pos), id);
    }
    // Asked once after the whole list, however many notices it held.
    if (g_refreshAddresses)
        SendGmsCommand(2, u"");
    RedrawMessengerMessageList();
}

void ParseMessengerMessageList(const char16_t* payload)
{
    // A string view must not be built from null, so a null payload is handled as an empty one; the
    // list is still redrawn.
    ParseMessengerMessageList(payload ? std::u16string_view(payload) : std::u16string_view {});
}

int StoreMessengerMessageBody(const char16_t* payload)
{
    return StoreMessengerMessageBody(payload ? std::u16string_view(payload) : std::u16string_view {});
}

void ParseMessengerAddressList(const char16_t* payload)
{
    ParseMessengerAddressList(payload ? std::u16string_view(payload) : std::u16string_view {});
}

int StoreMessengerMessageBody(std::u16string_view payload)
{
    // Held from the search to the last write, so that the index keeps naming the same record. It
    // is a unique_lock because the DEAD branch releases it before sending.
    std::unique_lock guard(MessengerLock());
    const int index = FindMessengerMessageById(LeadingNumber(payload));
    if (index < 0)
        return -1;
    const size_t crlf = payload.find(u"\r\n");
    // Keeps the CR LF that ends the id line, because both the DEAD test and the search for the
    // blank line match from it. A blank line straight after the id is therefore found at position
    // 0.
    const std::u16string_view rest = crlf == std::u16string_view::npos ? std::u16string_view {} : payload.substr(crlf);
    if (rest.starts_with(u"\r\nDEAD\r\n")) {
        // Deleted on the server meanwhile: the list we show is stale, ask for it again.
        guard.unlock();
        SendGmsCommand(9, u"");
        return -1;
    }
    std::u16string_view body;
    const size_t blank = rest.find(u"\r\n\r\n");
    if (blank != std::u16string_view::npos)
        body = rest.substr(blank + 4);
    // A line holding a single dot ends the transmission and is not part of the message: CR LF, the
    // dot and CR LF make the 5 units removed.
    if (body.size() >= 5 && body.ends_with(u"\r\n.\r\n"))
        body.remove_suffix(5);
    MessengerMessage& record = *Messages().records[static_cast<size_t>(index)];
    record.body = std::make_unique<std::u16string>(body);
    // Also set when there was no blank line: the body is then empty but counts as loaded.
    record.bodyLoaded = 1;
    return index;
}

// Returns the count from before the call, also for an index out of range, so the result does not
// tell whether a record was removed.
int RemoveMessengerMessage(int index)
{
    std::lock_guard guard(MessengerLock());
    MessageTable& table = Messages();
    const int before = table.count;
    if (index < 0 || index >= table.count)
        return before;
    for (int i = index; i + 1 < table.count; ++i)
        table.records[static_cast<size_t>(i)] = std::move(table.records[static_cast<size_t>(i + 1)]);
    // Deletes the record when it was the last one, since the loop then moves nothing. In the other
    // cases the slot is already null from the move.
    table.records[static_cast<size_t>(table.count - 1)].reset();
    --table.count;
    return before;
}

void ClearMessengerMessages()
{
    std::lock_guard guard(MessengerLock());
    MessageTable& table = Messages();
    for (int i = 0; i < table.count; ++i)
        table.records[static_cast<size_t>(i)].reset();
    table.count = 0;
}

// Unlike ClearMessengerMessages, this also sets the list state to processing.
void ForgetMessengerMessages()
{
    SetMessengerListState(kMessengerListProcessing);
    ClearMessengerMessages();
}

int CountUnreadMessengerMessages()
{
    std::lock_guard guard(MessengerLock());
    const MessageTable& table = Messages();
    int unread = 0;
    for (int i = 0; i < table.count; ++i)
        if (table.records[static_cast<size_t>(i)]->read == 0)
            ++unread;
    return unread;
}

// ---- Addresses ---------------------------------------------------------------------------------

int MessengerAddressCount()
{
    std::lock_guard guard(MessengerLock());
    return Addresses().count;
}

MessengerAddress* GetMessengerAddress(int index)
{
    std::lock_guard guard(MessengerLock());
    AddressTable& table = Addresses();
    if (index < 0 || index >= table.count)
        return nullptr;
    return table.records[static_cast<size_t>(index)].get();
}

// The match is exact, case included. The table is not ordered by address, so the search goes
// through it from the start, and the first of several equal addresses wins.
int FindMessengerAddress(std::u16string_view address)
{
    std::lock_guard guard(MessengerLock());
    AddressTable& table = Addresses();
    for (int i = 0; i < table.count; ++i)
        if (table.records[static_cast<size_t>(i)]->address == address)
            return i;
    return -1;
}

void ParseMessengerAddressEntry(std::u16string_view line)
{
    auto entry = std::make_unique<MessengerAddress>();
    entry->address = ExtractBracketed(line, u'<', kMessengerFieldLength + 1);
    entry->name = ExtractBracketed(line, u'"', kMessengerFieldLength + 1);
    entry->description = ExtractBracketed(line, u'(', kMessengerFieldLength + 1);
    // Tests for the control characters with the values 1 to 5, not for the digits '1' to '5',
    // which are 49 to 53.
    entry->flag = !entry->description.empty() && entry->description[0] >= 1 && entry->description[0] <= 5;

    std::lock_guard guard(MessengerLock());
    AddressTable& table = Addresses();
    if (table.count + 1 >= kMessengerTableSize)
        return;
    // Flagged entries come first, and each group is ordered by name and then description. With
    // flagged Bob, then Ann and Cid, a flagged Zed passes Bob and stops at Ann (slot 1), while an
    // unflagged Bob passes the flagged one and Ann and stops at Cid (slot 2).
    int at = 0;
    while (at < table.count) {
        const MessengerAddress& other = *table.records[static_cast<size_t>(at)];
        if (other.flag != entry->flag) {
            if (entry->flag)
                break;
            ++at;
            continue;
        }
        int order = CompareUnits(other.name, entry->name);
        if (order == 0)
            order = CompareUnits(other.description, entry->description);
        if (order > 0)
            break;
        ++at;
    }
    for (int i = table.count; i > at; --i)
        table.records[static_cast<size_t>(i)] = std::move(table.records[static_cast<size_t>(i - 1)]);
    table.records[static_cast<size_t>(at)] = std::move(entry);
    ++table.count;
}

void ParseMessengerAddressList(std::u16string_view payload)
{
    size_t pos = 0;
    while (pos < payload.size()) {
        size_t end = 0, next = 0;
        NextLine(payload, pos, end, next);
        const std::u16string_view line = payload.substr(pos, end - pos);
        // A leading dot ends the list, and what follows it is ignored.
        if (line.starts_with(u'.'))
            break;
        // The CR LF between two lines leaves no empty line; a blank line carries no entry.
        if (!line.empty())
            ParseMessengerAddressEntry(line);
        pos = next;
    }
    RedrawMessengerAddressLists();
}

int RemoveMessengerAddress(int index)
{
    std::lock_guard guard(MessengerLock());
    AddressTable& table = Addresses();
    const int before = table.count;
    if (index < 0 || index >= table.count)
        return before;
    for (int i = index; i + 1 < table.count; ++i)
        table.records[static_cast<size_t>(i)] = std::move(table.records[static_cast<size_t>(i + 1)]);
    table.records[static_cast<size_t>(table.count - 1)].reset();
    --table.count;
    return before;
}

void ClearMessengerAddresses()
{
    std::lock_guard guard(MessengerLock());
    AddressTable& table = Addresses();
    for (int i = 0; i < table.count; ++i)
        table.records[static_cast<size_t>(i)].reset();
    table.count = 0;
}

// The list state belongs to the messages and is left as it is here.
void ForgetMessengerAddresses() { ClearMessengerAddresses(); }

// Writes the form that ParseMessengerAddressEntry reads back; the brackets, quotes and parentheses
// have to stay the ones it searches for.
std::u16string FormatMessengerAddressEntry(const MessengerAddress& entry)
{
    return u"<" + entry.address + u"> \"" + entry.name + u"\" (" + entry.description + u")";
}

std::u16string MessengerAddressDisplayText(const MessengerAddress& entry)
{
    std::u16string text = entry.name;
    // A description that starts with a value of 1 to 5 marks a flagged entry and is left out of
    // the shown text. Ann with the description guild is shown as Ann (guild).
    if (!entry.description.empty() && entry.description[0] > 5)
        text += u" (" + entry.description + u")";
    return text;
}
