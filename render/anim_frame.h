#pragma once
// Animation frames drawn straight from their run-length data: the coloured figure, its squashed
// shadow and the hit test. A run is a u32 header (bits 0-11 count, 12-21 signed y offset, 22-31
// signed x offset from the anchor) and count palette bytes; 0x7FFF7FFF ends the frame. Runs are
// read only inside the record: a run reaching past its end ends the frame.

#include <cstddef>
#include <cstdint>

#include "render/dirty_rects.h"
#include "render/render_target.h"

struct AnimFrameEntry;

// One frame as the drawing reads it.
struct AnimFrameView {
    const uint16_t* palette = nullptr; // 256 colours, 5-5-5
    const uint8_t* runs = nullptr;
    size_t runsLength = 0; // bytes from runs to the end of the record
    int centreX = 0;
    int centreY = 0;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return runs != nullptr && palette != nullptr; }
};
// A view of a frame the data layer answered; empty for null.
AnimFrameView MakeAnimFrameView(const AnimFrameEntry* entry);

// Hue word bits: the low 14 bits are the hue number (hue n is hue record n - 1; 0 keeps the
// palette), 0x8000 hues grey colours only, 0x4000 darkens what lies under instead.
inline constexpr uint16_t kHuePartialBit = 0x8000;
inline constexpr uint16_t kHueShadowBit = 0x4000;

// Draws the frame with its anchor at (anchorX, anchorY) of the target, in the target's clip.
void DrawAnimRuns(
    const RenderTarget& target, const AnimFrameView& frame, bool mirrored, uint16_t hue, int anchorX, int anchorY);
// The shadow: every second row of the frame, half height, leaning right as it rises, each pixel
// under it halved.
void DrawAnimShadowRuns(
    const RenderTarget& target, const AnimFrameView& frame, bool mirrored, int anchorX, int anchorY);

// The same with the anchor in scroll space, into the render target clipped to `clip`
// (game-area pixels).
void DrawAnimFrame(
    bool mirrored, uint16_t hue, int anchorX, int anchorY, const WorldRect& clip, const AnimFrameView& frame);
void DrawAnimFrameShadow(bool mirrored, int anchorX, int anchorY, const WorldRect& clip, const AnimFrameView& frame);

// The rectangle of a frame whose anchor is (anchorX, anchorY): the frame's box with one pixel of
// margin to the left and above, right and bottom exclusive; when the centre row is not negative the
// bottom is the anchor row.
WorldRect GetAnimFrameRect(const AnimFrameView& frame, bool mirrored, int anchorX, int anchorY);
// Grows `into` to cover `r` as well.
inline void UniteRect(WorldRect& into, const WorldRect& r)
{
    into.left = r.left < into.left ? r.left : into.left;
    into.top = r.top < into.top ? r.top : into.top;
    into.right = r.right > into.right ? r.right : into.right;
    into.bottom = r.bottom > into.bottom ? r.bottom : into.bottom;
}

// True when (pointX, pointY) lies on a pixel of one of the frame's runs; point and anchor in the
// same space.
bool HitTestAnimFrame(int pointX, int pointY, bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame);
