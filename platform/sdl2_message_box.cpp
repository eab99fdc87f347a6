/*
 * Reports a message to the user on the error stream and, where a display seems usable, in an SDL
 * message box wrapped to a fixed line width. While a MessageBoxRecorder is alive, the message goes
 * to it instead and nothing is printed or shown.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/message_box.h"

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

// Recorders nest like a stack: each remembers the one before it and puts it back when destroyed,
// so they must be destroyed in the reverse order of their creation.
MessageBoxRecorder::MessageBoxRecorder()
    : previous_(g_recorder)
{
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() { g_recorder = previous_; }

// Existing line breaks stay. With width 4, "a bb ccc" becomes "a bb" and "ccc": 1 + 1 + 2 still
// fits, 4 + 1 + 3 does not. A word longer than the width is left whole on its own line.
std::string WrapMessageBoxText(std::string_view text, size_t width)
{
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    auto characters = [](std::string_view s) {
        size_t n = 0;
        for (char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    // The lower bound of 1 avoids dividing by zero when width is 0.
    std::string out;
    out.reserve(text.size() + text.size() / std::max<size_t>(width, 1));
    while (true) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Break the line at blanks: words are added while the line stays within the width.
        size_t lineLength = 0;
        bool firstWord = true;
        while (!line.empty()) {
            const size_t blank = line.find(' ');
            const std::string_view word = line.substr(0, blank);
            const size_t wordLength = characters(word);
            if (!firstWord && lineLength + 1 + wordLength > width) {
                out += '\n';
                lineLength = 0;
                firstWord = true;
            }
            if (!firstWord) {
                out += ' ';
                ++lineLength;
            }
            out += word;
            lineLength += wordLength;
            firstWord = false;
            if (blank == std::string_view::npos)
                break;
            line.remove_prefix(blank + 1);
        }
        if (end == std::string_view::npos)
            break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

void ShowPlainMessageBox(const std::string& text, const std::string& caption)
{
    if (g_recorder) {
        g_recorder->Record(text, caption);
        return;
    }
    // A caption such as "fatal: " already ends in its separator; others get one.
    const char* separator = caption.empty() || caption.back() == ' ' ? "" : ": ";
    // Printed and flushed before the box opens, since the box blocks until it is closed.
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), separator, text.c_str());
    std::fflush(stderr);
    if (DisplayAvailable()) {
        const std::string wrapped = WrapMessageBoxText(text, kMessageBoxLineWidth);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), wrapped.c_str(), nullptr);
    }
}

} // namespace platform
