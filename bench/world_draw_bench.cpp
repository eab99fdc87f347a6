// The world pass of a busy 800x600 view of the demo village (land, slopes, walls, roofs, trees,
// 30 dressed mobiles, three lit lamps at dusk): the whole view drawn and lit, the strips that
// enter after one step of scrolling, and picking under the pointer.

#include <memory>

#include <benchmark/benchmark.h>

#include "app/options.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/picking.h"
#include "render/render_target.h"
#include "render/world_pass.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::unique_ptr<scenekit::Scene> BusyScene()
{
    auto scene = std::make_unique<scenekit::Scene>([](datakit::FacetMapBuilder& map) {
        const MapPainter p = PainterFor(map);
        PaintHouse(p, 34, 22, 5, 5);
        PaintHouse(p, 20, 34, 4, 4);
        PaintHill(p, 24, 24, 5, 24);
        for (int x = 14; x <= 50; ++x)
            map.SetCell(x, 33, kDirt, 0);
        for (int i = 0; i < 24; ++i)
            PaintTree(p, 16 + (i * 7) % 34, 16 + (i * 13) % 34, 0);
        map.AddStatic(31, 31, kLampPost, 0);
        map.AddStatic(38, 36, kLampPost, 0);
        map.AddStatic(27, 38, kLampPost, 0);
    });
    scene->StandAt(32, 32, 0, 4, kWidth, kHeight);
    scene->Dress(
        scene->Player(), { { kShirt, kHueRed }, { kPants, kHueBlue }, { kShoes, 0 }, { kHair, 0 }, { kSword, 0 } });
    for (int i = 0; i < 30; ++i) {
        const int x = 22 + (i * 5) % 21, y = 22 + (i * 11) % 21;
        if (i % 6 == 0)
            scene->AddMobile(kHumanBody, x, y, 0, i % 8, { { kRobe, kHueBlue }, { kHair, 0 }, { kHorseMount, 0 } });
        else
            scene->AddMobile(kHumanBody, x, y, 0, i % 8,
                { { kShirt, static_cast<uint16_t>(30 + i) }, { kPants, kHueBlue }, { kShoes, 0 }, { kHair, 0 },
                    { kHat, kHueYellow } });
    }
    GlobalLightLevel = 18;
    GetOptions().coloredLighting = true;
    return scene;
}

void BM_WorldFrame(benchmark::State& state)
{
    const auto scene = BusyScene();
    imagekit::Image16 image(kWidth, kHeight, 0);
    for (auto _ : state)
        scene->DrawRect(image, { 0, 0, kWidth, kHeight }, true);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 2);
}
BENCHMARK(BM_WorldFrame)->Name("BM_WorldFrame/800x600")->Unit(benchmark::kMillisecond);

// One step of the walk scrolls the view by a cell's half: the strips that enter are drawn and lit.
void BM_WorldScrollStep(benchmark::State& state)
{
    const auto scene = BusyScene();
    imagekit::Image16 image(kWidth, kHeight, 0);
    WorldDrawGrid& grid = GetWorldDrawGrid();
    const int dx = 22, dy = 22;
    for (auto _ : state) {
        grid.scrollX += dx;
        grid.scrollY += dy;
        scene->DrawRect(image, { kWidth - dx, 0, kWidth, kHeight }, true);
        scene->DrawRect(image, { 0, kHeight - dy, kWidth - dx, kHeight }, true);
        grid.scrollX -= dx;
        grid.scrollY -= dy;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldScrollStep)->Name("BM_WorldScrollStep/800x600")->Unit(benchmark::kMillisecond);

// The light pass alone over a frame of many small dirty rectangles (mobiles stepping about): each
// rectangle places every light of the list again, so what the pass works out per light counts.
void BM_LightingPass(benchmark::State& state)
{
    const auto scene = BusyScene();
    imagekit::Image16 image(kWidth, kHeight, 0);
    scene->DrawRect(image, { 0, 0, kWidth, kHeight }, false);
    SetRenderTarget(image.View());
    constexpr int kRects = 96;
    // The pixels darken further each round; the pass costs the same whatever they hold.
    for (auto _ : state)
        for (int i = 0; i < kRects; ++i) {
            const int x = (i * 131) % (kWidth - 40), y = (i * 71) % (kHeight - 60);
            ApplyLightingPass({ x, y, x + 40, y + 60 });
        }
    SetRenderTarget(RenderTarget {});
    state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_LightingPass)->Name("BM_LightingPass/96_rects")->Unit(benchmark::kMicrosecond);

void BM_PickWorldObject(benchmark::State& state)
{
    const auto scene = BusyScene();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickWorldObjectAt((i * 37) % kWidth, (i * 53) % kHeight, false, false));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickWorldObject)->Name("BM_PickWorldObject/busy");

} // namespace
