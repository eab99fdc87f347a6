#pragma once
// 16-bit pixels: the 5-5-5 colour arithmetic, the colour tables built once (grey, intensity,
// rotation, blend, palette) and the drawing state the span routines read (current hue, current
// blend table, stipple phase, back-buffer format).

#include <cstdint>
#include <span>

// Channel positions of the 5-5-5 colours every file, hue and setting uses. The colour arithmetic
// keeps them also when the back buffer is 5-6-5.
inline constexpr int kRedShift = 10;
inline constexpr int kGreenShift = 5;
// Each channel without its lowest bit, without its two lowest bits, and without its highest bit.
inline constexpr uint16_t kHalfMask = 0x7BDE;
inline constexpr uint16_t kQuarterMask = 0x739C;
inline constexpr uint16_t kHalveAfterShiftMask = 0x3DEF;

// (red / 8) << 10 | (green / 8) << 5 | blue / 8, from 8-bit channels.
uint16_t MakeColor16(int red, int green, int blue);

constexpr int RedOf(uint16_t p) { return (p >> kRedShift) & 31; }
constexpr int GreenOf(uint16_t p) { return (p >> kGreenShift) & 31; }
constexpr int BlueOf(uint16_t p) { return p & 31; }
constexpr uint16_t Rgb555(int red, int green, int blue)
{
    return static_cast<uint16_t>((red << kRedShift) | (green << kGreenShift) | blue);
}

// 5-5-5 to 5-6-5: red and green move up one bit, the new lowest green bit is 0, bit 15 is dropped.
constexpr uint16_t Convert555To565(uint16_t p) { return static_cast<uint16_t>((p & 0x001F) | ((p & 0x7FE0) << 1)); }
// The same for two pixels packed in one 32-bit word.
constexpr uint32_t Convert555To565Pair(uint32_t w) { return (w & 0x001F001Fu) | ((w & 0xFFE07FE0u) << 1); }

// Red, green and blue equal; the hue spans that hue partially recolour only these.
constexpr bool IsGreyPixel(uint16_t p) { return (p >> kGreenShift) == (p & 0x3FF); }

// 3/4 source + 1/4 destination, lowest bit set.
constexpr uint16_t Translucent(uint16_t dest, uint16_t src)
{
    return static_cast<uint16_t>(
        (((((dest & kQuarterMask) + (src & kQuarterMask)) >> 1) + (src & kHalfMask)) >> 1) | 1);
}
// 50 % of each, lowest bit set.
constexpr uint16_t BlendHalf(uint16_t dest, uint16_t src)
{
    return static_cast<uint16_t>((((dest & kHalfMask) + (src & kHalfMask)) >> 1) | 1);
}

// ---- Tables ------------------------------------------------------------------------------------

// 65536 entries: the 5-5-5 grey of the same brightness; entry 0 is 0.
const uint16_t* GreyTable();
// 65536 entries: (green + half the red + blue) / 3, an intensity 0..31 for hued drawing.
const uint8_t* IntensityTable();
// 256 entries each: cos and sin of i x 2 pi / 256 in 16.16, truncated toward zero.
const int32_t* CosTable();
const int32_t* SinTable();

enum BlendTableId {
    kBlendMultiply,
    kBlendAdd,
    kBlendAddPlusProduct,
    kBlendHalfAddPlusProduct,
    kBlendQuarterAddPlusProduct,
    kBlendDestMinusSource,
    kBlendSourceMinusDest,
    kBlendZero,
    kBlendTableCount
};
// 32 x 32 entries indexed [destination channel x 32 + source channel].
const uint16_t* GetBlendTable(BlendTableId id);
// Channel by channel through a blend table, reassembled at 5-5-5 positions.
inline uint16_t BlendThrough(const uint16_t* table, uint16_t dest, uint16_t src)
{
    return static_cast<uint16_t>((table[RedOf(dest) * 32 + RedOf(src)] << kRedShift)
        | (table[GreenOf(dest) * 32 + GreenOf(src)] << kGreenShift) | table[BlueOf(dest) * 32 + BlueOf(src)]);
}

// True when the low four bits of the render mode are 0: drawn without a blend table.
bool IsPlainBlendMode(int mode);
// Makes the blend table of a render mode current (see the mode table in the source).
void SelectBlendTable(int mode);
const uint16_t* CurrentBlendTable();

// ---- Palette -----------------------------------------------------------------------------------

// Reads palette.mul (768 bytes, 256 RGB triplets; missing or short leaves the rest zero), decides
// palette mode from the desktop depth and builds the grey table.
void LoadPalette();
void LoadPaletteFromBytes(std::span<const uint8_t> file);
// The 768 palette bytes.
std::span<const uint8_t, 768> GetPalette();
// Set when the desktop has 8 bits per pixel; the presenter then has to go through the palette.
bool IsPaletteMode();
// The palette's teardown.
void ReleasePalette();

// ---- Drawing state -----------------------------------------------------------------------------

// The hue number the hue spans use; callers set it right before the draw call.
void SetCurrentHue(int32_t hue);
int32_t GetCurrentHue();
// The stipple phase: 0 or all ones, toggled by every stipple span call.
uint32_t& StipplePhase();
// The back buffer's format: 5-6-5 or 5-5-5. Gump art and text convert to it as they draw. The
// client keeps the back buffer 5-5-5 (Use565 chooses the full-screen surface, which presentation
// converts to), so the colour arithmetic's fixed 5-5-5 constants always match it.
bool IsBackBuffer565();
void SetBackBuffer565(bool on);
// The settings reader's step before Use565: the colour arithmetic's constants (shifts 10 and 5, the
// half, quarter and halving masks) are the fixed 5-5-5 ones, and the back buffer stays 5-5-5.
void ResetDrawColourConstants();
