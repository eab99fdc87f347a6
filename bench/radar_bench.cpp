// The radar over the demo village: the large radar made and drawn whole (its colour file read, its
// frame decoded, the 140 x 140 cells of land, statics and items built and turned into the window),
// and the image built again after the player's one step.

#include <memory>

#include <benchmark/benchmark.h>

#include "gumps/character/radar_gump.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

std::unique_ptr<scenekit::Scene> VillageScene()
{
    // The demo install's map round the start point, with its village, hill and woods.
    auto scene = std::make_unique<scenekit::Scene>(
        nullptr, [](const datakit::InstallFolder& folder) { datakit::WriteDemoInstall(folder); });
    scene->StandAt(datakit::kDemoStartX, datakit::kDemoStartY, 0, 4, 800, 600);
    for (int i = 0; i < 40; ++i)
        scene->AddItem(datakit::demo::kIngots, datakit::kDemoStartX - 20 + i, datakit::kDemoStartY + i % 7, 0);
    return scene;
}

void BM_RadarDrawWhole(benchmark::State& state)
{
    const auto scene = VillageScene();
    for (auto _ : state) {
        auto* radar = new CRadarGump(0, 0, kLargeRadarArt);
        benchmark::DoNotOptimize(radar->Display().pixels.data());
        delete radar;
    }
    state.SetItemsProcessed(state.iterations() * (datakit::kLargeRadarSide / 2) * (datakit::kLargeRadarSide / 2));
}
BENCHMARK(BM_RadarDrawWhole)->Name("BM_RadarDrawWhole/large")->Unit(benchmark::kMicrosecond);

void BM_RadarStep(benchmark::State& state)
{
    const auto scene = VillageScene();
    auto* radar = new CRadarGump(0, 0, kLargeRadarArt);
    CPlayerMobile* player = scene->Player();
    int step = 0;
    for (auto _ : state) {
        // One cell east, then back: every step is a change of cell the radar follows.
        player->m_x = static_cast<int16_t>(datakit::kDemoStartX + (++step & 1));
        radar->Tick();
        benchmark::DoNotOptimize(radar->Display().pixels.data());
    }
    delete radar;
    state.SetItemsProcessed(state.iterations() * (datakit::kLargeRadarSide / 2) * (datakit::kLargeRadarSide / 2));
}
BENCHMARK(BM_RadarStep)->Name("BM_RadarStep/large")->Unit(benchmark::kMicrosecond);

} // namespace
