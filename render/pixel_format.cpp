/*
 * Supplies the colour lookup tables and the small shared state that drawing code reads while it
 * fills spans. The grey, intensity and blend tables are constants, the sine and cosine tables are
 * filled on first use, and LoadPalette brings the palette from disk. Hue, blend table, stipple
 * phase and back-buffer format are plain globals without a lock, so they have to be set before the
 * drawing that depends on them.
 */
#include "render/pixel_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/file_manager.h"
#include "platform/display.h"

namespace {

// The grey, intensity and blend tables are worked out by the compiler and are read-only data of the
// program, read from its file only where they are used: built at start-up they wrote 200 KB.
constexpr std::array<uint16_t, 65536> MakeGreyTable()
{
    std::array<uint16_t, 65536> grey {};
    for (uint32_t v = 1; v < 65536; ++v) {
        // The red term takes every bit above bit 10, so only 5-5-5 values give a real grey.
        uint32_t g = ((v >> 10) * 536 + ((v >> 5) & 31) * 104 + (v & 31) * 160) / 100;
        // The weights add up to 800, so after the division by 100 a level stands at eight times
        // its size and the shift brings it back: pure red gives 16616 / 100 = 166, then 20.
        g >>= 3;
        grey[v] = static_cast<uint16_t>((g << 10) | (g << 5) | g);
    }
    return grey;
}

constexpr std::array<uint8_t, 65536> MakeIntensityTable()
{
    std::array<uint8_t, 65536> intensity {};
    // Shifting by 11 leaves half the red, and the mask drops bit 15; white gives (31 + 15 + 31) /
    // 3 = 25, the largest entry.
    for (uint32_t v = 0; v < 65536; ++v)
        intensity[v] = static_cast<uint8_t>((((v >> 5) & 31) + ((v >> 11) & 15) + (v & 31)) / 3);
    return intensity;
}

using BlendTables = std::array<std::array<uint16_t, 32 * 32>, kBlendTableCount>;

constexpr BlendTables MakeBlendTables()
{
    BlendTables blend {};
    for (int d = 0; d < 32; ++d) {
        for (int s = 0; s < 32; ++s) {
            const size_t at = static_cast<size_t>(d * 32 + s);
            // The shift divides by 32, not 31, so multiplying by white lowers a nonzero channel by
            // one: 31 x 31 >> 5 = 30.
            const int product = (d * s) >> 5;
            blend[kBlendMultiply][at] = static_cast<uint16_t>(product);
            // The limits keep an entry within five bits, since BlendThrough joins the channels
            // without masking: 20 + 15 = 35 would spill into the next channel.
            blend[kBlendAdd][at] = static_cast<uint16_t>(std::min(d + s, 31));
            blend[kBlendAddPlusProduct][at] = static_cast<uint16_t>(std::min(d + s + product, 31));
            blend[kBlendHalfAddPlusProduct][at] = static_cast<uint16_t>(std::min(((d + s) >> 1) + product, 31));
            blend[kBlendQuarterAddPlusProduct][at] = static_cast<uint16_t>(std::min(((d + s) >> 2) + product, 31));
            blend[kBlendDestMinusSource][at] = static_cast<uint16_t>(std::max(d - s, 0));
            blend[kBlendSourceMinusDest][at] = static_cast<uint16_t>(std::max(s - d, 0));
            blend[kBlendZero][at] = 0;
        }
    }
    return blend;
}

constexpr std::array<uint16_t, 65536> kGreyTable = MakeGreyTable();
constexpr std::array<uint8_t, 65536> kIntensityTable = MakeIntensityTable();
constexpr BlendTables kBlendTables = MakeBlendTables();

struct TrigTables {
    std::array<int32_t, 256> cosine {};
    std::array<int32_t, 256> sine {};

    TrigTables()
    {
        for (int i = 0; i < 256; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / 256.0;
            cosine[static_cast<size_t>(i)] = static_cast<int32_t>(std::cos(angle) * 65536.0);
            sine[static_cast<size_t>(i)] = static_cast<int32_t>(std::sin(angle) * 65536.0);
        }
    }
};

const TrigTables& Trig()
{
    // Built on the first call, and only once even when several threads make it, so the pointers
    // handed out stay valid until exit.
    static const TrigTables tables;
    return tables;
}

std::array<uint8_t, 768> g_palette {};
bool g_paletteMode = false;
const uint16_t* g_currentBlend = nullptr;
int32_t g_currentHue = 0;
uint32_t g_stipplePhase = 0;
bool g_backBuffer565 = false;

} // namespace

uint16_t MakeColor16(int red, int green, int blue)
{
    // Inputs must lie in 0 to 255: a green of 256 becomes 32 and lands in red's lowest bit. (255,
    // 128, 0) gives 0x7E00.
    return static_cast<uint16_t>(((red / 8) << kRedShift) | ((green / 8) << kGreenShift) | (blue / 8));
}

const uint16_t* GreyTable() { return kGreyTable.data(); }
const uint8_t* IntensityTable() { return kIntensityTable.data(); }
const int32_t* CosTable() { return Trig().cosine.data(); }
const int32_t* SinTable() { return Trig().sine.data(); }

const uint16_t* GetBlendTable(BlendTableId id)
{
    if (id < 0 || id >= kBlendTableCount)
        id = kBlendZero;
    return kBlendTables[static_cast<size_t>(id)].data();
}

bool IsPlainBlendMode(int mode) { return (mode & 0xF) == 0; }

void SelectBlendTable(int mode)
{
    // Bit 3 selects multiply whatever the low bits say.
    BlendTableId id = kBlendMultiply;
    if ((mode & 0x8) == 0) {
        switch (mode & 0xF) {
        case 0:
            id = kBlendZero;
            break;
        case 2:
            id = kBlendAdd;
            break;
        case 3:
            id = kBlendAddPlusProduct;
            break;
        case 4:
            id = kBlendHalfAddPlusProduct;
            break;
        case 5:
            id = kBlendQuarterAddPlusProduct;
            break;
        case 6:
            id = kBlendDestMinusSource;
            break;
        case 7:
            id = kBlendSourceMinusDest;
            break;
        // Only mode 1 ends up here, as the test of bit 3 has already taken 8 to 15.
        default:
            id = kBlendMultiply;
            break;
        }
    }
    g_currentBlend = GetBlendTable(id);
}

const uint16_t* CurrentBlendTable()
{
    // Before any selection the multiply table stands in, so a blend span never reads a null table.
    return g_currentBlend ? g_currentBlend : GetBlendTable(kBlendMultiply);
}

void LoadPalette()
{
    std::array<uint8_t, 768> bytes {};
    size_t got = 0;
    if (FILE* file = FileManager::Open("palette.mul", "rb")) {
        got = FileManager::Read(bytes.data(), 1, bytes.size(), file);
        FileManager::Close(file);
    }
    // A missing file passes an empty span, which still clears the old palette.
    LoadPaletteFromBytes(std::span<const uint8_t>(bytes.data(), got));
    const auto facts = platform::GetDisplayFacts();
    g_paletteMode = facts && facts->bitsPerPixel == 8;
}

void LoadPaletteFromBytes(std::span<const uint8_t> file)
{
    // Cleared first, so that a short file leaves zeros and not older colours; bytes past 768 are
    // ignored.
    g_palette.fill(0);
    if (!file.empty())
        std::memcpy(g_palette.data(), file.data(), std::min(file.size(), g_palette.size()));
}

std::span<const uint8_t, 768> GetPalette() { return std::span<const uint8_t, 768>(g_palette); }
bool IsPaletteMode() { return g_paletteMode; }
// Only the mode is switched off; the palette bytes remain readable.
void ReleasePalette() { g_paletteMode = false; }

void SetCurrentHue(int32_t hue) { g_currentHue = hue; }
int32_t GetCurrentHue() { return g_currentHue; }
uint32_t& StipplePhase() { return g_stipplePhase; }
bool IsBackBuffer565() { return g_backBuffer565; }
void SetBackBuffer565(bool on) { g_backBuffer565 = on; }
// The shifts and masks are compile-time constants, so the format flag is all there is to reset.
void ResetDrawColourConstants() { g_backBuffer565 = false; }
