// Internet-game-room reporting: the report schedule on the settable clock, the worker against a
// recording sender, the room id in the registry and the reports reaching a loopback billing service.
#include "app/igr_reporting.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/registry_store.h"
#include "settings_test_support.h"
#include "testkit/fakeshard/billing_service.h"

namespace {

using namespace settings_test;

TEST(IgrReportSchedule, StartThenHeartbeatsAtTheIntervalWithACalmRetry)
{
    // {time, what is due, then the answer given to it (-1: not sent)}
    struct Step {
        uint32_t now;
        const char* due;
        int accepted;
    };
    // The interval is in seconds while the times in the table are milliseconds. It runs from the
    // last accepted report, not from when that report fell due: the heartbeat due at 66000 is
    // accepted at 67000, so the next comes at 127000.
    IgrReportSchedule schedule(60);
    const Step steps[] = {
        { 5000, "IGRSTARTGAME", 0 }, // refused
        { 5500, nullptr, -1 }, // a refused report is tried again, but not within a second
        { 6000, "IGRSTARTGAME", 1 },
        { 6100, nullptr, -1 },
        { 65999, nullptr, -1 },
        { 66000, "IGRHEARTBEAT", 0 }, // 60 s after the accepted start; refused
        { 66999, nullptr, -1 },
        { 67000, "IGRHEARTBEAT", 1 },
        { 126999, nullptr, -1 },
        { 127000, "IGRHEARTBEAT", 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        const char* due = schedule.Due(step.now);
        if (!step.due) {
            EXPECT_EQ(due, nullptr);
            continue;
        }
        ASSERT_NE(due, nullptr);
        EXPECT_STREQ(due, step.due);
        // The schedule moves on only through Sent. A refusal puts the same report off by a second,
        // as from 5000 to 6000; an acceptance starts the full interval.
        schedule.Sent(step.now, step.accepted == 1);
    }
    EXPECT_TRUE(schedule.Started());

    // An interval of 0 is taken as one second, and the tick count may wrap.
    IgrReportSchedule fast(0);
    // The time lies 256 ms before the 32-bit count wraps, so 1000 ms later the count reads 744.
    // The elapsed time has to be taken by unsigned subtraction; comparing the two counts directly
    // would go wrong here. The accepted report counts as the start, so a heartbeat is next.
    fast.Sent(0xFFFFFF00u, true);
    EXPECT_EQ(fast.Due(0xFFFFFF00u + 999), nullptr);
    EXPECT_STREQ(fast.Due(0xFFFFFF00u + 1000), "IGRHEARTBEAT");
}

// A raw "&" or "=" in a user name would begin a new field in the query, so they become %26 and
// %3D. A space becomes %20, not a plus sign.
TEST(IgrReport, ValuesArePercentEncoded)
{
    IgrReportRecord record;
    record.userName = "a&b=c d";
    record.roomId = "room";
    record.contextId = "ctx";
    record.serviceId = 9;
    EXPECT_EQ(FormatIgrReport("IGRHEARTBEAT", record),
        "command=IGRHEARTBEAT&username=a%26b%3Dc%20d&igrID=room&contextID=ctx&serviceID=9");
}

// Runs the real worker thread against a clock that the test moves by hand and a sender that only
// records. The sender is called on the worker's thread, so sent_ is guarded by mutex_; accept_ is
// set before a worker starts.
class IgrWorkerTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::SetClockSource(&clock_);
        // The worker polls every millisecond of real time, so it notices a step of the fake clock
        // almost at once.
        SetIgrPollWaitForTest([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        SetIgrAllowedAddressForTest([] { return 0x7F000001u; });
        SetIgrPingSenderForTest([this](const IgrReportRecord&, const std::string& text) {
            std::lock_guard lock(mutex_);
            // Only the part before the first "&" is kept, such as "command=IGRSTARTGAME", so the
            // tests can compare whole lists of commands.
            sent_.push_back(text.substr(0, text.find('&')));
            return accept_;
        });
        record_.userName = "tester";
        record_.port = 80;
        record_.interval = 60;
        record_.roomId = "ROOM-1";
        record_.host = "127.0.0.1";
        record_.path = "/igr";
    }
    void TearDown() override
    {
        // Reporting is reset first, while the hooks and the clock are still in place, because a
        // running worker uses them.
        ResetIgrReportingForTest();
        SetIgrPingSenderForTest(nullptr);
        SetIgrAllowedAddressForTest(nullptr);
        SetIgrPollWaitForTest(nullptr);
        platform::SetClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    // Returns a copy made under the lock, so a test can look through it while the worker goes on
    // adding reports.
    std::vector<std::string> Sent()
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // Waits (in real time, bounded) until `count` reports were sent.
    bool WaitForReports(size_t count)
    {
        // At least 2000 times 2 ms, some four seconds, before it gives up. It is satisfied by more
        // reports than asked for, so a test that needs an exact number checks the size as well.
        for (int i = 0; i < 2000; ++i) {
            if (Sent().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    platform::FakeClock clock_ { 1000 };
    std::mutex mutex_;
    std::vector<std::string> sent_;
    bool accept_ = true;
    IgrReportRecord record_;
};

TEST_F(IgrWorkerTest, HeartbeatsFollowTheIntervalAndTheEndComesAtStop)
{
    StoreIgrIdAndStart(record_);
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_TRUE(HasIgrId());
    EXPECT_EQ(GetIgrId(), "ROOM-1");

    // One millisecond short of the interval. The real sleep gives the worker time for several
    // polls, so a heartbeat sent too early would show.
    clock_.Advance(59999);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Sent().size(), 1u) << "no heartbeat before the interval";
    clock_.Advance(1);
    // The wait has to come before the next step of the clock: with both steps made at once, the
    // worker could see 120 seconds gone and send one heartbeat for the two.
    ASSERT_TRUE(WaitForReports(2));
    clock_.Advance(60000);
    ASSERT_TRUE(WaitForReports(3));

    // The end report is sent on the way out, and the call returns only after that, so the list can
    // be compared straight away.
    StopIgrThreadsAndWait();
    EXPECT_EQ(Sent(), (std::vector<std::string> { "command=IGRSTARTGAME", "command=IGRHEARTBEAT",
                          "command=IGRHEARTBEAT", "command=IGRENDGAME" }));
    EXPECT_EQ(GetIgrWorkerCount(), 0);

    // The id stays in the registry for the next account login (0xCF).
    EXPECT_EQ(platform::QueryRegistryString(
                  platform::RegistryRoot::LocalMachine, "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0", "noid"),
        "ROOM-1");
}

TEST_F(IgrWorkerTest, ARefusingServiceIsRetriedUntilStoppedThenHearsOneEnd)
{
    accept_ = false;
    StoreIgrIdAndStart(record_);
    ASSERT_TRUE(WaitForReports(1));
    for (int i = 0; i < 3; ++i) {
        // Each step opens the gap for one more try, and the wait makes sure that it was used. The
        // first start and three retries make four, and the end report, sent once although it is
        // refused too, makes five.
        clock_.Advance(IgrReportSchedule::kMinGapMs);
        ASSERT_TRUE(WaitForReports(2 + i));
    }
    StopIgrThreadsAndWait();
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command=IGRSTARTGAME"), 4);
    EXPECT_EQ(sent.back(), "command=IGRENDGAME");
}

TEST_F(IgrWorkerTest, ANewNoticeStopsTheOlderWorker)
{
    StoreIgrIdAndStart(record_);
    ASSERT_TRUE(WaitForReports(1));
    record_.roomId = "ROOM-2";
    StoreIgrIdAndStart(record_);
    // The two workers may overlap, so the order of the end and the new start is not fixed. The
    // test therefore counts the commands: after the stop, two starts and two ends.
    ASSERT_TRUE(WaitForReports(3)); // the older one's end and the newer one's start
    StopIgrThreadsAndWait();
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command=IGRSTARTGAME"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command=IGRENDGAME"), 2);
    EXPECT_EQ(GetIgrId(), "ROOM-2");
}

TEST_F(IgrWorkerTest, TheWorkerRunsBelowNormalInTheOrdinaryClassForEveryReport)
{
    // An idle-class thread can starve on a busy core and never send its heartbeat or its end.
    struct Seen {
        int policy;
        int nice;
    };
    std::vector<Seen> seen;
    // Replaces the fixture's sender to look at the thread from the inside. It writes to the local
    // vector, so the worker has to be stopped before the test returns.
    SetIgrPingSenderForTest([this, &seen](const IgrReportRecord&, const std::string& text) {
        // On Linux the nice value belongs to the thread, and getpriority accepts a thread id, so
        // the worker's own value is read and not that of the main thread.
        const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
        std::lock_guard lock(mutex_);
        seen.push_back({ ::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, self) });
        sent_.push_back(text.substr(0, text.find('&')));
        return true;
    });
    const int clientNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    StoreIgrIdAndStart(record_);
    ASSERT_TRUE(WaitForReports(1));
    StopIgrThreadsAndWait();
    std::lock_guard lock(mutex_);
    // The start and the end report; the clock does not move, so no heartbeat comes between them.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.policy, SCHED_OTHER);
        // 19 is the highest nice value, so a client already there leaves the worker no room to go
        // lower in priority.
        EXPECT_TRUE(s.nice > clientNice || clientNice == 19) << s.nice;
    }
}

TEST_F(IgrWorkerTest, AHostOtherThanTheShardOrOneThatDoesNotResolveHearsNothing)
{
    // Judged at once: one error line, and the notice is dropped.
    for (const char* host : { "10.1.2.3", "", "bad host", "a/b" }) {
        SCOPED_TRACE(host);
        record_.host = host;
        StoreIgrIdAndStart(record_);
        EXPECT_EQ(GetIgrWorkerCount(), 0);
        EXPECT_NE(GetLastReportText().find("the notice is dropped"), std::string::npos);
    }
    EXPECT_FALSE(HasIgrId());
    // A name that does not resolve: the worker keeps trying calmly and sends nothing.
    record_.host = "no-such-host.invalid";
    StoreIgrIdAndStart(record_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopIgrThreadsAndWait();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(IgrWorkerTest, ReportsReachALoopbackBillingService)
{
    fakeshard::BillingService billing;
    ASSERT_TRUE(billing.IsListening());
    const std::string text = FormatIgrReport("IGRSTARTGAME", record_);
    // The path is given without its leading slash, and the service still sees "/igr".
    EXPECT_TRUE(SendPingMessage("127.0.0.1", billing.Port(), "igr", text.c_str(), static_cast<int>(text.size())));
    billing.SetRefusing(true);
    // A refusal makes the call return false, yet the service has recorded the report, which is why
    // three are expected below.
    EXPECT_FALSE(SendPingMessage("127.0.0.1", billing.Port(), "/igr", text.c_str(), static_cast<int>(text.size())));
    // A path cannot add lines to the request.
    billing.SetRefusing(false);
    // The line break becomes %0D%0A and the spaces %20, so the whole string stays one path within
    // the request line.
    EXPECT_TRUE(SendPingMessage("127.0.0.1", billing.Port(), "/a b\r\nX: y", text.c_str(), static_cast<int>(text.size())));
    const std::vector<fakeshard::BillingReport> reports = billing.Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].command, "IGRSTARTGAME");
    EXPECT_EQ(reports[0].path, "/igr");
    EXPECT_EQ(reports[0].query, text);
    EXPECT_EQ(reports[2].path, "/a%20b%0D%0AX:%20y");
}

} // namespace
