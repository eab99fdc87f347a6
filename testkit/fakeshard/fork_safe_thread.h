#pragma once
// ForkSafeThread: a test service's thread that a fork of the test process waits for.
//
// The in-game tests fork a child that runs the client while the parent's services (the GM link
// service, the GM at its desk, the translation server) keep their threads running. The child gets
// every lock as it stood at the fork. glibc's allocator takes part in fork and hands the child its
// locks free; the sanitizers' allocator does not, so a child forked while a service thread was
// inside it waits forever at its first allocation of that size class. A fork therefore waits until
// every ForkSafeThread is parked at a safe point (SafePoint, where its thread holds no lock and is
// inside no allocation) or has ended, and lets them go on once it is made.
//
// Start-up is covered (a thread counts from Start on, so a fork right after waits for it to reach
// its first safe point). A thread that ends by itself while another thread forks is not: the
// services end theirs only when they are destroyed, after their test's forks.

#include <functional>
#include <thread>

namespace fakeshard {

class ForkSafeThread {
public:
    ForkSafeThread() = default;
    // Joins the thread.
    ~ForkSafeThread();
    ForkSafeThread(const ForkSafeThread&) = delete;
    ForkSafeThread& operator=(const ForkSafeThread&) = delete;

    // Runs `body` on a new thread; `body` calls SafePoint at least every few tens of milliseconds.
    void Start(std::function<void()> body);
    bool Joinable() const { return thread_.joinable(); }
    void Join();

    // On a ForkSafeThread's own thread: while a fork is under way, waits here until it is made. On
    // any other thread it does nothing.
    static void SafePoint();

private:
    std::thread thread_;
};

} // namespace fakeshard
