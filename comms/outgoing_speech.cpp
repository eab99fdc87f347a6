/*
 * Turns a line of speech into one 0xAD message and sends it, or queues it when the spam limit is
 * reached. SpeakText and SpeakTextA are the limited entries; SendSpeechMessage sends at once. It
 * offers a line that is not an emote to EncodeSpeechKeywords first and builds the plain UTF-16
 * form only when that returns 0, so a line goes out in one form. Keywords are matched against a
 * lower-cased UTF-8 copy. Both forms start with the same WriteHeader fields.
 */
#include "comms/outgoing_speech.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "app/session.h"
#include "app/spam_limiter.h"
#include "app/wide_chars.h"
#include "data/language.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"

namespace {

constexpr uint8_t kSpeechMessage = 0xAD;
constexpr int kEmoteMode = 2;
// Occupies the top two bits of the type byte and leaves the low six for the mode.
constexpr uint8_t kKeywordFlag = 0xC0;
// The id, the length word and the fixed fields before the text.
constexpr size_t kSpeechHeaderSize = 12;
constexpr size_t kLargestMessage = 0xFFFF;
// Values of a keyword block are 12 bits wide: the count and every id must fit.
constexpr uint16_t kLargestKeywordValue = 0xFFF;

// The units of a text given with a length: never past its terminator, never a negative count.
std::u16string TakeUnits(const char16_t* text, int length)
{
    std::u16string out;
    if (!text || length <= 0)
        return out;
    for (int i = 0; i < length && text[i] != 0; ++i)
        out.push_back(text[i]);
    return out;
}

// Three letters and a NUL: the client's language.
std::array<char, 4> SpeechLanguageField()
{
    std::array<char, 4> field {};
    // At most three bytes are copied into the zeroed field, so the fourth stays NUL. A shorter
    // code is padded with zeros, and no code leaves all four bytes zero.
    if (const char* code = GetLanguageCode())
        std::memcpy(field.data(), code, strnlen(code, 3));
    return field;
}

bool IsSpaceByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsPunctuationByte(unsigned char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// Bytes of 0x80 and above are neither, so a word that touches a non-ASCII UTF-8 character is not a
// whole word.
bool IsWordEdge(unsigned char c) { return IsSpaceByte(c) || IsPunctuationByte(c); }

bool KeywordMatches(std::string_view line, std::string_view keyword)
{
    // The number of stars picks the rule: none needs the whole line, one in front tests the line's
    // end, one elsewhere tests its start, and two look for a whole word. "*bank" matches "my
    // bank", while "*bank*" also matches "the bank, please". Three or more stars match nothing.
    const size_t stars = static_cast<size_t>(std::count(keyword.begin(), keyword.end(), '*'));
    switch (stars) {
    case 0:
        return line == keyword;
    case 1:
        if (keyword.front() == '*')
            return line.ends_with(keyword.substr(1));
        // The star is expected last: the keyword without its last character starts the line.
        return line.starts_with(keyword.substr(0, keyword.size() - 1));
    case 2:
        return MatchKeywordAsWord(line, keyword);
    default:
        return false;
    }
}

void WriteHeader(std::span<uint8_t> b, uint8_t type, bool emote)
{
    // These fields are shared by both message forms and are appended in wire order; the caller
    // goes on with the keyword block or the text.
    const SessionState& s = GetSession();
    const std::array<char, 4> language = SpeechLanguageField();
    BeginMessage(b, kSpeechMessage);
    AppendByte(b, type);
    AppendUInt16(b, static_cast<uint16_t>(emote ? s.emoteHue : s.speechHue));
    AppendUInt16(b, static_cast<uint16_t>(emote ? s.emoteFont : s.speechFont));
    AppendBytes(b, language.data(), language.size());
}

} // namespace

void SpeakText(const char16_t* text, int length, int mode)
{
    // Counted before SendSpeechMessage trims blanks or adds asterisks, so the spam counter grows
    // by the line as given. A queued line adds nothing here.
    const int n = static_cast<int>(TakeUnits(text, length).size());
    if (IsUnderSpamLimit()) {
        SendSpeechMessage(text, length, mode);
        AddSpamCount(n);
        return;
    }
    ShowSpamQueuedMessage();
    QueueSpeechForSpamW(text, length, mode);
}

void SpeakTextA(const char* text, int length, int mode)
{
    const int n = text && length > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(length))) : 0;
    if (IsUnderSpamLimit()) {
        SendSpeechMessageA(text, length, mode);
        AddSpamCount(n);
        return;
    }
    ShowSpamQueuedMessage();
    QueueSpeechForSpam(text, length, mode);
}

void SendSpeechMessage(const char16_t* text, int length, int mode)
{
    std::u16string line = TakeUnits(text, length);
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    const bool emote = mode == kEmoteMode;
    // Blanks were trimmed before the asterisks go on, so "waves  " becomes "*waves*". An emote
    // skips the keyword coder altogether.
    if (emote) {
        line = u"*" + line + u"*";
    } else if (EncodeSpeechKeywords(line.c_str(), static_cast<int>(line.size()), mode) > 0) {
        return;
    }
    // A text longer than a message can carry is cut rather than sent half-built.
    const size_t room = (kLargestMessage - kSpeechHeaderSize) / 2 - 1;
    // Room works out as (65535 - 12) / 2 - 1 = 32760 units. With the zero unit that makes 12 + 2 x
    // 32761 = 65534 bytes, which still fits the 16-bit length word.
    if (line.size() > room)
        line.resize(room);
    std::vector<uint8_t> buffer(kSpeechHeaderSize + 2 * (line.size() + 1));
    std::span<uint8_t> b(buffer);
    const char16_t zero = 0;
    WriteHeader(b, static_cast<uint8_t>(mode), emote);
    AppendWideCharsBigEndian(b, line.data(), line.size());
    AppendWideCharsBigEndian(b, &zero, 1);
    SendGameMessage(b);
}

void SendSpeechMessageA(const char* text, int length, int mode)
{
    const std::u16string wide = text && length > 0
        ? WidenBytes(std::string_view(text, strnlen(text, static_cast<size_t>(length))))
        : std::u16string();
    SendSpeechMessage(wide.c_str(), static_cast<int>(wide.size()), mode);
}

size_t EncodeSpeechUtf8(char* buffer, const char16_t* text, size_t count)
{
    size_t n = 0;
    auto put = [&](unsigned value) {
        if (buffer)
            buffer[n] = static_cast<char>(value);
        ++n;
    };
    for (size_t i = 0; text && i < count; ++i) {
        const unsigned c = text[i];
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            // Two-byte example: U+00E9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    if (buffer)
        buffer[n] = 0;
    return n;
}

bool MatchKeywordAsWord(std::string_view line, std::string_view keyword)
{
    // A shorter keyword has no first and last character to drop, and size - 2 below would wrap
    // around.
    if (keyword.size() < 2)
        return false;
    const std::string_view inner = keyword.substr(1, keyword.size() - 2);
    for (size_t start = 0; start <= line.size();) {
        const size_t at = line.find(inner, start);
        if (at == std::string_view::npos)
            return false;
        const size_t end = at + inner.size();
        const bool before = at == 0 || IsWordEdge(static_cast<unsigned char>(line[at - 1]));
        const bool after = end == line.size() || IsWordEdge(static_cast<unsigned char>(line[end]));
        if (before && after)
            return true;
        // Moves on by one byte, not by the length of the match, so overlapping occurrences are
        // tried too. Looking for "a a" in "xa a a", the match at 1 fails because of the x, and the
        // one at 3 succeeds.
        start = at + 1;
    }
    return false;
}

std::vector<uint16_t> MatchSpeechKeywords(std::string_view lowerLine)
{
    std::vector<uint16_t> ids;
    for (const SpeechKeyword& keyword : GetSpeechKeywords()) {
        const uint16_t id = static_cast<uint16_t>(keyword.id);
        // An empty keyword has no stars and would equal an empty line.
        if (id > kLargestKeywordValue || keyword.text.empty())
            continue;
        if (KeywordMatches(lowerLine, keyword.text))
            ids.push_back(id);
    }
    // unique drops only neighbouring repeats, so the sort has to come first. Keywords that share
    // an id then send it once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The count is a 12-bit value too.
    if (ids.size() > kLargestKeywordValue)
        ids.resize(kLargestKeywordValue);
    return ids;
}

std::vector<uint8_t> PackSpeechKeywordBlock(const std::vector<uint16_t>& ids)
{
    std::vector<uint16_t> values;
    values.reserve(ids.size() + 1);
    values.push_back(static_cast<uint16_t>(std::min<size_t>(ids.size(), kLargestKeywordValue)));
    values.insert(values.end(), ids.begin(), ids.end());
    // Rounded up to whole bytes. For ids 5 and 0x123 the values are 2, 5 and 0x123: 36 bits in 5
    // bytes, 00 20 05 12 30.
    std::vector<uint8_t> block((12 * values.size() + 7) / 8, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint16_t v = values[i] & kLargestKeywordValue;
        const size_t at = 12 * i / 8;
        if (i % 2 == 0) {
            block[at] = static_cast<uint8_t>(v >> 4);
            block[at + 1] = static_cast<uint8_t>((v & 0x0F) << 4);
        } else {
            // ORed in because the upper half of this byte already holds the low four bits of the
            // value before it.
            block[at] |= static_cast<uint8_t>(v >> 8);
            block[at + 1] = static_cast<uint8_t>(v & 0xFF);
        }
    }
    return block;
}

int EncodeSpeechKeywords(const char16_t* text, int length, int mode)
{
    const std::u16string line = TakeUnits(text, length);
    // The first call has no buffer and only counts; the second writes. Its closing zero byte falls
    // on the string's own terminator, so no extra byte is reserved.
    std::string lower(EncodeSpeechUtf8(nullptr, line.data(), line.size()), '\0');
    EncodeSpeechUtf8(lower.data(), line.data(), line.size());
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::vector<uint16_t> ids = MatchSpeechKeywords(lower);
    if (ids.empty())
        return 0;
    const std::vector<uint8_t> block = PackSpeechKeywordBlock(ids);

    // The sent text keeps its case. A text longer than the message can carry is cut.
    size_t units = line.size();
    // What remains for the text after the header, the keyword block and the closing zero byte.
    const size_t room = kLargestMessage - kSpeechHeaderSize - block.size() - 1;
    // A unit takes at most three bytes, so room / 3 units are sure to fit. A text that is too long
    // therefore has more units than that and is cut to room / 3 in one pass.
    while (units > 0 && EncodeSpeechUtf8(nullptr, line.data(), units) > room)
        units = std::min(units - 1, room / 3);
    std::string utf8(EncodeSpeechUtf8(nullptr, line.data(), units), '\0');
    EncodeSpeechUtf8(utf8.data(), line.data(), units);

    std::vector<uint8_t> buffer(kSpeechHeaderSize + block.size() + utf8.size() + 1);
    std::span<uint8_t> b(buffer);
    const uint8_t zero = 0;
    // The emote test looks at the low six bits only. SendSpeechMessage keeps emotes away from
    // here, so this matters to direct callers.
    WriteHeader(b, static_cast<uint8_t>(mode | kKeywordFlag), (mode & 0x3F) == kEmoteMode);
    AppendBytes(b, block.data(), block.size());
    AppendBytes(b, utf8.data(), utf8.size());
    AppendBytes(b, &zero, 1);
    SendGameMessage(b);
    // The added one stands for the count value, so even a single match returns 2 and
    // SendSpeechMessage knows the line has gone out.
    return static_cast<int>(ids.size() + 1);
}

void SendHelpRequest()
{
    // One byte for the id, one for the zero byte and 256 for the text field.
    std::array<uint8_t, 258> buffer {};
    if (BuildHelpRequestMessage(buffer, 0, {}))
        SendGameMessage(buffer);
}
