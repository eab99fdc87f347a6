#pragma once
// Shows the 16-bit back buffer in the window through an SDL streaming texture of the same pixel
// format, scaled (aspect kept, bars black) when the window is larger than the picture.

#include <cstdint>
#include <memory>

#include "platform/back_buffer.h"
#include "platform/present_surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class FramePresenter final : public PresentSurface {
public:
    FramePresenter();
    ~FramePresenter() override;
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Makes a renderer for the window (accelerated when available, else software).
    bool Attach(SDL_Window* window);
    void Detach();
    bool Attached() const { return renderer_ != nullptr; }

    // Makes the texture match the picture's size and format; does nothing when they already do.
    bool SetSourceSize(int width, int height, PixelFormat16 format) override;
    int SourceWidth() const { return width_; }
    int SourceHeight() const { return height_; }

    // Copies rows into a rectangle of the texture; `pixels` points at the rectangle's first pixel.
    // The rectangle is clipped to the texture.
    bool Upload(const SurfaceRect& rect, const uint16_t* pixels, int pitchBytes) override;
    // Direct access to the texture's memory, for linear copies; Unlock before Show.
    bool Lock(uint16_t*& pixels, int& pitchBytes) override;
    void Unlock() override;
    // Draws the texture to the window and shows it.
    bool Show() override;

    // One frame: sizes the texture to the buffer, uploads all of it once and shows it.
    bool Present(const BackBuffer& buffer);

    // The renderer lost its textures, or with `device` the whole renderer (a device reset); the
    // next SetSourceSize makes them again, so the next Present uploads everything anew.
    void MarkLost(bool device = false)
    {
        lost_ = true;
        deviceLost_ = deviceLost_ || device;
    }
    bool Lost() const override { return lost_; }

private:
    struct Deleters {
        void operator()(SDL_Renderer* r) const;
        void operator()(SDL_Texture* t) const;
    };

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SDL_Renderer, Deleters> renderer_;
    std::unique_ptr<SDL_Texture, Deleters> texture_;
    int width_ = 0, height_ = 0;
    PixelFormat16 format_ = PixelFormat16::Rgb555;
    bool locked_ = false;
    bool lost_ = false;
    bool deviceLost_ = false;
};

} // namespace platform
