#include "data/hues.h"

#include <array>
#include <cstring>

#include "data/install_dir.h"
#include "data/le_bytes.h"

namespace {

constexpr size_t kHueEntrySize = 88;

std::array<HueEntry, kHueCount>& Table()
{
    static std::array<HueEntry, kHueCount> table {};
    return table;
}

void NormaliseColours()
{
    for (HueEntry& hue : Table())
        for (uint16_t& colour : hue.colours)
            if (colour == 0 || (colour & 0x8000))
                colour = 1;
}

}

void LoadHues()
{
    std::optional<std::vector<uint8_t>> file = data::ReadInstallFile("hues.mul");
    LoadHuesFromBytes(file ? std::span<const uint8_t>(*file) : std::span<const uint8_t>());
}

void LoadHuesFromBytes(std::span<const uint8_t> file)
{
    size_t at = 0;
    for (int i = 0; i < kHueCount; ++i) {
        if (i % 8 == 0)
            at += 4;
        if (at + kHueEntrySize > file.size())
            break;
        HueEntry& hue = Table()[static_cast<size_t>(i)];
        for (int c = 0; c < 32; ++c)
            hue.colours[c] = data::ReadU16(file, at + 2 * static_cast<size_t>(c));
        hue.startColour = data::ReadU16(file, at + 64);
        hue.endColour = data::ReadU16(file, at + 66);
        std::memcpy(hue.name, file.data() + at + 68, sizeof hue.name);
        at += kHueEntrySize;
    }
    NormaliseColours();
}

const HueEntry& GetHueEntry(int index)
{
    if (index < 0 || index >= kHueCount)
        index = 0;
    return Table()[static_cast<size_t>(index)];
}
