#include "comms/obscene_filter.h"

#include "app/wide_chars.h"

namespace {
std::vector<std::u16string> g_words;
}

void ReplaceObsceneWords(char16_t* text)
{
    static constexpr char16_t kSymbols[] = u"!@#$%&*";
    if (!text)
        return;
    for (const std::u16string& word : g_words) {
        if (word.empty())
            continue;
        char16_t* from = text;
        for (int at; (at = WideFindNoCase(word.c_str(), from)) >= 0;) {
            char16_t* hit = from + at;
            for (size_t k = 0; k < word.size(); ++k)
                hit[k] = kSymbols[hit[k] % 7];
            from = hit + word.size();
        }
    }
}

void SetObsceneWords(std::vector<std::u16string> words) { g_words = std::move(words); }
