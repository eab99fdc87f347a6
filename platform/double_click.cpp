/*
 * Settles the double-click time from three sources in turn: the test override, SDL's hint, then
 * the default.
 */
#include "platform/double_click.h"

#include <cstdlib>

#include <SDL.h>

namespace platform {

namespace {
uint32_t g_testTime = 0;
constexpr uint32_t kDefaultDoubleClickTime = 500;
} // namespace

uint32_t GetDoubleClickTime()
{
    if (g_testTime != 0)
        return g_testTime;
    if (const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME)) {
        // strtol stops at the first non-digit: "250ms" gives 250, while "abc" gives 0 and so the
        // default.
        const long value = std::strtol(hint, nullptr, 10);
        if (value > 0 && value < 60000)
            return static_cast<uint32_t>(value);
    }
    return kDefaultDoubleClickTime;
}

void SetDoubleClickTimeForTest(uint32_t milliseconds) { g_testTime = milliseconds; }

} // namespace platform
