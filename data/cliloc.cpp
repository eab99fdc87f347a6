#include "data/cliloc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/report.h"
#include "app/text_utf.h"
#include "comms/obscene_filter.h"

namespace {

CClilocTable g_table;

constexpr char kNotFound[] = "Error (MegaCliloc) : StringId Not Found : ";
constexpr char kTokenOutOfRange[] = "Error (TID): Token Out of Range : ";
constexpr char kProvidedOutOfRange[] = "Error (TID): Provided Token Out of Range : ";
constexpr int32_t kMinClilocToken = 500000;
constexpr int32_t kMaxClilocToken = 1999999;

// Clilocs whose arguments are shown as given even when they start with '#'.
constexpr uint32_t kLiteralClilocs[] = { 1041473, 1041509, 1041601, 1043305, 1046414, 1050045, 1060802, 1060804, 1060805,
    1060806, 1061112, 1061639, 1062449, 1062452, 1062453, 1062454, 1062481, 1062498, 1070722, 1072305 };
constexpr uint32_t kFilteredLiteralCliloc = 1072305;

LocString Widen(std::string_view ascii)
{
    return LocString(ascii.begin(), ascii.end());
}

// The decimal reading of the text tokens use: '-' flips the sign wherever it stands, '+' is skipped, and the
// first other unit stops; wraps modulo 2^32.
int32_t TokenNumber(std::u16string_view text)
{
    uint32_t value = 0;
    bool negative = false;
    for (char16_t c : text) {
        if (c == u'-')
            negative = !negative;
        else if (c == u'+')
            continue;
        else if (c >= u'0' && c <= u'9')
            value = value * 10 + uint32_t(c - u'0');
        else
            break;
    }
    return int32_t(negative ? 0u - value : value);
}

void SetTokenError(LocString& out, const char* prefix, int32_t token, uint32_t number)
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

size_t CClilocTable::LoadFromBytes(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 6;
    constexpr size_t kRecordHeader = 7;
    size_t stored = 0;
    if (!data || size < kHeader)
        return 0;
    size_t pos = kHeader;
    while (size - pos >= kRecordHeader) {
        const uint8_t* p = data + pos;
        uint32_t number = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        size_t length = size_t(p[5]) | (size_t(p[6]) << 8);
        pos += kRecordHeader;
        if (length > size - pos)
            break;
        size_t kept = std::min(length, kMaxClilocTextBytes);
        m_texts[number].assign(reinterpret_cast<const char*>(data + pos), kept);
        pos += length;
        ++stored;
    }
    return stored;
}

void CClilocTable::Lookup(LocString& out, uint32_t number, bool emptyWhenMissing) const
{
    auto it = m_texts.find(number);
    if (it == m_texts.end()) {
        out = emptyWhenMissing ? LocString() : Widen(kNotFound) + Widen(std::to_string(number));
        return;
    }
    // A zero byte ends a text, as it would end a C string.
    std::string_view utf8 = it->second;
    utf8 = utf8.substr(0, utf8.find('\0'));
    out = Utf8ToUtf16(utf8);
    if (out.size() > kMaxClilocUnits) {
        size_t keep = kMaxClilocUnits;
        if (out[keep - 1] >= 0xD800 && out[keep - 1] <= 0xDBFF)
            --keep; // never leave half a surrogate pair
        out.resize(keep);
    }
}

CClilocTable& GetClilocTable()
{
    return g_table;
}

void GetClilocString(LocString& out, uint32_t number, int, int flag)
{
    g_table.Lookup(out, number, flag == 1);
}

void FormatClilocWithArgs(LocString& text, std::u16string_view arguments, uint32_t number, bool literal, bool filter)
{
    if (arguments.empty())
        return;
    std::vector<LocString> args;
    size_t start = 0;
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

void FormatCliloc(LocString& text, const std::vector<LocString>& arguments, uint32_t number, bool literal, bool filter)
{
    if (std::find(std::begin(kLiteralClilocs), std::end(kLiteralClilocs), number) != std::end(kLiteralClilocs)) {
        literal = true;
        if (number == kFilteredLiteralCliloc)
            filter = true;
    }
    size_t count = std::min(arguments.size(), kMaxClilocArguments);
    LocString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char16_t c = text[i];
        if (c != u'~' || (i > 0 && text[i - 1] == u'\\')) {
            result.push_back(c);
            ++i;
            continue;
        }
        size_t close = text.find(u'~', i + 1);
        std::u16string_view token = std::u16string_view(text).substr(i + 1,
            close == LocString::npos ? LocString::npos : close - i - 1);
        LocString tokenText;
        if (!token.empty() && token[0] == u'#') {
            int32_t id = TokenNumber(token.substr(1));
            if (id < kMinClilocToken || id > kMaxClilocToken) {
                SetTokenError(result, kTokenOutOfRange, id, number);
                break;
            }
            g_table.Lookup(tokenText, uint32_t(id), false);
        } else {
            int32_t n = TokenNumber(token);
            if (n < 1 || size_t(n) > count) {
                SetTokenError(result, kTokenOutOfRange, n, number);
                break;
            }
            const LocString& arg = arguments[size_t(n - 1)];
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
        if (filter)
            ReplaceObsceneWords(tokenText);
        result += tokenText;
        if (close == LocString::npos)
            break;
        i = close + 1;
    }
    text = std::move(result);
}
