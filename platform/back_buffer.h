#pragma once
// The 16-bit back buffer the client draws into (RGB555 or RGB565, rows padded to 4 bytes) and a
// non-owning view of it with a clip rectangle. Every pixel access through a view is clipped, so a
// view never reaches outside the memory it was made from.

#include <cstdint>
#include <vector>

namespace platform {

enum class PixelFormat16 {
    Rgb555,
    Rgb565,
};

// Half-open rectangle: left <= x < right, top <= y < bottom.
struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right > left ? right - left : 0; }
    int Height() const { return bottom > top ? bottom - top : 0; }
    bool Empty() const { return Width() == 0 || Height() == 0; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    SurfaceRect Intersect(const SurfaceRect& o) const;
    SurfaceRect Offset(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    bool operator==(const SurfaceRect&) const = default;
};

class SurfaceView {
public:
    SurfaceView() = default;
    // A view of width x height pixels at `pixels`, rows `pitchBytes` apart (a whole number of
    // pixels, at least the width); clip = the whole view. Anything else makes an empty view.
    SurfaceView(uint16_t* pixels, int width, int height, int pitchBytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int PitchBytes() const { return pitchBytes_; }
    // The clip rectangle in this view's coordinates; always inside the view and the memory.
    SurfaceRect Clip() const { return clip_.Offset(-originX_, -originY_); }
    // Narrows or widens the clip to `rect`, never beyond the view's bounds or its parent's clip.
    void SetClip(const SurfaceRect& rect);

    // A view whose (0, 0) is this view's (x, y), w x h pixels, clipped by this view's clip. The
    // region may lie partly or wholly outside; what is outside is simply clipped away.
    SurfaceView Subregion(int x, int y, int width, int height) const;

    bool InClip(int x, int y) const { return clip_.Contains(x + originX_, y + originY_); }
    // The pixel's address, or null when (x, y) is outside the clip.
    uint16_t* PixelPtr(int x, int y) const;
    uint16_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint16_t colour) const;
    // Fills the part of `rect` (view coordinates) inside the clip.
    void FillRect(const SurfaceRect& rect, uint16_t colour) const;

    // For blitters that address pixels themselves: the memory the view was first made from, its
    // extent, and where the view's (0, 0) lies in it. The clip always lies inside that extent.
    uint16_t* Memory() const { return memory_; }
    int MemoryWidth() const { return bounds_.right; }
    int MemoryHeight() const { return bounds_.bottom; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }

private:
    uint16_t* At(int memoryX, int memoryY) const;

    uint16_t* memory_ = nullptr; // (0, 0) of the memory the view was first made from
    int pitchBytes_ = 0;
    int originX_ = 0, originY_ = 0; // the view's (0, 0) in memory coordinates
    int width_ = 0, height_ = 0;
    SurfaceRect bounds_; // the memory's extent in memory coordinates
    SurfaceRect clip_; // in memory coordinates, inside parentClip_
    SurfaceRect parentClip_; // the clip the view was made with; SetClip never widens beyond it
};

class BackBuffer {
public:
    // Replaces the buffer with a cleared one; false (and an empty buffer) when a side is not
    // between 1 and kMaxSide.
    bool Create(int width, int height, PixelFormat16 format);
    void Release();

    int Width() const { return width_; }
    int Height() const { return height_; }
    int PitchBytes() const { return pitchBytes_; }
    PixelFormat16 Format() const { return format_; }
    uint16_t* Pixels() { return pixels_.data(); }
    const uint16_t* Pixels() const { return pixels_.data(); }
    bool Empty() const { return pixels_.empty(); }

    SurfaceView View() { return SurfaceView(pixels_.data(), width_, height_, pitchBytes_); }
    void Clear(uint16_t colour = 0);

    static constexpr int kMaxSide = 8192;

private:
    std::vector<uint16_t> pixels_;
    int width_ = 0, height_ = 0, pitchBytes_ = 0;
    PixelFormat16 format_ = PixelFormat16::Rgb555;
};

} // namespace platform
