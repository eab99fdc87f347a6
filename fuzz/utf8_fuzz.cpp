// Feeds hostile bytes to the UTF-8 decoders and encoders and to the case-insensitive searches. The first byte picks
// the destination size; the rest is split into a search pattern and a text at the first 0x01 byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_utf.h"
#include "app/wide_chars.h"
#include "app/wide_string.h"
#include "testkit/textkit/naive_find.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

using textkit::NaiveFind;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t n = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Exact-size heap buffers so the sanitizers see any write past n.
    std::vector<char16_t> wide(n ? n : 1);
    char16_t* end = Utf8ToWide(n ? wide.data() : nullptr, bytes.c_str(), n);
    if (n) {
        Check(end >= wide.data() && end <= wide.data() + n);
        Check(wide[n - 1] == 0);
    }
    std::vector<char16_t> viewed(n ? n : 1);
    size_t stored = Utf8ToWideBounded(std::span(viewed.data(), n), bytes);
    Check(stored <= n);

    // Whatever was decoded encodes within the size it asks for, and a full buffer gives back the count.
    std::u16string decoded(bytes.size() + 1, u'\0');
    Utf8ToWide(decoded.data(), bytes.c_str(), decoded.size());
    size_t need = WideToUtf8(nullptr, decoded.c_str(), 0);
    std::vector<char> encoded(need + 1);
    Check(WideToUtf8(encoded.data(), decoded.c_str(), encoded.size()) == need);
    if (n) {
        std::vector<char> small(n);
        Check(WideToUtf8(small.data(), decoded.c_str(), n) <= n);
    }

    std::u16string standard = Utf8ToUtf16(bytes);
    Check(Utf8ToUtf16(Utf16ToUtf8(standard)) == standard);

    size_t split = bytes.find('\x01');
    std::string pattern = bytes.substr(0, split);
    std::string text = split == std::string::npos ? std::string() : bytes.substr(split + 1);
    pattern.resize(std::char_traits<char>::length(pattern.c_str()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    int narrowFound = NarrowFindNoCase(pattern.c_str(), text.c_str());
    if (pattern.size() <= kMaxSearchPattern) {
        Check(narrowFound
            == NaiveFind(pattern, text, [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }));
    } else {
        Check(narrowFound == -1);
    }

    std::u16string widePattern(pattern.size() + 1, u'\0');
    std::u16string wideText(text.size() + 1, u'\0');
    Utf8ToWide(widePattern.data(), pattern.c_str(), widePattern.size());
    Utf8ToWide(wideText.data(), text.c_str(), wideText.size());
    widePattern.resize(std::char_traits<char16_t>::length(widePattern.c_str()));
    wideText.resize(std::char_traits<char16_t>::length(wideText.c_str()));
    int wideFound = WideFindNoCase(widePattern.c_str(), wideText.c_str());
    if (widePattern.size() <= kMaxSearchPattern)
        Check(wideFound == NaiveFind(widePattern, wideText, [](char16_t u) { return WideToLower(u); }));
    else
        Check(wideFound == -1);

    // The string class on the decoded text: bracket ranges and numbers never read past the text.
    CWideString s = CWideString::FromWide(wideText.c_str());
    int32_t low = 0, high = 0;
    s.ParseBracketRange(low, high);
    (void)WideToInt(s.GetBuffer());
    (void)WideHexToInt(s.GetBuffer());
    s.Prepend(CWideString::FromWide(widePattern.c_str()));
    s.Concat(s.GetBuffer());
    return 0;
}
