/*
 * Draws clipped 16-bit pixels into memory that BackBuffer owns and SurfaceView only borrows. A
 * view keeps its clip in memory coordinates, so drawing calls shift by the origin, apply the clip
 * and only then form an address. Create and Release may free the pixels, so views taken earlier
 * must not be used afterwards.
 */
#include "platform/back_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

SurfaceRect SurfaceRect::Intersect(const SurfaceRect& o) const
{
    SurfaceRect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom) };
    // Disjoint spans 0..10 and 20..30 give left 20 and right 10; raising right to 20 leaves an
    // empty rectangle.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

SurfaceView::SurfaceView(uint16_t* pixels, int width, int height, int pitchBytes)
    : memory_(pixels)
    , pitchBytes_(pitchBytes)
    , width_(std::max(width, 0))
    , height_(std::max(height, 0))
{
    // An odd pitch would start rows in mid-pixel. Zero sizes empty the clip, which blocks pixel
    // access.
    if (!pixels || pitchBytes < width_ * 2 || pitchBytes % 2 != 0)
        width_ = height_ = 0;
    bounds_ = { 0, 0, width_, height_ };
    clip_ = bounds_;
    parentClip_ = bounds_;
}

void SurfaceView::SetClip(const SurfaceRect& rect)
{
    SurfaceRect own { originX_, originY_, originX_ + width_, originY_ + height_ };
    // bounds_ matters when a subregion hangs over the memory's edge, since its own rectangle then
    // reaches outside.
    clip_ = rect.Offset(originX_, originY_).Intersect(own).Intersect(bounds_).Intersect(parentClip_);
}

SurfaceView SurfaceView::Subregion(int x, int y, int width, int height) const
{
    SurfaceView sub = *this;
    sub.originX_ = originX_ + x;
    sub.originY_ = originY_ + y;
    sub.width_ = std::max(width, 0);
    sub.height_ = std::max(height, 0);
    SurfaceRect own { sub.originX_, sub.originY_, sub.originX_ + sub.width_, sub.originY_ + sub.height_ };
    // With a clip of 0..100 across and origin 0, Subregion at x = -10, width 30, spans -10..20 and
    // is clipped to 0..20.
    sub.clip_ = clip_.Intersect(own);
    sub.parentClip_ = sub.clip_;
    return sub;
}

uint16_t* SurfaceView::At(int memoryX, int memoryY) const
{
    // The pitch counts bytes but memoryX counts pixels. Nothing is checked here, so callers clip
    // first.
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(memory_) + static_cast<ptrdiff_t>(memoryY) * pitchBytes_)
        + memoryX;
}

uint16_t* SurfaceView::PixelPtr(int x, int y) const
{
    if (!InClip(x, y))
        return nullptr;
    return At(x + originX_, y + originY_);
}

uint16_t SurfaceView::GetPixel(int x, int y) const
{
    const uint16_t* p = PixelPtr(x, y);
    return p ? *p : 0;
}

void SurfaceView::SetPixel(int x, int y, uint16_t colour) const
{
    if (uint16_t* p = PixelPtr(x, y))
        *p = colour;
}

void SurfaceView::FillRect(const SurfaceRect& rect, uint16_t colour) const
{
    SurfaceRect r = rect.Offset(originX_, originY_).Intersect(clip_);
    // A colour of two equal bytes (black above all) is set as bytes, a row (or rows that lie end to
    // end) in one call: the checked builds check each call once rather than pixel by pixel.
    const bool bytes = (colour >> 8) == (colour & 0xFF);
    // Padded rows fail this test: width 3 is 6 bytes against a pitch of 8.
    if (bytes && r.left == 0 && r.Width() * 2 == pitchBytes_ && r.bottom > r.top) {
        std::memset(At(0, r.top), colour & 0xFF, static_cast<size_t>(pitchBytes_) * static_cast<size_t>(r.Height()));
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        if (bytes)
            std::memset(At(r.left, y), colour & 0xFF, static_cast<size_t>(r.Width()) * sizeof(uint16_t));
        else
            std::fill_n(At(r.left, y), r.Width(), colour);
    }
}

bool BackBuffer::Create(int width, int height, PixelFormat16 format)
{
    Release();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    // Rows are padded to 4 bytes, as a 16-bit device-independent bitmap's are.
    pitchBytes_ = (width * 2 + 3) & ~3;
    // Width 5 needs 10 bytes, padded to 12, so each row holds 6 pixels.
    pixels_.assign(static_cast<size_t>(pitchBytes_ / 2) * static_cast<size_t>(height), 0);
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}

void BackBuffer::Release()
{
    pixels_.clear();
    // clear() alone keeps the capacity.
    pixels_.shrink_to_fit();
    width_ = height_ = pitchBytes_ = 0;
}

void BackBuffer::Clear(uint16_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

} // namespace platform
