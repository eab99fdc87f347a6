/*
 * Keeps numbered texts from localisation files and fills the argument places in them. Loading
 * stores the UTF-8 bytes by number, and a lookup decodes them to UTF-16 each time. Formatting
 * splits a TAB-separated argument string and replaces each ~token~ in the text the caller passes,
 * going back to the shared table when a token or argument names another cliloc. The table must
 * therefore be loaded before texts are formatted. A number out of range ends the formatting and
 * leaves an error text as the whole result.
 */
#include "data/cliloc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/report.h"
#include "app/wide_chars.h"
#include "comms/obscene_filter.h"
#include "data/localisation_io.h"

namespace {

CClilocTable g_table;

constexpr char kNotFound[] = "Error (MegaCliloc) : StringId Not Found : ";
constexpr char kTokenOutOfRange[] = "Error (TID): Token Out of Range : ";
constexpr char kProvidedOutOfRange[] = "Error (TID): Provided Token Out of Range : ";
constexpr int32_t kMinClilocToken = 500000;
constexpr int32_t kMaxClilocToken = 1999999;

// Clilocs whose arguments are shown as given even when they start with '#'.
constexpr uint32_t kLiteralClilocs[] = { 1041473, 1041509, 1041601, 1043305, 1046414, 1050045, 1060802, 1060804,
    1060805, 1060806, 1061112, 1061639, 1062449, 1062452, 1062453, 1062454, 1062481, 1062498, 1070722, 1072305 };
constexpr uint32_t kFilteredLiteralCliloc = 1072305;

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The number a token or '#' argument names, read as the text helpers read numbers.
int32_t TokenNumber(std::u16string_view text)
{
    // Copied because WideToInt gets a bare pointer and needs a terminating zero, which a view into
    // the middle of a text does not have.
    std::u16string terminated(text);
    return WideToInt(terminated.c_str());
}

// Overwrites what has been built so far instead of adding to it. Token 7 in cliloc 1000001 ends
// the message with "7 : 1000001".
void SetTokenError(std::u16string& out, const char* prefix, int32_t token, uint32_t number)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d : %d", token, int32_t(number));
    out = Widen(prefix) + Widen(buf);
}

}

bool CClilocTable::LoadFile(std::string_view fileName)
{
    std::vector<uint8_t> bytes;
    if (!ReadLocalisationFile(fileName, bytes)) {
        ReportError("Couldn't open file (%.*s)!", int(fileName.size()), fileName.data());
        return false;
    }
    LoadFromBytes(bytes.data(), bytes.size());
    return true;
}

// After six skipped bytes come the records, little-endian: u32 number, one byte not read, u16 text
// length, then the text. Nothing is cleared, so a second load adds to the first and replaces texts
// with the same number. The result counts records, a repeated number each time.
size_t CClilocTable::LoadFromBytes(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 6;
    constexpr size_t kRecordHeader = 7;
    size_t stored = 0;
    if (!data || size < kHeader)
        return 0;
    size_t pos = kHeader;
    // The position never passes the size, which keeps this unsigned subtraction from wrapping.
    while (size - pos >= kRecordHeader) {
        const uint8_t* p = data + pos;
        uint32_t number = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        size_t length = size_t(p[5]) | (size_t(p[6]) << 8);
        pos += kRecordHeader;
        // A record cut off by the end of the data stops the load; those before it stay.
        if (length > size - pos)
            break;
        size_t kept = std::min(length, kMaxClilocTextBytes);
        m_texts[number].assign(reinterpret_cast<const char*>(data + pos), kept);
        // Moves on by the full length even when the kept text was shortened, or the next record
        // header would be read from the middle of this text.
        pos += length;
        ++stored;
    }
    return stored;
}

void CClilocTable::Lookup(std::u16string& out, uint32_t number, bool emptyWhenMissing) const
{
    auto it = m_texts.find(number);
    if (it == m_texts.end()) {
        out = emptyWhenMissing ? std::u16string() : Widen(kNotFound) + Widen(std::to_string(number));
        return;
    }
    // The decoding buffer is shared: lookups happen on the main thread only, and each result is copied out.
    static char16_t buffer[kMaxClilocUnits + 1];
    Utf8ToWideBounded(buffer, it->second);
    out.assign(buffer);
}

void CClilocTable::Lookup(CWideString& out, uint32_t number, bool emptyWhenMissing) const
{
    std::u16string text;
    Lookup(text, number, emptyWhenMissing);
    out.Assign(text.c_str());
}

CClilocTable& GetClilocTable() { return g_table; }

// The unnamed argument is ignored. Only a flag of exactly 1 gives an empty string for a missing
// number; other values give the error text.
void GetClilocString(CWideString& out, uint32_t number, int, int flag) { g_table.Lookup(out, number, flag == 1); }

void FormatClilocWithArgs(CWideString& text, const char16_t* argumentText, uint32_t number, bool literal, bool filter)
{
    // Without arguments the text is left untouched, its tokens included.
    if (!argumentText || !argumentText[0])
        return;
    std::u16string_view arguments(argumentText);
    std::vector<std::u16string> args;
    size_t start = 0;
    // Arguments beyond the limit are dropped. Two TABs in a row give an empty argument between
    // them, so the later ones keep their numbers.
    while (args.size() < kMaxClilocArguments) {
        size_t tab = arguments.find(u'\t', start);
        if (tab == std::u16string_view::npos) {
            args.emplace_back(arguments.substr(start));
            break;
        }
        args.emplace_back(arguments.substr(start, tab - start));
        start = tab + 1;
        // A TAB at the very end adds no empty argument.
        if (start >= arguments.size())
            break;
    }
    FormatCliloc(text, args, number, literal, filter);
}

void FormatCliloc(
    CWideString& textString, const std::vector<std::u16string>& arguments, uint32_t number, bool literal, bool filter)
{
    // This views the string's own buffer, so the result is built separately and assigned only
    // after the last read.
    std::u16string_view text(textString.GetBuffer() ? textString.GetBuffer() : u"");
    if (std::find(std::begin(kLiteralClilocs), std::end(kLiteralClilocs), number) != std::end(kLiteralClilocs)) {
        // The list can only switch literal and filter on; what the caller asked for is not
        // switched off.
        literal = true;
        if (number == kFilteredLiteralCliloc)
            filter = true;
    }
    size_t count = std::min(arguments.size(), kMaxClilocArguments);
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char16_t c = text[i];
        // A tilde after a backslash is ordinary text, and the backslash, already copied, stays in
        // the result.
        if (c != u'~' || (i > 0 && text[i - 1] == u'\\')) {
            result.push_back(c);
            ++i;
            continue;
        }
        // In "Hi ~1~!" the token opens at 3 and closes at 5, and copying resumes at 6. Without a
        // closing tilde the token runs to the end of the text.
        size_t close = text.find(u'~', i + 1);
        std::u16string_view token
            = text.substr(i + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - i - 1);
        std::u16string tokenText;
        if (!token.empty() && token[0] == u'#') {
            int32_t id = TokenNumber(token.substr(1));
            if (id < kMinClilocToken || id > kMaxClilocToken) {
                SetTokenError(result, kTokenOutOfRange, id, number);
                break;
            }
            g_table.Lookup(tokenText, uint32_t(id), false);
        } else {
            int32_t n = TokenNumber(token);
            // Tokens count from 1, so with two arguments ~3~ is an error. Testing for less than 1
            // first keeps a negative number out of the unsigned cast.
            if (n < 1 || size_t(n) > count) {
                SetTokenError(result, kTokenOutOfRange, n, number);
                break;
            }
            const std::u16string& arg = arguments[size_t(n - 1)];
            // An argument such as "#1042971" is replaced by that cliloc's text, unless literal is
            // set. The text goes straight into the result, so tokens inside it are not filled.
            if (!literal && !arg.empty() && arg[0] == u'#') {
                int32_t id = TokenNumber(std::u16string_view(arg).substr(1));
                if (id < kMinClilocToken || id > kMaxClilocToken) {
                    SetTokenError(result, kProvidedOutOfRange, id, number);
                    break;
                }
                g_table.Lookup(tokenText, uint32_t(id), false);
            } else {
                tokenText = arg;
            }
        }
        // Works in place on the inserted text before it is joined, so the fixed wording around it
        // is not filtered.
        if (filter)
            FilterObsceneWords(tokenText.data());
        result += tokenText;
        if (close == std::u16string_view::npos)
            break;
        i = close + 1;
    }
    // The error breaks arrive here too, which is how their message reaches the caller.
    textString.Assign(result.c_str());
}
