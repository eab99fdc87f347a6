/*
 * Answers how long a message is and how large its header is, from a constant table indexed by id.
 * The flag test in IsVariableLengthMessage decides whether a length comes from the table or from
 * the message's own length word. GetMessageLength expects that word in host order, so a message
 * off the wire passes through LengthFieldToHostOrder first.
 */
#include "net/message_table.h"

#include "net/byte_order.h"

namespace {
constexpr uint16_t V = kVariableLengthFlag;
}

// clang-format off
const std::array<uint16_t, kFirstInvalidMessageId> MessageLengthTable = {
    104,   5,   7,   V,   2,   5,   5,   7,  14,   5,  11,   7,   V,   3,   V,  61, // 00
    215,   V,   V,  10,   6,   9,   V,   V,   V,   V,   V,  37,   V,   5,   4,   8, // 10
     19,   8,   3,  26,   7,  20,   5,   2,   5,   1,   5,   2,   2,  17,  15,  10, // 20
      5,   V,   2,   2,  10, 653,   V,   8,   7,   9,   V,   V,   V,   2,  37,   V, // 30
    201,   V,   V, 553, 713,   5,   V,  11,  73,  93,   5,   9,   V,   V,   6,   2, // 40
      V,   V,   V,   2,  12,   1,  11, 110, 106,   V,   V,   4,   2,  73,   V,  49, // 50
      5,   9,  15,  13,   1,   4,   V,  21,   V,   V,   3,   9,  19,   3,  14,   V, // 60
     28,   V,   5,   2,   V,  35,  16,  17,   V,   9,   V,   2,   V,  13,   2,   V, // 70
     62,   V,   2,  39,  69,   2,   V,   V,  66,   V,   V,   V,  11,   V,   V,   V, // 80
     19,  65,   V,  99,   V,   9,   V,   2,   V,  26,   V, 258, 309,  51,   V,   V, // 90
      3,   9,   9,   9, 149,   V,   V,   4,   V,   V,   5,   V,   V,   V,   V,  13, // A0
      V,   V,   V,   V,   V,  64,   9,   V,   V,   3,   6,   9,   3,   V,   V,   V, // B0
     36,   V,   V,   V,   6, 203,   1,  49,   2,   6,   6,   7,   V,   1,   V,  78, // C0
      V,   2,  25,   V,   V,   V,   V,   V,   V, 268,   V,   V,   9,   V,   V,   V, // D0
};
// clang-format on

bool IsVariableLengthMessage(uint8_t id)
{
    // The range test must come first: an id of 0xE0 or above would index past the end of the
    // table.
    return IsValidMessageId(id) && (MessageLengthTable[id] & kVariableLengthFlag) != 0;
}

uint16_t GetFixedMessageLength(uint8_t id)
{
    // Without the variable-length test the flag itself, 0x8000, would come back as a length of
    // 32768.
    if (!IsValidMessageId(id) || IsVariableLengthMessage(id))
        return 0;
    return MessageLengthTable[id];
}

size_t GetMessageHeaderSize(uint8_t id)
{
    if (!IsValidMessageId(id))
        return 0;
    return IsVariableLengthMessage(id) ? kVariableHeaderSize : 1;
}

uint16_t GetMessageLength(std::span<const uint8_t> message)
{
    if (message.empty())
        return 0;
    const uint8_t id = message[0];
    // Invalid ids take this branch too and get 0.
    if (!IsVariableLengthMessage(id))
        return GetFixedMessageLength(id);
    if (message.size() < kVariableHeaderSize)
        return 0;
    return LoadHostOrder16(message.data() + 1);
}

void LengthFieldToHostOrder(std::span<uint8_t> message)
{
    // Size is tested before message[0] is read, which an empty span does not have.
    if (message.size() < kVariableHeaderSize || !IsVariableLengthMessage(message[0]))
        return;
    // Call this once per message. Wire bytes 00 2A become 42; on a little-endian host a second
    // call would turn that into 0x2A00, or 10752.
    StoreHostOrder16(message.data() + 1, LoadBigEndian16(message.data() + 1));
}

void LengthFieldToNetworkOrder(std::span<uint8_t> message)
{
    if (message.size() < kVariableHeaderSize || !IsVariableLengthMessage(message[0]))
        return;
    StoreBigEndian16(message.data() + 1, LoadHostOrder16(message.data() + 1));
}
