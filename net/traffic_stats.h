#pragma once
// What a metered socket keeps of its traffic in each direction: a bytes-per-second history of the
// last minute, per-message-id counts and byte totals, and running totals. Nothing in the client
// shows them; they live and die with their socket. Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

// Bytes per sample period over the last kSamples periods. A period number is the tick count
// divided by the period.
class CTrafficMeter {
public:
    static constexpr uint32_t kPeriodMs = 1000;
    static constexpr uint32_t kSamples = 60;

    CTrafficMeter();

    // Adds bytes to the sample of the current period; 0 bytes change nothing.
    void AddBytes(size_t bytes);

    // The period number of the oldest sample and one past the newest.
    uint32_t FirstIndex() const { return m_firstIndex; }
    uint32_t NextIndex() const { return m_nextIndex; }
    const std::deque<int32_t>& Samples() const { return m_samples; }

private:
    uint32_t m_firstIndex = 0;
    uint32_t m_nextIndex = 0;
    std::deque<int32_t> m_samples;
};

// Message count and byte total per message id.
class CMessageStats {
public:
    struct Entry {
        uint32_t count = 0;
        uint32_t bytes = 0;
    };

    void Record(uint32_t id, uint32_t bytes);

    const std::map<uint32_t, Entry>& Entries() const { return m_entries; }
    const std::set<uint32_t>& IdsSeen() const { return m_idsSeen; }
    // Set after construction and after every record, for a reader that refreshes on change.
    bool Changed() const { return m_changed != 0; }
    void ClearChanged() { m_changed = 0; }

private:
    std::map<uint32_t, Entry> m_entries;
    uint8_t m_changed = 1;
    std::set<uint32_t> m_idsSeen;
};

// Running totals of the messages recorded.
class CTrafficTotals {
public:
    void Add(size_t bytes);

    // Tick count of the first record; 0 until then.
    uint32_t FirstTick() const { return m_firstTick; }
    uint64_t TotalBytes() const { return m_totalBytes; }
    uint64_t MessageCount() const { return m_messageCount; }

private:
    uint32_t m_firstTick = 0;
    uint64_t m_totalBytes = 0;
    uint64_t m_messageCount = 0;
};
