#pragma once
// The periodic pointer timer (25 ms) that moves the software cursor between frames, and the
// pointer position it reads. The main thread stores the position from input events; the timer
// thread only loads it, and never calls into SDL's event or video functions.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

struct PointerPoint {
    int x = 0;
    int y = 0;
};

// Client coordinates of the pointer, written by the main thread, readable from any thread. Both
// coordinates change together (one atomic word), so a reader never sees x of one event and y of
// another.
void SetPointerPosition(int x, int y);
PointerPoint GetPointerPosition();

// Runs a callback every `period` on its own thread until stopped.
//
// Stop() sets the stop flag, wakes the thread and joins it; when it returns no callback is running
// and none will run again. The callback may take locks (the present lock, the mouse locks), so
// Stop() must be called before the caller takes any of them: joining while holding a lock the
// callback waits for would never return.
class PointerTimer {
public:
    PointerTimer() = default;
    ~PointerTimer() { Stop(); }
    PointerTimer(const PointerTimer&) = delete;
    PointerTimer& operator=(const PointerTimer&) = delete;

    // Starts the thread; false when it is already running or the period is zero.
    bool Start(uint32_t periodMs, std::function<void()> callback);
    // Safe to call when not running and more than once. Called from the callback itself it only
    // raises the flag (a thread cannot join itself); the owner's later Stop() joins.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // Callbacks run so far.
    uint64_t Ticks() const { return ticks_.load(std::memory_order_relaxed); }

private:
    void Run(uint32_t periodMs);

    std::thread thread_;
    std::function<void()> callback_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopRequested_ = false; // guarded by wakeLock_
    std::atomic<uint64_t> ticks_ { 0 };
};

} // namespace platform
