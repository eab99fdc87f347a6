#pragma once
// Countdown timers for what the server announces with a duration (the timed buffs): one manager
// holds every timer under an id, the frame tick recomputes them at most every 500 ms, and the buff
// icons read the time left. A timer that has run out stays stored, reading 0, until its owner
// removes it. Times are calendar seconds.

#include <cstdint>
#include <map>

class CTimer {
public:
    // Recomputation rules of the type field.
    static constexpr int32_t kEveryCheck = 0;
    static constexpr int32_t kEveryFiveSeconds = 1;

    // Length 0, type 0, started at 0, nothing left, no master; last update now.
    CTimer();
    // Started now with the whole length left.
    CTimer(int32_t type, int32_t length, int32_t masterId);
    // Takes everything but the time left, which becomes the length: only new timers are copied.
    CTimer(const CTimer& other);
    CTimer& operator=(const CTimer& other) = default;

    // Recomputes the time left by the type's rule; true exactly when this call found the timer run
    // out (the length is below the time elapsed since the start).
    bool Update(int64_t now);
    double GetTimeLeft() const { return m_timeLeft; }
    int32_t GetMasterId() const { return m_masterId; }
    // A new length from now; the time left shows it from the next recomputation on.
    void Restart(double seconds);

    int32_t GetLength() const { return m_length; }
    int32_t GetType() const { return m_type; }
    int64_t GetStartTime() const { return m_startTime; }
    int64_t GetLastUpdate() const { return m_lastUpdate; }

private:
    int32_t m_length = 0;
    int32_t m_type = 0;
    int64_t m_startTime = 0;
    double m_timeLeft = 0.0;
    int32_t m_masterId = -1;
    int64_t m_lastUpdate = 0;
};

class CTimerManager {
public:
    // Stores a copy under the next id and returns that id; ids are never given twice.
    int32_t AddTimer(CTimer& timer);
    // Nothing (and no line) for an id that is not stored.
    void RemoveTimer(int32_t id);
    void SetTimeLeft(int32_t id, int32_t seconds);
    // 0 for an id that is not stored.
    double GetTimeLeft(int32_t id) const;
    // Recomputes every timer in id order; a run-out timer stays.
    void CheckTimers(int64_t now);
    bool DoesTimerExist(int32_t masterId) const;
    // The lowest id whose timer has the master id, or -1.
    int32_t FindTimerByMasterId(int32_t masterId) const;

    const std::map<int32_t, CTimer>& Timers() const { return m_timers; }

private:
    std::map<int32_t, CTimer> m_timers;
    int32_t m_nextId = 0;
};

// The one manager, made before its first use and freed at exit.
CTimerManager& GetTimerManager();
// Test support: an empty manager whose ids start again at 0.
void ResetTimerManagerForTest();
