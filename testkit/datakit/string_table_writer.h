#pragma once
// Writes language string tables (<table>.<code>) and the language list (langcode.iff) for the data kit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datakit {

struct StringTableContent {
    std::string code = "enu";
    std::string name {}; // the INFO table name
    int32_t charSize = 1; // 1: 8-bit texts, 2: UTF-16LE texts
    std::vector<std::u16string> texts {}; // 8-bit tables keep the low byte of each unit
    std::optional<int32_t> count {}; // the INFO count; the number of texts when unset
    std::vector<std::pair<int32_t, int32_t>> times {}; // TIME, when not empty
    std::vector<std::pair<int32_t, std::vector<int32_t>>> keys {}; // TKEY {index, keys}, when not empty
};
std::vector<uint8_t> BuildStringTableFile(const StringTableContent& table);

struct LanguageEntry {
    std::string code;
    uint32_t charset;
    std::string name;
    std::string region;
};
std::vector<uint8_t> BuildLanguageCodeFile(const std::vector<LanguageEntry>& languages);

} // namespace datakit
