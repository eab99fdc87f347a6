/*
 * Draws static art turned about its centre and land triangles stretched from a square texture. The
 * four rotated forms share one loop that walks destination pixels, asks RotatedSamplePoint where
 * each comes from, and differs only in how the pixel is written. They draw into the current render
 * target and read the current blend table, so both must be set before the call, while the land
 * forms are handed their target. Both land forms share one scan-line filler that interpolates
 * position, texture coordinates and darkness down the edges and then across each row.
 */
#include "render/art_transform.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "render/lighting.h"
#include "render/pixel_format.h"
#include "render/spans.h"

namespace {

enum class RotatedWrite { Opaque, Blended, Hued, HuedBlended };

void DrawRotated(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip, int hue, RotatedWrite mode)
{
    const RenderTarget target = GetRenderTarget().Clipped(clip);
    if (!image || image.land || !target.Valid() || !InDrawRange(x, y) || source.Empty()
        || !InDrawRange(source.left, source.top) || !InDrawRange(source.right, source.bottom))
        return;
    // The placed rectangle keeps the source's unturned size, so parts of the art that turn out of
    // it are not drawn.
    const platform::SurfaceRect placed
        = platform::SurfaceRect { x, y, x + source.Width(), y + source.Height() }.Intersect(target.clip);
    const uint16_t* blend = CurrentBlendTable();
    const uint8_t* intensity = IntensityTable();
    for (int dy = placed.top; dy < placed.bottom; ++dy) {
        for (int dx = placed.left; dx < placed.right; ++dx) {
            int sx = 0, sy = 0;
            // Working back from destination to source gives each destination pixel one sample, so
            // turning leaves no holes. Offsets count from the unclipped x and y, so clipping does
            // not shift the picture.
            RotatedSamplePoint(image.width, image.height, source.left + (dx - x), source.top + (dy - y), angle, sx, sy);
            const uint16_t pixel = GetArtPixel(image, sx, sy);
            if (!pixel)
                continue;
            uint16_t* dest = target.At(dx, dy);
            if (!dest)
                continue;
            switch (mode) {
            case RotatedWrite::Opaque:
                *dest = pixel;
                break;
            case RotatedWrite::Blended:
                *dest = BlendThrough(blend, *dest, pixel);
                break;
            case RotatedWrite::Hued:
                *dest = HueColour(hue, intensity[pixel]);
                break;
            case RotatedWrite::HuedBlended:
                *dest = BlendThrough(blend, *dest, HueColour(hue, GreenOf(pixel)));
                break;
            }
        }
    }
}

// Texture coordinates of a corner of an S x S texture.
void CornerTexel(int corner, int size, int& u, int& v)
{
    // For size 64 the corners 1 to 4 give (0, 0), (63, 0), (63, 63) and (0, 63).
    u = (corner == 2 || corner == 3) ? size - 1 : 0;
    v = (corner == 3 || corner == 4) ? size - 1 : 0;
}

// The interpolated values along an edge or a scan line, all in 20.12.
struct EdgeValues {
    int64_t x, u, v, d;
};

EdgeValues Lerp(const EdgeValues& a, int ya, const EdgeValues& b, int yb, int y)
{
    // An edge without height has no rows to divide by, so its first end stands for it.
    if (yb == ya)
        return a;
    // With x going from 0 to 10 over 3 rows, the step is 40960 / 3 = 13653, and row 3 gets 40959,
    // which is column 9 and not 10.
    const int64_t rows = yb - ya, at = y - ya;
    // Stepped once per row: the per-row step is truncated first, as stepping accumulates it.
    return { a.x + (b.x - a.x) / rows * at, a.u + (b.u - a.u) / rows * at, a.v + (b.v - a.v) / rows * at,
        a.d + (b.d - a.d) / rows * at };
}

void DrawTriangle(const RenderTarget& target, std::span<const uint16_t> texture, int sizeClass,
    const LandVertex (&vertices)[3], const int (&darkness)[3], const platform::SurfaceRect& clip, bool grey)
{
    if (sizeClass < 0 || sizeClass > 1 || !target.Valid())
        return;
    const int size = 64 << sizeClass;
    if (texture.size() < static_cast<size_t>(size) * static_cast<size_t>(size))
        return;
    // One corner out of range drops the whole triangle.
    for (const LandVertex& v : vertices)
        if (!InDrawRange(v.x, v.y))
            return;
    int order[3] = { 0, 1, 2 };
    // Corners are ordered top to bottom through indices, so each keeps its own texture corner and
    // darkness. Corners at equal height stay in the caller's order.
    std::stable_sort(order, order + 3, [&](int a, int b) { return vertices[a].y < vertices[b].y; });
    EdgeValues values[3];
    int ys[3];
    for (int i = 0; i < 3; ++i) {
        const LandVertex& v = vertices[order[i]];
        int u = 0, t = 0;
        CornerTexel(v.corner, size, u, t);
        values[i] = { int64_t { v.x } << 12, int64_t { u } << 12, int64_t { t } << 12,
            int64_t { std::clamp(darkness[order[i]], 0, 31) } << 12 };
        ys[i] = v.y;
    }
    const RenderTarget clipped = target.Clipped(clip);
    const uint16_t* greys = grey ? GreyTable() : nullptr;
    const int firstRow = std::max(ys[0], clipped.clip.top);
    // The last row is included, so triangles that share a horizontal edge both write it and the
    // later one wins.
    const int lastRow = std::min(ys[2], clipped.clip.bottom - 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        // The edge from the top to the bottom corner spans every row; the other side changes edge
        // at the middle corner. With a flat top, y is never below ys[1], so the lower edge is used
        // from the first row.
        EdgeValues left = Lerp(values[0], ys[0], values[2], ys[2], y);
        EdgeValues right
            = y < ys[1] ? Lerp(values[0], ys[0], values[1], ys[1], y) : Lerp(values[1], ys[1], values[2], ys[2], y);
        // The middle corner may lie on either side of the long edge. Swapping whole records moves
        // the texture and darkness values along with x, and keeps the divisor below at least 1.
        if (left.x > right.x)
            std::swap(left, right);
        const int xl = static_cast<int>(left.x >> 12), xr = static_cast<int>(right.x >> 12);
        // This is one over the row's pixel count in 12-bit fixed point: 64 pixels give 64, so a
        // difference of 32 texels (131072) steps by 2048, half a texel per pixel.
        const int64_t perPixel = 4096 / (xr - xl + 1);
        const int64_t du = ((right.u - left.u) * perPixel) >> 12, dv = ((right.v - left.v) * perPixel) >> 12,
                      dd = ((right.d - left.d) * perPixel) >> 12;
        int a = xl, b = xr + 1;
        uint16_t* dest = clipped.Row(y, a, b);
        if (!dest)
            continue;
        // The values start as many steps in as there are pixels between xl and a, so a row clipped
        // on its left shows the same texels as an unclipped one.
        int64_t u = left.u + du * (a - xl), v = left.v + dv * (a - xl), d = left.d + dd * (a - xl);
        for (int px = a; px < b; ++px, u += du, v += dv, d += dd) {
            // The clamp keeps the index inside the size x size texels checked for above.
            const int tu = std::clamp(static_cast<int>(u >> 12), 0, size - 1);
            const int tv = std::clamp(static_cast<int>(v >> 12), 0, size - 1);
            uint16_t texel = texture[static_cast<size_t>(tv * size + tu)];
            if (greys)
                texel = greys[texel];
            const int k = std::clamp(static_cast<int>(d >> 12), 0, 31);
            *dest++ = Rgb555(Darken(k, RedOf(texel)), Darken(k, GreenOf(texel)), Darken(k, BlueOf(texel)));
        }
    }
}

} // namespace

void RotatedSamplePoint(int width, int height, int u, int v, int angle, int& sx, int& sy)
{
    // The mask wraps any angle into the table, so -1 reads entry 255. The shifts by 16 below take
    // 65536 as 1.0.
    const int64_t c = CosTable()[angle & 255], s = SinTable()[angle & 255];
    // Y is flipped to point up, and flipped back for sy. In a 10 x 10 image, (7, 2) becomes X = 2,
    // Y = 3; with cosine 65536 and sine 0 it returns to (7, 2).
    const int64_t X = u - width / 2, Y = height / 2 - v;
    sx = static_cast<int>(width / 2 + ((X * c - Y * s) >> 16));
    sy = static_cast<int>(height / 2 - ((Y * c + X * s) >> 16));
}

void DrawRotatedArt(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip)
{
    DrawRotated(image, source, x, y, angle, clip, 0, RotatedWrite::Opaque);
}

void DrawRotatedArtBlended(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip)
{
    DrawRotated(image, source, x, y, angle, clip, 0, RotatedWrite::Blended);
}

void DrawRotatedArtHued(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip, int hue)
{
    DrawRotated(image, source, x, y, angle, clip, hue, RotatedWrite::Hued);
}

void DrawRotatedArtHuedBlended(const ArtImage& image, const platform::SurfaceRect& source, int x, int y, int angle,
    const platform::SurfaceRect& clip, int hue)
{
    DrawRotated(image, source, x, y, angle, clip, hue, RotatedWrite::HuedBlended);
}

void RotateRectBounds(int angle, platform::SurfaceRect& rect)
{
    const int64_t c = CosTable()[angle & 255], s = SinTable()[angle & 255];
    // Widening to 64 bits before subtracting keeps the extent of a very large rectangle from
    // overflowing.
    const int64_t cx = rect.left + ((int64_t { rect.right } - rect.left) >> 1);
    const int64_t cy = rect.top + ((int64_t { rect.bottom } - rect.top) >> 1);
    int64_t minX = 9999, minY = 9999, maxX = -9999, maxY = -9999;
    const int64_t corners[4][2] = { { rect.left, rect.top }, { rect.right, rect.top }, { rect.right, rect.bottom },
        { rect.left, rect.bottom } };
    for (const auto& corner : corners) {
        const int64_t dx = corner[0] - cx, dy = corner[1] - cy;
        // With cosine 0 and sine 65536, the rectangle (0, 0, 10, 20) has centre (5, 10); its
        // corner (0, 0) goes to (15, 15), and the box becomes (-5, 5, 15, 15).
        const int64_t px = cx + ((dx * c - dy * s) >> 16), py = cy - ((dy * c + dx * s) >> 16);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    // Clamping comes before the cast so that a result outside the int range stops at its limit and
    // does not wrap.
    const auto narrow = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    rect = { narrow(minX), narrow(minY), narrow(maxX), narrow(maxY) };
}

void DrawTexturedLandTriangle(const RenderTarget& target, std::span<const uint16_t> texture, int sizeClass,
    const LandVertex (&vertices)[3], const int (&darkness)[3], const platform::SurfaceRect& clip)
{
    DrawTriangle(target, texture, sizeClass, vertices, darkness, clip, false);
}

void DrawTexturedLandTriangleGrey(const RenderTarget& target, std::span<const uint16_t> texture, int sizeClass,
    const LandVertex (&vertices)[3], const int (&darkness)[3], const platform::SurfaceRect& clip)
{
    DrawTriangle(target, texture, sizeClass, vertices, darkness, clip, true);
}

// A tie counts as true, so a flat quad is cut on the other diagonal. Heights 0, 5, 2, 5 compare 0
// with 2 and give false.
bool IsLandQuadSplitOnOtherDiagonal(int z0, int z1, int z2, int z3) { return std::abs(z1 - z3) >= std::abs(z0 - z2); }
