#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/huffman.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::HuffmanEncodeMessage;

// A plain bit-at-a-time decoder straight from the code table, as the reference for the table-driven one.
HuffmanStatus ReferenceDecode(const Bytes& input, size_t& bitOffset, std::span<uint8_t> output, size_t& outputLength)
{
    static const std::map<std::pair<unsigned, unsigned>, unsigned> codes = [] {
        std::map<std::pair<unsigned, unsigned>, unsigned> m;
        for (unsigned s = 0; s < HuffmanCodeTable.size(); ++s)
            m[{ HuffmanCodeTable[s].bitCount, HuffmanCodeTable[s].bits }] = s;
        return m;
    }();
    size_t start = bitOffset;
    unsigned code = 0, length = 0;
    for (size_t pos = bitOffset; pos < input.size() * 8;) {
        code = (code << 1) | ((input[pos / 8] >> (7 - pos % 8)) & 1);
        ++length;
        ++pos;
        const auto found = codes.find({ length, code });
        if (found == codes.end())
            continue;
        if (found->second == kHuffmanEndOfMessage) {
            bitOffset = (pos + 7) / 8 * 8;
            return HuffmanStatus::MessageEnd;
        }
        if (outputLength == output.size()) {
            bitOffset = start;
            return HuffmanStatus::OutputFull;
        }
        output[outputLength++] = static_cast<uint8_t>(found->second);
        start = pos;
        code = length = 0;
    }
    bitOffset = start;
    return HuffmanStatus::NeedInput;
}

Bytes RandomBytes(std::mt19937& rng, size_t n)
{
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// Decodes a whole stream of messages with ample room; the messages found, in order.
std::vector<Bytes> DecodeAll(const Bytes& stream)
{
    std::vector<Bytes> messages;
    size_t bitOffset = 0;
    Bytes out(70000);
    size_t length = 0;
    while (DecodeHuffmanMessage(stream, bitOffset, out, length) == HuffmanStatus::MessageEnd) {
        messages.emplace_back(out.begin(), out.begin() + length);
        length = 0;
    }
    return messages;
}

TEST(HuffmanTable, SpotRowsAndEndCode)
{
    struct Row {
        unsigned symbol, bitCount, bits;
    };
    const Row rows[] = {
        { 0x00, 2, 0b00 },
        { 0x01, 5, 0b11111 },
        { 0x40, 5, 0b01010 },
        { 0xA6, 11, 0b01110101110 },
        { 0xFF, 7, 0b1100010 },
        { kHuffmanEndOfMessage, 4, 0b1101 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.symbol);
        EXPECT_EQ(HuffmanCodeTable[r.symbol].bitCount, r.bitCount);
        EXPECT_EQ(HuffmanCodeTable[r.symbol].bits, r.bits);
    }
}

TEST(Huffman, GoldenStreams)
{
    struct Case {
        Bytes message, stream;
    };
    const Case cases[] = {
        { {}, { 0xD0 } }, // 1101 + padding
        { { 0x00 }, { 0x34 } }, // 00 1101 + padding
        { { 0x01, 0x00 }, { 0xF9, 0xA0 } }, // 11111 00 1101 + padding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HuffmanEncodeMessage(c.message), c.stream);
        size_t bitOffset = 0, length = 0;
        Bytes out(16);
        ASSERT_EQ(DecodeHuffmanMessage(c.stream, bitOffset, out, length), HuffmanStatus::MessageEnd);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length), c.message);
        EXPECT_EQ(bitOffset, c.stream.size() * 8);
    }
}

TEST(Huffman, RoundTripOfManyMessagesBackToBack)
{
    std::mt19937 rng(7);
    std::vector<Bytes> messages;
    Bytes stream;
    for (size_t n : { 0, 1, 2, 3, 7, 8, 63, 64, 65, 500, 4096, 65535 }) {
        messages.push_back(RandomBytes(rng, n));
        HuffmanEncodeMessage(messages.back(), stream);
    }
    // Every message ends on a byte boundary, and the next one starts at the following byte.
    EXPECT_EQ(DecodeAll(stream), messages);
}

TEST(Huffman, SplitInputAtEveryByteGivesTheSameMessages)
{
    std::mt19937 rng(11);
    std::vector<Bytes> messages;
    Bytes stream;
    for (int i = 0; i < 6; ++i) {
        messages.push_back(RandomBytes(rng, rng() % 40));
        HuffmanEncodeMessage(messages.back(), stream);
    }
    // As the receive path does: the input grows a byte at a time, whole consumed bytes are dropped
    // from the front, the bit offset keeps the rest, and the decoded bytes stay between calls.
    std::vector<Bytes> found;
    Bytes raw;
    size_t bitOffset = 0, length = 0;
    Bytes out(64);
    for (uint8_t byte : stream) {
        raw.push_back(byte);
        HuffmanStatus status;
        while ((status = DecodeHuffmanMessage(raw, bitOffset, out, length)) == HuffmanStatus::MessageEnd) {
            found.emplace_back(out.begin(), out.begin() + length);
            length = 0;
        }
        ASSERT_EQ(status, HuffmanStatus::NeedInput);
        raw.erase(raw.begin(), raw.begin() + bitOffset / 8);
        bitOffset %= 8;
    }
    EXPECT_EQ(found, messages);
    EXPECT_TRUE(raw.empty());
}

TEST(Huffman, SplitInsideACodeResumesFromTheLastWholeCode)
{
    const Bytes message { 0xA6, 0xA6, 0xA6 }; // 11-bit codes that straddle bytes
    const Bytes stream = HuffmanEncodeMessage(message);
    ASSERT_EQ(stream.size(), 5u); // 33 + 4 bits
    size_t bitOffset = 0, length = 0;
    Bytes out(8);
    EXPECT_EQ(DecodeHuffmanMessage(std::span(stream).first(2), bitOffset, out, length), HuffmanStatus::NeedInput);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(bitOffset, 11u);
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, out, length), HuffmanStatus::MessageEnd);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), message);
}

TEST(Huffman, AgreesWithTheBitByBitReferenceOnArbitraryStreams)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        const Bytes input = RandomBytes(rng, rng() % 64);
        const size_t room = rng() % 80;
        size_t fastOffset = input.empty() ? 0 : rng() % (input.size() * 8);
        size_t refOffset = fastOffset;
        size_t fastLength = 0, refLength = 0;
        Bytes fastOut(room), refOut(room);
        // Follow the stream through several calls, as the receive path would.
        for (int call = 0; call < 4; ++call) {
            const auto fast = DecodeHuffmanMessage(input, fastOffset, fastOut, fastLength);
            const auto ref = ReferenceDecode(input, refOffset, refOut, refLength);
            ASSERT_EQ(fast, ref) << "round " << round;
            ASSERT_EQ(fastOffset, refOffset) << "round " << round;
            ASSERT_EQ(fastLength, refLength) << "round " << round;
            ASSERT_EQ(fastOut, refOut) << "round " << round;
            if (fast != HuffmanStatus::MessageEnd)
                break;
            fastLength = refLength = 0;
        }
    }
}

TEST(Huffman, StreamThatNeverEndsStopsAtTheEndOfTheOutput)
{
    // 0xFF bytes are a run of the code 11111 (byte 0x01) without an end-of-message code.
    const Bytes endless(64, 0xFF);
    Bytes storage(10 + 8, 0xCC);
    std::span<uint8_t> out(storage.data(), 10);
    size_t bitOffset = 0, length = 0;
    EXPECT_EQ(DecodeHuffmanMessage(endless, bitOffset, out, length), HuffmanStatus::OutputFull);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(bitOffset, 50u);
    for (size_t i = 10; i < storage.size(); ++i)
        EXPECT_EQ(storage[i], 0xCC);
    // Asked again, it still writes nothing.
    EXPECT_EQ(DecodeHuffmanMessage(endless, bitOffset, out, length), HuffmanStatus::OutputFull);
    EXPECT_EQ(length, 10u);

    Bytes big(1000);
    bitOffset = length = 0;
    EXPECT_EQ(DecodeHuffmanMessage(endless, bitOffset, big, length), HuffmanStatus::NeedInput);
    EXPECT_EQ(length, 102u); // 512 bits hold 102 whole codes of 5 bits
    EXPECT_EQ(bitOffset, 510u);
}

TEST(Huffman, OutputTooSmallForAValidMessage)
{
    std::mt19937 rng(5);
    const Bytes message = RandomBytes(rng, 100);
    const Bytes stream = HuffmanEncodeMessage(message);
    Bytes small(50);
    size_t bitOffset = 0, length = 0;
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, small, length), HuffmanStatus::OutputFull);
    EXPECT_EQ(length, 50u);
    EXPECT_EQ(small, Bytes(message.begin(), message.begin() + 50));

    // The stop is exact: with room it goes on from the same offset to the right end.
    Bytes room(small);
    room.resize(100);
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, room, length), HuffmanStatus::MessageEnd);
    EXPECT_EQ(room, message);

    // A message exactly as long as the output fits: the end code needs no room.
    bitOffset = length = 0;
    Bytes exact(100);
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, exact, length), HuffmanStatus::MessageEnd);
    EXPECT_EQ(exact, message);
}

TEST(Huffman, OutOfRangeStateWritesNothing)
{
    const Bytes stream = HuffmanEncodeMessage(Bytes { 1, 2, 3 });
    Bytes out(4, 0xCC);
    size_t bitOffset = 0, length = 5; // already past the output
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, out, length), HuffmanStatus::OutputFull);
    EXPECT_EQ(out, Bytes(4, 0xCC));

    length = 0;
    bitOffset = stream.size() * 8 + 3; // past the input
    EXPECT_EQ(DecodeHuffmanMessage(stream, bitOffset, out, length), HuffmanStatus::NeedInput);
    EXPECT_EQ(length, 0u);
    bitOffset = 0;
    EXPECT_EQ(DecodeHuffmanMessage({}, bitOffset, out, length), HuffmanStatus::NeedInput);
}

} // namespace
