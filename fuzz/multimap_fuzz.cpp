// Feeds hostile multimap.rle bytes to the course map's land reader: the first 12 bytes choose the
// world rectangle and the picture's size (the server's 0x90 fields), the rest is the file. Every
// count stays inside the picture and the reader stops with the bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "app/report.h"
#include "gumps/character/course_map_land.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    if (size < 12)
        return 0;
    const auto word = [bytes](size_t at) { return int(bytes[at] | bytes[at + 1] << 8); };
    // The picture as the window cuts it (at most 1024 a side).
    const int width = word(8) % 1025, height = word(10) % 1025;
    // One picture for the process: the reader fills it anew for each input, and a fresh megabyte an
    // input (mapped and faulted in under AddressSanitizer) took most of each run.
    static std::vector<uint8_t> counts;
    CountMultiMapLand(std::span(bytes + 12, size - 12), word(0), word(2), word(4), word(6), width, height, counts);
    if (counts.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        __builtin_trap();
    return 0;
}
