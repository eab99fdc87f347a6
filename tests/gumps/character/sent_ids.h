#pragma once
// The ids of the messages a test's sink caught, without the popup help's requests (0xB6) that
// hovering makes; those are dropped from the list too.

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> SentIds(std::vector<std::vector<uint8_t>>& sent)
{
    std::erase_if(sent, [](const std::vector<uint8_t>& m) { return m.empty() || m[0] == 0xB6; });
    std::vector<uint8_t> ids;
    for (const std::vector<uint8_t>& m : sent)
        ids.push_back(m[0]);
    return ids;
}
