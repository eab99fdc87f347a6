#pragma once
// The bounded message reader: handlers take a received message apart field by field.
//
// The reader covers one message: from the id to its length (GetMessageLength), cut to the span it
// was given, so nothing outside the message buffer is ever read whatever the length word claims.
// Positions are payload offsets (0 is the first byte after the header). A read that would pass the
// end yields 0 (or an empty field), leaves the position where it was, returns false and latches
// the overrun flag, which the handler can test once after reading every field.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CMessageReader {
public:
    // message starts at the id byte; its variable length word is in host order (message_table.h).
    explicit CMessageReader(std::span<const uint8_t> message);

    bool ReadByte(uint8_t& value);
    // Big-endian on the wire, given in host order.
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    // The same reads for handlers that take fields in order and check HasOverrun() once: 0 past the end.
    uint8_t Byte()
    {
        uint8_t value = 0;
        ReadByte(value);
        return value;
    }
    uint16_t UInt16()
    {
        uint16_t value = 0;
        ReadUInt16(value);
        return value;
    }
    uint32_t UInt32()
    {
        uint32_t value = 0;
        ReadUInt32(value);
        return value;
    }
    // The next count payload bytes; an empty span when fewer remain. Either way the position moves
    // on by count, so the fields behind it read as missing.
    std::span<const uint8_t> ReadBytes(size_t count);
    // The NUL-ended text at the position, without its NUL, and the position moves past the NUL.
    // An empty text when no NUL lies inside the message.
    std::string_view ReadCString();
    // As ReadCString, but false (and an empty view with a null data pointer) unless the text starts
    // inside the message and its NUL lies inside it. On success text.data() is NUL-terminated.
    bool ReadBoundedCString(std::string_view& text);

    uint8_t GetId() const { return m_id; }
    // The bytes the reader covers, header included.
    size_t GetLength() const { return m_length; }
    size_t GetHeaderSize() const { return m_headerSize; }
    size_t GetPayloadSize() const { return m_length - m_headerSize; }
    size_t GetPosition() const { return m_position; }
    // Handlers that skip or revisit fields move the position; past the end, every read fails.
    void SetPosition(size_t payloadOffset) { m_position = payloadOffset; }
    size_t GetRemaining() const;
    // Set by the first read that did not fit; stays set.
    bool HasOverrun() const { return m_overrun; }

private:
    // The payload bytes from the position, or null (latching the overrun) when fewer than count remain.
    const uint8_t* Take(size_t count);

    const uint8_t* m_payload = nullptr;
    size_t m_length = 0;
    size_t m_headerSize = 0;
    size_t m_position = 0;
    uint8_t m_id = 0;
    bool m_overrun = false;
};

// True when a fixed-length message holds its whole table length (variable-length ones always do).
// A message framed off the wire always does; one that does not (a replay, a caller by hand) is
// reported with `what` naming it, and the handler drops it.
bool HasWholeFixedLength(std::span<const uint8_t> message, const char* what);

// Little-endian 16-bit units from a field's bytes, at most `limit` of them (an odd last byte is
// left out).
std::u16string LittleEndianUnits(std::span<const uint8_t> bytes, size_t limit);
