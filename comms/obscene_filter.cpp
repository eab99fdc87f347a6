#include "comms/obscene_filter.h"

namespace {

std::vector<std::u16string> g_words;

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool MatchesAt(const std::u16string& text, size_t at, const std::u16string& word)
{
    for (size_t k = 0; k < word.size(); ++k)
        if (FoldAscii(text[at + k]) != FoldAscii(word[k]))
            return false;
    return true;
}

}

void ReplaceObsceneWords(std::u16string& text)
{
    static constexpr char16_t kSymbols[] = u"!@#$%&*";
    for (const std::u16string& word : g_words) {
        if (word.empty() || word.size() > text.size())
            continue;
        for (size_t i = 0; i + word.size() <= text.size(); ++i) {
            if (!MatchesAt(text, i, word))
                continue;
            for (size_t k = 0; k < word.size(); ++k)
                text[i + k] = kSymbols[text[i + k] % 7];
            i += word.size() - 1;
        }
    }
}

void SetObsceneWords(std::vector<std::u16string> words)
{
    g_words = std::move(words);
}
