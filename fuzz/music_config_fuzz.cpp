// Feeds text to the digital music configuration reader: every entry it keeps is a non-empty token
// without blanks.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/digital_music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MusicTrackTable table;
    ParseMusicConfig(std::string_view(reinterpret_cast<const char*>(data), size), table);
    for (const auto& [track, files] : table) {
        if (files.empty())
            std::abort();
        for (const std::string& file : files)
            if (file.empty() || file.find(' ') != std::string::npos)
                std::abort();
    }
    return 0;
}
