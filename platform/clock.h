#pragma once
// The clocks the client reads: the 32-bit wrapping millisecond tick counter, the system time
// in milliseconds since 1601 cut to 32 bits (the frame clock's source) and calendar seconds.
// Tests install a FakeClock so that time never has to pass for real.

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

// A settable clock for tests: every reading returns the stored value.
class FakeClock final : public ClockSource {
public:
    explicit FakeClock(uint32_t ticks = 0, uint32_t systemMs = 0, int64_t calendar = 0)
        : ticks_(ticks)
        , systemMs_(systemMs)
        , calendar_(calendar)
    {
    }
    uint32_t TickCount() override { return ticks_; }
    uint32_t SystemMilliseconds() override { return systemMs_; }
    int64_t CalendarSeconds() override { return calendar_; }

    // Moves every clock forward; the 32-bit ones wrap.
    void Advance(uint32_t ms)
    {
        ticks_ += ms;
        systemMs_ += ms;
        subSecond_ += ms;
        calendar_ += subSecond_ / 1000;
        subSecond_ %= 1000;
    }
    void SetTicks(uint32_t t) { ticks_ = t; }
    void SetSystemMilliseconds(uint32_t t) { systemMs_ = t; }
    void SetCalendarSeconds(int64_t s) { calendar_ = s; }

private:
    uint32_t ticks_;
    uint32_t systemMs_;
    int64_t calendar_;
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
