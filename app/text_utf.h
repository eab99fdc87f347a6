#pragma once
// UTF-16 to UTF-8 for handing 16-bit text to the platform layer (titles, boxes, clipboard).

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD; characters above U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);
