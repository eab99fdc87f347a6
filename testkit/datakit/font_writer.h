#pragma once
// The two font formats: fonts.mul (25 fonts of 16-bit glyphs for the characters 32 to 255) and the
// 1-bit Unicode font files (a 65536-entry offset table, then the glyphs), written from glyph
// descriptions; and the demo fonts, a small readable glyph set drawn in code.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

// One glyph of fonts.mul: width x height 16-bit pixels (0 transparent), row after row.
struct AsciiGlyphSpec {
    int width = 0;
    int height = 0;
    int yOffset = 0;
    std::vector<uint16_t> pixels;
};
// The glyphs of the characters 32 to 255 in order; a shorter list leaves the rest as width 0.
using AsciiFontSpec = std::vector<AsciiGlyphSpec>;
// fonts.mul: per font a present byte (0 for a font left out), then its 224 glyphs.
Bytes AsciiFontsFile(std::span<const std::optional<AsciiFontSpec>> fonts);

// One glyph of a Unicode font: height rows of ceil(width / 8) bytes, bit 7 of a row's first byte
// leftmost.
struct UnicodeGlyphSpec {
    int xOffset = 0;
    int yOffset = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};
// A Unicode font file: u32 offsets of the 65536 characters (0 for none), then the glyphs.
Bytes UnicodeFontFile(const std::map<char16_t, UnicodeGlyphSpec>& glyphs);

// A 1-bit picture as rows of '#' (set) and '.' (clear), all rows as wide as the first.
using Bitmap = std::vector<std::string>;
// The same picture as Unicode glyph bits.
UnicodeGlyphSpec UnicodeGlyphFromBitmap(const Bitmap& rows, int xOffset, int yOffset);
// The same picture as a fonts.mul glyph: set pixels in `ink`, the rest transparent.
AsciiGlyphSpec AsciiGlyphFromBitmap(const Bitmap& rows, int yOffset, uint16_t ink);

// ---- The demo fonts ------------------------------------------------------------------------------

// The characters the demo fonts draw: every printable ASCII character, a few Latin-1 letters and
// signs, a few Cyrillic letters and a few CJK characters (with the full stop and comma of CJK text).
std::vector<char16_t> DemoFontCharacters();
// The demo glyph of a character in the plain cell the fonts are made from: 11 rows (two above the
// capitals, seven from the capital top to the baseline, two below), as wide as the character needs;
// empty for a character the demo fonts lack.
Bitmap DemoGlyphCell(char16_t character);
// Row of the baseline in a demo cell, and the cell's height.
inline constexpr int kDemoCellBaseline = 8;
inline constexpr int kDemoCellHeight = 11;

// fonts.mul with all 25 fonts present: plain, bold, outlined and double-size cuts, grey where the
// font is hued partially (0, 1, 2, 3 and 7) and coloured elsewhere.
Bytes DemoAsciiFontsFile();
// unifont.mul (slot 0) or unifont<slot>.mul: fonts 0 to 2 place their glyphs for an 18-pixel line,
// fonts 3 to 6 at the line's top.
Bytes DemoUnicodeFontFile(int slot);
// Writes the seven Unicode font files. (fonts.mul is one of the required files.)
void WriteDemoUnicodeFonts(const InstallFolder& folder);

} // namespace datakit
