// The traffic statistics on their own, against a settable clock: the per-second history, the per-id
// message statistics and the totals.
#include <cstdint>
#include <deque>
#include <limits>

#include <gtest/gtest.h>

#include "net/traffic_stats.h"
#include "platform/clock.h"

namespace {

// Starts at 100,000 milliseconds, so the first sample falls in second 100. The clock is
// uninstalled in TearDown because it is a member of the fixture and goes away with it.
class TrafficStatsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClockSource(&clock); }
    void TearDown() override { platform::SetClockSource(nullptr); }

    platform::FakeClock clock { 100'000 };
};

TEST_F(TrafficStatsTest, ConsecutiveSecondsGiveOneSampleEachAndAGapStartsAfresh)
{
    CTrafficMeter meter;
    EXPECT_EQ(meter.FirstIndex(), 100u);
    meter.AddBytes(0); // changes nothing
    EXPECT_TRUE(meter.Samples().empty());

    meter.AddBytes(10);
    clock.Advance(400);
    meter.AddBytes(5); // same second
    // 400 + 600 milliseconds reach the next full second, so the 20 opens a new sample while 10 + 5
    // stay together as 15.
    clock.Advance(600);
    meter.AddBytes(20);
    clock.Advance(1000);
    meter.AddBytes(30);
    EXPECT_EQ(meter.Samples(), (std::deque<int32_t> { 15, 20, 30 }));
    EXPECT_EQ(meter.FirstIndex(), 100u);
    EXPECT_EQ(meter.NextIndex(), 103u);

    // Two silent seconds are kept as zeros.
    clock.Advance(3000);
    meter.AddBytes(1);
    EXPECT_EQ(meter.Samples(), (std::deque<int32_t> { 15, 20, 30, 0, 0, 1 }));

    // From second 105 to 175 is more than the history holds, so it starts again with one sample
    // instead of filling up with zeros.
    clock.Advance(70'000);
    meter.AddBytes(7);
    EXPECT_EQ(meter.Samples(), (std::deque<int32_t> { 7 }));
    EXPECT_EQ(meter.FirstIndex(), 175u);
    EXPECT_EQ(meter.NextIndex(), 176u);
}

TEST_F(TrafficStatsTest, TheHistoryKeepsTheLastSixtySeconds)
{
    CTrafficMeter meter;
    // Second 100 gets 1 byte and second 174 gets 75. The last sixty are seconds 115 to 174, with
    // 16 to 75 bytes.
    for (int second = 0; second < 75; ++second) {
        meter.AddBytes(static_cast<size_t>(second + 1));
        clock.Advance(1000);
    }
    ASSERT_EQ(meter.Samples().size(), 60u);
    EXPECT_EQ(meter.Samples().front(), 16);
    EXPECT_EQ(meter.Samples().back(), 75);
    EXPECT_EQ(meter.FirstIndex(), 115u);

    // A second before the history is dropped; one inside it still counts.
    const size_t before = meter.Samples().size();
    // Second 114 is just before the first one kept, so its 99 bytes vanish. Second 115 is the
    // first one kept, and its 16 becomes 17.
    clock.SetTicks(114'500);
    meter.AddBytes(99);
    clock.SetTicks(115'000);
    meter.AddBytes(1);
    EXPECT_EQ(meter.Samples().size(), before);
    EXPECT_EQ(meter.Samples().front(), 17);

    // A period never wraps to a negative count.
    meter.AddBytes(std::numeric_limits<size_t>::max());
    EXPECT_EQ(meter.Samples().front(), std::numeric_limits<int32_t>::max());
}

TEST_F(TrafficStatsTest, AWrappedTickCounterStartsTheHistoryAgain)
{
    clock.SetTicks(0xFFFFF000u);
    // After the wrap the clock reads 4096 milliseconds, which is second 4. The 3 bytes from before
    // the wrap are gone.
    CTrafficMeter meter;
    meter.AddBytes(3);
    clock.Advance(0x2000); // wraps to 0x1000
    meter.AddBytes(4);
    EXPECT_EQ(meter.Samples(), (std::deque<int32_t> { 4 }));
    EXPECT_EQ(meter.FirstIndex(), 4u);
}

TEST_F(TrafficStatsTest, MessageStatsAndTotals)
{
    CMessageStats stats;
    // A new object counts as changed, so the flag is cleared first to show that recording sets it.
    EXPECT_TRUE(stats.Changed());
    stats.ClearChanged();
    stats.Record(0x1C, 20);
    stats.Record(0x73, 2);
    stats.Record(0x1C, 30);
    EXPECT_TRUE(stats.Changed());
    EXPECT_EQ(stats.Entries().at(0x1C).count, 2u);
    EXPECT_EQ(stats.Entries().at(0x1C).bytes, 50u);
    EXPECT_EQ(stats.Entries().at(0x73).count, 1u);
    EXPECT_EQ(stats.IdsSeen().size(), 2u);

    CTrafficTotals totals;
    EXPECT_EQ(totals.FirstTick(), 0u);
    totals.Add(20);
    clock.Advance(5000);
    totals.Add(30);
    // The first tick is that of the first message; the one five seconds later does not move it.
    EXPECT_EQ(totals.FirstTick(), 100'000u);
    EXPECT_EQ(totals.TotalBytes(), 50u);
    EXPECT_EQ(totals.MessageCount(), 2u);
}

} // namespace
