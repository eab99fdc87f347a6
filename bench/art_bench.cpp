// Art drawing in pixels per second: land tiles filling an 800 x 600 view, statics of typical
// sizes, gump art covering 640 x 480. Items are pixels drawn.
#include <vector>

#include <benchmark/benchmark.h>

#include "render/art.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"

namespace {

void BM_LandTilesFillView(benchmark::State& state)
{
    constexpr int kW = 800, kH = 600;
    std::vector<uint16_t> view(kW * kH);
    const datakit::Bytes land = datakit::LandArtFrom([](int x, int y) { return Rgb555(x % 32, y % 32, 9); });
    // The image and the target are made once, outside the timed loop, so the rate covers drawing
    // alone.
    const ArtImage image = MakeLandArtImage(land);
    const RenderTarget target = MakeRenderTarget(view.data(), kW, kH);
    int64_t tiles = 0;
    for (auto _ : state) {
        // Diamonds 44 wide and 22 rows apart, every other row shifted by half a tile.
        for (int row = -1; row * 22 < kH; ++row)
            for (int x = (row & 1) ? -22 : 0; x < kW; x += 44, ++tiles)
                DrawLandImage(image, x, row * 22, target, false);
        // Makes the compiler assume the view's memory is read, so the pixel writes cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    // Each tile counts in full, so pixels that fall outside the view at its edges are part of the
    // rate.
    state.SetItemsProcessed(tiles * kLandPixelCount);
    // Rows -1 to 27 hold 19 tiles each, shifted or not, which makes 29 x 19 = 551.
    state.counters["tiles_per_view"] = static_cast<double>(tiles) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LandTilesFillView);

void BM_StaticArt(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint16_t> pixels(static_cast<size_t>(w * h));
    // A typical item: opaque body with transparent edges.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y * w + x)] = (x < y % 5 || x >= w - y % 7) ? 0 : Rgb555(x % 32, y % 32, 5);
    const datakit::Bytes record = datakit::StaticArt(w, h, pixels);
    const ArtImage image = MakeStaticArtImage(record);
    std::vector<uint16_t> view(800 * 600);
    const RenderTarget target = MakeRenderTarget(view.data(), 800, 600);
    int64_t drawn = 0;
    // Counts just the opaque pixels as items. The fixed last colour part of 5 keeps a body pixel
    // from coming out as 0, so the zeros are exactly the transparent edges.
    for (int p : pixels)
        drawn += p != 0;
    for (auto _ : state) {
        DrawArtInto(SpanCopyNonZero, image, 100, 100, target);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * drawn);
}
// Each pair is a width and a height, read back through range(0) and range(1).
BENCHMARK(BM_StaticArt)->Args({ 20, 20 })->Args({ 44, 44 })->Args({ 44, 90 })->Args({ 128, 128 });

void BM_GumpArt640x480(benchmark::State& state)
{
    constexpr int kW = 640, kH = 480;
    std::vector<uint16_t> pixels(kW * kH);
    // The colour changes every 16 pixels across and every 8 down, so a row is 40 runs of 16 equal
    // pixels rather than 640 single ones.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[static_cast<size_t>(y * kW + x)] = Rgb555((x / 16) % 32, (y / 8) % 32, 12);
    const datakit::Bytes data = datakit::GumpArt(kW, kH, pixels);
    const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(kW, kH));
    std::vector<uint16_t> view(kW * kH);
    const RenderTarget target = MakeRenderTarget(view.data(), kW, kH);
    for (auto _ : state) {
        DrawGumpArtRecord(SpanCopyNonZero, record, 0, 0, target);
        benchmark::ClobberMemory();
    }
    // The whole area counts, since the fixed 12 in each colour leaves no pixel at 0.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_GumpArt640x480);

} // namespace
