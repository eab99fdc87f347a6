/*
 * Combines rows of decoded 15-bit art pixels with the target by copying, hueing, blending or a mix
 * of these. Hue spans fetch the 32 colours of the current hue once per call and index them with
 * the red or green channel of the source, so the art's brightness picks the shade. Blend spans
 * then mix that colour, or the raw source, with what the target already holds. The hue and blend
 * table are read at the start of a call, and only the stipple phase is changed by one.
 */
#include "render/spans.h"

#include <cstring>

#include "app/options.h"
#include "data/hues.h"
#include "render/lighting.h"
#include "render/pixel_format.h"

// The loops below are written so that the compiler can turn them into vector code: the
// transparent forms read and write every destination pixel (keeping it where the source is 0)
// instead of branching around the store.

namespace {

// The 32 colours of the current hue. Hue numbers outside the table read hue 0.
const uint16_t* CurrentHueColours() { return GetHueEntry(GetCurrentHue()).colours; }

// The red channel as an intensity; bit 15 (set on some gump pixels) is not part of it.
inline int RedIntensity(uint16_t s) { return (s >> kRedShift) & 31; }

} // namespace

uint16_t HueColour(int32_t hue, int intensity) { return GetHueEntry(hue).colours[intensity & 31]; }

void SpanCopy(uint16_t* dest, const uint16_t* src, int count)
{
    // A negative count cast to size_t would become a huge length, so only positive counts reach
    // memcpy.
    if (count > 0)
        std::memcpy(dest, src, static_cast<size_t>(count) * sizeof(uint16_t));
}

void SpanCopyNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = src[i] ? src[i] : dest[i];
}

void SpanHue(uint16_t* dest, const uint16_t* src, int count)
{
    const int32_t hue = GetCurrentHue();
    // Numbers above 2999 become hue 0 here, before the lookup; the other hue spans pass the
    // current hue on as it is.
    const uint16_t* colours = GetHueEntry(hue > 2999 ? 0 : hue).colours;
    for (int i = 0; i < count; ++i)
        dest[i] = colours[RedIntensity(src[i])];
}

void SpanHueNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        // The red of a source of 1 is 0, so hueing it would give the hue's colour at intensity 0
        // instead of the stored 1.
        if (s == 1)
            dest[i] = 1;
        else if (s)
            dest[i] = colours[RedIntensity(s)];
    }
}

void SpanPartialHue(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        dest[i] = IsGreyPixel(s) ? colours[RedIntensity(s)] : s;
    }
}

void SpanPartialHueNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s)
            dest[i] = IsGreyPixel(s) ? colours[RedIntensity(s)] : s;
    }
}

void SpanTranslucent(uint16_t* dest, const uint16_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = Translucent(dest[i], src[i]);
}

void SpanTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    // The test for 0 is needed because blending with 0 would darken the destination rather than
    // leave it alone.
    for (int i = 0; i < count; ++i)
        dest[i] = src[i] ? Translucent(dest[i], src[i]) : dest[i];
}

void SpanTranslucentFaint(uint16_t* dest, const uint16_t* src, int count)
{
    // The arguments are swapped compared with SpanTranslucent: the second one gets three quarters
    // of the weight, here the destination.
    for (int i = 0; i < count; ++i)
        dest[i] = Translucent(src[i], dest[i]);
}

void SpanHueTranslucent(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i)
        dest[i] = Translucent(dest[i], colours[RedIntensity(src[i])]);
}

void SpanHueTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i)
        if (src[i])
            dest[i] = Translucent(dest[i], colours[RedIntensity(src[i])]);
}

void SpanPartialHueTranslucent(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        dest[i] = IsGreyPixel(s) ? Translucent(dest[i], colours[RedIntensity(s)]) : s;
    }
}

void SpanPartialHueTranslucentNonZero(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s)
            dest[i] = IsGreyPixel(s) ? Translucent(dest[i], colours[RedIntensity(s)]) : s;
    }
}

void SpanBlendHalf(uint16_t* dest, const uint16_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = src[i] ? BlendHalf(dest[i], src[i]) : dest[i];
}

void SpanBlendTable(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* table = CurrentBlendTable();
    for (int i = 0; i < count; ++i)
        dest[i] = BlendThrough(table, dest[i], src[i]);
}

void SpanHueByGreen(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    for (int i = 0; i < count; ++i)
        dest[i] = colours[GreenOf(src[i])];
}

void SpanHueByGreenBlended(uint16_t* dest, const uint16_t* src, int count)
{
    const uint16_t* colours = CurrentHueColours();
    const uint16_t* table = CurrentBlendTable();
    // The hue is applied first, so the blend table sees the hued colour and not the art's own.
    for (int i = 0; i < count; ++i)
        dest[i] = BlendThrough(table, dest[i], colours[GreenOf(src[i])]);
}

void SpanStipple(uint16_t* dest, const uint16_t* src, int count)
{
    uint32_t& phase = StipplePhase();
    // The phase is held by reference and flips between 0 and all ones. Phase 0 writes pixels 1, 3,
    // 5 and the next call 0, 2, 4. It flips even when count is 0 or the row is empty.
    const int first = phase ? 0 : 1;
    phase = ~phase;
    for (int i = first; i < count; i += 2)
        if (src[i])
            dest[i] = src[i];
}

void SpanCensoredBlood(uint16_t* dest, const uint16_t* src, int count)
{
    const auto colour = static_cast<uint16_t>(GetOptions().censoredBloodColor);
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        const int red = RedIntensity(s);
        // Red must exceed green and blue together: 20, 6, 5 passes (20 > 11), while the grey 10,
        // 10, 10 does not (10 against 20). A source of 0 fails too and is copied as 0.
        if (red > GreenOf(s) + BlueOf(s)) {
            const int darkness = 31 - red;
            dest[i] = Rgb555(
                Darken(darkness, RedOf(colour)), Darken(darkness, GreenOf(colour)), Darken(darkness, BlueOf(colour)));
        } else {
            dest[i] = s;
        }
    }
}

// Shares the loop of SpanPartialHueNonZero, so a change there also changes text.
void SpanPartialHueFont(uint16_t* dest, const uint16_t* src, int count) { SpanPartialHueNonZero(dest, src, count); }
