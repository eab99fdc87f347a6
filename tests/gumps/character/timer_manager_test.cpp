// The countdown timers on the settable calendar clock: the recomputation rules of each type, running
// out, a clock set back, restarting, the ids, the look-ups by master id and the diagnostic lines.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "gumps/character/timer_manager.h"
#include "platform/clock.h"

namespace {

constexpr int64_t kStart = 1'000'000;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        SetReportLineObserver([this](const char*, const char* text) { lines_.emplace_back(text); });
    }
    void TearDown() override { SetReportLineObserver(nullptr); }
    void At(int64_t offset) { clock_.SetCalendarSeconds(kStart + offset); }
    std::vector<std::string> TakeLines() { return std::exchange(lines_, {}); }

    platform::FakeClock clock_ { 0, 0, kStart };
    platform::ScopedFakeClock scoped_ { clock_ };
    CTimerManager timers_;
    std::vector<std::string> lines_;
};

struct Check {
    int64_t offset;
    double timeLeft;
    bool ranOut;
};
struct ExpiryCase {
    const char* name;
    int32_t type;
    int32_t length;
    std::vector<Check> checks;
};

TEST_F(TimerTest, TimeLeftFollowsTheTypeRuleAndRunsOutAfterTheLength)
{
    const ExpiryCase cases[] = {
        { "type 1 steps every five seconds", 1, 60,
            { { 1, 60, false }, { 4, 60, false }, { 5, 55, false }, { 9, 55, false }, { 10, 50, false },
                { 13, 50, false }, { 16, 44, false } } },
        { "type 0 steps every check", 0, 60, { { 1, 59, false }, { 2, 58, false }, { 30, 30, false } } },
        // At the length exactly nothing is left but the timer has not run out; a second later it has.
        { "type 0 at and past its length", 0, 3, { { 3, 0, false }, { 4, 0, true }, { 9, 0, true } } },
        { "type 1 at and past its length", 1, 5, { { 5, 0, false }, { 10, 0, true } } },
        { "other types never change", 2, 60, { { 5, 60, false }, { 100, 60, false } } },
        // The calendar set back: the start lies in the future, so more than the length is left.
        { "a clock set back", 0, 60, { { -10, 70, false }, { 0, 60, false } } },
    };
    for (const ExpiryCase& c : cases) {
        SCOPED_TRACE(c.name);
        At(0);
        CTimer timer(c.type, c.length, 7);
        for (const Check& check : c.checks) {
            At(check.offset);
            EXPECT_EQ(timer.Update(kStart + check.offset), check.ranOut) << "at +" << check.offset;
            EXPECT_EQ(timer.GetTimeLeft(), check.timeLeft) << "at +" << check.offset;
        }
    }
}

TEST_F(TimerTest, CheckTimersRecomputesEveryStoredTimerAndKeepsRunOutOnes)
{
    At(0);
    CTimer shortOne(0, 2, 1001), longOne(1, 60, 1002);
    const int32_t a = timers_.AddTimer(shortOne);
    const int32_t b = timers_.AddTimer(longOne);
    TakeLines();
    At(5);
    timers_.CheckTimers(kStart + 5);
    EXPECT_EQ(timers_.GetTimeLeft(a), 0.0);
    EXPECT_EQ(timers_.GetTimeLeft(b), 55.0);
    // A run-out timer stays stored until its owner removes it.
    EXPECT_EQ(timers_.Timers().size(), 2u);
    EXPECT_EQ(TakeLines(),
        (std::vector<std::string> { "CTimerManager::CheckTimers - checking timerid  = 0\n",
            "CTimerManager::CheckTimers - new timer with timeleft  = 2.000000\n",
            "CTimerManager::CheckTimers - checking timerid  = 1\n",
            "CTimerManager::CheckTimers - new timer with timeleft  = 60.000000\n" }));

    CTimerManager empty;
    empty.CheckTimers(kStart + 5);
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(TimerTest, SetTimeLeftRestartsFromNowAndShowsAtTheNextRecomputation)
{
    At(0);
    CTimer timer(1, 60, 1005);
    const int32_t id = timers_.AddTimer(timer);
    At(5);
    timers_.CheckTimers(kStart + 5);
    ASSERT_EQ(timers_.GetTimeLeft(id), 55.0);
    At(7);
    timers_.SetTimeLeft(id, 30);
    EXPECT_EQ(timers_.Timers().at(id).GetLength(), 30);
    EXPECT_EQ(timers_.Timers().at(id).GetStartTime(), kStart + 7);
    // Still the old value until five seconds after the last recomputation.
    timers_.CheckTimers(kStart + 9);
    EXPECT_EQ(timers_.GetTimeLeft(id), 55.0);
    timers_.CheckTimers(kStart + 10);
    EXPECT_EQ(timers_.GetTimeLeft(id), 27.0);
    // An id that is not stored: nothing changes, 0 is read.
    timers_.SetTimeLeft(99, 10);
    EXPECT_EQ(timers_.GetTimeLeft(99), 0.0);
}

TEST_F(TimerTest, IdsGrowAndLookUpsByMasterIdTakeTheLowest)
{
    CTimer timer(1, 10, 1001);
    EXPECT_EQ(timers_.AddTimer(timer), 0);
    EXPECT_EQ(timers_.AddTimer(timer), 1);
    CTimer other(1, 20, 1002);
    EXPECT_EQ(timers_.AddTimer(other), 2);
    TakeLines();
    timers_.RemoveTimer(2);
    EXPECT_EQ(TakeLines(), (std::vector<std::string> { "CTimerManager::RemoveTimer - for timer id  2\n" }));
    EXPECT_EQ(timers_.AddTimer(other), 3);
    EXPECT_EQ(timers_.FindTimerByMasterId(1001), 0);
    EXPECT_EQ(timers_.FindTimerByMasterId(1003), -1);
    TakeLines();
    // Removing an id that is not stored changes nothing and says nothing.
    timers_.RemoveTimer(2);
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(timers_.Timers().size(), 3u);
    EXPECT_TRUE(timers_.DoesTimerExist(1002));
    EXPECT_FALSE(timers_.DoesTimerExist(1003));
    EXPECT_EQ(TakeLines(),
        (std::vector<std::string> { "CTimerManager::DoesTimerExist = 1 for master id 1002\n",
            "CTimerManager::DoesTimerExist = 0 for master id 1003\n" }));
}

TEST_F(TimerTest, AddingLogsTheTimerAndItsStoredCopy)
{
    CTimer timer(1, 45, 1010);
    EXPECT_EQ(TakeLines(),
        (std::vector<std::string> { "CTimer::CTimer - 1 arg constructor timer length  = 45\n",
            "CTimer::CTimer - 1 arg constructor timer type  = 1\n",
            "CTimer::CTimer - 1 arg constructor timer left  = 45.000000\n" }));
    timers_.AddTimer(timer);
    EXPECT_EQ(TakeLines(),
        (std::vector<std::string> { "CTimerManager::AddTimer - receiving timer with timeleft  = 45.000000\n",
            "CTimer::CTimer - Copy constructor timer left  = 45.000000\n",
            "CTimerManager::AddTimer - timeleft  = 45.000000 for id 0\n" }));
}

} // namespace
