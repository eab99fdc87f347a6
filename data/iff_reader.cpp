/*
 * Walks nested IFF items with one cursor and a stack of entered frames. Entering an item checks
 * its declared size against the enclosing frame and pushes it; reads then stop at that frame's
 * end, and an exit pops it and jumps to the item's end however much was read. Each successful
 * enter therefore needs its matching exit before the next sibling can be reached.
 */
#include "data/iff_reader.h"

namespace {
constexpr uint32_t kFormTag = IffTag("FORM");
constexpr size_t kInitialFrames = 64;
}

CIffReader::CIffReader(const uint8_t* data, size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
    m_frames.reserve(kInitialFrames);
}

// A stored size leaves out the 8 bytes of tag and size, so a frame at offset 12 with size 20 ends
// at 40.
size_t CIffReader::Limit() const
{
    if (m_frames.empty())
        return m_size;
    const Frame& f = m_frames.back();
    return f.header + 8 + f.size;
}

uint32_t CIffReader::ReadBigEndianAt(size_t offset) const
{
    return (uint32_t(m_data[offset]) << 24) | (uint32_t(m_data[offset + 1]) << 16) | (uint32_t(m_data[offset + 2]) << 8)
        | uint32_t(m_data[offset + 3]);
}

uint32_t CIffReader::PeekTag() const
{
    size_t limit = Limit();
    if (m_cursor > limit || limit - m_cursor < 4)
        return 0;
    return ReadBigEndianAt(m_cursor);
}

bool CIffReader::IsFormOf(uint32_t type) const
{
    if (PeekTag() != kFormTag)
        return false;
    // A tag other than 0 means the cursor is within the limit, so the subtraction cannot wrap.
    size_t limit = Limit();
    if (limit - m_cursor < 12)
        return false;
    return type == 0 || ReadBigEndianAt(m_cursor + 8) == type;
}

bool CIffReader::IsTag(uint32_t tag) const { return tag != 0 && PeekTag() == tag; }

// Callers must have checked that 8 bytes remain, or the size read and the subtraction below would
// pass the limit. A FORM's headerSize of 12 includes its type, which its size counts, so a FORM of
// size under 4 is refused.
bool CIffReader::Enter(uint32_t tag, size_t headerSize)
{
    size_t limit = Limit();
    size_t size = ReadBigEndianAt(m_cursor + 4);
    // The whole item must fit inside its parent (which, at the outermost level, is the buffer).
    if (size + 8 < headerSize || size > limit - m_cursor - 8)
        return false;
    m_frames.push_back(Frame { m_cursor, size, tag });
    m_cursor += headerSize;
    return true;
}

bool CIffReader::EnterForm(uint32_t type)
{
    if (!IsFormOf(type))
        return false;
    return Enter(ReadBigEndianAt(m_cursor + 8), 12);
}

bool CIffReader::EnterChunk(uint32_t tag)
{
    if (!IsTag(tag) || Limit() - m_cursor < 8)
        return false;
    return Enter(tag, 8);
}

bool CIffReader::ExitChunk(uint32_t, bool)
{
    if (m_frames.empty())
        return false;
    Frame f = m_frames.back();
    // Popped before Limit() is asked, so that the limit below is the parent's.
    m_frames.pop_back();
    // Odd sizes carry a pad byte: a chunk at 12 with size 5 ends at 26, not 25.
    size_t end = f.header + 8 + f.size + (f.size & 1);
    // A pad byte the parent does not hold is not stepped over.
    m_cursor = end <= Limit() ? end : Limit();
    return true;
}

bool CIffReader::ExitForm(uint32_t)
{
    if (m_frames.empty())
        return false;
    Frame f = m_frames.back();
    m_frames.pop_back();
    m_cursor = f.header + 8 + f.size;
    return true;
}

uint32_t CIffReader::EnterNextChunk()
{
    while (!IsAtEnd()) {
        uint32_t tag = PeekTag();
        if (tag == 0)
            return 0;
        if (tag != IffTag("FORM"))
            return EnterChunk(tag) ? tag : 0;
        // A nested FORM is entered and left at once, which moves the cursor past it without
        // looking at its contents.
        if (!EnterForm(0))
            return 0;
        ExitForm();
    }
    return 0;
}

// At depth 0 this is false even at the end of the buffer; EnterNextChunk then stops because
// PeekTag gives 0.
bool CIffReader::IsAtEnd() const { return !m_frames.empty() && m_cursor >= Limit(); }

size_t CIffReader::GetRemaining() const
{
    if (m_frames.empty())
        return 0;
    size_t limit = Limit();
    return m_cursor < limit ? limit - m_cursor : 0;
}

bool CIffReader::ReadString(std::string& out)
{
    out.clear();
    size_t limit = Limit();
    while (m_cursor < limit) {
        uint8_t c = m_data[m_cursor++];
        if (c == 0)
            return true;
        out.push_back(static_cast<char>(c));
    }
    return false;
}

int32_t CIffReader::ReadInt32(bool bigEndian)
{
    size_t limit = Limit();
    if (m_cursor > limit || limit - m_cursor < 4) {
        m_cursor = limit;
        return 0;
    }
    const uint8_t* p = m_data + m_cursor;
    uint32_t v = bigEndian ? ReadBigEndianAt(m_cursor)
                           : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    m_cursor += 4;
    return static_cast<int32_t>(v);
}
