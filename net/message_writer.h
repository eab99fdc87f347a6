#pragma once
// The message writer: builders fill a caller buffer with an id and big-endian fields.
//
// Write position: for a variable-length id the message's own length word (host order, see
// message_table.h) holds it, so it always equals the bytes written and ends as the total length;
// for any other id one global position is shared, so only one fixed-length message can be under
// construction at a time. A fixed-length message always goes out at its table length, so
// BeginMessage zero-fills that much of the buffer: fields a builder leaves out are sent as zeros,
// never as whatever the buffer held before.
//
// Every write is bounded by the buffer and, for a variable-length message, by the largest length
// its 16-bit word can state. A write that does not fit writes nothing and returns false. A
// variable-length message that overflowed has its length word set to 0, so GetMessageLength gives
// 0 and the send path drops it instead of sending a truncated message; later appends to it fail.
// Builders clamp user text to the field before appending, so a false return is a builder fault.
//
// Main thread only: the shared position makes fixed-length building non-reentrant.

#include <cstddef>
#include <cstdint>
#include <span>

// Writes the id. A variable-length id sets the length word to 3; any other id sets the shared
// position to 1 and zero-fills the table length. False when the buffer cannot hold the header
// or, for a fixed-length id, the whole table length.
bool BeginMessage(std::span<uint8_t> buffer, uint8_t id);

bool AppendByte(std::span<uint8_t> buffer, uint8_t value);
// Big-endian.
bool AppendUInt16(std::span<uint8_t> buffer, uint16_t value);
// Big-endian.
bool AppendUInt32(std::span<uint8_t> buffer, uint32_t value);
// count raw bytes as they are (fixed-size text fields are written this way from NUL-padded arrays).
bool AppendBytes(std::span<uint8_t> buffer, const void* source, size_t count);
// count 16-bit characters, each written low byte first: the byte order of the texts that the
// protocol carries little-endian. Builders of big-endian text use AppendWideCharsBigEndian.
bool AppendWideChars(std::span<uint8_t> buffer, const char16_t* source, size_t count);
bool AppendWideCharsBigEndian(std::span<uint8_t> buffer, const char16_t* source, size_t count);

// The write position of the message in the buffer (its length word, or the shared position for
// other ids); 0 after a failed write. Builders use it to patch a count written ahead of its items.
size_t GetMessageWritePosition(std::span<const uint8_t> buffer);
