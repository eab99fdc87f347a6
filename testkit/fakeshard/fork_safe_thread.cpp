#include "testkit/fakeshard/fork_safe_thread.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include <pthread.h>

namespace fakeshard {

namespace {

    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0; // threads started and not ended
        int parked = 0; // of them, those waiting in SafePoint for a fork to be made
        bool forking = false;
    };

    // Never destroyed: a fork may come while static objects are being destroyed.
    Gate& TheGate()
    {
        static Gate* gate = new Gate;
        return *gate;
    }

    thread_local bool t_member = false;

    void BeforeFork()
    {
        Gate& gate = TheGate();
        std::unique_lock lock(gate.mutex);
        gate.forking = true;
        // A ForkSafeThread that forks itself counts as parked.
        const int self = t_member ? 1 : 0;
        gate.changed.wait(lock, [&] { return gate.parked + self >= gate.running; });
        // The gate stays locked across the fork, so no thread starts or leaves its safe point meanwhile;
        // both sides unlock it.
        lock.release();
    }

    void AfterForkInParent()
    {
        Gate& gate = TheGate();
        gate.forking = false;
        gate.changed.notify_all();
        gate.mutex.unlock();
    }

    void AfterForkInChild()
    {
        Gate& gate = TheGate();
        // None of the parent's other threads exist here. The condition variable may still count their
        // waits, so the child's gate gets a fresh one (the old one is abandoned, not destroyed: its
        // destruction would wait for those waiters).
        gate.running = t_member ? 1 : 0;
        gate.parked = 0;
        gate.forking = false;
        new (&gate.changed) std::condition_variable;
        gate.mutex.unlock();
    }

    void InstallForkHandlers()
    {
        static std::once_flag once;
        std::call_once(once, [] { ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild); });
    }

    void Leave()
    {
        Gate& gate = TheGate();
        std::lock_guard lock(gate.mutex);
        --gate.running;
        gate.changed.notify_all();
    }

} // namespace

ForkSafeThread::~ForkSafeThread() { Join(); }

void ForkSafeThread::Start(std::function<void()> body)
{
    InstallForkHandlers();
    Gate& gate = TheGate();
    {
        std::lock_guard lock(gate.mutex);
        ++gate.running;
    }
    try {
        thread_ = std::thread([body = std::move(body)] {
            struct Member {
                Member() { t_member = true; }
                ~Member() { Leave(); }
            } member;
            body();
        });
    } catch (...) {
        Leave();
        throw;
    }
}

void ForkSafeThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void ForkSafeThread::SafePoint()
{
    if (!t_member)
        return;
    Gate& gate = TheGate();
    std::unique_lock lock(gate.mutex);
    if (!gate.forking)
        return;
    ++gate.parked;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return !gate.forking; });
    --gate.parked;
}

} // namespace fakeshard
