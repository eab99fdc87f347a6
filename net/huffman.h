#pragma once
// The Huffman code of the game-phase server stream and its decoder.
//
// The server compresses every message on its own: the codes of its bytes, then the end-of-message
// code, padded with unused bits to the next byte. Codes are 2 to 11 bits, read most significant bit
// first; the code is complete and prefix-free, so every bit string decodes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct HuffmanCode {
    uint8_t bitCount; // 2 to 11
    uint16_t bits; // the code in the low bitCount bits, first bit highest
};

// Row n (0-255) is the code of byte n; row 256 the end-of-message code.
inline constexpr unsigned kHuffmanEndOfMessage = 256;
inline constexpr unsigned kHuffmanMaxCodeBits = 11;
extern const std::array<HuffmanCode, 257> HuffmanCodeTable;

enum class HuffmanStatus {
    // The end-of-message code was read; the rest of its byte is skipped.
    MessageEnd,
    // The input ran out (possibly inside a code); call again with more input.
    NeedInput,
    // The next byte did not fit the output. A message that long is malformed: the caller drops
    // the stream (the connection treats it as lost) rather than go on.
    OutputFull,
};

// Decodes one message incrementally. bitOffset counts the bits of input already consumed; on
// return it marks the end of the last whole code (NeedInput, OutputFull) or the byte boundary after
// the end code (MessageEnd), so a caller can drop bitOffset / 8 whole bytes and keep bitOffset % 8.
// Decoded bytes go to output[outputLength...], and outputLength grows by their count; room is
// checked before every write, so nothing is ever written past output. Bytes decoded before
// NeedInput stay, and the next call goes on from bitOffset with the same output.
HuffmanStatus DecodeHuffmanMessage(
    std::span<const uint8_t> input, size_t& bitOffset, std::span<uint8_t> output, size_t& outputLength);
