#pragma once
// The clocks the client reads: the 32-bit wrapping millisecond tick counter, the system time
// in milliseconds since 1601 cut to 32 bits (the frame clock's source) and calendar seconds.
// Tests install a FakeClock so that time never has to pass for real.

#include <atomic>
#include <cstdint>

namespace platform {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t TickCount() = 0;
    virtual uint32_t SystemMilliseconds() = 0;
    virtual int64_t CalendarSeconds() = 0;
};

// Milliseconds since an arbitrary start; wraps modulo 2^32.
uint32_t GetTickCount32();
// UTC system time as 100-ns units since 1601 divided by 10,000, low 32 bits.
uint32_t GetSystemMilliseconds32();
// Seconds since 1970 (time()).
int64_t GetCalendarSeconds();

// Installs a clock for tests; null restores the system clock. Not owned.
void SetClockSource(ClockSource* source);

// A settable clock for tests: every reading returns the stored value. Worker threads may read it
// while the test thread moves it, so the readings are atomic; one thread moves it.
class FakeClock final : public ClockSource {
public:
    explicit FakeClock(uint32_t ticks = 0, uint32_t systemMs = 0, int64_t calendar = 0)
        : ticks_(ticks)
        , systemMs_(systemMs)
        , calendar_(calendar)
    {
    }
    uint32_t TickCount() override { return ticks_.load(std::memory_order_relaxed); }
    uint32_t SystemMilliseconds() override { return systemMs_.load(std::memory_order_relaxed); }
    int64_t CalendarSeconds() override { return calendar_.load(std::memory_order_relaxed); }

    // Moves every clock forward; the 32-bit ones wrap.
    void Advance(uint32_t ms)
    {
        ticks_.fetch_add(ms, std::memory_order_relaxed);
        systemMs_.fetch_add(ms, std::memory_order_relaxed);
        subSecond_ += ms;
        calendar_.fetch_add(subSecond_ / 1000, std::memory_order_relaxed);
        subSecond_ %= 1000;
    }
    void SetTicks(uint32_t t) { ticks_.store(t, std::memory_order_relaxed); }
    void SetSystemMilliseconds(uint32_t t) { systemMs_.store(t, std::memory_order_relaxed); }
    void SetCalendarSeconds(int64_t s) { calendar_.store(s, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> ticks_;
    std::atomic<uint32_t> systemMs_;
    std::atomic<int64_t> calendar_;
    uint32_t subSecond_ = 0;
};

// Installs a FakeClock for the life of a scope.
class ScopedFakeClock {
public:
    explicit ScopedFakeClock(FakeClock& clock) { SetClockSource(&clock); }
    ~ScopedFakeClock() { SetClockSource(nullptr); }
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;
};

} // namespace platform
