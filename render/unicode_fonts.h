#pragma once
// The seven 1-bit Unicode fonts (unifont.mul, unifont1.mul .. unifont6.mul, mapped and read in
// place), the shared text style state, and the 16-bit text routines: measuring, CJK-aware wrapping,
// caret positions, drawing in one colour with italic, bold, underline and edge shading, highlighted
// ranges and the "..." cut.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/back_buffer.h"

// Texts are UTF-16 units, each one character; a zero unit ends a text early. Measuring and drawing
// use the current font and style. Drawing writes the colour unchanged (a 16-bit pixel value) into a
// target through a clip rectangle in the target's coordinates, narrowed further by the target's own
// clip. The y of a line is its top row: a glyph's top-left is (x + its x offset, y + its y offset).

inline constexpr int kUnicodeFontCount = 7;
// The width of a space until it is set.
inline constexpr int kDefaultUnicodeSpaceWidth = 8;
// A wrapped line is measured and drawn from at most this many characters.
inline constexpr int kUnicodeMaxLineText = 199;

// Style bits of the markup.
inline constexpr uint32_t kUnicodeItalicBits = 0x1048;
inline constexpr uint32_t kUnicodeBoldBits = 0x0B90;
inline constexpr uint32_t kUnicodeUnderlineBits = 0x10120;
inline constexpr uint32_t kUnicodeAlignRightBit = 0x4000;
inline constexpr uint32_t kUnicodeAlignCentreBit = 0x8000;

// Maps the font files once (a missing file leaves its slot empty) and sets the loaded flag. Every
// routine below loads on first use. UnloadUnicodeFonts is the teardown; after it the next use loads
// again.
void LoadUnicodeFonts();
void UnloadUnicodeFonts();
bool AreUnicodeFontsLoaded();
// Puts a font held in memory into a slot instead of its file (the caller keeps the bytes alive until
// UnloadUnicodeFonts); the slot's glyphs are read with the same bounds as a mapped file's.
void UseUnicodeFontBytes(int slot, std::span<const uint8_t> bytes);

// Selects a font 0..6. In Korean and Japanese (language indexes 1 and 2) fonts above 2 become font 0;
// a font that is not mapped (or a number outside 0..6) selects font 0.
void SelectUnicodeFont(int font);
int GetUnicodeFontIndex();
uint32_t GetUnicodeTextStyle();
bool GetUnicodeEdgeShading();
int GetUnicodeSpaceWidth();
// A width outside 1..20 shows "Unreasonable width of space character."; the width is stored anyway
// and used, bounded to -255..255.
void SetUnicodeSpaceWidth(int pixels);
void SetUnicodeEdgeShading(bool on);
// Saves the font and style (one level), sets the style and chooses the font from it: bit 0x2 font 2;
// else none of 0x0704 font 1; else font 0 (also when the chosen font is not mapped).
void PushUnicodeTextStyle(uint32_t style);
// Restores the saved font (with the language rule of SelectUnicodeFont) and style.
void PopUnicodeTextStyle();
// Style 0, with the saved level forgotten; the font stays.
void ResetUnicodeTextStyle();
bool IsUnicodeItalic();
bool IsUnicodeBold();
bool IsUnicodeUnderline();
bool IsUnicodeAlignRight();
bool IsUnicodeAlignCentre();

// The glyph of a character in the current font: its bitmap (rows of ceil(width / 8) bytes, bit 7 of a
// row's first byte leftmost), or null. A space has width = the space width, height 0 and no bitmap.
const uint8_t* GetUnicodeGlyph(char16_t character, int& xOffset, int& yOffset, int& width, int& height);
// True for a space or a character with a glyph.
bool HasUnicodeGlyph(char16_t character);
// Space: the space width; no glyph: 0; else x offset + width, +1 italic, +1 bold, +1 without edge shading.
int GetUnicodeCharAdvance(char16_t character);

int MeasureUnicodeTextWidth(std::u16string_view text);
// Width of the first `count` characters (0 for count <= 0).
int MeasureUnicodeTextPrefix(int count, std::u16string_view text);
// Width = the sum of the advances; height = 18 in fonts 0 to 2, else the height of the first
// character's glyph + 1 (for a leading space, a glyphless first character or an empty text: the glyph
// of '!'); third = 0.
void MeasureUnicodeText(std::u16string_view text, int& width, int& height, int& third);

void DrawUnicodeText(const platform::SurfaceView& target, std::u16string_view text, int x, int y, uint16_t colour,
    const platform::SurfaceRect& clip);
// Characters whose index lies in first..last are drawn in the highlight colour (-1, -1: none).
void DrawUnicodeTextHighlighted(const platform::SurfaceView& target, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip, uint16_t highlightColour, int first, int last);
// A text wider than clip.right - x is drawn while each character and "..." still fit, then up to
// three '.' take the next character places.
void DrawUnicodeTextEllipsis(const platform::SurfaceView& target, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip);

// The index of the first line's last character when the text is wrapped to `width`: breaks lie before
// a space or between two characters the CJK rule lets part (from index 2 on); a line feed or carriage
// return at index i gives i - 1 at once. -2 when no break is needed, or when not even the first
// character fits.
int FindUnicodeLineBreak(std::u16string_view text, int width);
// Wrapped text: each line ends at FindUnicodeLineBreak, one following space, line feed, carriage
// return (or carriage return and line feed) is dropped, and the rest is the last line. Lines are drawn
// one under the other (each as high as MeasureUnicodeText says), left aligned at x or centred in the
// width. third = 0.
void MeasureWrappedUnicodeText(std::u16string_view text, int width, int& widest, int& totalHeight, int& third);
void DrawWrappedUnicodeText(const platform::SurfaceView& target, int width, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip, bool centred);
void DrawWrappedUnicodeTextHighlighted(const platform::SurfaceView& target, int width, std::u16string_view text, int x,
    int y, uint16_t colour, const platform::SurfaceRect& clip, bool centred, uint16_t highlightColour, int first,
    int last);
// How many leading characters fit: the first must advance less than the width, then each next one
// less than what remains.
int CountUnicodeCharsFitting(std::u16string_view text, int width);
// The caret position of character `index` in the wrapped text: x within its line, y the sum of the
// heights of the lines above. An index at or past the end gives the end of the last line; a dropped
// break character gives the end of the line before it.
void GetWrappedUnicodeCharPos(int index, std::u16string_view text, int width, int& x, int& y);
// The largest count whose caret position lies at or left of maxX and at or above maxY (0 when none).
int CountUnicodeCharsInBox(std::u16string_view text, int width, int maxX, int maxY);
