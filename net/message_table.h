#pragma once
// The message length table and the framing facts every builder, reader and framer shares.
//
// A message starts with its id byte. Fixed-length ids have a total length given by the table;
// variable-length ids carry their total length (id and length word included) in the two bytes
// after the id. Ids 0xE0 and above are invalid in both directions and have no length.
//
// Byte order of the length word: big-endian on the wire. While a message sits in memory (being
// built, or after the framer has taken it from the stream) the word is in host order, so that
// GetMessageLength works on both; LengthFieldToHostOrder and LengthFieldToNetworkOrder turn it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint16_t kVariableLengthFlag = 0x8000;
// First id without an entry in the table.
inline constexpr unsigned kFirstInvalidMessageId = 0xE0;
// Header of a variable-length message: the id and the 16-bit length word.
inline constexpr size_t kVariableHeaderSize = 3;

// One word per id 0x00-0xDF: the fixed total length, or kVariableLengthFlag.
extern const std::array<uint16_t, kFirstInvalidMessageId> MessageLengthTable;

inline constexpr bool IsValidMessageId(uint8_t id) { return id < kFirstInvalidMessageId; }
bool IsVariableLengthMessage(uint8_t id);
// The table length of a fixed-length id; 0 for variable-length and invalid ids.
uint16_t GetFixedMessageLength(uint8_t id);
// 3 for a variable-length id, 1 for a fixed-length id, 0 for an invalid id.
size_t GetMessageHeaderSize(uint8_t id);

// The total length of a message held in memory: the host-order length word of a variable-length
// message, otherwise the table length; 0 for an invalid id, an empty span, or a variable-length
// message too short to hold its length word. The result may exceed message.size(): callers that
// read or send the bytes bound themselves by the span (CMessageReader does).
uint16_t GetMessageLength(std::span<const uint8_t> message);

// Turn the length word of a variable-length message between wire order and host order, in place.
// Other ids, and spans shorter than the header, are left alone.
void LengthFieldToHostOrder(std::span<uint8_t> message);
void LengthFieldToNetworkOrder(std::span<uint8_t> message);
