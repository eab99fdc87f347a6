// One frame's presentation of an 800x600 16-bit back buffer, side by side with the bare SDL calls
// doing the same job (texture upload, copy to the window, present).

#include <cstdlib>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/back_buffer.h"
#include "platform/display.h"
#include "platform/frame_presenter.h"
#include "render/back_buffer.h"
#include "render/present.h"

namespace {

// Times three ways of showing a picture in a hidden window: platform::FramePresenter, plain SDL
// texture calls, and the renderer's PresentFrame drawing through a FramePresenter. Each benchmark
// opens its own window, fills its pixels before the timed loop and destroys the window last. A
// window, presenter or texture that can't be had marks the run as skipped. The third benchmark
// works on the renderer's global back buffer, so it has to put that state back before it ends.
constexpr int kWidth = 800, kHeight = 600;

// Returns null when video can't start or SDL can't make the window; otherwise the caller owns the
// window and destroys it.
SDL_Window* OpenWindow()
{
    // Without a display the dummy driver's software renderer still measures the copies.
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The driver variable has to be set before this call, because SDL chooses its video driver
    // when video starts.
    if (!platform::InitVideo())
        return nullptr;
    return SDL_CreateWindow("present bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
}

void FillPattern(platform::BackBuffer& buffer)
{
    platform::SurfaceView view = buffer.View();
    // The largest value is 799 * 31 + 599 * 7 = 28962, so nothing wraps and the top bit stays
    // clear in both pixel formats.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            view.SetPixel(x, y, static_cast<uint16_t>(x * 31 + y * 7));
}

void BM_PresentFrame(benchmark::State& state)
{
    SDL_Window* window = OpenWindow();
    if (!window) {
        state.SkipWithError("no video");
        return;
    }
    const auto format = state.range(0) ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555;
    platform::BackBuffer buffer;
    buffer.Create(kWidth, kHeight, format);
    FillPattern(buffer);
    {
        // The inner block destroys the presenter before the window it is attached to.
        platform::FramePresenter presenter;
        if (!presenter.Attach(window)) {
            state.SkipWithError("no renderer");
        } else {
            for (auto _ : state)
                benchmark::DoNotOptimize(presenter.Present(buffer));
            state.SetItemsProcessed(state.iterations());
            state.SetBytesProcessed(state.iterations() * int64_t(buffer.PitchBytes()) * kHeight);
        }
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->ArgName("rgb565");

void BM_BareSdlUpdateAndCopy(benchmark::State& state)
{
    SDL_Window* window = OpenWindow();
    if (!window) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    const Uint32 format = state.range(0) ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    // A missing renderer also leaves the texture null, so one check below covers both failures.
    SDL_Texture* texture
        = renderer ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight) : nullptr;
    if (!texture) {
        state.SkipWithError("no renderer");
    } else {
        platform::BackBuffer buffer;
        buffer.Create(kWidth, kHeight, platform::PixelFormat16::Rgb565);
        FillPattern(buffer);
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, buffer.Pixels(), buffer.PitchBytes());
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        state.SetItemsProcessed(state.iterations());
        state.SetBytesProcessed(state.iterations() * int64_t(buffer.PitchBytes()) * kHeight);
        SDL_DestroyTexture(texture);
    }
    // The renderer can exist without a texture, so it is released outside the branch, after any
    // texture made from it.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_BareSdlUpdateAndCopy)->Arg(0)->Arg(1)->ArgName("rgb565");

// The renderer's PresentFrame of an 800x600 ring through the same presenter: windowed with the
// ring at its start (one upload) or mid-buffer (four uploads), and full screen (two linear copies
// into the locked surface, converted for a 5-6-5 surface).
void BM_RenderPresentFrame(benchmark::State& state)
{
    SDL_Window* window = OpenWindow();
    if (!window) {
        state.SkipWithError("no video");
        return;
    }
    const bool ring = state.range(0) != 0, fullScreen = state.range(1) != 0;
    {
        platform::FramePresenter presenter;
        if (!presenter.Attach(window)) {
            state.SkipWithError("no renderer");
        } else {
            // The renderer keeps this pointer until it is cleared below, which must happen before
            // the presenter goes out of scope.
            SetPresentSurfaceForTest(&presenter);
            CreateBackBuffer(kWidth, kHeight);
            BackBufferState& buffer = BackBuffer();
            for (size_t i = 0; i < buffer.pixels.size(); ++i)
                buffer.pixels[i] = static_cast<uint16_t>(i * 31);
            // Row 123, column 456 (98856 pixels in) splits the picture both across and down, hence
            // the four uploads.
            SetRingStart(ring ? 123 * kWidth + 456 : 0);
            buffer.fullScreenActive = fullScreen;
            buffer.surfaceIs565 = fullScreen;
            for (auto _ : state)
                PresentFrame();
            state.SetItemsProcessed(state.iterations());
            state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 2);
            // These settings outlive the benchmark, so the next argument pair would inherit them
            // if they weren't reset.
            buffer.fullScreenActive = buffer.surfaceIs565 = false;
            SetRingStart(0);
            ReleaseBackBufferBitmap();
            SetPresentSurfaceForTest(nullptr);
        }
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_RenderPresentFrame)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->ArgNames({ "ring", "fullscreen565" });

} // namespace
