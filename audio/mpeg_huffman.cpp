// Layer III Huffman decoding of one granule and channel: the big values in three regions and the
// count-1 quadruples, read from the main-data reservoir through lookup tables built once from the
// standard's code tables.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "audio/mpeg_audio_decoder.h"
#include "audio/mpeg_tables.h"

namespace {

// A lookup entry: a leaf holds the code length (bits 8..12) and the value (x << 4 | y, or vwxy);
// a link (bit 31) holds the width of its sub-table (bits 24..28) and the sub-table's start. A pair
// leaf also says whether x and y are nonzero (bits 17 and 16: each of those takes a sign bit) and
// whether either is 15 in a table with linbits (bit 18), so that the common pair is read without
// looking at its values.
struct DecodeTable {
    std::vector<uint32_t> entries;
    int rootBits = 0;
};

constexpr uint32_t kLink = 0x80000000u;
constexpr int kSignedX = 17;
constexpr int kSignedY = 16;
constexpr uint32_t kEscape = 1u << 18;

DecodeTable Build(const MpegHuffmanTable& t, bool quadruples)
{
    DecodeTable d;
    const int count = quadruples ? 16 : t.size * t.size;
    int maxLen = 0;
    for (int i = 0; i < count; ++i)
        maxLen = std::max(maxLen, int(t.lengths[i]));
    d.rootBits = std::min(maxLen, 8);
    const int root = d.rootBits;
    d.entries.assign(size_t(1) << root, 0);
    auto leaf = [&](int i) {
        if (quadruples)
            return uint32_t(t.lengths[i]) << 8 | uint32_t(i);
        const uint32_t x = uint32_t(i / t.size), y = uint32_t(i % t.size);
        uint32_t flags = uint32_t(x != 0) << kSignedX | uint32_t(y != 0) << kSignedY;
        if (t.linbits && (x == 15 || y == 15))
            flags |= kEscape;
        return flags | uint32_t(t.lengths[i]) << 8 | x << 4 | y;
    };
    // Short codes fill every root slot they prefix.
    for (int i = 0; i < count; ++i) {
        const int len = t.lengths[i];
        if (len > root)
            continue;
        const uint32_t first = uint32_t(t.codes[i]) << (root - len);
        for (uint32_t s = 0; s < (1u << (root - len)); ++s)
            d.entries[first + s] = leaf(i);
    }
    // Long codes go to one sub-table per root prefix, as wide as its longest code needs.
    for (uint32_t prefix = 0; prefix < (1u << root); ++prefix) {
        int subBits = 0;
        for (int i = 0; i < count; ++i) {
            const int len = t.lengths[i];
            if (len > root && (uint32_t(t.codes[i]) >> (len - root)) == prefix)
                subBits = std::max(subBits, len - root);
        }
        if (!subBits)
            continue;
        const uint32_t start = uint32_t(d.entries.size());
        d.entries.resize(d.entries.size() + (size_t(1) << subBits), 0);
        d.entries[prefix] = kLink | uint32_t(subBits) << 24 | start;
        for (int i = 0; i < count; ++i) {
            const int len = t.lengths[i];
            if (len <= root || (uint32_t(t.codes[i]) >> (len - root)) != prefix)
                continue;
            const int rest = len - root;
            const uint32_t low = uint32_t(t.codes[i]) & ((1u << rest) - 1);
            const uint32_t first = low << (subBits - rest);
            for (uint32_t s = 0; s < (1u << (subBits - rest)); ++s)
                d.entries[start + first + s] = leaf(i);
        }
    }
    return d;
}

struct HuffmanTables {
    DecodeTable tables[34]; // by table number; 16..23 and 24..31 share their codes
    HuffmanTables()
    {
        for (int n = 0; n < 34; ++n) {
            const MpegHuffmanTable& t = GetMpegHuffmanTable(n);
            if (t.size)
                tables[n] = Build(t, n >= 32);
        }
    }
};

const HuffmanTables& Tables()
{
    static const HuffmanTables tables;
    return tables;
}

// Looks up one code in the top bits of w; returns the leaf. Always inlined: it runs once per pair.
[[gnu::always_inline]] inline uint32_t Lookup(const uint32_t* entries, int root, uint64_t w)
{
    uint32_t e = entries[w >> (64 - root)];
    if (e & kLink) {
        const int sub = int(e >> 24) & 31;
        e = entries[(e & 0xFFFFFF) + uint32_t((w << root) >> (64 - sub))];
    }
    return e;
}

// A big value of a pair: 15 takes its linbits, and a nonzero value its sign bit, from w at `used`.
inline int ReadValue(int v, uint64_t w, int& used, int linbits)
{
    if (!v)
        return 0;
    if (v == 15 && linbits) {
        v += int((w << used) >> (64 - linbits));
        used += linbits;
    }
    const bool negative = (w << used) >> 63;
    ++used;
    return negative ? -v : v;
}

} // namespace

// The 64 bits of the reservoir from a bit position (the ring's first bytes are mirrored past its end).
static inline uint64_t ReservoirWord(const uint8_t* ring, uint64_t bitPos)
{
    const uint8_t* p = ring + ((bitPos >> 3) & 4095);
    uint64_t w;
    std::memcpy(&w, p, 8);
    w = __builtin_bswap64(w);
    return w << (bitPos & 7);
}

void CMpegAudioDecoder::HuffmanDecode(int gr, int ch, uint64_t part2Start)
{
    const GranuleInfo& g = m_gr[gr][ch];
    const int sfreq = m_samplingIndex + (m_lsf ? 3 : 0);
    const int* longBands = kMpegLongBands[sfreq];
    int region1, region2;
    if (g.windowSwitching && g.blockType == 2) {
        region1 = 36;
        region2 = 576;
    } else {
        region1 = longBands[std::min(g.region0Count + 1, 22)];
        region2 = longBands[std::min(g.region0Count + g.region1Count + 2, 22)];
    }
    const int bigEnd = std::min(2 * g.bigValues, 576);
    const int ends[3] = { std::min(region1, bigEnd), std::min(std::max(region2, region1), bigEnd), bigEnd };
    const uint64_t end = part2Start + uint64_t(g.part23Length);
    const HuffmanTables& tables = Tables();
    int* out = m_is[ch];
    const uint8_t* ring = m_reservoir;
    uint64_t pos = m_resBits;
    int line = 0;

    for (int r = 0; r < 3; ++r) {
        const int stop = ends[r];
        if (line >= stop)
            continue;
        const int tableNumber = g.tableSelect[r];
        const MpegHuffmanTable& t = GetMpegHuffmanTable(tableNumber);
        if (!t.size) {
            // Table 0, and the tables 4 and 14 that the standard leaves out: zeros, no bits.
            std::fill(out + line, out + stop, 0);
            line = stop;
            continue;
        }
        const uint32_t* entries = tables.tables[tableNumber].entries.data();
        const int root = tables.tables[tableNumber].rootBits;
        const int linbits = t.linbits;
        for (; line < stop; line += 2) {
            const uint64_t w = ReservoirWord(ring, pos);
            const uint32_t e = Lookup(entries, root, w);
            int used = int(e >> 8) & 31;
            int x = int(e >> 4) & 15, y = int(e) & 15;
            if (e & kEscape) {
                x = ReadValue(x, w, used, linbits);
                y = ReadValue(y, w, used, linbits);
            } else {
                // Each nonzero value is followed by its sign bit, x's first: applied with masks,
                // as most pairs are read this way.
                const int sx = int(e >> kSignedX) & 1, sy = int(e >> kSignedY) & 1;
                uint64_t signs = w << used;
                const int nx = int(signs >> 63) & sx;
                signs <<= sx;
                const int ny = int(signs >> 63) & sy;
                x = (x ^ -nx) + nx;
                y = (y ^ -ny) + ny;
                used += sx + sy;
            }
            out[line] = x;
            out[line + 1] = y;
            pos += uint64_t(used);
        }
    }

    // Count-1 quadruples while bits of this granule remain.
    const DecodeTable& quad = tables.tables[32 + (g.count1Table & 1)];
    int lastQuad = -1;
    while (pos < end && line < 576) {
        lastQuad = line;
        const uint64_t w = ReservoirWord(ring, pos);
        const uint32_t e = Lookup(quad.entries.data(), quad.rootBits, w);
        const int used = int(e >> 8) & 31;
        const int vwxy = int(e) & 15;
        // Each nonzero value takes the next sign bit, v's first.
        uint64_t signs = w << used;
        int values[4];
        for (int k = 0; k < 4; ++k) {
            const int v = (vwxy >> (3 - k)) & 1;
            const int negative = int(signs >> 63) & v;
            signs <<= v;
            values[k] = v - 2 * negative;
        }
        // A quadruple may start two lines before the end: its last two values fall outside.
        const int kept = std::min(4, 576 - line);
        std::memcpy(out + line, values, sizeof(int) * size_t(kept));
        line += kept;
        pos += uint64_t(used + __builtin_popcount(unsigned(vwxy)));
    }
    if (pos > end) {
        // The last quadruple ran past this granule's bits: give the bits back and drop it.
        if (lastQuad >= 0) {
            std::fill(out + lastQuad, out + line, 0);
            line = lastQuad;
        }
        pos = end;
    } else if (pos < end) {
        pos = end;
    }
    m_resBits = pos;
    // Lines past this count are zero; the readers of m_is stop there.
    m_decodedLines[ch] = std::min(line, 576);
}
