#include "testkit/datakit/cliloc_writer.h"

#include <algorithm>

#include "testkit/datakit/iff_writer.h"

namespace datakit {

std::vector<uint8_t> BuildClilocFile(const std::vector<ClilocEntry>& entries)
{
    // The header is not interpreted by the reader; a version word and a count-like word fill it.
    std::vector<uint8_t> out = { 2, 0, 0, 0, 1, 0 };
    for (const ClilocEntry& e : entries) {
        size_t length = std::min<size_t>(e.utf8.size(), 0xFFFF);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(e.number >> (8 * i)));
        out.push_back(e.flag);
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.insert(out.end(), e.utf8.begin(), e.utf8.begin() + std::ptrdiff_t(length));
    }
    return out;
}

bool WriteClilocFile(const std::string& path, const std::vector<ClilocEntry>& entries)
{
    return WriteBytesToFile(path, BuildClilocFile(entries));
}

} // namespace datakit
