#include "app/text_utf.h"

#include "app/wide_chars.h"

// One UTF-8 implementation serves the whole client: these are the standard forms of the text helpers.
std::string Utf16ToUtf8(std::u16string_view text) { return WideToUtf8Standard(text); }

std::u16string Utf8ToUtf16(std::string_view text) { return Utf8ToWideStandard(text); }
