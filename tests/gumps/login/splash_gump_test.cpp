// The splash: its timer.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gump/gump_manager.h"
#include "gumps/login/splash_gump.h"
#include "platform/clock.h"
#include "testkit/datakit/datakit.h"

namespace {

int g_finished = 0;
void CountFinish() { ++g_finished; }

TEST(SplashGump, CallsItsCallbackOnceWhenItsTimeIsOverAndGoes)
{
    platform::FakeClock clock(1000);
    platform::ScopedFakeClock useClock(clock);
    g_finished = 0;
    auto* splash = new CSplashGump(277, 5000, CountFinish);
    splash->AddToParent(nullptr, 0);
    EXPECT_EQ(GetSplashGump(), splash);

    clock.Advance(4999);
    splash->Update();
    EXPECT_EQ(g_finished, 0);
    EXPECT_EQ(TopLevelGumpList(), splash);

    clock.Advance(1);
    splash->Update();
    EXPECT_EQ(g_finished, 1);
    EXPECT_EQ(GetSplashGump(), nullptr);
    EXPECT_EQ(TopLevelGumpList(), nullptr);
}

} // namespace
