// One frame tick's drawing of an 800x600 back buffer in the main window with nothing dirty (the
// frame tick's path: the gumps' pass, the present lock, the texture upload, the copy and the
// present), to set beside the bare SDL calls of present_bench.

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "net/connection_registry.h"
#include "platform/display.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "world/world_helpers.h"

namespace {

void BM_RenderFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::MainWindow& window = GetMainWindow();
    SetGameWindowSize(800, 600);
    if (!platform::InitVideo() || !window.Create("render bench", 800, 600)) {
        state.SkipWithError("no video");
        return;
    }
    // The frame draws only while a game connection exists (as it always does once the pump ran).
    EnsureGameConnection();
    CreateBackBuffer(800, 600);
    BackBufferState& buffer = BackBuffer();
    for (size_t i = 0; i < buffer.pixels.size(); ++i)
        buffer.pixels[i] = static_cast<uint16_t>(i * 31);
    for (auto _ : state)
        RenderFrame();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(buffer.width) * buffer.height * 2);
    window.Destroy();
}
BENCHMARK(BM_RenderFrame);

} // namespace
