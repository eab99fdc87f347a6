/*
 * Decodes one received message out of a borrowed byte span. The constructor settles the id, header
 * size and end once; the numeric and raw reads then go through Take, which tests the count against
 * GetRemaining and advances the shared position, while the text reads search for their NUL
 * themselves. Nothing is copied, so the message buffer must outlive the reader and the spans and
 * views it hands out.
 */
#include "net/message_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/report.h"
#include "net/byte_order.h"
#include "net/message_table.h"

CMessageReader::CMessageReader(std::span<const uint8_t> message)
{
    if (message.empty())
        return;
    m_id = message[0];
    m_headerSize = std::min(GetMessageHeaderSize(m_id), message.size());
    // The min above keeps the lower bound within the upper one, as clamp requires. In a 20-byte
    // variable-length message a length word of 500 becomes 20, and a word of 2 becomes 3, so
    // GetPayloadSize cannot wrap.
    m_length = std::clamp<size_t>(GetMessageLength(message), m_headerSize, message.size());
    m_payload = message.data() + m_headerSize;
}

size_t CMessageReader::GetRemaining() const
{
    const size_t payload = GetPayloadSize();
    // SetPosition may leave the position past the end; with payload 10 and position 12 the plain
    // difference would wrap to a huge count.
    return m_position < payload ? payload - m_position : 0;
}

const uint8_t* CMessageReader::Take(size_t count)
{
    if (count > GetRemaining()) {
        m_overrun = true;
        return nullptr;
    }
    // Clamped so that a zero-length read at or past the end never forms an out-of-range pointer.
    const uint8_t* p = m_payload + std::min(m_position, GetPayloadSize());
    m_position += count;
    return p;
}

bool CMessageReader::ReadByte(uint8_t& value)
{
    const uint8_t* p = Take(1);
    value = p ? *p : 0;
    return p != nullptr;
}

bool CMessageReader::ReadUInt16(uint16_t& value)
{
    const uint8_t* p = Take(2);
    value = p ? LoadBigEndian16(p) : 0;
    return p != nullptr;
}

bool CMessageReader::ReadUInt32(uint32_t& value)
{
    const uint8_t* p = Take(4);
    value = p ? LoadBigEndian32(p) : 0;
    return p != nullptr;
}

// On failure the sum saturates, since a wrapped position could land back inside the payload.
std::span<const uint8_t> CMessageReader::ReadBytes(size_t count)
{
    const uint8_t* p = Take(count);
    if (!p) {
        // The field is skipped all the same, so every later field of a truncated message reads
        // past the end too rather than from inside the skipped run.
        m_position = count > SIZE_MAX - m_position ? SIZE_MAX : m_position + count;
        return {};
    }
    return { p, count };
}

bool CMessageReader::ReadBoundedCString(std::string_view& text)
{
    text = {};
    const size_t remaining = GetRemaining();
    const uint8_t* start = m_payload + std::min(m_position, GetPayloadSize());
    // With nothing remaining the search is skipped, as the payload pointer is null for an empty
    // message.
    const void* nul = remaining ? std::memchr(start, 0, remaining) : nullptr;
    if (!nul) {
        m_overrun = true;
        return false;
    }
    const size_t size = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
    text = { reinterpret_cast<const char*>(start), size };
    m_position += size + 1;
    return true;
}

std::string_view CMessageReader::ReadCString()
{
    std::string_view text;
    ReadBoundedCString(text);
    return text;
}

bool HasWholeFixedLength(std::span<const uint8_t> message, const char* what)
{
    if (message.empty())
        return false;
    if (IsVariableLengthMessage(message[0]))
        return true;
    // An invalid id gives 0 here and so passes.
    const size_t wanted = GetFixedMessageLength(message[0]);
    if (message.size() >= wanted)
        return true;
    ReportError("%s (0x%02X): %zu bytes, %zu expected; dropped\n", what, message[0], message.size(), wanted);
    return false;
}

std::u16string LittleEndianUnits(std::span<const uint8_t> bytes, size_t limit)
{
    std::u16string units;
    // Five bytes give two units; the pair 34 12 gives 0x1234.
    for (size_t i = 0; i + 1 < bytes.size() && units.size() < limit; i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return units;
}
