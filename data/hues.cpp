/*
 * Keeps one table of hues for the whole program, filled from the bytes of hues.mul and read by
 * index. Colours are normalised as they are read, and the first load also repairs the entries its
 * file did not reach.
 */
#include "data/hues.h"

#include <array>
#include <cstring>

#include "data/install_dir.h"
#include "data/le_bytes.h"

namespace {

constexpr size_t kHueEntrySize = 88;

struct HueTable {
    std::array<HueEntry, kHueCount> entries {};
    // Set once every entry has been made safe; later loads only change the entries they read.
    bool normalised = false;
};

HueTable& Table()
{
    static HueTable table;
    return table;
}

uint16_t Normalised(uint16_t colour) { return colour == 0 || (colour & 0x8000) ? 1 : colour; }

}

void LoadHues() { LoadHuesFromBytes(data::MapInstallFile("hues.mul").Bytes()); }

void LoadHuesFromBytes(std::span<const uint8_t> file)
{
    HueTable& table = Table();
    size_t at = 0;
    for (int i = 0; i < kHueCount; ++i) {
        // Each group of eight entries follows 4 bytes that are skipped: entry 0 starts at 4, entry
        // 7 at 620 and entry 8 at 712.
        if (i % 8 == 0)
            at += 4;
        // A short file stops at its last whole entry; later entries keep what they held.
        if (at + kHueEntrySize > file.size())
            break;
        HueEntry& hue = table.entries[static_cast<size_t>(i)];
        for (int c = 0; c < 32; ++c)
            hue.colours[c] = Normalised(data::ReadU16(file, at + 2 * static_cast<size_t>(c)));
        hue.startColour = data::ReadU16(file, at + 64);
        hue.endColour = data::ReadU16(file, at + 66);
        // All 20 bytes are copied as they stand, so a full-length name has no NUL.
        std::memcpy(hue.name, file.data() + at + 68, sizeof hue.name);
        at += kHueEntrySize;
    }
    // Entries no file has reached yet are still all 0.
    if (!table.normalised) {
        for (HueEntry& hue : table.entries)
            for (uint16_t& colour : hue.colours)
                colour = Normalised(colour);
        table.normalised = true;
    }
}

const HueEntry& GetHueEntry(int index)
{
    if (index < 0 || index >= kHueCount)
        index = 0;
    return Table().entries[static_cast<size_t>(index)];
}
