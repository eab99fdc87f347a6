#pragma once
// Plain reference forms of the span routines and the art blitters: slow, one pixel at a time,
// channel by channel, written from the rules rather than for speed, so the fast forms can be
// checked against them pixel for pixel.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/back_buffer.h"
#include "render/spans.h"

namespace renderkit {

// Reference spans, one per span routine; each reads the same drawing state (current hue, blend
// table, stipple phase, censored-blood colour) as its fast form.
struct SpanPair {
    std::string name;
    SpanRoutine fast;
    SpanRoutine reference;
    bool perPixel; // the result of a pixel depends on that pixel only (not on the call's split)
};
const std::vector<SpanPair>& AllSpans();

// A decoded picture: every pixel of the image and whether a run covers it.
struct DecodedArt {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> covered;
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool Covered(int x, int y) const { return covered[static_cast<size_t>(y * width + x)] != 0; }
};

// Static art record decoded by walking it field by field; a read past the record ends the row (or,
// in the row table, the image).
DecodedArt DecodeStaticArt(std::span<const uint8_t> record);
// Land art: the stored diamond of 1012 pixels (a short record keeps what it holds).
DecodedArt DecodeLandArt(std::span<const uint8_t> record);
// Gump art: rows decoded up to min(width, 1024) pixels; runs past the record end the row.
DecodedArt DecodeGumpArt(std::span<const uint8_t> record, int width, int height);

// Draws covered pixels of `art` at (x, y) one pixel per span call, inside clip and the target's
// width x height (target: pitch = width).
void DrawDecoded(SpanRoutine span, const DecodedArt& art, int x, int y, const platform::SurfaceRect& clip,
    uint16_t* target, int width, int height, bool coveredOnly);
// The land drawing rule: rows 22..43 drop their first and last pixel.
bool LandPixelDrawn(int x, int y);
// An uncompressed image turned by orientation, one pixel per span call.
void BlitOrientedReference(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    int orientation, const platform::SurfaceRect& clip, uint16_t* target, int width, int height);

} // namespace renderkit
