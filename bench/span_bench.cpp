// The span routines over a 640 x 480 picture, row by row, each beside memcpy of the same bytes:
// BM_Span/<name> against BM_MemcpyRows (same rows, same bytes). Items are pixels.
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/hues.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"

namespace {

// Runs each span routine over the rows of one shared picture and times it against a memcpy of the
// same rows. RunSpan takes the routine as a parameter, so its registrations differ only in the
// function and the name they pass. The first benchmark to ask for the picture builds it, which
// also loads the hues and selects the current hue and blend table. The destination is never
// refilled, so each pass starts from what the last one left.
constexpr int kWidth = 640, kHeight = 480;

struct Picture {
    std::vector<uint16_t> source, dest;
    Picture()
        : source(kWidth * kHeight)
        , dest(kWidth * kHeight)
    {
        std::mt19937 random(7);
        // About one source pixel in eight is forced to zero; the others are random 15-bit values.
        for (uint16_t& p : source)
            p = random() % 8 == 0 ? 0 : static_cast<uint16_t>(random() & 0x7FFF);
        for (uint16_t& p : dest)
            p = static_cast<uint16_t>(random() & 0x7FFF);
        datakit::HuesBuilder hues;
        // Each entry of the ramp differs: 0 gives (0, 31, 0) and 31 gives (31, 0, 15).
        for (int i = 0; i < 32; ++i)
            hues.Hue(5).colours[i] = Rgb555(i, 31 - i, i / 2);
        LoadHuesFromBytes(hues.Build());
        SetCurrentHue(5);
        SelectBlendTable(3);
    }
};

Picture& GetPicture()
{
    static Picture picture;
    return picture;
}

void RunSpan(benchmark::State& state, SpanRoutine span)
{
    Picture& p = GetPicture();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            span(p.dest.data() + y * kWidth, p.source.data() + y * kWidth, kWidth);
        // Makes the compiler treat the written pixels as read, so it can't drop the copying as
        // unused work.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    // Two bytes a pixel, counted once: 614,400 bytes for each pass over the picture.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}

void BM_MemcpyRows(benchmark::State& state)
{
    Picture& p = GetPicture();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(p.dest.data() + y * kWidth, p.source.data() + y * kWidth, kWidth * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}
BENCHMARK(BM_MemcpyRows);

BENCHMARK_CAPTURE(RunSpan, SpanCopy, SpanCopy)->Name("BM_Span/opaque_copy");
BENCHMARK_CAPTURE(RunSpan, SpanCopyNonZero, SpanCopyNonZero)->Name("BM_Span/transparent_copy");
BENCHMARK_CAPTURE(RunSpan, SpanHue, SpanHue)->Name("BM_Span/hued");
BENCHMARK_CAPTURE(RunSpan, SpanPartialHueNonZero, SpanPartialHueNonZero)->Name("BM_Span/partial_hue");
BENCHMARK_CAPTURE(RunSpan, SpanTranslucent, SpanTranslucent)->Name("BM_Span/translucent");
BENCHMARK_CAPTURE(RunSpan, SpanTranslucentNonZero, SpanTranslucentNonZero)->Name("BM_Span/translucent_nonzero");
BENCHMARK_CAPTURE(RunSpan, SpanBlendTable, SpanBlendTable)->Name("BM_Span/blend_table");

} // namespace
