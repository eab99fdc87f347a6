/*
 * Counts down timers in whole calendar seconds and stores them by id. AddTimer copies the caller's
 * timer into the map, CheckTimers passes the current time to each stored timer's Update, and
 * GetTimeLeft reads the value that Update last left there, not a live one. Running out removes
 * nothing and notifies nobody, so owners poll the time left and call RemoveTimer themselves.
 */
#include "gumps/character/timer_manager.h"

#include <cmath>
#include <limits>

#include "app/hook_trace.h"
#include "app/report.h"
#include "platform/clock.h"

namespace {

int64_t Now() { return platform::GetCalendarSeconds(); }

} // namespace

// ---- CTimer ------------------------------------------------------------------------------------

CTimer::CTimer()
    : m_lastUpdate(Now())
{
    // Start and length both stay 0, so the first recomputation with a real clock value finds this
    // timer run out.
    ReportPlain("CTimer::CTimer - Default contstructor\n");
}

// The clock is read once and m_lastUpdate copies m_startTime, which works because m_startTime is
// declared earlier in the class.
CTimer::CTimer(int32_t type, int32_t length, int32_t masterId)
    : m_length(length)
    , m_type(type)
    , m_startTime(Now())
    , m_timeLeft(length)
    , m_masterId(masterId)
    , m_lastUpdate(m_startTime)
{
    ReportPlain("CTimer::CTimer - 1 arg constructor timer length  = %d\n", m_length);
    ReportPlain("CTimer::CTimer - 1 arg constructor timer type  = %d\n", m_type);
    ReportPlain("CTimer::CTimer - 1 arg constructor timer left  = %f\n", m_timeLeft);
}

CTimer::CTimer(const CTimer& other)
    : m_length(other.m_length)
    , m_type(other.m_type)
    , m_startTime(other.m_startTime)
    , m_timeLeft(other.m_length)
    , m_masterId(other.m_masterId)
    , m_lastUpdate(other.m_lastUpdate)
{
    ReportPlain("CTimer::CTimer - Copy constructor timer left  = %f\n", m_timeLeft);
}

// With length 10 and start 100, now = 107 leaves 3, now = 110 leaves 0 but still returns false,
// and now = 111 returns true. A run-out timer returns true again at each later recomputation.
bool CTimer::Update(int64_t now)
{
    const double elapsed = static_cast<double>(now - m_startTime);
    const double sinceLast = static_cast<double>(now - m_lastUpdate);
    if (m_type == kEveryFiveSeconds && sinceLast < 5.0)
        return false;
    // A timer of any other type is not recomputed and keeps the time left it was made with.
    if (m_type != kEveryCheck && m_type != kEveryFiveSeconds)
        return false;
    if (static_cast<double>(m_length) < elapsed) {
        m_timeLeft = 0.0;
        m_lastUpdate = now;
        return true;
    }
    m_timeLeft = std::trunc(static_cast<double>(m_length) - elapsed);
    if (m_timeLeft < 0.0)
        m_timeLeft = 0.0;
    m_lastUpdate = now;
    return false;
}

void CTimer::Restart(double seconds)
{
    // A length beyond the 32-bit range cannot come from a 16-bit duration; it is held at the edge.
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    const double whole = std::trunc(seconds);
    // Limited before the cast, because converting a double outside the int32_t range is undefined:
    // 12.9 becomes 12 and 3e9 becomes 2147483647.
    m_length = static_cast<int32_t>(whole >= kHighest ? kHighest : (whole <= kLowest ? kLowest : whole));
    // m_lastUpdate stays as it was, so a five-second timer can show its old time left until that
    // interval is over.
    m_startTime = Now();
}

// ---- CTimerManager -----------------------------------------------------------------------------

int32_t CTimerManager::AddTimer(CTimer& timer)
{
    ReportPlain("CTimerManager::AddTimer - receiving timer with timeleft  = %f\n", timer.GetTimeLeft());
    const int32_t id = m_nextId++;
    // The id is new, so this inserts through the copy constructor, which resets the time left to
    // the full length. Later changes to the caller's timer do not reach the stored one.
    const CTimer& stored = m_timers.insert_or_assign(id, timer).first->second;
    ReportPlain("CTimerManager::AddTimer - timeleft  = %f for id %d\n", stored.GetTimeLeft(), id);
    return id;
}

void CTimerManager::RemoveTimer(int32_t id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    ReportPlain("CTimerManager::RemoveTimer - for timer id  %d\n", id);
    m_timers.erase(found);
}

void CTimerManager::SetTimeLeft(int32_t id, int32_t seconds)
{
    if (const auto found = m_timers.find(id); found != m_timers.end())
        found->second.Restart(seconds);
}

double CTimerManager::GetTimeLeft(int32_t id) const
{
    const auto found = m_timers.find(id);
    // An unknown id and a run-out timer both read 0, so the result alone cannot tell them apart.
    return found == m_timers.end() ? 0.0 : found->second.GetTimeLeft();
}

void CTimerManager::CheckTimers(int64_t now)
{
    TraceHook("CheckTimers");
    if (m_timers.empty())
        return;
    for (auto& [id, timer] : m_timers) {
        ReportPlain("CTimerManager::CheckTimers - checking timerid  = %d\n", id);
        ReportPlain("CTimerManager::CheckTimers - new timer with timeleft  = %f\n", timer.GetTimeLeft());
        // A timer that runs out stays: its owner removes it.
        (void)timer.Update(now);
    }
}

bool CTimerManager::DoesTimerExist(int32_t masterId) const
{
    bool exists = false;
    for (const auto& [id, timer] : m_timers)
        if (timer.GetMasterId() == masterId) {
            exists = true;
            break;
        }
    ReportPlain("CTimerManager::DoesTimerExist = %d for master id %ld\n", exists ? 1 : 0, static_cast<long>(masterId));
    return exists;
}

int32_t CTimerManager::FindTimerByMasterId(int32_t masterId) const
{
    for (const auto& [id, timer] : m_timers)
        if (timer.GetMasterId() == masterId)
            return id;
    // Ids start at 0 and count up, so -1 cannot be mistaken for a stored timer.
    return -1;
}

// ---- The one manager ---------------------------------------------------------------------------

namespace {
CTimerManager& Instance()
{
    static CTimerManager manager;
    return manager;
}
} // namespace

CTimerManager& GetTimerManager() { return Instance(); }

// Assigns into the same object, so references from GetTimerManager stay valid, but ids handed out
// earlier no longer name their timers.
void ResetTimerManagerForTest() { Instance() = CTimerManager {}; }
