#pragma once
// The Huffman encoder of the test shard: the server side of net/huffman.h.

#include <cstdint>
#include <span>
#include <vector>

namespace fakeshard {

// Appends the message's codes and the end-of-message code to out, padded with zero bits to a byte.
void HuffmanEncodeMessage(std::span<const uint8_t> message, std::vector<uint8_t>& out);
std::vector<uint8_t> HuffmanEncodeMessage(std::span<const uint8_t> message);

} // namespace fakeshard
