#include "net/traffic_stats.h"

#include <limits>

#include "platform/clock.h"

CTrafficMeter::CTrafficMeter()
{
    m_firstIndex = platform::GetTickCount32() / kPeriodMs;
    m_nextIndex = m_firstIndex;
}

void CTrafficMeter::AddBytes(size_t bytes)
{
    const uint32_t t = platform::GetTickCount32() / kPeriodMs;
    if (bytes == 0)
        return;
    if (t < m_firstIndex) {
        // A period a little before the history is late and dropped. One far before it means the
        // 32-bit tick counter wrapped: the history starts again, or the meter would never count again.
        if (m_firstIndex - t <= kSamples)
            return;
        m_samples.clear();
        m_firstIndex = m_nextIndex = t;
    }
    if (t >= m_nextIndex && t - m_nextIndex >= kSamples) {
        // Nothing was recorded for a whole history.
        m_samples.clear();
        m_firstIndex = m_nextIndex = t;
    }
    if (t >= m_nextIndex) {
        if (m_samples.empty())
            m_firstIndex = m_nextIndex = t;
        m_samples.insert(m_samples.end(), t - m_nextIndex + 1, 0);
        m_nextIndex = t + 1;
    }
    int32_t& sample = m_samples[t - m_firstIndex];
    // A sample never wraps to a negative count, however much one period carries.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    sample = bytes >= static_cast<size_t>(kMax - sample) ? kMax : sample + static_cast<int32_t>(bytes);
    if (m_nextIndex - m_firstIndex > kSamples) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + (m_nextIndex - kSamples - m_firstIndex));
        m_firstIndex = m_nextIndex - kSamples;
    }
}

void CMessageStats::Record(uint32_t id, uint32_t bytes)
{
    Entry& entry = m_entries[id];
    entry.count += 1;
    entry.bytes += bytes;
    m_idsSeen.insert(id);
    m_changed = 1;
}

void CTrafficTotals::Add(size_t bytes)
{
    m_totalBytes += bytes;
    m_messageCount += 1;
    if (m_firstTick == 0)
        m_firstTick = platform::GetTickCount32();
}
