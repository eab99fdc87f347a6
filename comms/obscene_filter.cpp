#include "comms/obscene_filter.h"

#include <cstring>
#include <string>

#include "app/wide_chars.h"
#include "app/word_lists.h"

namespace {

constexpr char16_t kMaskCharacters[] = u"!@#$%&*";

char16_t MaskFor(char16_t unit) { return kMaskCharacters[unit % 7]; }

} // namespace

void FilterObsceneWords(char16_t* text)
{
    if (!text)
        return;
    const WordLists& lists = GetWordLists();
    const int count
        = lists.obsceneCount < 0 ? 0 : (lists.obsceneCount > kMaxObsceneWords ? kMaxObsceneWords : lists.obsceneCount);
    for (int i = 1; i <= count; ++i) {
        const char16_t* word = lists.obsceneWords[i];
        const size_t length = WideLength(word);
        // An empty word would be found at every place and mask nothing.
        if (length == 0)
            continue;
        // The search goes on after each masked occurrence, so a word that masks to itself ends.
        for (char16_t* from = text;;) {
            const int at = WideFindNoCase(word, from);
            if (at < 0)
                break;
            char16_t* hit = from + at;
            for (size_t k = 0; k < length; ++k)
                hit[k] = MaskFor(hit[k]);
            from = hit + length;
        }
    }
}

void FilterObsceneWordsA(char* text)
{
    if (!text)
        return;
    // Sized to the text, so a text of any length is filtered whole and nothing is written past it.
    const size_t length = std::strlen(text);
    std::u16string wide(length, u'\0');
    for (size_t i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    FilterObsceneWords(wide.data());
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(LowByte(wide[i]));
}

void FilterObscenityInWideText(char16_t* text)
{
    if (!text)
        return;
    const size_t length = WideLength(text);
    std::string copy(length, ' ');
    for (size_t i = 0; i < length; ++i)
        copy[i] = text[i] < 128 ? static_cast<char>(text[i]) : ' ';
    FilterObsceneWordsA(copy.data());
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 128 && static_cast<char16_t>(static_cast<unsigned char>(copy[i])) != text[i])
            text[i] = static_cast<unsigned char>(copy[i]);
    FilterObsceneWords(text);
}
