#include "render/frame_stand_in.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/hook_trace.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "gump/cursor.h"
#include "gump/cursor_images.h"
#include "gump/gump_manager.h"
#include "net/connection_registry.h"
#include "render/dirty_rects.h"
#include "render/lighting.h"
#include "render/render_target.h"
#include "render/view_state.h"
#include "render/world_pass.h"
#include "world/world_helpers.h"
#include "world/world_store.h"

namespace {
uint64_t g_frames = 0;
} // namespace

void ScrollViewAndInvalidate(int, int)
{
    // Nothing is drawn into the back buffer yet, so the whole view is simply drawn again.
    RequestFullRedraw();
}

void RenderFrame()
{
    TraceHook("RenderFrame");
    ++g_frames;
    if (CurrentGameConnection())
        AdvanceDeathScreen();
    // The frame draws everything that was asked for, so the requests are used up.
    GetDirtyRectState().fullRedraw = false;
    BackBufferState& buffer = BackBuffer();
    // Until the dirty rectangles drive it, the world is drawn and lit whole every frame.
    if (CurrentGameConnection() && GetPlayer() && !buffer.pixels.empty()) {
        const int width = std::min(GetGameWindowWidth(), buffer.width);
        const int height = std::min(GetGameWindowHeight(), buffer.height);
        SetRenderTarget(MakeRenderTarget(buffer.pixels.data(), buffer.width, buffer.height));
        DrawWorldInRect({ 0, 0, width, height });
        ApplyLightingPass({ 0, 0, width, height });
    }
    RedrawGumps({ 0, 0, buffer.width, buffer.height }, 1);
}

void PresentFrame()
{
    platform::MainWindow& window = GetMainWindow();
    BackBufferState& buffer = BackBuffer();
    if (!window.Exists() || buffer.pixels.empty())
        return;
    std::lock_guard<platform::CriticalSection> hold(PresentLock());
    platform::FramePresenter& presenter = window.Presenter();
    const auto format = GetOptions().use565.value ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555;
    if (!presenter.SetSourceSize(buffer.width, buffer.height, format))
        return;
    // The picture without the cursor is kept, so the pointer timer can move the cursor over it.
    KeepPresentedFrame(buffer.pixels.data(), buffer.width, buffer.height);
    ComposeCursorIntoBackBuffer();
    if (presenter.Upload({ 0, 0, buffer.width, buffer.height }, buffer.pixels.data(), buffer.width * 2))
        presenter.Show();
    RemoveCursorFromBackBuffer();
}

bool EnterFullScreen()
{
    int width = 0, height = 0;
    if (std::sscanf(GetOptions().fullScreenRes.c_str(), "%dx%d", &width, &height) != 2 || width < 640 || height < 480
        || width > 8192 || height > 8192) {
        width = 640;
        height = 480;
    }
    platform::MainWindow& window = GetMainWindow();
    return window.EnterFullScreen(width, height) || window.EnterFullScreen(640, 480);
}

void LeaveFullScreen() { GetMainWindow().LeaveFullScreen(); }

uint64_t GetRenderedFrameCount() { return g_frames; }
bool IsFullRedrawPending() { return GetDirtyRectState().fullRedraw; }
