#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pointer_timer.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Waits for a condition another thread makes true; the bound only matters on failure.
template <typename Pred>
bool WaitFor(std::mutex& m, std::condition_variable& cv, Pred pred)
{
    std::unique_lock<std::mutex> guard(m);
    return cv.wait_for(guard, 10s, pred);
}

TEST(PointerTimerTest, RunsUntilStoppedAndNeverAfter)
{
    PointerTimer timer;
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    ASSERT_TRUE(timer.Start(1, [&] {
        std::lock_guard<std::mutex> guard(m);
        ++calls;
        cv.notify_all();
    }));
    EXPECT_FALSE(timer.Start(1, [] {}));
    ASSERT_TRUE(WaitFor(m, cv, [&] { return calls >= 3; }));
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    int after;
    {
        std::lock_guard<std::mutex> guard(m);
        after = calls;
    }
    EXPECT_EQ(timer.Ticks(), uint64_t(after));
    timer.Stop(); // a second stop is harmless
    EXPECT_EQ(timer.Ticks(), uint64_t(after));
}

TEST(PointerTimerTest, StopWaitsForACallbackBlockedOnTheLockThenTakingTheLockIsSafe)
{
    std::recursive_mutex presentLock;
    std::mutex m;
    std::condition_variable cv;
    bool waiting = false;
    PointerTimer timer;
    // The callback takes the present lock, as the cursor timer does. It says it is waiting only when it
    // finds the lock held: a callback that ran before the presenter took the lock passed straight through
    // and is no callback that Stop has to wait for.
    ASSERT_TRUE(timer.Start(1, [&] {
        if (presentLock.try_lock()) {
            presentLock.unlock();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m);
            waiting = true;
            cv.notify_all();
        }
        std::lock_guard<std::recursive_mutex> present(presentLock);
    }));

    // Another thread (a present in progress) holds the lock while the callback waits for it.
    std::promise<void> release;
    std::promise<void> held;
    std::thread presenter([&] {
        std::lock_guard<std::recursive_mutex> present(presentLock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    ASSERT_TRUE(WaitFor(m, cv, [&] { return waiting; }));

    // Shut-down order: stop the timer first, without holding the lock it may wait on.
    auto stopped = std::async(std::launch::async, [&] { timer.Stop(); });
    EXPECT_EQ(stopped.wait_for(0ms), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready) << "Stop did not return";
    presenter.join();

    uint64_t ticks = timer.Ticks();
    {
        std::lock_guard<std::recursive_mutex> present(presentLock);
        EXPECT_EQ(timer.Ticks(), ticks);
    }
}

TEST(PointerTimerTest, StopFromTheCallbackDoesNotDeadlock)
{
    PointerTimer timer;
    std::promise<void> called;
    std::atomic<bool> once { false };
    ASSERT_TRUE(timer.Start(1, [&] {
        timer.Stop();
        if (!once.exchange(true))
            called.set_value();
    }));
    ASSERT_EQ(called.get_future().wait_for(10s), std::future_status::ready);
    timer.Stop();
    EXPECT_EQ(timer.Ticks(), 1u);
}

TEST(PointerTimerTest, TimerReadsWholePointerPositions)
{
    PointerTimer timer;
    std::atomic<int> torn { 0 };
    std::atomic<int> reads { 0 };
    SetPointerPosition(0, 0);
    ASSERT_TRUE(timer.Start(1, [&] {
        PointerPoint p = GetPointerPosition();
        if (p.x != -p.y)
            ++torn;
        ++reads;
    }));
    for (int i = 0; reads.load() < 5 && i < 50'000'000; ++i)
        SetPointerPosition(i, -i);
    timer.Stop();
    EXPECT_EQ(torn.load(), 0);
    SetPointerPosition(-40000, 70000);
    EXPECT_EQ(GetPointerPosition().x, -40000);
    EXPECT_EQ(GetPointerPosition().y, 70000);
}

} // namespace
