#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

namespace platform {

namespace {
    MessageBoxRecorder* g_recorder = nullptr;

    bool DisplayAvailable()
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "dummy") == 0)
            return false;
        // CI runs without standard input; a box nobody can close would hang it.
        if (std::getenv("CI"))
            return false;
        return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    }
}

MessageBoxRecorder::MessageBoxRecorder()
    : previous_(g_recorder)
{
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() { g_recorder = previous_; }

void ShowPlainMessageBox(const std::string& text, const std::string& caption)
{
    if (g_recorder) {
        g_recorder->Record(text, caption);
        return;
    }
    if (DisplayAvailable()
        && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) == 0)
        return;
    // A caption such as "fatal: " already ends in its separator; others get one.
    const char* separator = caption.empty() || caption.back() == ' ' ? "" : ": ";
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), separator, text.c_str());
}

} // namespace platform
