/*
 * Checks how a worker thread is started, asked to stop, waited for and started again, and how a
 * critical section treats its owner and other threads. Promises and joins put the threads in
 * order, so no check relies on a sleep.
 */
#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/locks.h"
#include "platform/worker_thread.h"

namespace {

TEST(WorkerThread, StopFlagEndsALoopingBody)
{
    platform::WorkerThread worker;
    std::atomic<int> rounds { 0 };
    std::promise<void> started;
    ASSERT_TRUE(worker.Start([&](const platform::StopToken& stop) {
        started.set_value();
        // The wait ends early as soon as a stop is asked for.
        while (!stop.WaitForStop(60000))
            ++rounds;
    }));
    // Waits until the body is really running, so the checks below do not race with thread start.
    started.get_future().wait();
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Start([](const platform::StopToken&) {}));
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_FALSE(worker.Running());
    // Zero rounds means that the first 60000 wait was cut short by the stop and did not run out.
    EXPECT_EQ(rounds.load(), 0);
}

TEST(WorkerThread, WaitIsBoundedWhenTheBodyIgnoresTheFlag)
{
    platform::WorkerThread worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> sawStop { false };
    ASSERT_TRUE(worker.Start([&, released](const platform::StopToken& stop) {
        released.wait();
        sawStop = stop.StopRequested();
    }));
    // The body is blocked on the promise, so a zero wait must fail. The stop request stays set,
    // which is what sawStop shows later.
    EXPECT_FALSE(worker.StopAndWait(0));
    EXPECT_TRUE(worker.Running());
    // Has to come before Wait, which would otherwise wait for a body that cannot finish.
    release.set_value();
    EXPECT_TRUE(worker.Wait());
    EXPECT_TRUE(sawStop.load());
    // A finished worker can be started again.
    EXPECT_TRUE(worker.Start([](const platform::StopToken&) {}));
    EXPECT_TRUE(worker.Wait());
}

TEST(CriticalSection, OwnerMayReenterOthersWaitUntilItLeavesFully)
{
    platform::CriticalSection section;
    auto otherThreadCanEnter = [&] {
        bool entered = false;
        // TryEnter needs a thread of its own, since the owner would simply re-enter.
        std::thread([&] {
            entered = section.TryEnter();
            if (entered)
                section.Leave();
        }).join();
        return entered;
    };
    section.Enter();
    {
        // A second level of ownership; the end of the block gives back this level only.
        platform::CriticalSectionLock again(section);
        EXPECT_FALSE(otherThreadCanEnter());
    }
    EXPECT_FALSE(otherThreadCanEnter());
    section.Leave();
    EXPECT_TRUE(otherThreadCanEnter());
}

} // namespace
