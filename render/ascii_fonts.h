#pragma once
// The 25 bitmap fonts of fonts.mul (16-bit glyphs for the characters 32 to 255) and the 8-bit text
// routines built on them: metrics, line breaks, wrapping with indent, caret positions and drawing
// with a hue, partial hue, shading and 5-6-5 output.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/back_buffer.h"

// Text arguments are 8-bit texts; each byte is one character (taken unsigned) and a zero byte ends
// the text early. Font numbers run from 0 to 24; any other number behaves like an absent font.
//
// Drawing writes into a 16-bit target through a clip rectangle given in the target's coordinates;
// the target's own clip narrows it further, so nothing is ever written outside the target. The y of
// a single line is its baseline row; a caller puts a line whose top is at t at y = t + baseline.
// A hue of 0 draws the glyphs' own colours; n > 0 hues with hue number n - 1.

inline constexpr int kAsciiFontCount = 25;
inline constexpr int kAsciiFirstChar = 32;
inline constexpr int kAsciiGlyphCount = 224;
// Wrapping and the ellipsis look at no more than this many characters of a text.
inline constexpr int kAsciiMaxWrapText = 255;
// DrawWideTextAsAscii takes no more than this many characters.
inline constexpr int kAsciiMaxWideText = 256;

// Start-up: forgets the fonts, reads fonts.mul through the file manager and builds the font table. A
// missing fonts.mul is fatal ("Cannot open 'fonts.mul'."). FreeAsciiFonts is its teardown.
void LoadAsciiFonts();
void FreeAsciiFonts();
// Builds the font table from the bytes of a fonts.mul. The file has no counts or offsets: fonts are
// read front to back; a glyph that reaches past the end of the file is skipped, and it and every
// glyph and font after it stay empty (width 0) or absent.
void LoadAsciiFontsFromBytes(std::span<const uint8_t> file);

bool IsAsciiFontLoaded(int font);
// True for a character 32..255 whose glyph in the font has a width.
bool AsciiFontHasGlyph(int font, int character);
// The glyph's width; 0 for an absent font or a character outside 32..255.
int GetAsciiGlyphWidth(int font, int character);

// Line metrics of a text: width = sum of the glyph widths; ascent = the largest (height - y offset),
// descent = the largest y offset, height = ascent + descent, baseline = ascent - 1 (characters below
// 32 count for nothing). False, and all 0, for an absent font.
bool MeasureAsciiText(int font, std::string_view text, int& width, int& height, int& baseline);
// Width of the first `count` characters.
int MeasureAsciiTextPrefix(int font, int count, std::string_view text);

// Draws one glyph with its baseline at y; returns its width, or 0 when nothing was drawn (a character
// outside 32..255, a glyph of width 0, an absent font, or a glyph not wholly inside the clip's left
// and right edges). Rows outside the clip's top and bottom are left out.
int DrawAsciiGlyph(int font, int x, int y, int hue, int character, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip);
// Draws the characters one after another and stops at the first one that draws nothing. An absent
// font shows the "Missing Font!" box once per font number (not on every frame) and draws nothing.
void DrawAsciiText(int x, int y, int font, int hue, std::string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip);
// As DrawAsciiText; a text reaching past clip.right loses characters from its end until it and three
// '.' fit, and the three '.' follow it.
void DrawAsciiTextEllipsis(int x, int y, int font, int hue, std::string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip);
// As DrawAsciiText for a 16-bit text of at most 256 characters, each taken as one character (only
// 32..255 have glyphs, so the first other character ends the drawing).
void DrawWideTextAsAscii(int x, int y, int font, int hue, std::u16string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip);

// -1 when the whole text fits the width; else the index of the last character before the last space
// (at index 2 or later) within the part that fits, or, without one, the index two before the
// character that overflowed (never below 0).
int FindAsciiLineBreak(int font, std::string_view text, int width);
// Draws the text wrapped to `width` with its first line's top at y: lines break at spaces (a word
// wider than the line is cut), the space at a break is dropped, and lines after the first start with
// `indent` spaces. Each line is left aligned at x or centred in the width; it is `lineHeight` high, or
// its own height when that is 0. Returns the total height.
int DrawAsciiTextWrapped(int x, int y, int font, int hue, std::string_view text, int width,
    const platform::SurfaceView& target, const platform::SurfaceRect& clip, int indent, int lineHeight, bool centred);
// The same wrapping without drawing: the widest line, the total height and the first line's baseline.
void MeasureWrappedAsciiText(
    int font, std::string_view text, int width, int& widest, int& totalHeight, int& firstBaseline, int indent);
// The caret position of character `index` in the text wrapped to `width` (no indent): x within its
// line, y the sum of the heights of the lines above. An index at or past the end gives the end of the
// last line; a dropped space gives the end of the line before it.
void GetWrappedAsciiCharPos(int font, int index, std::string_view text, int width, int& x, int& y);
// The number of leading characters whose running width stays below the width.
int CountAsciiCharsFitting(int font, std::string_view text, int width);
// The largest character count whose wrapped caret position lies at or left of maxX and at or above
// maxY (0 when none does).
int CountAsciiCharsInBox(int font, std::string_view text, int width, int maxX, int maxY);
