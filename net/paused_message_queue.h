#pragma once
// The messages a connection holds while the server has paused it, kept in arrival order.

#include <cstddef>
#include <cstdint>
#include <vector>

// Held messages stay where they were framed, at the front of the connection's active buffer;
// the queue keeps their offsets from the start of that area rather than pointers, so moving the
// buffer's contents down never leaves a held entry pointing at the wrong bytes.
class CPausedMessageQueue {
public:
    struct Entry {
        uint32_t offset; // from the start of the active area
        uint32_t length; // the message's framed length
    };

    // One held message per byte of the largest active buffer is the most that can ever be held;
    // the connection ends the pause before this is reached.
    static constexpr size_t kMaxEntries = 0x80000;

    // False (and nothing added) when the queue is full.
    bool Add(uint32_t offset, uint32_t length);
    void Clear();

    size_t Count() const { return m_entries.size(); }
    size_t Capacity() const { return m_entries.capacity(); }
    const Entry& At(size_t index) const { return m_entries[index]; }

private:
    std::vector<Entry> m_entries;
};
