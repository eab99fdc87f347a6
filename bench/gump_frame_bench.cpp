// The gump layer's share of one frame with many windows open: every gump's update, then the redraw
// over the world (save the world under each window, draw back to front) and putting the world back.
// The present itself is measured by render_frame_bench; here there is no window to show it in.

#include <vector>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "app/utilities.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "render/view_state.h"

namespace {

// A window of its own pixels with a see-through corner, and a child control on it.
CGump* MakeWindow(int x, int y, int width, int height, uint16_t colour)
{
    CGump* window = CGump::CGumpWithGeometry(x, y, nullptr, nullptr, 1, width, height);
    GumpImage* frame = window->AllocateFrame(0, width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            frame->pixels[static_cast<size_t>(row) * width + column] = row + column < 12 ? 0 : colour;
    window->AddToParent(nullptr, 0);
    CGump* control = CGump::CGumpWithGeometry(10, 10, window, nullptr, 1, 40, 16);
    control->AllocateFrame(0, 40, 16)->pixels.assign(40 * 16, static_cast<uint16_t>(colour ^ 0x1F));
    control->AddToParent(window, 0);
    return window;
}

void BM_GumpFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = width * 3 / 4;
    const bool ownRegistry = GetObjectRegistry() == nullptr;
    if (ownRegistry)
        CreateObjectRegistry();
    GetMainWindowState().clientWidth = 800;
    GetMainWindowState().clientHeight = 600;
    GumpSystemStartup();
    RecreateBackBufferDC();
    BackBufferState& buffer = BackBuffer();
    for (size_t i = 0; i < buffer.pixels.size(); ++i)
        buffer.pixels[i] = static_cast<uint16_t>(i * 31);
    // Windows cascade over the screen, as containers opened one after another do.
    for (int i = 0; i < count; ++i)
        MakeWindow(
            (i * 37) % (800 - width), (i * 23) % (600 - height), width, height, static_cast<uint16_t>(0x4000 + i * 97));
    const GumpRect screen { 0, 0, buffer.width, buffer.height };
    for (auto _ : state) {
        UpdateGumps();
        RedrawGumps(screen, 1);
    }
    state.SetItemsProcessed(state.iterations() * count);
    GumpSystemShutdown();
    if (ownRegistry)
        DestroyObjectRegistry();
}
BENCHMARK(BM_GumpFrame)->Args({ 200, 120 })->Args({ 200, 64 })->Args({ 20, 240 })->Unit(benchmark::kMicrosecond);

} // namespace
