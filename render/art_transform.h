#pragma once
// Turned and stretched art: static art rotated by an angle (effects, item previews), the bounding
// box of a turned rectangle, and the textured, lit triangles of stretched land.

#include <cstdint>
#include <span>

#include "platform/back_buffer.h"
#include "render/art.h"

// Static art turned by angle x 2 pi / 256 (taken modulo 256): the `source` rectangle of the image is
// drawn at (x, y) of the render target, each destination pixel sampling the image turned about its
// centre. Only destination pixels inside the placed rectangle, the clip and the target are written,
// and only where the sampled pixel is not 0.
void DrawRotatedArt(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip);
// The same blended with what is there through the current blend table.
void DrawRotatedArtBlended(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip);
// The hue's colour at the pixel's intensity.
void DrawRotatedArtHued(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip, int hue);
// The hue's colour at the pixel's green, blended through the current blend table.
void DrawRotatedArtHuedBlended(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip, int hue);

// Where destination offset (u, v) of a rotated draw samples a W x H image, by the rotation rule.
void RotatedSamplePoint(int width, int height, int u, int v, int angle, int& sx, int& sy);

// Replaces the rectangle by the bounding box of its four corners turned about its centre.
void RotateRectBounds(int angle, platform::SurfaceRect& rect);

// One corner of a textured land triangle: screen position, texture corner 1-4 (1 top-left, 2 top-right,
// 3 bottom-right, 4 bottom-left) and darkness 0 (full light) to 31.
struct LandVertex {
    int x = 0;
    int y = 0;
    int corner = 1;
};

// A texture-mapped triangle lit by the darkness interpolated between its corners, drawn scan line by
// scan line in 20.12 fixed point into the target, clipped. The texture is S x S pixels with
// S = 64 << sizeClass (a shorter texture draws nothing). The grey form greys every texel first.
void DrawTexturedLandTriangle(const RenderTarget& target, std::span<const uint16_t> texture, int sizeClass,
    const LandVertex (&vertices)[3], const int (&darkness)[3], const platform::SurfaceRect& clip);
void DrawTexturedLandTriangleGrey(const RenderTarget& target, std::span<const uint16_t> texture, int sizeClass,
    const LandVertex (&vertices)[3], const int (&darkness)[3], const platform::SurfaceRect& clip);

// True when the land quad with corner heights z0..z3 is cut along its other diagonal.
bool IsLandQuadSplitOnOtherDiagonal(int z0, int z1, int z2, int z3);
