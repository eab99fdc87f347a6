#pragma once
// The 3000-entry hue table read from hues.mul.

#include <cstdint>
#include <span>

struct HueEntry {
    uint16_t colours[32]; // RGB555 for the intensities 0 to 31
    uint16_t startColour;
    uint16_t endColour;
    char name[20];
};

constexpr int kHueCount = 3000;
// The hue of what the player sees greyed: hidden and dead figures, and everything while he is dead.
inline constexpr uint16_t kGreyHue = 995;

// Reads hues.mul, then makes every colour that is 0 or has bit 15 set into 1, so that no hue colour is
// transparent or outside RGB555 (also when the file is missing).
void LoadHues();
void LoadHuesFromBytes(std::span<const uint8_t> file);
// The entry of a table index; an index outside 0 to 2999 reads entry 0, as the hue spans do.
const HueEntry& GetHueEntry(int index);
