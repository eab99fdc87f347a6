#include "platform/frame_presenter.h"

#include <cstddef>

#include <SDL.h>

namespace platform {

void FramePresenter::Deleters::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void FramePresenter::Deleters::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

FramePresenter::FramePresenter() = default;
FramePresenter::~FramePresenter() { Detach(); }

bool FramePresenter::Attach(SDL_Window* window)
{
    Detach();
    if (!window)
        return false;
    // No vertical sync: the main loop paces frames itself and must not block in a present.
    // The render-driver hint (set when video starts) picks the renderer; any working one will do.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        return false;
    window_ = window;
    renderer_.reset(renderer);
    return true;
}

void FramePresenter::Detach()
{
    if (locked_)
        Unlock();
    texture_.reset();
    renderer_.reset();
    window_ = nullptr;
    width_ = height_ = 0;
}

bool FramePresenter::SetSourceSize(int width, int height, PixelFormat16 format)
{
    if (deviceLost_ && window_) {
        deviceLost_ = false;
        if (!Attach(window_))
            return false;
    }
    if (!renderer_ || width < 1 || height < 1)
        return false;
    if (texture_ && !lost_ && width == width_ && height == height_ && format == format_)
        return true;
    if (locked_)
        Unlock();
    texture_.reset();
    Uint32 sdlFormat = format == PixelFormat16::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    texture_.reset(SDL_CreateTexture(renderer_.get(), sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture_) {
        width_ = height_ = 0;
        return false;
    }
    // The picture keeps its size; the renderer scales it to the window, and SDL reports pointer
    // positions in picture coordinates.
    SDL_RenderSetLogicalSize(renderer_.get(), width, height);
    width_ = width;
    height_ = height;
    format_ = format;
    lost_ = false;
    return true;
}

bool FramePresenter::Upload(const SurfaceRect& rect, const uint16_t* pixels, int pitchBytes)
{
    if (!texture_ || locked_ || !pixels)
        return false;
    SurfaceRect r = rect.Intersect({ 0, 0, width_, height_ });
    if (r.Empty())
        return true;
    // Skip the rows and columns clipped away at the top and left.
    const uint8_t* first = reinterpret_cast<const uint8_t*>(pixels)
        + static_cast<ptrdiff_t>(r.top - rect.top) * pitchBytes + (r.left - rect.left) * 2;
    SDL_Rect sdlRect { r.left, r.top, r.Width(), r.Height() };
    return SDL_UpdateTexture(texture_.get(), &sdlRect, first, pitchBytes) == 0;
}

bool FramePresenter::Lock(uint16_t*& pixels, int& pitchBytes)
{
    if (!texture_ || locked_)
        return false;
    void* memory = nullptr;
    if (SDL_LockTexture(texture_.get(), nullptr, &memory, &pitchBytes) != 0)
        return false;
    pixels = static_cast<uint16_t*>(memory);
    locked_ = true;
    return true;
}

void FramePresenter::Unlock()
{
    if (!locked_)
        return;
    SDL_UnlockTexture(texture_.get());
    locked_ = false;
}

bool FramePresenter::Show()
{
    if (!texture_ || locked_)
        return false;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
    // Only a scaled picture leaves bars that need clearing; skipping the clear otherwise saves a
    // full-window fill per frame.
    if (outW != width_ || outH != height_) {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
    }
    if (SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) != 0)
        return false;
    SDL_RenderPresent(renderer_.get());
    return true;
}

bool FramePresenter::Present(const BackBuffer& buffer)
{
    if (buffer.Empty() || !SetSourceSize(buffer.Width(), buffer.Height(), buffer.Format()))
        return false;
    if (!Upload({ 0, 0, buffer.Width(), buffer.Height() }, buffer.Pixels(), buffer.PitchBytes()))
        return false;
    return Show();
}

} // namespace platform
