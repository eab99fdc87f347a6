#include "render/gump_composition.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/shared_random.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/spans.h"

namespace {

// Positions this far out draw nothing (as art placed there does).
constexpr int kFarOut = 1 << 24;

struct Size {
    int width = 0;
    int height = 0;
    bool Exists() const { return width > 0 && height > 0; }
};

Size SizeOf(int artId)
{
    Size s;
    GetGumpArtSize(artId, s.width, s.height);
    return s;
}

// The view with its clip narrowed to the rectangle.
platform::SurfaceView Narrowed(const platform::SurfaceView& view, const platform::SurfaceRect& rect)
{
    platform::SurfaceView v = view;
    v.SetClip(rect.Intersect(view.Clip()));
    return v;
}

void Draw(int artId, int x, int y, const platform::SurfaceView& image, SpanRoutine span = SpanCopyNonZero)
{
    DrawGumpArt(span, artId, x, y, image);
}

// Tiles the art over the area from its top-left corner, every tile clipped to the area. A missing art
// (a tile of size 0) draws nothing: it could never advance.
void Tile(int artId, const platform::SurfaceRect& area, const platform::SurfaceView& image,
    SpanRoutine span = SpanCopyNonZero)
{
    const Size s = SizeOf(artId);
    const platform::SurfaceRect visible = area.Intersect(image.Clip());
    if (!s.Exists() || visible.Empty())
        return;
    const platform::SurfaceView clipped = Narrowed(image, area);
    // Tiles keep their places counted from the area's corner; those wholly outside are not visited.
    const int firstX = area.left + (visible.left - area.left) / s.width * s.width;
    const int firstY = area.top + (visible.top - area.top) / s.height * s.height;
    for (int y = firstY; y < visible.bottom; y += s.height)
        for (int x = firstX; x < visible.right; x += s.width)
            DrawGumpArt(span, artId, x, y, clipped);
}

int RandomBelow(int limit)
{
    if (limit <= 1)
        return 0;
    const int value = (NextSharedRandom() << 15) | NextSharedRandom();
    return value % limit;
}

// Places the two pieces of an ornament pair along an edge of length L: the first at a random place,
// the second at a random place at least 10 pixels clear of it on either side. (Where both sides are
// too narrow for the second piece, the first moves to the start of the edge, where there is always
// room.) Gives the two positions counted from the edge's start.
std::pair<int, int> PlaceOrnaments(int length, int extent1, int extent2)
{
    int p1 = 10 + RandomBelow(length - extent1 - 20);
    const int last2 = length - extent2 - 11; // the highest start of the second piece
    int leftEnd = p1 - extent2 - 10; // the second piece ends 10 before the first
    int rightStart = p1 + extent1 + 10; // or starts 10 after it
    if (leftEnd < 10 && rightStart > last2) {
        p1 = 10;
        leftEnd = p1 - extent2 - 10;
        rightStart = p1 + extent1 + 10;
    }
    const int leftCount = std::max(0, leftEnd - 10 + 1);
    const int rightCount = std::max(0, last2 - rightStart + 1);
    const int pick = RandomBelow(leftCount + rightCount);
    const int p2 = pick < leftCount ? 10 + pick : rightStart + (pick - leftCount);
    return { p1, p2 };
}

// The ornament pairs of the frame in the rectangle: top, bottom, left, right; a pair is drawn only
// when both pieces exist and they fit the edge with 80 pixels to spare.
void DrawOrnaments(const platform::SurfaceRect& r, int first, const platform::SurfaceView& image)
{
    const platform::SurfaceView clipped = Narrowed(image, r);
    struct Pair {
        int a;
        bool horizontal;
        bool farSide;
    };
    for (const Pair& pair : { Pair { first + 11, true, false }, Pair { first + 17, true, true },
             Pair { first + 13, false, false }, Pair { first + 15, false, true } }) {
        const Size s1 = SizeOf(pair.a);
        const Size s2 = SizeOf(pair.a + 1);
        if (!s1.Exists() || !s2.Exists())
            continue;
        const int length = pair.horizontal ? r.Width() : r.Height();
        const int e1 = pair.horizontal ? s1.width : s1.height;
        const int e2 = pair.horizontal ? s2.width : s2.height;
        if (e1 + e2 + 80 >= length)
            continue;
        const auto [p1, p2] = PlaceOrnaments(length, e1, e2);
        const int pos[2] = { p1, p2 };
        const Size sizes[2] = { s1, s2 };
        for (int i = 0; i < 2; ++i) {
            const Size& s = sizes[i];
            int x, y;
            if (pair.horizontal) {
                x = r.left + pos[i];
                y = pair.farSide ? r.bottom - s.height : r.top;
            } else {
                x = pair.farSide ? r.right - s.width : r.left;
                y = r.top + pos[i];
            }
            // Ornaments are copied whole: their transparent pixels are written too.
            Draw(pair.a + i, x, y, clipped, SpanCopy);
        }
    }
}

void DrawFrame(const platform::SurfaceRect& r, int first, const platform::SurfaceView& image, bool noOrnaments)
{
    if (r.Empty())
        return;
    const platform::SurfaceView clipped = Narrowed(image, r);
    Size piece[9];
    for (int i = 0; i < 9; ++i)
        piece[i] = SizeOf(first + i);
    Draw(first, r.left, r.top, clipped);
    if (!piece[1].Exists())
        return;
    Tile(first + 1, { r.left + piece[0].width, r.top, r.right - piece[2].width, r.top + piece[1].height }, clipped);
    Draw(first + 2, r.right - piece[2].width, r.top, clipped);
    Tile(first + 3, { r.left, r.top + piece[0].height, r.left + piece[3].width, r.bottom - piece[6].height }, clipped);
    Draw(first + 6, r.left, r.bottom - piece[6].height, clipped);
    Tile(
        first + 5, { r.right - piece[5].width, r.top + piece[2].height, r.right, r.bottom - piece[8].height }, clipped);
    Draw(first + 8, r.right - piece[8].width, r.bottom - piece[8].height, clipped);
    Tile(first + 7, { r.left + piece[6].width, r.bottom - piece[7].height, r.right - piece[8].width, r.bottom },
        clipped);
    Tile(first + 4,
        { r.left + piece[3].width, r.top + piece[1].height, r.right - piece[5].width, r.bottom - piece[7].height },
        clipped);
    if (!noOrnaments)
        DrawOrnaments(r, first, image);
}

uint16_t Lighten(uint16_t p) { return static_cast<uint16_t>(((p >> 1) & kHalveAfterShiftMask) + kHalveAfterShiftMask); }

// Lightens the image's pixels under the opaque pixels of one row of a piece placed at x.
void LightenUnderPiece(const GumpArtRecord& record, int row, int x, int y, const platform::SurfaceView& image)
{
    if (!record || row >= record.height)
        return;
    uint16_t decoded[kGumpRowBufferPixels];
    const int count = DecodeGumpArtRow(record, row, decoded);
    for (int c = 0; c < count; ++c)
        if (decoded[c] != 0)
            if (uint16_t* p = image.PixelPtr(x + c, y))
                *p = Lighten(*p);
}

// Visits the points of a line, both ends included.
template <typename Visit> void WalkLine(int x1, int y1, int x2, int y2, Visit visit)
{
    for (int v : { x1, y1, x2, y2 })
        if (v < -kFarOut || v > kFarOut)
            return;
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            visit(x1, y);
        return;
    }
    if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            visit(x, y1);
        return;
    }
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int length = alongX ? std::abs(dx) : std::abs(dy);
    const int step = (alongX ? dx : dy) > 0 ? 1 : -1;
    // The other coordinate in 16.16, its increment truncated toward zero.
    const int64_t increment = (static_cast<int64_t>(alongX ? dy : dx) * 65536) / length;
    int64_t other = static_cast<int64_t>(alongX ? y1 : x1) * 65536;
    int major = alongX ? x1 : y1;
    for (int i = 0; i <= length; ++i, major += step, other += increment) {
        const int minor = static_cast<int>(other >> 16);
        if (alongX)
            visit(major, minor);
        else
            visit(minor, major);
    }
}

} // namespace

GumpImage::GumpImage(int w, int h, uint16_t fill)
    : width(static_cast<uint16_t>(std::clamp(w, 0, 0xFFFF)))
    , height(static_cast<uint16_t>(std::clamp(h, 0, 0xFFFF)))
    , pixels(static_cast<size_t>(width) * height)
{
    // A new picture is nearly always transparent: the vector made it so, as bytes.
    if (fill != 0)
        Fill(fill);
}

void GumpImage::Clear()
{
    if (!pixels.empty())
        std::memset(pixels.data(), 0, pixels.size() * sizeof(uint16_t));
}

void GumpImage::Fill(uint16_t colour)
{
    if (colour == 0)
        Clear();
    else
        std::fill(pixels.begin(), pixels.end(), colour);
}

platform::SurfaceView GumpImage::View() { return platform::SurfaceView(pixels.data(), width, height, width * 2); }

uint16_t GumpImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

void TileGumpArt(int artId, const platform::SurfaceView& image)
{
    Tile(artId, { 0, 0, image.Width(), image.Height() }, image);
}

void TileGumpArtRect(int x, int y, int width, int height, int artId, const platform::SurfaceView& image, bool stipple)
{
    if (width <= 0 || height <= 0)
        return;
    Tile(artId, { x, y, x + width, y + height }, image, stipple ? SpanStipple : SpanCopyNonZero);
}

void TileGumpArtDown(int x, int y, int artId, const platform::SurfaceView& image, const platform::SurfaceRect& clip)
{
    const Size s = SizeOf(artId);
    if (!s.Exists())
        return;
    const platform::SurfaceView clipped = Narrowed(image, clip);
    for (int top = y; top < clip.bottom; top += s.height)
        Draw(artId, x, top, clipped);
}

void DrawGumpArtFrame(int first, const platform::SurfaceView& image, bool noOrnaments)
{
    DrawFrame({ 0, 0, image.Width(), image.Height() }, first, image, noOrnaments);
}

void DrawGumpArtFrameRect(
    int x, int y, int width, int height, int first, const platform::SurfaceView& image, bool noOrnaments)
{
    if (width <= 0 || height <= 0)
        return;
    DrawFrame({ x, y, x + width, y + height }, first, image, noOrnaments);
}

void DrawHorizontalGumpArtStrip(int first, const platform::SurfaceView& image)
{
    const Size left = SizeOf(first);
    const Size middle = SizeOf(first + 1);
    const Size right = SizeOf(first + 2);
    if (!left.Exists() || !middle.Exists() || !right.Exists())
        return;
    Draw(first, 0, 0, image);
    for (int x = left.width; x < image.Width() - right.width; x += middle.width)
        Draw(first + 1, x, 0, image);
    Draw(first + 2, image.Width() - right.width, 0, image);
}

void DrawVerticalGumpArtStrip(int first, int middleCount, const platform::SurfaceView& image, int top, int bottomMargin)
{
    if (top < -kFarOut || top > kFarOut || bottomMargin < -kFarOut || bottomMargin > kFarOut)
        return;
    const Size head = SizeOf(first);
    const int lastId = first + std::max(middleCount, 0) + 1;
    const Size last = SizeOf(lastId);
    const int lower = image.Height() - last.height - bottomMargin;
    Draw(first, 0, top, image);
    const Size firstMiddle = SizeOf(first + 1);
    if (middleCount <= 0 || !firstMiddle.Exists())
        return;
    auto middleX = [&](const Size& s) { return s.width < head.width ? (head.width - s.width) / 2 : 0; };
    // The pieces below the head may not reach past the lower limit: they are clipped one row below it.
    const platform::SurfaceView clipped = Narrowed(image, { 0, 0, image.Width(), lower + 1 });
    int y = top + head.height - 1; // one row of overlap with the head
    for (int t = 0; y < lower; t = (t + 1) % middleCount) {
        const Size s = SizeOf(first + 1 + t);
        if (!s.Exists())
            break;
        Draw(first + 1 + t, middleX(s), y, clipped);
        y += s.height;
    }
    Draw(lastId, last.width == head.width ? 0 : middleX(firstMiddle), lower - 1, image);
}

void HighlightGumpArtBar(int x, int y, int width, int first, const platform::SurfaceView& image)
{
    const GumpArtRecord left = GetGumpArtRecord(first);
    const GumpArtRecord right = GetGumpArtRecord(first + 1);
    const Size leftSize = SizeOf(first);
    const Size rightSize = SizeOf(first + 1);
    if (x < -kFarOut || x > kFarOut || y < -kFarOut || y > kFarOut || width > kFarOut)
        return;
    const int middle = width - leftSize.width - rightSize.width;
    const int middleStart = x + leftSize.width;
    // The middle's columns that lie inside the image.
    const int from = std::max(middleStart, 0);
    const int to = std::min(middleStart + middle, image.Width());
    for (int r = 0; r < leftSize.height; ++r) {
        LightenUnderPiece(left, r, x, y + r, image);
        for (int c = from; c < to; ++c)
            if (uint16_t* p = image.PixelPtr(c, y + r))
                *p = Lighten(*p);
        LightenUnderPiece(right, r, middleStart + middle - 1, y + r, image);
    }
}

void FillImageRect(int x1, int y1, int x2, int y2, uint16_t colour, const platform::SurfaceView& image)
{
    if (x2 < x1 || y2 < y1)
        return;
    // Callers pass the image's bounds or less; anything beyond them is cut.
    x2 = std::min(x2, image.Width());
    y2 = std::min(y2, image.Height());
    image.FillRect({ x1, y1, x2 + 1, y2 + 1 }, colour);
}

void DrawImageLine(int x1, int y1, int x2, int y2, uint16_t colour, const platform::SurfaceView& image)
{
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { image.SetPixel(x, y, colour); });
}

void DrawImageLineBlended(int x1, int y1, int x2, int y2, const platform::SurfaceView& image)
{
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (uint16_t* p = image.PixelPtr(x, y))
            *p = Lighten(*p);
    });
}

void CopyImageLine(
    int x1, int y1, int x2, int y2, const platform::SurfaceView& source, const platform::SurfaceView& target)
{
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (source.InClip(x, y))
            target.SetPixel(x, y, source.GetPixel(x, y));
    });
}
