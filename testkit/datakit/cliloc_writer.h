#pragma once
// Writes cliloc files (6-byte header, then {u32 number, u8 flag, u16 length, UTF-8 text} records) for the data kit.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

struct ClilocEntry {
    uint32_t number;
    std::string utf8;
    uint8_t flag = 0;
};

// The file's bytes; texts longer than 65535 bytes are cut, as the length field cannot say more.
std::vector<uint8_t> BuildClilocFile(const std::vector<ClilocEntry>& entries);
bool WriteClilocFile(const std::string& path, const std::vector<ClilocEntry>& entries);

} // namespace datakit
