// Reads hostile bytes as fonts.mul, then measures, wraps and draws a text taken from the same bytes
// in every font number (and two outside the table) into a small target.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "render/ascii_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Boxes are recorded, never shown, and only for this input: a recorder kept across inputs would
    // hold every box the run ever raised.
    platform::MessageBoxRecorder boxes;
    LoadAsciiFontsFromBytes(std::span<const uint8_t>(bytes, size));
    const std::string text(reinterpret_cast<const char*>(bytes), std::min<size_t>(size, 300));
    const int width = size > 0 ? bytes[0] % 64 : 10;
    std::vector<uint16_t> pixels(40 * 30, 0);
    platform::SurfaceView view(pixels.data(), 40, 30, 80);
    long sum = 0;
    for (int font = -1; font <= kAsciiFontCount; ++font) {
        int w = 0, h = 0, b = 0;
        MeasureAsciiText(font, text, w, h, b);
        sum += w + h + b + FindAsciiLineBreak(font, text, width);
        MeasureWrappedAsciiText(font, text, width, w, h, b, font & 3);
        sum += w + h + b + CountAsciiCharsInBox(font, text, width, width / 2, 20);
        sum += DrawAsciiTextWrapped(-3, -2, font, font, text, width, view, { 2, 1, 38, 29 }, font & 3, 0, font & 1);
        DrawAsciiTextEllipsis(-5, 12, font, 0, text, view, { 0, 0, 30, 30 });
    }
    return sum == -100000;
}
