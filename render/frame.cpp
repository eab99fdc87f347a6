#include "render/frame.h"

#include <array>

#include "app/hook_trace.h"
#include "app/options.h"
#include "comms/speech_entry_line.h"
#include "gump/gump_manager.h"
#include "net/connection_registry.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/pixel_format.h"
#include "world/world_helpers.h"
#include "world/multi_target_preview.h"

namespace {

FrameHooks g_hooks;
uint64_t g_frames = 0;

constexpr int kDeathBarkStep = 16;
constexpr int kDeathFadeSteps = 32;
constexpr uint8_t kDeathChoiceAfterFade = 2;

// One step of the death fade over the game view, row by row from the ring start.
void DarkenGameView()
{
    BackBufferState& b = BackBuffer();
    const int64_t size = b.PixelCount();
    if (size <= 0)
        return;
    const int viewWidth = std::min(GetGameWindowWidth(), b.width),
              viewHeight = std::min(GetGameWindowHeight(), b.height);
    int64_t row = RingStart();
    for (int y = 0; y < viewHeight; ++y) {
        if (row >= size)
            row -= size;
        // A row that runs past the end of the memory goes on at its start.
        const int first = static_cast<int>(std::min<int64_t>(viewWidth, size - row));
        DarkenPixels(b.StartOfPixels() + row, first);
        DarkenPixels(b.StartOfPixels(), viewWidth - first);
        row += b.width;
    }
}

void StepDeathFade()
{
    DarkenGameView();
    int& counter = DeathFadeCounter();
    ++counter;
    if (counter == kDeathBarkStep && g_hooks.showCentredBark)
        g_hooks.showCentredBark("You are dead.", 3, 0);
    if (counter >= kDeathFadeSteps) {
        counter = 0;
        RequestFullRedraw();
        std::array<uint8_t, 2> message {};
        if (BuildDeathChoiceMessage(message, kDeathChoiceAfterFade) && CurrentGameConnection())
            SendGameMessage(message);
    }
}

} // namespace

FrameHooks& GetFrameHooks() { return g_hooks; }

void DarkenPixels(uint16_t* pixels, int count)
{
    if (!pixels)
        return;
    // Red, green and blue each at their own position; in 5-6-5 green is its upper five bits and its
    // lowest bit is cleared.
    const bool is565 = IsBackBuffer565();
    const int redShift = is565 ? 11 : 10, greenShift = is565 ? 6 : 5;
    for (int i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        int r = (p >> redShift) & 31, g = (p >> greenShift) & 31, b = p & 31;
        r -= r > 0;
        g -= g > 0;
        b -= b > 0;
        pixels[i] = static_cast<uint16_t>((r << redShift) | (g << greenShift) | b);
    }
}

void RenderDirtyRects()
{
    if (g_hooks.placeMultiPreview)
        g_hooks.placeMultiPreview();
    DirtyRectState& dirty = GetDirtyRectState();
    BackBufferState& b = BackBuffer();
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    const int64_t size = b.PixelCount();
    for (int i = 0; i < dirty.count; ++i) {
        const WorldRect& listed = dirty.rects[static_cast<size_t>(i)];
        const WorldRect r { std::max(listed.left, 0), std::max(listed.top, 0), std::min(listed.right, viewWidth),
            std::min(listed.bottom, viewHeight) };
        if (r.Empty() || size <= 0)
            continue;
        // The rectangle lies wholly before or wholly after the wrap, so one base addresses it.
        const int32_t start = RingStart();
        const bool afterWrap = static_cast<int64_t>(r.top) * b.width + r.left >= size - start;
        b.drawOrigin = afterWrap ? start - size : start;
        SetRenderTarget(BackBufferTarget().Clipped(r));
        if (g_hooks.drawWorldInRect)
            g_hooks.drawWorldInRect(r);
        const auto& light = GetOptions().coloredLighting ? g_hooks.applyColoredLighting : g_hooks.applyLighting;
        if (light)
            light(r);
        b.drawOrigin = 0;
        SetRenderTarget(RenderTarget {});
    }
    dirty.fullRedraw = false;
    dirty.count = 0;
    // The preview's items go again; their rectangles may use the whole list for the next frame.
    if (CMultiTargetPreview::Exists()) {
        dirty.multiPreviewRemoval = true;
        RemoveMultiPreviewItems();
        dirty.multiPreviewRemoval = false;
    }
}

void RenderFrame()
{
    TraceHook("RenderFrame");
    ++g_frames;
    if (!CurrentGameConnection())
        return;
    if (DeathFadeCounter() > 0)
        StepDeathFade();
    else
        RenderDirtyRects();
    const BackBufferState& b = BackBuffer();
    RedrawGumps({ 0, 0, b.width, b.height }, 1);
    RefreshSpeechLineFrameRate();
}

uint64_t GetRenderedFrameCount() { return g_frames; }
bool IsFullRedrawPending() { return GetDirtyRectState().fullRedraw; }
