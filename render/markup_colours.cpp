/*
 * Turns colour text into 15-bit numbers with five bits each for red, green and blue, red highest.
 * Names and numeric forms have separate entry points that share no state, and each answers -1 for
 * text it does not recognise.
 */
#include "render/markup_colours.h"

#include <string>

#include "app/wide_chars.h"
#include "platform/ascii.h"

namespace {

struct NamedColour {
    std::u16string_view name;
    int32_t colour;
};

// Tried in this order; a text matches the first name it begins with.
constexpr NamedColour kNamedColours[] = {
    { u"BLACK", 0x0001 },
    { u"RED", 0x7C00 },
    { u"LIME", 0x03E0 },
    { u"BLUE", 0x001F },
    { u"YELLOW", 0x7FE0 },
    { u"MAGENTA", 0x7C1F },
    { u"FUCHSIA", 0x7C1F },
    { u"CYAN", 0x03FF },
    { u"AQUA", 0x03FF },
    { u"WHITE", 0x7BDE },
    { u"DARKRED", 0x3C00 },
    { u"MAROON", 0x3C00 },
    { u"GREEN", 0x01E0 },
    { u"DARKGREEN", 0x0168 },
    { u"DARKBLUE", 0x000F },
    { u"NAVY", 0x000F },
    { u"DARKYELLOW", 0x3DE0 },
    { u"OLIVE", 0x3DE0 },
    { u"DARKMAGENTA", 0x3C0F },
    { u"PURPLE", 0x3C0F },
    { u"DARKCYAN", 0x01EF },
    { u"TEAL", 0x01EF },
    { u"GRAY", 0x3DEF },
    { u"GREY", 0x3DEF },
};

// Only the text is folded to upper case, so a name in the table must be written in capitals to
// match.
bool BeginsWithNoCase(std::u16string_view text, std::u16string_view name)
{
    if (text.size() < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (WideToUpperAscii(text[i]) != name[i])
            return false;
    return true;
}

// The range test comes before the cast, which would cut U+0141 down to 0x41, the letter A.
int HexDigitOf(char16_t unit) { return unit < 0x80 ? platform::HexDigit(static_cast<char>(unit)) : -1; }

} // namespace

int32_t ParseColorName(std::u16string_view text)
{
    // No name here begins with another; a longer one that did would have to stand before the
    // shorter.
    for (const NamedColour& c : kNamedColours)
        if (BeginsWithNoCase(text, c.name))
            return c.colour;
    return -1;
}

int32_t ParseColorValue(std::u16string_view text)
{
    if (text.empty())
        return -1;
    if (text[0] == u'#') {
        int channels[3] = {};
        for (size_t i = 0; i < 6; ++i) {
            // A missing digit counts as a bad one, so "#12345" fails, while text after the sixth
            // digit is ignored.
            const int digit = i + 1 < text.size() ? HexDigitOf(text[i + 1]) : -1;
            if (digit < 0)
                return -1;
            channels[i / 2] = channels[i / 2] * 16 + digit;
        }
        // "#FF8000" gives 31, 16 and 0, joined as 0x7E00.
        return ((channels[0] / 8) << 10) | ((channels[1] / 8) << 5) | (channels[2] / 8);
    }
    if (!IsWideDigit(text[0]) && text[0] != u'-' && text[0] != u'+')
        return -1;
    // The copy supplies the terminating null that a view need not have.
    const std::u16string number(text);
    return WideToInt(number.c_str());
}
