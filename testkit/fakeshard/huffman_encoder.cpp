/*
 * Turns a message into one bit stream, most significant bit first: each byte's code, then the end
 * code, then zero bits up to a whole byte.
 */
#include "testkit/fakeshard/huffman_encoder.h"

#include "net/huffman.h"

namespace fakeshard {

void HuffmanEncodeMessage(std::span<const uint8_t> message, std::vector<uint8_t>& out)
{
    uint32_t pending = 0; // bits not yet a whole byte, in the low `count` bits
    unsigned count = 0;
    auto put = [&](const HuffmanCode& code) {
        pending = (pending << code.bitCount) | code.bits;
        count += code.bitCount;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(pending >> count));
        }
        // Keeps only the unwritten bits, seven at most: from ten bits 1011010110 the loop emits
        // 10110101 and 10 stays.
        pending &= (1u << count) - 1;
    };
    for (uint8_t b : message)
        put(HuffmanCodeTable[b]);
    put(HuffmanCodeTable[kHuffmanEndOfMessage]);
    if (count > 0)
        out.push_back(static_cast<uint8_t>(pending << (8 - count)));
}

std::vector<uint8_t> HuffmanEncodeMessage(std::span<const uint8_t> message)
{
    std::vector<uint8_t> out;
    HuffmanEncodeMessage(message, out);
    return out;
}

} // namespace fakeshard
