#pragma once
// The one 16-bit back buffer everything is drawn into. It is used as a ring: the game view's
// top-left pixel (the ring start) moves when the view scrolls, so scrolling moves no pixels, and
// presentation undoes the ring when it copies. The pixels are 5-5-5 (the setting Use565 chooses the
// full-screen surface's format; presentation converts).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/back_buffer.h"
#include "render/render_target.h"

// A 16-bit top-down bitmap in ordinary memory: the back buffer's pixels, and the cursor's bitmaps.
struct BackBufferBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};
using BitmapHandle = std::unique_ptr<BackBufferBitmap>;

struct BackBufferState {
    // The client area the buffer covers; never below the game view.
    int width = 640;
    int height = 480;
    // The bitmap's width x height pixels, row after row with no padding; empty while there is none.
    std::vector<uint16_t> pixels;
    // Where drawing's (0, 0) lies, as a pixel index from the first pixel: 0, or the ring start (or
    // the ring start less width x height) while a dirty rectangle is drawn. It may lie outside.
    ptrdiff_t drawOrigin = 0;
    // Where the game view's top-left lies on the screen.
    int viewOffsetX = 0;
    int viewOffsetY = 0;
    bool fullScreenActive = false;
    bool flipping = false;
    bool surfaceIs565 = false;

    // Pixels exist and match width x height (between a size change and the re-creation they do not,
    // and nothing is drawn or shown).
    bool HasPixels() const
    {
        return !pixels.empty() && static_cast<int64_t>(width) * height == static_cast<int64_t>(pixels.size());
    }
    int PixelCount() const { return HasPixels() ? static_cast<int>(pixels.size()) : 0; }
    // Every pixel black (0). Cleared as bytes, in one call: the checked builds check it once rather
    // than pixel by pixel.
    void ClearPixels()
    {
        if (!pixels.empty())
            std::memset(pixels.data(), 0, pixels.size() * sizeof(uint16_t));
    }
    uint16_t* StartOfPixels() { return pixels.data(); }
    uint16_t* EndOfPixels() { return pixels.data() + pixels.size(); }
};
BackBufferState& BackBuffer();

// Raises width and height to the game view, makes the bitmap and asks for a full redraw: a bitmap
// of that size already there is kept and cleared, any other is released first.
void CreateBackBuffer();
// Sets width and height, then creates the buffer as above.
void CreateBackBuffer(int width, int height);
// A width x height bitmap and its first pixel; null for a size outside 1..8192.
BitmapHandle CreateBackBufferBitmap(int width, int height, uint16_t** pixels);
// Frees the back buffer's bitmap and forgets its pixels.
void ReleaseBackBufferBitmap();
void DeleteBitmapObject(BitmapHandle& bitmap);

// The ring start: the memory index of game-view pixel (0, 0), 0 .. width x height. Kept as ring x and
// ring y in the view's draw state (ViewDrawState().scrollStartX/Y), which the world resets clear.
int32_t RingStart();
void SetRingStart(int32_t start);
// The memory index of screen pixel (0, 0): the ring start less the view offset, wrapped.
int32_t ScreenStart();

// The back buffer as a target for drawing in game-view coordinates from the current pixel pointer.
RenderTarget BackBufferTarget();
// Views of the back buffer in screen (or game-view) coordinates, one per piece of `rect` that lies
// wholly on one side of the ring's discontinuities (at most four), each clipped to its piece. Drawing
// through them lands where presentation shows it.
std::vector<platform::SurfaceView> BackBufferScreenViews(const platform::SurfaceRect& rect);
std::vector<platform::SurfaceView> GameViewViews(const platform::SurfaceRect& rect);
// The same pieces as rectangles with the memory position of their top-left pixel (x, y in the memory
// seen as width x height rows), for copies. `start` is the memory index of coordinate (0, 0).
struct RingPiece {
    platform::SurfaceRect rect;
    int memoryX;
    int memoryY;
};
std::vector<RingPiece> SplitAtRing(const platform::SurfaceRect& rect, int32_t start);
// Copies a screen rectangle of the ring out to a block of rows `pitch` pixels apart, or the block back
// in; block pixel (x - rect.left, y - rect.top) is screen pixel (x, y). Only what lies on the buffer is
// copied.
void CopyScreenRectOut(const platform::SurfaceRect& rect, uint16_t* block, int pitch);
void CopyScreenRectIn(const platform::SurfaceRect& rect, const uint16_t* block, int pitch);
