/*
 * Keeps the list of view rectangles that must be repainted, and scrolls the view by moving the
 * ring start instead of the pixels. InvalidateRect clips a rectangle to the view and cuts it where
 * the ring wraps; AddDirtyRect then stores just the parts not yet listed. A list that reaches its
 * limit turns into a full redraw, and from then on the fullRedraw flag makes further invalidations
 * and scrolls do nothing. All of this works on the shared g_dirty and on the back buffer's ring
 * start, so the order of steps matters when both change.
 */
#include "render/dirty_rects.h"

#include <algorithm>
#include <cstring>

#include "app/hook_trace.h"
#include "render/back_buffer.h"
#include "world/world_helpers.h"

namespace {

DirtyRectState g_dirty;

bool DeathFadeRunning() { return DeathFadeCounter() > 0; }

// Right and bottom edges are exclusive, so a rectangle that ends at 0 or starts at the view's
// width has no pixel in view.
bool OutsideView(const WorldRect& r, int viewWidth, int viewHeight)
{
    return r.left >= viewWidth || r.right <= 0 || r.top >= viewHeight || r.bottom <= 0;
}

// Rectangles that merely touch do not overlap. AddDirtyRect relies on this: the pieces it cuts
// touch the listed rectangle and must not match it again.
bool Overlap(const WorldRect& a, const WorldRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

DirtyRectState& GetDirtyRectState() { return g_dirty; }

void ResetDirtyRectState() { g_dirty = DirtyRectState {}; }

void InvalidateRect(const WorldRect* rect)
{
    if (rect)
        InvalidateRect(*rect);
}

bool InvalidationsIgnored() { return g_dirty.fullRedraw || DeathFadeRunning(); }

void InvalidateRect(const WorldRect& r)
{
    if (InvalidationsIgnored())
        return;
    // The counter and lastRect also record rectangles that turn out to lie outside the view.
    ++g_dirty.invalidateCount;
    g_dirty.lastRect = r;
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    if (OutsideView(r, viewWidth, viewHeight))
        return;
    const WorldRect c { std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, viewWidth),
        std::min(r.bottom, viewHeight) };

    // View pixel (x, y) lies at ring index ring start + y x W + x; the memory wraps at view index w.
    const BackBufferState& b = BackBuffer();
    const int64_t size = static_cast<int64_t>(b.width) * b.height;
    const int64_t w = size - RingStart();
    const int64_t first = static_cast<int64_t>(c.top) * b.width + c.left;
    const int64_t last = static_cast<int64_t>(c.bottom - 1) * b.width + c.right - 1;
    // When the first and last pixels lie on the same side of the wrap, the whole rectangle does
    // too and needs no cut. The width test comes first because the code below divides by it.
    if (b.width <= 0 || (first < w && last < w) || (first >= w && last >= w)) {
        AddDirtyRect(c);
        return;
    }
    // In row wy the columns left of wx come before the wrap and the rest after it. With a 640 x
    // 480 buffer and ring start 1290, w is 305910, so wx is 630 and wy is 477.
    const int wx = static_cast<int>(w % b.width), wy = static_cast<int>(w / b.width);
    // The wrap falls inside the columns, so the left part breaks one row lower than the right
    // part. Pieces that come out empty are dropped by AddDirtyRect.
    if (wx > c.left && wx < c.right) {
        AddDirtyRect({ c.left, c.top, wx, wy + 1 });
        AddDirtyRect({ wx, c.top, c.right, wy });
        AddDirtyRect({ wx, wy, c.right, c.bottom });
        AddDirtyRect({ c.left, wy + 1, wx, c.bottom });
    } else if (wx >= c.right) {
        AddDirtyRect({ c.left, c.top, c.right, wy + 1 });
        AddDirtyRect({ c.left, wy + 1, c.right, c.bottom });
    } else {
        AddDirtyRect({ c.left, c.top, c.right, wy });
        AddDirtyRect({ c.left, wy, c.right, c.bottom });
    }
}

void AddDirtyRect(const WorldRect& r)
{
    if (g_dirty.fullRedraw || OutsideView(r, GetGameWindowWidth(), GetGameWindowHeight()) || r.left >= r.right
        || r.top >= r.bottom)
        return;
    const int limit = g_dirty.multiPreviewRemoval ? kDirtyListCapacity : kDirtyListLimit;
    // If the full redraw is refused, as during a death fade, the list stays as it is and this
    // rectangle is lost.
    if (g_dirty.count >= limit) {
        RequestFullRedraw();
        return;
    }
    for (int i = 0; i < g_dirty.count; ++i) {
        // A copy, since the recursive calls below can rewrite the list.
        const WorldRect q = g_dirty.rects[static_cast<size_t>(i)];
        if (!Overlap(q, r))
            continue;
        // Only the parts of r outside q: the sides within the band both share, then the full-width
        // top and bottom.
        const int bandTop = std::max(r.top, q.top), bandBottom = std::min(r.bottom, q.bottom);
        // Each piece goes through the whole list again, which keeps the stored rectangles free of
        // overlap. For q {10, 10, 20, 20} and r {5, 5, 15, 15} the pieces are {5, 10, 10, 15} and
        // {5, 5, 15, 10}.
        if (r.left < q.left)
            AddDirtyRect({ r.left, bandTop, q.left, bandBottom });
        if (q.right < r.right)
            AddDirtyRect({ q.right, bandTop, r.right, bandBottom });
        if (r.top < q.top)
            AddDirtyRect({ r.left, r.top, r.right, q.top });
        if (q.bottom < r.bottom)
            AddDirtyRect({ r.left, q.bottom, r.right, r.bottom });
        return;
    }
    g_dirty.rects[static_cast<size_t>(g_dirty.count++)] = r;
}

void RequestFullRedraw()
{
    TraceHook("RequestFullRedraw");
    ++g_dirty.fullRedrawCount;
    BackBufferState& b = BackBuffer();
    if (g_dirty.fullRedraw || DeathFadeRunning() || !b.HasPixels())
        return;
    // With the ring start at 0 and the list emptied, the view goes in as one uncut rectangle. The
    // flag is set only after that, because InvalidateRect ignores calls once it is on.
    SetRingStart(0);
    g_dirty.count = 0;
    InvalidateRect(WorldRect { 0, 0, GetGameWindowWidth(), GetGameWindowHeight() });
    g_dirty.fullRedraw = true;
    b.ClearPixels();
}

void ClearBackgroundAndRedraw()
{
    // With the flag still on, RequestFullRedraw would return before clearing anything.
    g_dirty.fullRedraw = false;
    RequestFullRedraw();
}

namespace {

// Clears the pixels from index `from` to `to` (exclusive) that lie inside the buffer.
void ClearPixelRun(uint16_t* pixels, int64_t size, int64_t from, int64_t to)
{
    from = from < 0 ? 0 : from;
    to = to > size ? size : to;
    if (from < to)
        std::memset(pixels + from, 0, static_cast<size_t>(to - from) * sizeof(uint16_t));
}

// Fills a rectangle of ring coordinates (x from ring x, y from ring y, not wrapped) with 0. A row
// of it is one run of indices: the part past the end of the ring continues at its start, and what
// lies outside the ring (before it, or more than once round) is left alone.
void ClearRingStrip(const WorldRect& strip)
{
    BackBufferState& b = BackBuffer();
    const int64_t size = b.PixelCount();
    if (size <= 0 || strip.Empty())
        return;
    uint16_t* pixels = b.pixels.data();
    for (int y = strip.top; y < strip.bottom; ++y) {
        const int row = y >= b.height ? y - b.height : y;
        const int64_t first = static_cast<int64_t>(row) * b.width + strip.left;
        const int64_t end = static_cast<int64_t>(row) * b.width + strip.right;
        // In a 640 x 480 buffer, row 479 with columns 630 to 650 gives the run 307190 to 307210:
        // the first call clears up to the last pixel, the second clears pixels 0 to 9.
        ClearPixelRun(pixels, size, first, end);
        ClearPixelRun(pixels, size, first - size, end - size);
    }
}

} // namespace

void ScrollBackBuffer(int dx, int dy)
{
    if (g_dirty.fullRedraw)
        return;
    BackBufferState& b = BackBuffer();
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    const int64_t size = static_cast<int64_t>(b.width) * b.height;
    if (size <= 0)
        return;
    const int32_t start = RingStart();
    const int rx = start % b.width, ry = start / b.width;
    // The strips of the current view that reappear on the entering edges; no strip is wider or
    // taller than the view.
    const int sx = std::clamp(dx, -viewWidth, viewWidth), sy = std::clamp(dy, -viewHeight, viewHeight);
    // The side strips leave out the rows that the top or bottom strip already clears. All strips
    // use the old ring position, so they must be cleared before the start moves.
    const int top = ry + (sy < 0 ? -sy : 0), bottom = ry + viewHeight - (sy > 0 ? sy : 0);
    if (sy < 0)
        ClearRingStrip({ rx, ry, rx + viewWidth, ry - sy });
    if (sy > 0)
        ClearRingStrip({ rx, ry + viewHeight - sy, rx + viewWidth, ry + viewHeight });
    if (sx < 0)
        ClearRingStrip({ rx, top, rx - sx, bottom });
    if (sx > 0)
        ClearRingStrip({ rx + viewWidth - sx, top, rx + viewWidth, bottom });

    // Moving the picture right or down moves the start back: from 0 in a 640 x 480 buffer, dx 10
    // gives -10, which wraps to 307190. The modulo below handles scrolls longer than the whole
    // ring.
    int64_t moved = start - dx - static_cast<int64_t>(dy) * b.width;
    if (moved > size)
        moved -= size;
    else if (moved < 0)
        moved += size;
    if (moved < 0 || moved > size)
        moved = ((moved % size) + size) % size;
    SetRingStart(static_cast<int32_t>(moved));

    const auto shift = [](int v, int by, int high) {
        return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(v) + by, 0, high));
    };
    // Waiting rectangles move with the picture and still name the same buffer pixels, so they need
    // no new cut at the wrap. One pushed out of view becomes empty but keeps its place in the
    // list.
    for (int i = 0; i < g_dirty.count; ++i) {
        WorldRect& r = g_dirty.rects[static_cast<size_t>(i)];
        r = { shift(r.left, dx, viewWidth), shift(r.top, dy, viewHeight), shift(r.right, dx, viewWidth),
            shift(r.bottom, dy, viewHeight) };
    }
}

void ScrollViewAndInvalidate(int dx, int dy)
{
    // Scrolling comes first because it shifts the listed rectangles; strips added before it would
    // be shifted away from the edges they stand for.
    ScrollBackBuffer(dx, dy);
    if (g_dirty.fullRedraw)
        return;
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    if (dx < 0)
        InvalidateRect(WorldRect { viewWidth + dx, 0, viewWidth, viewHeight });
    else if (dx > 0)
        InvalidateRect(WorldRect { 0, 0, dx, viewHeight });
    // The row strip leaves out the columns already queued: in a 640 x 480 view, dx -10 and dy 5
    // queue {630, 0, 640, 480} and {0, 0, 630, 5}.
    const int left = dx > 0 ? dx : 0, right = dx < 0 ? viewWidth + dx : viewWidth;
    if (dy < 0)
        InvalidateRect(WorldRect { left, viewHeight + dy, right, viewHeight });
    else if (dy > 0)
        InvalidateRect(WorldRect { left, 0, right, dy });
}
