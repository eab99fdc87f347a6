/*
 * Moves text between callers, who are handed CR LF line breaks, and the SDL clipboard, which is
 * given UTF-8 with plain LF. An installed ClipboardService replaces SDL in both directions and
 * exchanges its text unconverted.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include "app/text_utf.h"

namespace platform {

namespace {
    ClipboardService* g_service = nullptr;

    // The desktop clipboard needs the video subsystem (on X11 it is owned by a window).
    bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}

void SetClipboardService(ClipboardService* service) { g_service = service; }

std::u16string ToCrLfLineBreaks(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a line feed without a carriage return before it gains one, so an existing CR LF is
        // not doubled.
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out.push_back(u'\r');
        out.push_back(text[i]);
    }
    return out;
}

std::u16string ToLfLineBreaks(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A carriage return is dropped only in front of a line feed; a lone one stays.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::u16string> GetClipboardText()
{
    if (g_service)
        return g_service->GetText();
    if (!VideoReady() || !SDL_HasClipboardText())
        return std::nullopt;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return std::nullopt;
    std::u16string text = ToCrLfLineBreaks(Utf8ToUtf16(utf8));
    SDL_free(utf8);
    // Empty text is reported the same as no text.
    if (text.empty())
        return std::nullopt;
    return text;
}

bool SetClipboardText(std::u16string_view text)
{
    if (g_service)
        return g_service->SetText(text);
    if (!VideoReady())
        return false;
    return SDL_SetClipboardText(Utf16ToUtf8(ToLfLineBreaks(text)).c_str()) == 0;
}

} // namespace platform
