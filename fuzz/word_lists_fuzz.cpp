// Feeds arbitrary bytes to the loaders of the files a server may send or a player may swap in:
// the obscene-word list, the ignore list, the character data file and the speech keyword table.
// Every slot must stay terminated and inside its bounds, and a written list must read back as it
// was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/character_data.h"
#include "app/report.h"
#include "app/session.h"
#include "app/word_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetReportEcho(false);
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ParseObsceneWordList(bytes);
    const WordLists& lists = GetWordLists();
    if (lists.obsceneCount < 0 || lists.obsceneCount > kMaxObsceneWords)
        std::abort();
    for (int i = 1; i <= lists.obsceneCount; ++i) {
        if (lists.obsceneWords[i][kObsceneWordUnits - 1] != 0 || lists.obsceneWords[i][0] == 0)
            std::abort();
    }
    const std::string obscene = FormatObsceneWordList();
    const int words = lists.obsceneCount;
    ParseObsceneWordList(obscene);
    if (lists.obsceneCount != words || FormatObsceneWordList() != obscene)
        std::abort();

    ParseIgnoreList(bytes);
    if (lists.ignoreCount < 0 || lists.ignoreCount > kMaxIgnoreEntries)
        std::abort();
    for (int i = 1; i <= lists.ignoreCount; ++i) {
        if (std::memchr(lists.ignore[i].name, 0, kIgnoreNameBytes) == nullptr)
            std::abort();
    }
    const std::string ignore = FormatIgnoreList();
    ParseIgnoreList(ignore);
    if (FormatIgnoreList() != ignore)
        std::abort();

    CharacterData characterData;
    ParseCharacterData(bytes, characterData);
    ParseSpeechKeywords(data, size);
    return 0;
}
