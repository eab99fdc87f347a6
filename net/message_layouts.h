#pragma once
// The length a variable-length message's own layout needs: its fixed fields and the fixed-size
// records its counts announce. The framer holds a message shorter than that for a length word
// that lies, since whatever follows it would be read as the start of another message.

#include <cstddef>
#include <cstdint>
#include <span>

// The bytes (header included) that the layout of the framed message needs, given the counts it
// holds; 0 for an id without such a rule. The message starts at the id, its length word in host
// order, and is read only up to its span: a message too short to hold a count needs at least the
// bytes up to and including that count.
size_t GetRequiredMessageLength(std::span<const uint8_t> message);
