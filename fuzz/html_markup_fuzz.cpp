// Arbitrary markup through the HTML-like document with the demo's Unicode fonts: parsing, layout
// at a width, drawing into a small buffer with a caret or a selection, the caret questions and a
// link click at every drawn link area. Nothing may be read or written outside the buffer, and the
// runs and links keep to their bounds.
//
// Input: byte 0 and 1 the document flags (low, high), byte 2 the width, byte 3 the caret; the rest is
// the text as UTF-16 little-endian units.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/report.h"
#include "gump/html_document.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        SetReportEcho(false);
        std::vector<std::vector<uint8_t>> all;
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            all.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, all[static_cast<size_t>(slot)]);
        return all;
    }();
    (void)fonts;
    if (size < 4)
        return 0;
    // Flags that leave the text unparsed or drawn in one run only are tried too, but not too often.
    const int32_t flags = data[0] | (data[1] << 8);
    const int width = 8 + data[2];
    const int caret = data[3] % 64;
    std::u16string text;
    for (size_t i = 4; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    CHtmlDocument doc(text, flags, 0x7FFF);
    if (doc.runs.size() > CHtmlDocument::kMaxRuns || doc.links.size() > CHtmlDocument::kMaxLinks)
        std::abort();
    constexpr int kHeight = 64;
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * kHeight);
    const platform::SurfaceRect clip { 2, 3, width - 1, kHeight - 2 };
    doc.Draw(pixels.data(), width, kHeight, &clip, caret % 20, caret, caret / 2, (flags & 1) != 0);
    int widest = 0, height = 0;
    doc.Measure(width, widest, height, caret % 5, caret % 7, (caret & 1) != 0);
    int x = 0, y = 0;
    doc.CaretPosition(caret, x, y, clip, caret % 20);
    doc.CharIndexAt(caret, caret / 3, clip, 0);
    for (const HtmlLink& link : doc.links) {
        if (link.areas.size() > CHtmlDocument::kMaxLinkAreas)
            std::abort();
        for (const HtmlLinkArea& area : link.areas)
            if (area.left < clip.left || area.right > clip.right || area.top < clip.top || area.bottom > clip.bottom)
                std::abort();
    }
    std::u16string target;
    for (const HtmlLink& link : std::vector<HtmlLink>(doc.links))
        if (!link.areas.empty())
            doc.FollowLinkAt(link.areas[0].left, link.areas[0].top, target);
    ClearHtmlLinkHistory();
    return 0;
}
