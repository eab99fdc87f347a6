#pragma once
// The fixture of the effect and weather tests: a demo scene (the effect art and its tile data, a
// grass field) with the player in the middle of a 400 x 300 view, the client's wiring installed,
// a settable clock, and every effect, sequence, weather particle and damage number gone at the end.

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "platform/clock.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/scenekit/scene.h"
#include "world/effects/effect_anchor.h"
#include "world/effects/effect_sequence.h"
#include "world/effects/missile_gump.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace effects_test {

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;
constexpr int kPlayerX = 32;
constexpr int kPlayerY = 32;

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockSource(&clock_);
        clock_.SetTicks(100000);
        scene_ = std::make_unique<scenekit::Scene>(nullptr, [](const datakit::InstallFolder& folder) {
            datakit::AnimDataBuilder animData;
            datakit::effects::AddEffectAnimData(animData);
            folder.Write("animdata.mul", animData.Build());
            datakit::IdxMulPair gumps;
            gumps.Reserve(0x10000);
            datakit::effects::AddEffectGumpArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        });
        scene_->StandAt(kPlayerX, kPlayerY, 0, 4, kViewWidth, kViewHeight);
        SetGameWindowSize(640, 480);
        ResetWeather();
        (void)TakeHookTrace();
    }
    void TearDown() override
    {
        SetHookTracing(false);
        ShutdownEffectSequences();
        ShutdownWeather();
        CloseEffectGumps();
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) { delete gump; });
        scene_.reset();
        platform::SetClockSource(nullptr);
    }
    // One per-frame update of every gump (the 33 ms tick's pass).
    static void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            UpdateGumps();
    }
    // The effects in the top-level list, front first.
    static std::vector<CMissileGump*> Effects()
    {
        std::vector<CMissileGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (auto* e = g->IsMissileGump() ? dynamic_cast<CMissileGump*>(g) : nullptr)
                out.push_back(e);
        return out;
    }
    CMobile* Mobile(int x, int y) { return scene_->AddMobile(datakit::demo::kWolfBody, x, y, 0, 2); }

    platform::FakeClock clock_;
    std::unique_ptr<scenekit::Scene> scene_;
};

} // namespace effects_test
