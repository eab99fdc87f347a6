// The test kit's fork-safe service threads: a child forked while such a thread is busy with the
// allocator can still allocate (under the sanitizers a child that inherited an allocator lock held by
// another thread waits forever at its first allocation of that size), and the thread goes on in the
// parent after the fork.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/fakeshard/fork_safe_thread.h"

namespace {

using fakeshard::ForkSafeThread;

// Allocates and frees blocks of every small size, so the allocator's per-size locks are taken all
// the time.
void ChurnTheAllocator(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (size_t size = 1; size <= 4096; size += 24)
            blocks.emplace_back(new char[size]);
    }
}

// Forks a child that allocates every small size and ends; the child's wait status, or -1 when it was
// still running after `seconds` (then it is killed).
int ForkAnAllocatingChild(int seconds)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -2;
    if (pid == 0) {
        ChurnTheAllocator(2);
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

TEST(ForkSafeThread, AChildForkedWhileTheThreadsAllocateCanAllocate)
{
    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };
    std::vector<std::unique_ptr<ForkSafeThread>> threads;
    // Stops the threads before they are joined, on a failed assertion too.
    struct StopOnExit {
        std::atomic<bool>& stop;
        ~StopOnExit() { stop = true; }
    } stopOnExit { stop };
    for (int i = 0; i < 2; ++i) {
        threads.push_back(std::make_unique<ForkSafeThread>());
        threads.back()->Start([&] {
            while (!stop) {
                ForkSafeThread::SafePoint();
                ChurnTheAllocator(1);
                ++passes;
            }
        });
    }
    for (int fork = 0; fork < 40; ++fork) {
        const int status = ForkAnAllocatingChild(20);
        ASSERT_NE(status, -1) << "fork " << fork << ": the child waited at its allocation";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "fork " << fork << ": status " << status;
    }
    // The threads went on after the forks.
    const int before = passes;
    while (passes < before + 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ForkSafeThread, AThreadThatEndedLetsForksThrough)
{
    ForkSafeThread thread;
    std::atomic<bool> ran { false };
    thread.Start([&] { ran = true; });
    thread.Join();
    EXPECT_TRUE(ran);
    const int status = ForkAnAllocatingChild(20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
