/*
 * Keeps one line of text as a bitmap at the bottom left of the game window. The constructor links
 * the gump and hands the text to SetText or SetWideText; either one raises the gump, measures the
 * text, sets size and position, and draws a new frame. A later text goes through the same setters,
 * so size and place follow each change.
 */
#include "gumps/social/speech_line_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/utilities.h"
#include "gump/control_drawing.h"
#include "gumps/social/bark_gump.h"
#include "platform/display.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "world/world_helpers.h"

namespace {
constexpr int kTextColour = 30;
constexpr uint16_t kOutlineColour = 1;
// The time of the previous 8-bit update, for the frame rate.
uint32_t g_previousUpdate = 0;
} // namespace

int SpeechLineDisplayHeight()
{
    if (const auto facts = platform::GetDisplayFacts(); facts && facts->desktopHeight > 0)
        return facts->desktopHeight;
    int w = 0, h = 0;
    GetGumpScreenSize(w, h);
    return h;
}

CSpeechLineGump::CSpeechLineGump(std::u16string_view text, int hue, int font, bool wide)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0)
{
    const int gameHeight = GetGameWindowHeight();
    const int displayHeight = SpeechLineDisplayHeight();
    // Only a starting place: the setter called below computes y again from the text's height.
    y = gameHeight >= displayHeight - 20 ? displayHeight - 45 : gameHeight;
    AddToParent(nullptr);
    if (wide) {
        SetWideText(text, hue, font);
    } else {
        std::string narrow;
        narrow.reserve(text.size());
        // Keeps the low byte of each unit, so U+0141 becomes 0x41.
        for (char16_t unit : text)
            narrow.push_back(static_cast<char>(unit & 0xFF));
        SetText(narrow, hue, font);
    }
}

void CSpeechLineGump::SetText(std::string_view given, int hue, int font)
{
    BringToFront(1);
    std::string text(given.substr(0, given.find('\0')));
    if (GetOptions().frameCounter) {
        const uint32_t now = GetFrameMilliseconds();
        const uint32_t elapsed = now - g_previousUpdate;
        // The rate comes from the time since the previous SetText call: 16 ms gives 62. A zero
        // interval shows 0 instead of dividing by it.
        const int rate = elapsed == 0 ? 0 : static_cast<int>(1000 / elapsed);
        g_previousUpdate = now;
        char line[1024];
        std::snprintf(line, sizeof line, "%3d fps %s", rate, text.c_str());
        text = line;
    }
    int w = 0, h = 0, baseline = 0;
    if (IsAsciiFontLoaded(font) && MeasureAsciiText(font, text, w, h, baseline)) {
        width = std::max(w, 2);
        height = std::max(h, 1);
        baseline_ = baseline;
    }
    x = 0;
    y = GetGameWindowHeight() - height;
    rowPitch = width;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (frame && width > 0 && height > 0)
        DrawAsciiText(0, baseline_, font, hue, text, frame->View(), GumpRect { 0, 0, width, height });
}

// Size and drawing offset leave a pixel on each side for the outline, which is why the text starts
// at 1.
void CSpeechLineGump::SetWideText(std::u16string_view given, int hue, int)
{
    BringToFront(1);
    const std::u16string_view text = given.substr(0, given.find(u'\0'));
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(GetOptions().barkFontNumber);
    int w = 0, h = 0, third = 0;
    MeasureUnicodeText(text, w, h, third);
    width = std::max(w, 0) + 2;
    height = std::max(h + 2, 1);
    const int displayHeight = SpeechLineDisplayHeight();
    x = 0;
    y = GetGameWindowHeight() - height;
    // Lifts the line by 25 when it would touch the display's bottom: with game and display height
    // 1080 and a line of 20, y goes from 1060 to 1035.
    if (y >= displayHeight - height)
        y = displayHeight - height - 25;
    rowPitch = width;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    DrawUnicodeText(frame->View(), text, 1, 1 + third, HueColour(hue, kTextColour), GumpRect { 0, 0, width, height });
    // Has to follow the text, as it works from the pixels already drawn.
    OutlineTextBitmap(frame->pixels.data(), frame->width, frame->height, kOutlineColour);
}

void CSpeechLineGump::OnLeftButtonDown(int, int) { SetMouseCapture(nullptr); }
void CSpeechLineGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
void CSpeechLineGump::OnRightButtonDown(int, int) { SetMouseCapture(nullptr); }
void CSpeechLineGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }
