// A 100-line journal page of mixed text in both font kinds, wrapped to a journal column and drawn into
// an 800 x 600 target: measuring alone, and measuring with drawing (the goal: a page in under 1 ms).
// Items are characters, so the rate reads as characters per second.

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {

constexpr int kLines = 100;
constexpr int kColumnWidth = 380;

// Journal lines: a name, then words of Latin text with digits and punctuation; the Unicode page also
// has Cyrillic words and CJK runs.
std::vector<std::u16string> JournalLines(bool unicode)
{
    static const char16_t* const kWords[] = { u"the", u"guard", u"says:", u"Halt!", u"You", u"have", u"found", u"37",
        u"gold", u"coins,", u"a", u"sword", u"and", u"caf\u00e9", u"(worn).", u"Welcome", u"to", u"Varnhold",
        u"Stra\u00dfe", u"\u00bfQu\u00e9?", u"[party]", u"100%", u"healed." };
    static const char16_t* const kWide[] = { u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\u043c\u0438\u0440",
        u"\u65e5\u672c\u4eba\u3002", u"\u4e2d\u5927\u5c71", u"\u6728\u6708\u3001\u53e3" };
    std::mt19937 rng(20);
    std::vector<std::u16string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::u16string line = i % 3 ? u"Aldric: " : u"System: ";
        const int words = 4 + static_cast<int>(rng() % 14);
        for (int w = 0; w < words; ++w) {
            if (unicode && rng() % 5 == 0)
                line += kWide[rng() % std::size(kWide)];
            else
                line += kWords[rng() % std::size(kWords)];
            line += u' ';
        }
        line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Narrow(const std::vector<std::u16string>& lines)
{
    std::vector<std::string> out;
    for (const std::u16string& l : lines) {
        std::string s;
        for (char16_t c : l)
            s += static_cast<char>(c <= 0xFF ? c : '?');
        out.push_back(s);
    }
    return out;
}

struct Page {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(800 * 600, 0);
    platform::SurfaceView view { pixels.data(), 800, 600, 1600 };
};

void LoadFonts()
{
    static const datakit::Bytes ascii = datakit::DemoAsciiFontsFile();
    static std::vector<datakit::Bytes> unicode;
    if (unicode.empty()) {
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            unicode.push_back(datakit::DemoUnicodeFontFile(slot));
    }
    LoadAsciiFontsFromBytes(ascii);
    UnloadUnicodeFonts();
    for (int slot = 0; slot < kUnicodeFontCount; ++slot)
        UseUnicodeFontBytes(slot, unicode[static_cast<size_t>(slot)]);
    LoadUnicodeFonts();
    SelectUnicodeFont(1);
}

size_t CountChars(const auto& lines)
{
    size_t n = 0;
    for (const auto& l : lines)
        n += l.size();
    return n;
}

void BM_JournalPageAscii(benchmark::State& state)
{
    LoadFonts();
    const bool draw = state.range(0) != 0;
    const std::vector<std::string> lines = Narrow(JournalLines(false));
    Page page;
    constexpr int kFont = 3;
    for (auto _ : state) {
        int y = 0;
        for (const std::string& line : lines) {
            int widest = 0, height = 0, baseline = 0;
            MeasureWrappedAsciiText(kFont, line, kColumnWidth, widest, height, baseline, 2);
            if (draw)
                DrawAsciiTextWrapped(10, y, kFont, 0, line, kColumnWidth, page.view, page.view.Clip(), 2, 0, false);
            y = (y + height) % 560;
        }
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CountChars(lines)));
}
BENCHMARK(BM_JournalPageAscii)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_JournalPageUnicode(benchmark::State& state)
{
    LoadFonts();
    const bool draw = state.range(0) != 0;
    const std::vector<std::u16string> lines = JournalLines(true);
    Page page;
    for (auto _ : state) {
        int y = 0;
        for (const std::u16string& line : lines) {
            int widest = 0, height = 0, third = 0;
            MeasureWrappedUnicodeText(line, kColumnWidth, widest, height, third);
            if (draw)
                DrawWrappedUnicodeText(page.view, kColumnWidth, line, 10, y, 0x7FFF, page.view.Clip(), false);
            y = (y + height) % 560;
        }
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CountChars(lines)));
}
BENCHMARK(BM_JournalPageUnicode)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One text of many short lines (a server's text entry full of line ends): the time per line should
// not grow with the number of lines.
void BM_MeasureManyShortLinesUnicode(benchmark::State& state)
{
    LoadFonts();
    std::u16string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += u"ab\r";
    for (auto _ : state) {
        int widest = 0, height = 0, third = 0;
        MeasureWrappedUnicodeText(text, kColumnWidth, widest, height, third);
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureManyShortLinesUnicode)->ArgName("lines")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
