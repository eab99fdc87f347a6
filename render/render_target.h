#pragma once
// Where a blitter writes: a block of 16-bit pixel memory addressed linearly from an origin with a
// pitch, and a clip rectangle in target coordinates. The origin may lie outside the memory (the
// back buffer's ring puts the game view's top-left anywhere, and after the wrap before the memory's
// start); every row piece is cut to the clip and then to the memory, so a target never writes
// outside the memory it was made from.

#include <cstddef>
#include <cstdint>

#include "platform/back_buffer.h"

struct RenderTarget {
    uint16_t* memory = nullptr; // first pixel of the memory
    ptrdiff_t size = 0; // pixels in the memory
    ptrdiff_t origin = 0; // memory index of target pixel (0, 0)
    int pitch = 0; // pixels from one row to the next
    platform::SurfaceRect clip; // target coordinates

    bool Valid() const { return memory && size > 0 && pitch > 0; }

    // The pixels [x0, x1) of row y that lie inside the clip and the memory: narrows x0 and x1 and
    // gives the address of x0, or null when nothing of the piece remains.
    uint16_t* Row(int y, int& x0, int& x1) const
    {
        if (y < clip.top || y >= clip.bottom)
            return nullptr;
        if (x0 < clip.left)
            x0 = clip.left;
        if (x1 > clip.right)
            x1 = clip.right;
        if (x0 >= x1)
            return nullptr;
        const ptrdiff_t rowStart = origin + static_cast<ptrdiff_t>(y) * pitch;
        if (rowStart + x0 < 0)
            x0 = static_cast<int>(-rowStart);
        if (rowStart + x1 > size)
            x1 = static_cast<int>(size - rowStart);
        if (x0 >= x1)
            return nullptr;
        return memory + rowStart + x0;
    }
    // One pixel's address, or null outside the clip or the memory.
    uint16_t* At(int x, int y) const
    {
        int x0 = x, x1 = x + 1;
        return Row(y, x0, x1);
    }
    // The same target with the clip narrowed to `rect`.
    RenderTarget Clipped(const platform::SurfaceRect& rect) const
    {
        RenderTarget t = *this;
        t.clip = clip.Intersect(rect);
        return t;
    }
};

// Positions farther out than this draw nothing: no target or image is that large, and keeping
// positions small keeps every sum of a position and an image offset inside an int.
inline constexpr int kMaxDrawCoordinate = 1 << 24;
constexpr bool InDrawRange(int x, int y)
{
    return x > -kMaxDrawCoordinate && x < kMaxDrawCoordinate && y > -kMaxDrawCoordinate && y < kMaxDrawCoordinate;
}

// A target of `height` rows of `pitch` pixels at `pixels`, clipped to [0, pitch) x [0, height).
RenderTarget MakeRenderTarget(uint16_t* pixels, int pitch, int height);
// The view's memory, origin and clip: drawing at view coordinates lands where the view says.
RenderTarget MakeRenderTarget(const platform::SurfaceView& view);

// The target the static-art blitters draw into (DrawArt, DrawArtClipped).
void SetRenderTarget(const RenderTarget& target);
void SetRenderTarget(const platform::SurfaceView& view);
const RenderTarget& GetRenderTarget();
// Forgets the render target when it lies in the memory [memory, memory + size), which is going away.
void ForgetRenderTargetIn(const uint16_t* memory, ptrdiff_t size);
