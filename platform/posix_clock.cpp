/*
 * Supplies tick, system and calendar time, each from the installed ClockSource when there is one
 * and from the system clocks otherwise.
 */
#include <atomic>
#include <ctime>

#include "platform/clock.h"

namespace platform {

namespace {
    std::atomic<ClockSource*> g_source { nullptr };

    // Milliseconds between 1601-01-01 and 1970-01-01, so the frame clock's arithmetic matches the
    // system time format it was designed around.
    constexpr uint64_t kEpochOffsetMs = 11644473600000ULL;

    uint64_t Milliseconds(clockid_t clock)
    {
        timespec ts {};
        clock_gettime(clock, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    }
}

uint32_t GetTickCount32()
{
    if (ClockSource* s = g_source.load(std::memory_order_acquire))
        return s->TickCount();
    // Keeps the low 32 bits, so the count wraps about every 49.7 days; an unsigned difference of
    // two readings still comes out right across one wrap.
    return static_cast<uint32_t>(Milliseconds(CLOCK_MONOTONIC));
}

uint32_t GetSystemMilliseconds32()
{
    if (ClockSource* s = g_source.load(std::memory_order_acquire))
        return s->SystemMilliseconds();
    return static_cast<uint32_t>(Milliseconds(CLOCK_REALTIME) + kEpochOffsetMs);
}

int64_t GetCalendarSeconds()
{
    if (ClockSource* s = g_source.load(std::memory_order_acquire))
        return s->CalendarSeconds();
    return static_cast<int64_t>(std::time(nullptr));
}

// Stores only the pointer, so the source must outlive its use; null returns to the system clocks.
void SetClockSource(ClockSource* source) { g_source.store(source, std::memory_order_release); }

} // namespace platform
