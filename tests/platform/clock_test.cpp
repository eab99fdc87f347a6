/*
 * Checks that both tick counts wrap at 32 bits while the calendar advances by whole seconds.
 */
#include <gtest/gtest.h>

#include "app/utilities.h"
#include "platform/clock.h"

namespace {

TEST(FakeClock, TicksWrapAt2To32AndCalendarFollowsWholeSeconds)
{
    platform::FakeClock clock(0xFFFFFFF0u, 0xFFFFFF00u, 1000);
    platform::ScopedFakeClock installed(clock);
    uint32_t before = platform::GetTickCount32();
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10; the difference is still 0x20.
    clock.Advance(0x20);
    EXPECT_EQ(platform::GetTickCount32(), 0x10u);
    EXPECT_EQ(TickDelta(platform::GetTickCount32(), before), 0x20u);
    clock.Advance(1000);
    EXPECT_EQ(platform::GetSystemMilliseconds32(), 0xFFFFFF00u + 1032u);
    EXPECT_EQ(platform::GetCalendarSeconds(), 1001);
}

} // namespace
