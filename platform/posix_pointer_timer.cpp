#include "platform/pointer_timer.h"

#include <chrono>

namespace platform {

namespace {
    std::atomic<uint64_t> g_pointer { 0 };

    uint64_t Pack(int x, int y)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
}

void SetPointerPosition(int x, int y) { g_pointer.store(Pack(x, y), std::memory_order_relaxed); }

PointerPoint GetPointerPosition()
{
    uint64_t packed = g_pointer.load(std::memory_order_relaxed);
    return { static_cast<int>(static_cast<int32_t>(packed >> 32)), static_cast<int>(static_cast<int32_t>(packed)) };
}

bool PointerTimer::Start(uint32_t periodMs, std::function<void()> callback)
{
    if (thread_.joinable() || periodMs == 0 || !callback)
        return false;
    callback_ = std::move(callback);
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        stopRequested_ = false;
    }
    thread_ = std::thread([this, periodMs] { Run(periodMs); });
    return true;
}

void PointerTimer::Stop()
{
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    thread_.join();
    callback_ = nullptr;
}

void PointerTimer::Run(uint32_t periodMs)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto due = Clock::now() + period;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(wakeLock_);
            // The stop flag is checked under the wake lock, so a Stop() between the check and the
            // wait still wakes this thread at once.
            if (wake_.wait_until(guard, due, [this] { return stopRequested_; }))
                return;
        }
        callback_();
        ticks_.fetch_add(1, std::memory_order_relaxed);
        // Fixed-rate schedule; after a long stall (a callback blocked on a lock) the missed
        // periods are dropped rather than run back to back.
        due += period;
        auto now = Clock::now();
        if (due < now)
            due = now + period;
    }
}

} // namespace platform
