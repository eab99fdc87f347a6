// Huffman decoding of the game-phase server stream, beside zlib's inflate producing the same
// number of bytes: "mix" is a synthetic stream of typical world messages, "worst" uses only the
// longest (11-bit) codes. Bytes processed are decoded (output) bytes.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "net/huffman.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds the same traffic in three forms that Add keeps in step: the decoder reads encoded, zlib
// packs plain, and the number of messages tells DecodeCorpus how many calls to make. Throughput
// for both decoders is counted from the size of plain.
struct Corpus {
    std::vector<Bytes> messages;
    Bytes encoded; // every message compressed on its own, back to back
    Bytes plain; // every message, back to back
};

// Takes its own copy of the message, so the move has to come last: the two steps before it still
// read the bytes.
void Add(Corpus& c, Bytes message)
{
    fakeshard::HuffmanEncodeMessage(message, c.encoded);
    c.plain.insert(c.plain.end(), message.begin(), message.end());
    c.messages.push_back(std::move(message));
}

// High byte first, so 0x0EED is stored as 0E ED; bits above the low 16 are dropped.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// Call this once the message is complete. It overwrites bytes 1 and 2, which the caller must have
// left as placeholders after the first byte. A container message with 20 entries is 5 + 20 * 19 =
// 385 bytes, stored as 01 81.
void SetLength(Bytes& b)
{
    b[1] = uint8_t(b.size() >> 8);
    b[2] = uint8_t(b.size());
}

// Messages shaped like the traffic of entering a busy area: items, moving mobiles, mobiles with
// equipment, speech and container contents, with small coordinates and serials near each other.
Corpus MakeMix()
{
    // The fixed seed gives the same messages on every run, so timings can be compared between
    // runs.
    std::mt19937 rng(1);
    Corpus c;
    const char* words[] = { "hail", "traveller", "the", "bank", "is", "north", "of", "here", "vendor", "buy", "sell" };
    // The size is tested before a message is added, so the corpus ends at 256 KiB or less than one
    // message past it.
    while (c.plain.size() < 256 * 1024) {
        const uint32_t serial = 0x40000000u + rng() % 5000;
        const unsigned x = 1400 + rng() % 60, y = 1600 + rng() % 60;
        switch (rng() % 5) {
        case 0: { // world item
            Bytes m { 0x1A, 0, 0 };
            Put32(m, serial);
            Put16(m, 0x0EED + rng() % 40);
            Put16(m, 1 + rng() % 3);
            Put16(m, x);
            Put16(m, y);
            m.push_back(uint8_t(rng() % 20));
            SetLength(m);
            Add(c, m);
            break;
        }
        case 1: { // moving mobile
            Bytes m { 0x77 };
            // Clears the top two bits, turning 0x40000005 into 5, so mobile serials fall in 0 to
            // 4999.
            Put32(m, serial & 0x3FFFFFFF);
            Put16(m, 0x190 + rng() % 2);
            Put16(m, x);
            Put16(m, y);
            m.push_back(0);
            m.push_back(uint8_t(rng() % 8));
            Put16(m, 0x83EA);
            m.push_back(0);
            m.push_back(1);
            Add(c, m);
            break;
        }
        case 2: { // mobile with equipment
            Bytes m { 0x78, 0, 0 };
            Put32(m, serial & 0x3FFFFFFF);
            Put16(m, 0x190);
            Put16(m, x);
            Put16(m, y);
            m.push_back(0);
            m.push_back(uint8_t(rng() % 8));
            Put16(m, 0x83EA);
            m.push_back(0);
            m.push_back(1);
            for (int i = 0, n = 3 + rng() % 8; i < n; ++i) {
                Put32(m, serial + 1 + i);
                Put16(m, 0x1515 + rng() % 30);
                m.push_back(uint8_t(1 + i));
            }
            // No item count is written in this message; a zero where the next serial would stand
            // closes the list.
            Put32(m, 0);
            SetLength(m);
            Add(c, m);
            break;
        }
        case 3: { // speech
            Bytes m { 0x1C, 0, 0 };
            Put32(m, serial & 0x3FFFFFFF);
            Put16(m, 0x190);
            m.push_back(0);
            Put16(m, 0x3B2);
            Put16(m, 3);
            // The seven letters are followed by 23 zero bytes, and all 30 are copied, so the name
            // field has a fixed width.
            const char name[30] = "Someone";
            m.insert(m.end(), name, name + 30);
            for (int i = 0, n = 2 + rng() % 8; i < n; ++i) {
                // The modulus must match the number of entries in words.
                for (const char* p = words[rng() % 11]; *p; ++p)
                    m.push_back(uint8_t(*p));
                m.push_back(' ');
            }
            m.push_back(0);
            SetLength(m);
            Add(c, m);
            break;
        }
        default: { // container contents
            Bytes m { 0x3C, 0, 0 };
            const unsigned n = 1 + rng() % 20;
            Put16(m, n);
            for (unsigned i = 0; i < n; ++i) {
                Put32(m, serial + i);
                Put16(m, 0x0E21 + rng() % 50);
                m.push_back(0);
                Put16(m, 1 + rng() % 100);
                Put16(m, 40 + rng() % 100);
                Put16(m, 60 + rng() % 80);
                Put32(m, 0x40001000);
                Put16(m, 0);
            }
            SetLength(m);
            Add(c, m);
            break;
        }
        }
    }
    return c;
}

// Messages of bytes whose codes are all 11 bits long.
Corpus MakeWorst()
{
    // Collects the byte values whose code has the maximum length. MakeWorst takes a remainder by
    // this list's size, so the table must hold at least one such value.
    Bytes longest;
    for (unsigned s = 0; s < 256; ++s)
        if (HuffmanCodeTable[s].bitCount == kHuffmanMaxCodeBits)
            longest.push_back(uint8_t(s));
    std::mt19937 rng(2);
    Corpus c;
    while (c.plain.size() < 256 * 1024) {
        Bytes m(200 + rng() % 800);
        for (auto& b : m)
            b = longest[rng() % longest.size()];
        Add(c, m);
    }
    return c;
}

// Built on the first call and then shared, so the Huffman and zlib runs work on identical bytes
// and repeated runs don't build it again.
const Corpus& Mix()
{
    static const Corpus c = MakeMix();
    return c;
}

const Corpus& Worst()
{
    static const Corpus c = MakeWorst();
    return c;
}

void DecodeCorpus(benchmark::State& state, const Corpus& c)
{
    // One buffer serves every message; the longest in either corpus is 999 bytes, well within
    // 65,536.
    Bytes out(0x10000);
    for (auto _ : state) {
        // Carries the position in the encoded stream from one message to the next, and starts at
        // zero again so each pass decodes the whole corpus.
        size_t bitOffset = 0;
        size_t total = 0;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            size_t length = 0;
            if (DecodeHuffmanMessage(c.encoded, bitOffset, out, length) != HuffmanStatus::MessageEnd) {
                state.SkipWithError("stream did not decode");
                return;
            }
            total += length;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.plain.size()));
    // Encoded size over plain size, so lower is better. With 11-bit codes for 8-bit bytes, the
    // worst corpus comes out near 11 / 8 = 1.375, larger than its input.
    state.counters["ratio"] = double(c.encoded.size()) / double(c.plain.size());
}

// Packs the whole corpus as one zlib stream before timing starts, whereas the Huffman side encodes
// each message separately.
void InflateCorpus(benchmark::State& state, const Corpus& c)
{
    uLongf packedSize = compressBound(c.plain.size());
    Bytes packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the real compressed length,
    // which the inflate call and the ratio both use; the vector itself keeps its larger size.
    compress2(packed.data(), &packedSize, c.plain.data(), c.plain.size(), Z_DEFAULT_COMPRESSION);
    Bytes out(c.plain.size());
    for (auto _ : state) {
        // uncompress also reads this as capacity and overwrites it with the length produced, so it
        // is set afresh on every pass.
        uLongf outSize = out.size();
        if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK) {
            state.SkipWithError("inflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.plain.size()));
    state.counters["ratio"] = double(packedSize) / double(c.plain.size());
}

// The corpus is an argument, so it is built before the timed loop is entered.
void BM_HuffmanDecode_mix(benchmark::State& state) { DecodeCorpus(state, Mix()); }
void BM_HuffmanDecode_worst(benchmark::State& state) { DecodeCorpus(state, Worst()); }
void BM_ZlibInflate_mix(benchmark::State& state) { InflateCorpus(state, Mix()); }
void BM_ZlibInflate_worst(benchmark::State& state) { InflateCorpus(state, Worst()); }

} // namespace

BENCHMARK(BM_HuffmanDecode_mix)->Name("BM_HuffmanDecode/mix");
BENCHMARK(BM_HuffmanDecode_worst)->Name("BM_HuffmanDecode/worst");
BENCHMARK(BM_ZlibInflate_mix)->Name("BM_ZlibInflate/mix");
BENCHMARK(BM_ZlibInflate_worst)->Name("BM_ZlibInflate/worst");
