#pragma once
// Span routines: each writes one decoded row piece of art into the target and decides how every
// source pixel combines with what is there. Every blitter takes one, so a draw call's look is the
// span it is given. Hue spans read the current hue (SetCurrentHue), blend spans the current blend
// table (SelectBlendTable); callers set both right before the draw call.

#include <cstdint>

// (destination pixels, source pixels, count); count may be 0.
using SpanRoutine = void (*)(uint16_t* dest, const uint16_t* src, int count);

// dest = src for every pixel, 0 included.
void SpanCopy(uint16_t* dest, const uint16_t* src, int count);
// dest = src where src is not 0 (the usual transparent copy).
void SpanCopyNonZero(uint16_t* dest, const uint16_t* src, int count);
// Every pixel: the current hue's colour at the source's red intensity; a hue above 2999 is hue 0.
void SpanHue(uint16_t* dest, const uint16_t* src, int count);
// Non-zero pixels hued; a source of 1 stays 1.
void SpanHueNonZero(uint16_t* dest, const uint16_t* src, int count);
// Grey pixels hued, others copied (0 included).
void SpanPartialHue(uint16_t* dest, const uint16_t* src, int count);
void SpanPartialHueNonZero(uint16_t* dest, const uint16_t* src, int count);
// 3/4 source + 1/4 destination.
void SpanTranslucent(uint16_t* dest, const uint16_t* src, int count);
void SpanTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count);
// 1/4 source + 3/4 destination.
void SpanTranslucentFaint(uint16_t* dest, const uint16_t* src, int count);
// 3/4 hued source + 1/4 destination.
void SpanHueTranslucent(uint16_t* dest, const uint16_t* src, int count);
void SpanHueTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count);
// Grey pixels: 3/4 hued + 1/4 destination; others copied.
void SpanPartialHueTranslucent(uint16_t* dest, const uint16_t* src, int count);
void SpanPartialHueTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count);
// Non-zero pixels: half destination, half source.
void SpanBlendHalf(uint16_t* dest, const uint16_t* src, int count);
// Every pixel through the current blend table.
void SpanBlendTable(uint16_t* dest, const uint16_t* src, int count);
// Every pixel: the current hue's colour at the source's green intensity.
void SpanHueByGreen(uint16_t* dest, const uint16_t* src, int count);
// The same blended with the destination through the current blend table.
void SpanHueByGreenBlended(uint16_t* dest, const uint16_t* src, int count);
// Every second non-zero pixel, starting at 0 or 1 by the stipple phase, which each call toggles:
// consecutive rows form a checkerboard.
void SpanStipple(uint16_t* dest, const uint16_t* src, int count);
// Blood-red pixels become the censored-blood colour darkened by their redness; others copied.
void SpanCensoredBlood(uint16_t* dest, const uint16_t* src, int count);
// The font span: 0 skipped, grey hued, others copied.
void SpanPartialHueFont(uint16_t* dest, const uint16_t* src, int count);

// The colour of hue `hue` at intensity 0..31 (hue numbers outside the table read hue 0).
uint16_t HueColour(int32_t hue, int intensity);
