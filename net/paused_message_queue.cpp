#include "net/paused_message_queue.h"

bool CPausedMessageQueue::Add(uint32_t offset, uint32_t length)
{
    if (m_entries.size() >= kMaxEntries)
        return false;
    // A pause normally holds a handful of messages, so room for 16 comes first; beyond that the
    // array doubles, so a long pause full of tiny messages costs linear time, not quadratic.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.capacity() < 16 ? 16 : m_entries.capacity() * 2);
    m_entries.push_back({ offset, length });
    return true;
}

void CPausedMessageQueue::Clear()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
}
