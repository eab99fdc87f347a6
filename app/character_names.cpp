#include "app/character_names.h"

#include <iterator>
#include <string>

#include "app/wide_chars.h"

namespace {

// A name that begins with one of these (any case) is refused, even without a blank after it.
const char* const kReservedTitles[] = { "Lord", "Lady", "Seer", "Counselor", "Admin" };

// Reserved titles and ranks.
const char* const kRankWords[] = { "admin", "administrator", "gamemaster", "gm", "counselor", "seer", "moderator",
    "staff", "developer", "dev", "support", "system", "server", "official", "king", "queen", "prince", "princess",
    "emperor", "empress", "duke", "duchess", "baron", "baroness", "lord", "lady", "sir", "dame", "knight", "regent",
    "overseer", "guardian" };
// The game's makers and world.
const char* const kWorldWords[] = { "varnhold", "vhonline", "vhstaff", "vhteam", "vhsupport", "shardkeeper" };
// Offensive words.
const char* const kOffensiveWords1[]
    = { "ass", "arse", "bastard", "bitch", "bollocks", "bugger", "crap", "damn", "dick", "dildo", "douche", "fart",
          "fuck", "fucker", "jackass", "piss", "prick", "shit", "slut", "tit", "twat", "wank", "whore" };
const char* const kOffensiveWords2[] = { "asshole", "bullshit", "cock", "cunt", "dickhead", "dumbass", "goddamn",
    "horseshit", "idiot", "moron", "motherfucker", "nazi", "pedo", "penis", "porn", "pussy", "rapist", "retard",
    "scrotum", "shithead", "testicle", "vagina" };

static_assert(std::size(kRankWords) == 32 && std::size(kWorldWords) == 6 && std::size(kOffensiveWords1) == 23
    && std::size(kOffensiveWords2) == 22);

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (WideToLowerAscii(static_cast<unsigned char>(text[i]))
            != WideToLowerAscii(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// True when the word stands in the name as a whole word: at the start or after a separator, and
// at the end or before a separator. Every occurrence is examined, so a word that also appears
// inside a longer word earlier in the name is still found where it stands alone.
bool ContainsWholeWord(const std::string& name, const char* word)
{
    const size_t length = std::char_traits<char>::length(word);
    size_t from = 0;
    while (from < name.size()) {
        const int found = NarrowFindNoCase(word, name.c_str() + from);
        if (found < 0)
            return false;
        const size_t at = from + static_cast<size_t>(found);
        const size_t end = at + length;
        const bool startOk = at == 0 || IsNameSeparator(name[at - 1]);
        const bool endOk = end >= name.size() || IsNameSeparator(name[end]);
        if (startOk && endOk)
            return true;
        from = at + 1;
    }
    return false;
}

template <size_t N> bool ListRefuses(const std::string& name, const char* const (&words)[N])
{
    for (const char* word : words) {
        if (ContainsWholeWord(name, word))
            return true;
    }
    return false;
}

} // namespace

bool IsNameSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '\''; }

bool IsNameCharInvalid(char c) { return !IsLetter(c) && !IsNameSeparator(c); }

bool IsCharacterNameRejected(std::string_view name)
{
    if (name.empty() || !IsLetter(name[0]))
        return true;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsNameCharInvalid(name[i]))
            return true;
        if (i > 0 && IsNameSeparator(name[i]) && IsNameSeparator(name[i - 1]))
            return true;
    }
    for (const char* title : kReservedTitles) {
        if (StartsWithNoCase(name, title))
            return true;
    }
    const std::string text(name);
    return ListRefuses(text, kRankWords) || ListRefuses(text, kWorldWords) || ListRefuses(text, kOffensiveWords1)
        || ListRefuses(text, kOffensiveWords2);
}
