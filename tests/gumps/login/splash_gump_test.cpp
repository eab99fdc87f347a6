// The splash: its picture decoding (clipped, malformed records refused) and its timer.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gump/gump_manager.h"
#include "gumps/login/splash_gump.h"
#include "platform/clock.h"
#include "testkit/datakit/datakit.h"

namespace {

TEST(DrawGumpArt, DrawsRunsClippedToTheBufferWithColourZeroTransparent)
{
    // 3 x 2: row 0 = 1 2 0, row 1 = 3 3 3.
    const std::vector<uint16_t> picture = { 1, 2, 0, 3, 3, 3 };
    const datakit::Bytes record = datakit::GumpArt(3, 2, picture);
    std::vector<uint16_t> buffer(4 * 2, 9);

    ASSERT_TRUE(DrawGumpArt(record, 3, 2, buffer.data(), 4, 2, 2, 0));
    EXPECT_EQ(buffer, (std::vector<uint16_t> { 9, 9, 1, 2, 9, 9, 3, 3 }));

    std::vector<uint16_t> shifted(4 * 2, 9);
    ASSERT_TRUE(DrawGumpArt(record, 3, 2, shifted.data(), 4, 2, -1, 1));
    EXPECT_EQ(shifted, (std::vector<uint16_t> { 9, 9, 9, 9, 2, 9, 9, 9 }));
}

TEST(DrawGumpArt, MalformedRecordsAreRefusedWithoutReadingOutside)
{
    const std::vector<uint16_t> picture = { 1, 2, 3, 4 };
    const datakit::Bytes good = datakit::GumpArt(2, 2, picture);
    std::vector<uint16_t> buffer(4, 0);

    datakit::Bytes truncated(good.begin(), good.begin() + 6);
    EXPECT_FALSE(DrawGumpArt(truncated, 2, 2, buffer.data(), 2, 2, 0, 0));

    datakit::Bytes farRow = good;
    farRow[4] = 0xFF; // row 1 starts past the end
    EXPECT_FALSE(DrawGumpArt(farRow, 2, 2, buffer.data(), 2, 2, 0, 0));

    datakit::Bytes backwards = good;
    backwards[0] = 0; // row 0 starts inside the offset table
    EXPECT_FALSE(DrawGumpArt(backwards, 2, 2, buffer.data(), 2, 2, 0, 0));

    EXPECT_FALSE(DrawGumpArt(good, 0, 2, buffer.data(), 2, 2, 0, 0));
    EXPECT_FALSE(DrawGumpArt({}, 2, 2, buffer.data(), 2, 2, 0, 0));
}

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
