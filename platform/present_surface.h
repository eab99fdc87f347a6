#pragma once
// What a finished frame is copied to: a 16-bit picture surface that rectangles are uploaded into
// (or that is locked for linear copies) and then shown. The main window's presenter is one; tests
// use a recording one.

#include <cstdint>

#include "platform/back_buffer.h"

namespace platform {

class PresentSurface {
public:
    virtual ~PresentSurface() = default;
    // Makes the surface hold a width x height picture of the format; again after a loss.
    virtual bool SetSourceSize(int width, int height, PixelFormat16 format) = 0;
    // Copies rows into a rectangle of the surface; `pixels` points at the rectangle's first pixel.
    virtual bool Upload(const SurfaceRect& rect, const uint16_t* pixels, int pitchBytes) = 0;
    // Direct access to the surface's memory for linear copies; Unlock before Show.
    virtual bool Lock(uint16_t*& pixels, int& pitchBytes) = 0;
    virtual void Unlock() = 0;
    // Shows what was copied.
    virtual bool Show() = 0;
    // The surface's contents were lost (the display was taken away); SetSourceSize restores it.
    virtual bool Lost() const = 0;
};

} // namespace platform
