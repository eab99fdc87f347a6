#include "render/back_buffer.h"

#include <algorithm>

#include "render/dirty_rects.h"
#include "render/render_target.h"
#include "render/view_state.h"
#include "world/world_helpers.h"

namespace {
BackBufferState g_backBuffer;
} // namespace

BackBufferState& BackBuffer() { return g_backBuffer; }

BitmapHandle CreateBackBufferBitmap(int width, int height, uint16_t** pixels)
{
    if (pixels)
        *pixels = nullptr;
    if (width < 1 || height < 1 || width > platform::BackBuffer::kMaxSide || height > platform::BackBuffer::kMaxSide)
        return nullptr;
    auto bitmap = std::make_unique<BackBufferBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (pixels)
        *pixels = bitmap->pixels.data();
    return bitmap;
}

void DeleteBitmapObject(BitmapHandle& bitmap) { bitmap.reset(); }

void ReleaseBackBufferBitmap()
{
    BackBufferState& b = g_backBuffer;
    if (b.pixels.empty())
        return;
    ForgetRenderTargetIn(b.pixels.data(), static_cast<ptrdiff_t>(b.pixels.size()));
    b.pixels.clear();
    b.pixels.shrink_to_fit();
    b.drawOrigin = 0;
}

void CreateBackBuffer()
{
    BackBufferState& b = g_backBuffer;
    b.width = std::max(b.width, GetGameWindowWidth());
    b.height = std::max(b.height, GetGameWindowHeight());
    // The pixels are the bitmap's; a size the bitmap refuses leaves no pixels.
    const size_t count = b.width >= 1 && b.height >= 1 && b.width <= platform::BackBuffer::kMaxSide
            && b.height <= platform::BackBuffer::kMaxSide
        ? static_cast<size_t>(b.width) * static_cast<size_t>(b.height)
        : 0;
    // Made again at the size it has (a window restored from minimised, a resize that changed
    // nothing): the bitmap is kept rather than freed and made anew, and whatever drew into it
    // forgets it as it would a new one.
    const bool kept = count != 0 && b.pixels.size() == count;
    // Another size that the storage has room for (it held a larger bitmap before): the storage is
    // kept rather than freed and taken again, and cleared below.
    const bool reused = !kept && count != 0 && count <= b.pixels.capacity();
    if (kept || reused) {
        ForgetRenderTargetIn(b.pixels.data(), static_cast<ptrdiff_t>(b.pixels.size()));
        b.pixels.resize(count);
    } else {
        ReleaseBackBufferBitmap();
        if (count != 0)
            b.pixels.assign(count, 0);
    }
    b.drawOrigin = 0;
    GetDirtyRectState().fullRedraw = false;
    RequestFullRedraw();
    // The full redraw clears the picture; while a death fade holds it back, a bitmap in kept
    // storage is cleared here, as a new one starts.
    if ((kept || reused) && !GetDirtyRectState().fullRedraw)
        b.ClearPixels();
}

void CreateBackBuffer(int width, int height)
{
    g_backBuffer.width = width;
    g_backBuffer.height = height;
    CreateBackBuffer();
}

int32_t RingStart()
{
    const BackBufferState& b = g_backBuffer;
    const int64_t size = static_cast<int64_t>(std::max(b.width, 0)) * std::max(b.height, 0);
    if (size <= 0)
        return 0;
    const ViewDrawStateValues& view = ViewDrawState();
    int64_t start = static_cast<int64_t>(view.scrollStartY) * b.width + view.scrollStartX;
    if (start < 0 || start > size)
        start = ((start % size) + size) % size;
    return static_cast<int32_t>(start);
}

void SetRingStart(int32_t start)
{
    const int width = std::max(g_backBuffer.width, 1);
    ViewDrawState().scrollStartX = start % width;
    ViewDrawState().scrollStartY = start / width;
}

int32_t ScreenStart()
{
    const BackBufferState& b = g_backBuffer;
    const int64_t size = static_cast<int64_t>(std::max(b.width, 0)) * std::max(b.height, 0);
    if (size <= 0)
        return 0;
    int64_t d = RingStart() - (static_cast<int64_t>(b.viewOffsetY) * b.width + b.viewOffsetX);
    if (d < 0)
        d += size;
    if (d < 0 || d > size)
        d = ((d % size) + size) % size;
    return static_cast<int32_t>(d);
}

RenderTarget BackBufferTarget()
{
    BackBufferState& b = g_backBuffer;
    RenderTarget t;
    if (!b.HasPixels())
        return t;
    t.memory = b.StartOfPixels();
    t.size = b.PixelCount();
    t.origin = b.drawOrigin;
    t.pitch = b.width;
    t.clip = { 0, 0, b.width, b.height };
    return t;
}

std::vector<RingPiece> SplitAtRing(const platform::SurfaceRect& rect, int32_t start)
{
    std::vector<RingPiece> pieces;
    const int w = g_backBuffer.width, h = g_backBuffer.height;
    if (w <= 0 || h <= 0)
        return pieces;
    const int x0 = start % w, y0 = start / w;
    // Screen rows run on into the next memory row at column w - x0, and the memory wraps to its
    // first row at row h - y0 (one row earlier right of that column).
    const struct {
        platform::SurfaceRect quadrant;
        int originX, originY;
    } quadrants[] = {
        { { 0, 0, w - x0, h - y0 }, x0, y0 },
        { { w - x0, 0, w, h - y0 - 1 }, x0 - w, y0 + 1 },
        { { 0, h - y0, w - x0, h }, x0, y0 - h },
        { { w - x0, h - y0 - 1, w, h }, x0 - w, y0 + 1 - h },
    };
    for (const auto& q : quadrants) {
        const platform::SurfaceRect piece = q.quadrant.Intersect(rect);
        if (!piece.Empty())
            pieces.push_back({ piece, piece.left + q.originX, piece.top + q.originY });
    }
    return pieces;
}

namespace {

template <typename CopyRow> void ForEachScreenRow(const platform::SurfaceRect& rect, CopyRow copyRow)
{
    BackBufferState& b = g_backBuffer;
    if (!b.HasPixels())
        return;
    const platform::SurfaceRect cut = rect.Intersect({ 0, 0, b.width, b.height });
    for (const RingPiece& piece : SplitAtRing(cut, ScreenStart())) {
        const int count = piece.rect.Width();
        for (int y = piece.rect.top; y < piece.rect.bottom; ++y) {
            uint16_t* memory = b.pixels.data() + static_cast<ptrdiff_t>(piece.memoryY + (y - piece.rect.top)) * b.width
                + piece.memoryX;
            copyRow(memory, y - rect.top, piece.rect.left - rect.left, count);
        }
    }
}

} // namespace

void CopyScreenRectOut(const platform::SurfaceRect& rect, uint16_t* block, int pitch)
{
    if (!block)
        return;
    ForEachScreenRow(rect, [&](const uint16_t* memory, int row, int column, int count) {
        std::copy(memory, memory + count, block + static_cast<ptrdiff_t>(row) * pitch + column);
    });
}

void CopyScreenRectIn(const platform::SurfaceRect& rect, const uint16_t* block, int pitch)
{
    if (!block)
        return;
    ForEachScreenRow(rect, [&](uint16_t* memory, int row, int column, int count) {
        const uint16_t* from = block + static_cast<ptrdiff_t>(row) * pitch + column;
        std::copy(from, from + count, memory);
    });
}

namespace {

std::vector<platform::SurfaceView> ViewsFrom(const platform::SurfaceRect& rect, int32_t start)
{
    std::vector<platform::SurfaceView> views;
    BackBufferState& b = g_backBuffer;
    if (!b.HasPixels())
        return views;
    const platform::SurfaceView memory(b.StartOfPixels(), b.width, b.height, b.width * 2);
    for (const RingPiece& piece : SplitAtRing(rect, start)) {
        platform::SurfaceView view
            = memory.Subregion(piece.memoryX - piece.rect.left, piece.memoryY - piece.rect.top, b.width, b.height);
        view.SetClip(piece.rect);
        views.push_back(view);
    }
    return views;
}

} // namespace

std::vector<platform::SurfaceView> BackBufferScreenViews(const platform::SurfaceRect& rect)
{
    return ViewsFrom(rect, ScreenStart());
}

std::vector<platform::SurfaceView> GameViewViews(const platform::SurfaceRect& rect)
{
    return ViewsFrom(rect, RingStart());
}
