// Reads hostile glyphs through a Unicode font: the input is used as a whole font file (mostly a cut
// offset table) and as the glyph area of a font whose table points into it at offsets taken from the
// input; then a text of the same bytes is measured, wrapped and drawn in every style.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "render/unicode_fonts.h"

namespace {

constexpr size_t kTable = 65536 * 4;

void Exercise(std::u16string_view text, int width, long& sum)
{
    std::vector<uint16_t> pixels(40 * 30, 0);
    platform::SurfaceView view(pixels.data(), 40, 30, 80);
    for (uint32_t style : { 0u, 0x2u, 0x18u, 0x10100u }) {
        PushUnicodeTextStyle(style);
        SetUnicodeEdgeShading(style == 0x18u);
        int w = 0, h = 0, t = 0;
        MeasureUnicodeText(text, w, h, t);
        sum += w + h + FindUnicodeLineBreak(text, width) + CountUnicodeCharsFitting(text, width);
        MeasureWrappedUnicodeText(text, width, w, h, t);
        sum += w + h + CountUnicodeCharsInBox(text, width, width / 2, 30);
        DrawWrappedUnicodeTextHighlighted(view, width, text, -4, -6, 0x7FFF, { 1, 1, 39, 29 }, style & 2, 0x1F, 1, 3);
        DrawUnicodeTextEllipsis(view, text, -2, 10, 0x7C00, { 0, 0, 25, 30 });
        PopUnicodeTextStyle();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Boxes are recorded, never shown, and only for this input: a recorder kept across inputs would
    // hold every box the run ever raised.
    platform::MessageBoxRecorder boxes;
    std::u16string text;
    for (size_t i = 0; i + 1 < size && text.size() < 250; i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    const int width = size > 0 ? bytes[0] % 80 : 20;
    long sum = 0;

    // The input as a whole font file, in every slot (so no font file is looked for).
    UnloadUnicodeFonts();
    for (int slot = 0; slot < kUnicodeFontCount; ++slot)
        UseUnicodeFontBytes(slot, std::span<const uint8_t>(bytes, size));
    SelectUnicodeFont(0);
    Exercise(text, width, sum);

    // A full offset table whose entries for the text's characters point into the input, at offsets
    // the input chooses (some past its end).
    static std::vector<uint8_t> font(kTable, 0);
    font.resize(kTable);
    font.insert(font.end(), bytes, bytes + size);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t offset = static_cast<uint32_t>(kTable + (size > 0 ? (bytes[i % size] * 7 + i) % (size + 8) : 0));
        const size_t entry = static_cast<size_t>(text[i]) * 4;
        for (int b = 0; b < 4; ++b)
            font[entry + static_cast<size_t>(b)] = static_cast<uint8_t>(offset >> (8 * b));
    }
    UnloadUnicodeFonts();
    for (int slot = 0; slot < kUnicodeFontCount; ++slot)
        UseUnicodeFontBytes(slot, font);
    SelectUnicodeFont(1);
    Exercise(text, width, sum);
    UnloadUnicodeFonts();
    // The table is used again by the next input: its entries go back to 0.
    for (char16_t c : text)
        std::fill_n(font.begin() + static_cast<ptrdiff_t>(c) * 4, 4, 0);
    return sum == -100000;
}
