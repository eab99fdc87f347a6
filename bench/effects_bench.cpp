// The world frame of a busy 800x600 view of the demo village with weather and effects against the
// same frame without them: every gump's update (effects move and re-file their anchors), the
// weather's tick, the world drawn and lit (the anchors and the effects on mobiles among it), and
// the gumps drawn over it (the particles) with the world put back. /0 has no weather or effects,
// /1 has 70 rain drops and 20 effects (flying, fixed at places, on mobiles and turned), topped up
// as they end. BM_EffectUpdatePass is the per-update pass alone with as many effects as a server
// asked for at once: missiles at speed 125 that never reach their mobiles, fires at places and
// sparkles on mobiles, one third each.

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "app/options.h"
#include "gump/gump_manager.h"
#include "render/back_buffer.h"
#include "render/lighting.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/scenekit/scene.h"
#include "world/effects/effect_sequence.h"
#include "world/effects/missile_gump.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;
using namespace datakit::effects;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEffects = 20;

std::unique_ptr<scenekit::Scene> BusyScene(std::vector<CMobile*>& mobiles)
{
    auto scene = std::make_unique<scenekit::Scene>([](datakit::FacetMapBuilder& map) {
        const MapPainter p = PainterFor(map);
        PaintHouse(p, 34, 22, 5, 5);
        PaintHouse(p, 20, 34, 4, 4);
        for (int x = 14; x <= 50; ++x)
            map.SetCell(x, 33, kDirt, 0);
        for (int i = 0; i < 24; ++i)
            PaintTree(p, 16 + (i * 7) % 34, 16 + (i * 13) % 34, 0);
        map.AddStatic(31, 31, kLampPost, 0);
        map.AddStatic(38, 36, kLampPost, 0);
    });
    scene->StandAt(32, 32, 0, 4, kWidth, kHeight);
    for (int i = 0; i < 20; ++i)
        mobiles.push_back(scene->AddMobile(kHumanBody, 22 + (i * 5) % 21, 22 + (i * 11) % 21, 0, i % 8,
            { { kShirt, static_cast<uint16_t>(30 + i) }, { kPants, kHueBlue }, { kHair, 0 } }));
    GlobalLightLevel = 12;
    return scene;
}

// Keeps 20 effects alive: flying at mobiles (speed 125 never arrives, so they keep their turned
// picture), fixed at places and fixed on mobiles.
void TopUpEffects(const std::vector<CMobile*>& mobiles)
{
    for (int n = CountEffectGumps(); n < kEffects; ++n) {
        const int i = n + std::rand() % 7;
        CMobile* mobile = mobiles[static_cast<size_t>(i) % mobiles.size()];
        switch (n % 3) {
        case 0:
            CreateHuedEffect(kEffectMoving, nullptr, mobile, kFireball, { 24 + i % 16, 40 - i % 12, 0 }, {}, 125, 0, 0,
                0, 0, 0, 0, 0);
            break;
        case 1:
            CreateHuedEffect(kEffectFixedAtLocation, nullptr, nullptr, kFireColumn, { 26 + i % 12, 26 + i % 9, 0 }, {},
                9, 60, 0, 0, 0, 0, 0, 2);
            break;
        default:
            CreateHuedEffect(kEffectFixedOnMobile, mobile, nullptr, kSparkles, {}, {}, 9, 60, 0, 1, 0, 0, 40, 0);
            break;
        }
    }
}

void BM_WorldFrameWithEffects(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    std::srand(3);
    std::vector<CMobile*> mobiles;
    const auto scene = BusyScene(mobiles);
    GetMainWindowState().clientWidth = kWidth;
    GetMainWindowState().clientHeight = kHeight;
    GumpSystemStartup();
    SetGameWindowSize(kWidth, kHeight);
    RecreateBackBufferDC();
    ResetWeather();
    if (busy) {
        StartWeather(0, 70, 0);
        for (int i = 0; i < 60; ++i)
            UpdateWeather();
        TopUpEffects(mobiles);
    }
    imagekit::Image16 image(kWidth, kHeight, 0);
    const GumpRect screen { 0, 0, kWidth, kHeight };
    for (auto _ : state) {
        UpdateGumps();
        UpdateWeather();
        if (busy)
            TopUpEffects(mobiles);
        scene->DrawRect(image, { 0, 0, kWidth, kHeight }, true);
        RedrawGumps(screen, 1);
    }
    state.counters["particles"] = GetWeatherStatus().liveCount;
    state.counters["effects"] = CountEffectGumps();
    state.SetItemsProcessed(state.iterations());
    ShutdownEffectSequences();
    ShutdownWeather();
    GumpSystemShutdown();
}
BENCHMARK(BM_WorldFrameWithEffects)
    ->Name("BM_WorldFrameWithEffects/800x600")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Tops the effects up to `asked` (the fixed ones end after 256 updates).
void AskForEffects(const std::vector<CMobile*>& mobiles, int asked, int& made)
{
    for (int n = CountEffectGumps(); n < asked; ++n, ++made) {
        CMobile* mobile = mobiles[static_cast<size_t>(made) % mobiles.size()];
        switch (made % 3) {
        case 0:
            CreateHuedEffect(kEffectMoving, nullptr, mobile, kFireball, { 24 + made % 16, 40 - made % 12, 0 }, {}, 125,
                0, 0, 0, 0, 0, 0, 0);
            break;
        case 1:
            CreateHuedEffect(kEffectFixedAtLocation, nullptr, nullptr, kFireColumn,
                { 26 + made % 12, 26 + made % 9, 0 }, {}, 10, 0, 0, 0, 0, 0, 0, 2);
            break;
        default:
            CreateHuedEffect(kEffectFixedOnMobile, mobile, nullptr, kSparkles, {}, {}, 10, 0, 0, 1, 0, 0, 40, 0);
            break;
        }
    }
}

void BM_EffectUpdatePass(benchmark::State& state)
{
    const int asked = static_cast<int>(state.range(0));
    std::srand(5);
    std::vector<CMobile*> mobiles;
    const auto scene = BusyScene(mobiles);
    GetMainWindowState().clientWidth = kWidth;
    GetMainWindowState().clientHeight = kHeight;
    GumpSystemStartup();
    SetGameWindowSize(kWidth, kHeight);
    RecreateBackBufferDC();
    int made = 0;
    AskForEffects(mobiles, asked, made);
    for (auto _ : state) {
        UpdateGumps();
        state.PauseTiming();
        AskForEffects(mobiles, asked, made);
        state.ResumeTiming();
    }
    state.counters["effects"] = CountEffectGumps();
    state.SetItemsProcessed(state.iterations() * CountEffectGumps());
    ShutdownEffectSequences();
    GumpSystemShutdown();
}
BENCHMARK(BM_EffectUpdatePass)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
