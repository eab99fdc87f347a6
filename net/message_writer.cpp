/*
 * Builds outgoing messages in a caller's buffer. BeginMessage writes the id and sets the write
 * position, then each append asks Reserve for room and fills the bytes it returns. Reserve alone
 * checks the bounds and advances the position, which lives in the length word or in the shared
 * global depending on the id. A failed append that resets the position to 0 blocks later ones
 * until BeginMessage runs again.
 */
#include "net/message_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "net/byte_order.h"
#include "net/message_table.h"

namespace {

// The write position of the fixed-length message under construction; 0 once a write failed.
size_t g_fixedWritePosition = 0;

// The end that writes to this message may not pass.
size_t WriteLimit(std::span<const uint8_t> buffer)
{
    // Reads the id unchecked, so the buffer must not be empty; Reserve tests that first.
    const uint8_t id = buffer[0];
    if (IsVariableLengthMessage(id))
        return std::min<size_t>(buffer.size(), 0xFFFF);
    // Spare room in the buffer does not help: id 0x02 has table length 7, so six bytes fit after
    // the id.
    if (IsValidMessageId(id))
        return std::min<size_t>(buffer.size(), GetFixedMessageLength(id));
    return buffer.size();
}

// Reserves count bytes and returns where they go, or null (marking the message failed).
uint8_t* Reserve(std::span<uint8_t> buffer, size_t count)
{
    if (buffer.empty())
        return nullptr;
    const bool variable = IsVariableLengthMessage(buffer[0]);
    // There is no whole length word here in which to record a failure.
    if (variable && buffer.size() < kVariableHeaderSize)
        return nullptr;
    const size_t position = variable ? LoadHostOrder16(buffer.data() + 1) : g_fixedWritePosition;
    const size_t minimum = variable ? kVariableHeaderSize : 1;
    const size_t limit = WriteLimit(buffer);
    // The minimum rejects the 0 left by an earlier failure. Testing position against limit before
    // subtracting keeps the difference from wrapping: with limit 7 and position 5, a count of 2
    // fits and 3 fails.
    if (position < minimum || position > limit || count > limit - position) {
        if (variable)
            StoreHostOrder16(buffer.data() + 1, 0);
        else
            g_fixedWritePosition = 0;
        return nullptr;
    }
    // The limit is at most 0xFFFF here, so the cast loses nothing.
    if (variable)
        StoreHostOrder16(buffer.data() + 1, static_cast<uint16_t>(position + count));
    else
        g_fixedWritePosition = position + count;
    return buffer.data() + position;
}

// 2 x count, saturated so that an absurd count fails the bounds test instead of wrapping.
size_t WideByteCount(size_t count)
{
    // SIZE_MAX always fails in Reserve, because the position there is at least 1.
    return count > SIZE_MAX / 2 ? SIZE_MAX : count * 2;
}

} // namespace

bool BeginMessage(std::span<uint8_t> buffer, uint8_t id)
{
    if (IsVariableLengthMessage(id)) {
        if (buffer.size() < kVariableHeaderSize)
            return false;
        buffer[0] = id;
        StoreHostOrder16(buffer.data() + 1, kVariableHeaderSize);
        return true;
    }
    // Cleared before the size check, so appends after a failed begin are refused instead of
    // continuing the previous message.
    g_fixedWritePosition = 0;
    const size_t length = GetFixedMessageLength(id);
    // An invalid id has length 0, so the empty test is what protects the write of the id.
    if (buffer.empty() || buffer.size() < length)
        return false;
    std::fill_n(buffer.begin(), length, uint8_t(0));
    buffer[0] = id;
    g_fixedWritePosition = 1;
    return true;
}

bool AppendByte(std::span<uint8_t> buffer, uint8_t value)
{
    uint8_t* p = Reserve(buffer, 1);
    if (!p)
        return false;
    *p = value;
    return true;
}

bool AppendUInt16(std::span<uint8_t> buffer, uint16_t value)
{
    uint8_t* p = Reserve(buffer, 2);
    if (!p)
        return false;
    StoreBigEndian16(p, value);
    return true;
}

bool AppendUInt32(std::span<uint8_t> buffer, uint32_t value)
{
    uint8_t* p = Reserve(buffer, 4);
    if (!p)
        return false;
    StoreBigEndian32(p, value);
    return true;
}

bool AppendBytes(std::span<uint8_t> buffer, const void* source, size_t count)
{
    uint8_t* p = Reserve(buffer, count);
    if (!p)
        return false;
    // A zero count may come with a null source, which memcpy does not allow even for no bytes.
    if (count)
        std::memcpy(p, source, count);
    return true;
}

bool AppendWideChars(std::span<uint8_t> buffer, const char16_t* source, size_t count)
{
    uint8_t* p = Reserve(buffer, WideByteCount(count));
    if (!p)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // 0x1234 goes out as 34 12, whatever the host's byte order.
        p[2 * i] = static_cast<uint8_t>(source[i]);
        p[2 * i + 1] = static_cast<uint8_t>(source[i] >> 8);
    }
    return true;
}

bool AppendWideCharsBigEndian(std::span<uint8_t> buffer, const char16_t* source, size_t count)
{
    uint8_t* p = Reserve(buffer, WideByteCount(count));
    if (!p)
        return false;
    for (size_t i = 0; i < count; ++i)
        StoreBigEndian16(p + 2 * i, source[i]);
    return true;
}

size_t GetMessageWritePosition(std::span<const uint8_t> buffer)
{
    if (buffer.empty())
        return 0;
    if (IsVariableLengthMessage(buffer[0]))
        return buffer.size() < kVariableHeaderSize ? 0 : LoadHostOrder16(buffer.data() + 1);
    return g_fixedWritePosition;
}
