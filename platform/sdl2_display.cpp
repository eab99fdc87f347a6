#include "platform/display.h"

#include <cstdlib>

#include <SDL.h>

namespace platform {

namespace {
    std::optional<DisplayFacts> g_override;
    bool g_started = false;
}

bool InitVideo()
{
    if (g_started)
        return true;
    // Closing the window is the window procedure's decision, not a reason for SDL to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click on an inactive window is delivered as well as activating it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Every pixel is drawn on the CPU into the 16-bit back buffer; presenting it needs one copy to the
    // window, which SDL's software path does without loading a GL stack (tens of megabytes and hundreds
    // of milliseconds where GL is itself a software rasteriser). Default priority: SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    g_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return g_started;
}

void QuitVideo()
{
    if (!g_started)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_started = false;
}

bool VideoStarted() { return g_started; }

std::optional<DisplayFacts> GetDisplayFacts()
{
    if (g_override)
        return g_override;
    if (!InitVideo())
        return std::nullopt;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return std::nullopt;
    DisplayFacts facts { static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.w, mode.h };
    if (const char* bits = std::getenv("VH_TEST_DISPLAY_BITS"); bits && *bits) {
        char* end = nullptr;
        const long value = std::strtol(bits, &end, 10);
        if (*end == '\0' && value > 0 && value <= 64)
            facts.bitsPerPixel = static_cast<int>(value);
    }
    return facts;
}

ScopedDisplayFacts::ScopedDisplayFacts(const DisplayFacts& facts)
    : previous_(g_override)
{
    g_override = facts;
}

ScopedDisplayFacts::~ScopedDisplayFacts() { g_override = previous_; }

} // namespace platform
