/*
 * Decodes the server's Huffman stream one message at a time, using an 11-bit lookup table that is
 * built at compile time from the code table. The decoder keeps the coming bits left-aligned in a
 * 64-bit window, looks up the top 11, writes a byte and shifts its code out. A fast loop takes
 * five codes per refill while both ends have room; a careful path handles the tail, the end code
 * and a full output. Nothing is kept here between calls: the caller holds the bit offset, the
 * output and its length, and passes them back to resume.
 */
#include "net/huffman.h"

namespace {

// clang-format off
constexpr std::array<HuffmanCode, 257> kCodeTable = { {
    {2, 0x000}, {5, 0x01F}, {6, 0x022}, {7, 0x034}, {7, 0x075}, {6, 0x028}, {6, 0x03B}, {7, 0x032},
    {8, 0x0E0}, {8, 0x062}, {7, 0x056}, {8, 0x079}, {9, 0x19D}, {8, 0x097}, {6, 0x02A}, {7, 0x057},
    {8, 0x071}, {8, 0x05B}, {9, 0x1CC}, {8, 0x0A7}, {7, 0x025}, {7, 0x04F}, {8, 0x066}, {8, 0x07D},
    {9, 0x191}, {9, 0x1CE}, {7, 0x03F}, {9, 0x090}, {8, 0x059}, {8, 0x07B}, {8, 0x091}, {8, 0x0C6},
    {6, 0x02D}, {9, 0x186}, {8, 0x06F}, {9, 0x093}, {10, 0x1CC}, {8, 0x05A}, {10, 0x1AE}, {10, 0x1C0},
    {9, 0x148}, {9, 0x14A}, {9, 0x082}, {10, 0x19F}, {9, 0x171}, {9, 0x120}, {9, 0x0E7}, {10, 0x1F3},
    {9, 0x14B}, {9, 0x100}, {9, 0x190}, {6, 0x013}, {9, 0x161}, {9, 0x125}, {9, 0x133}, {9, 0x195},
    {9, 0x173}, {9, 0x1CA}, {9, 0x086}, {9, 0x1E9}, {9, 0x0DB}, {9, 0x1EC}, {9, 0x08B}, {9, 0x085},
    {5, 0x00A}, {8, 0x096}, {8, 0x09C}, {9, 0x1C3}, {9, 0x19C}, {9, 0x08F}, {9, 0x18F}, {9, 0x091},
    {9, 0x087}, {9, 0x0C6}, {9, 0x177}, {9, 0x089}, {9, 0x0D6}, {9, 0x08C}, {9, 0x1EE}, {9, 0x1EB},
    {9, 0x084}, {9, 0x164}, {9, 0x175}, {9, 0x1CD}, {8, 0x05E}, {9, 0x088}, {9, 0x12B}, {9, 0x172},
    {9, 0x10A}, {9, 0x08D}, {9, 0x13A}, {9, 0x11C}, {10, 0x1E1}, {10, 0x1E0}, {9, 0x187}, {10, 0x1DC},
    {10, 0x1DF}, {7, 0x074}, {9, 0x19F}, {8, 0x08D}, {8, 0x0E4}, {7, 0x079}, {9, 0x0EA}, {9, 0x0E1},
    {8, 0x040}, {7, 0x041}, {9, 0x10B}, {9, 0x0B0}, {8, 0x06A}, {8, 0x0C1}, {7, 0x071}, {7, 0x078},
    {8, 0x0B1}, {9, 0x14C}, {7, 0x043}, {8, 0x076}, {7, 0x066}, {7, 0x04D}, {9, 0x08A}, {6, 0x02F},
    {8, 0x0C9}, {9, 0x0CE}, {9, 0x149}, {9, 0x160}, {10, 0x1BA}, {10, 0x19E}, {10, 0x39F}, {9, 0x0E5},
    {9, 0x194}, {9, 0x184}, {9, 0x126}, {7, 0x030}, {8, 0x06C}, {9, 0x121}, {9, 0x1E8}, {10, 0x1C1},
    {10, 0x11D}, {10, 0x163}, {10, 0x385}, {10, 0x3DB}, {10, 0x17D}, {10, 0x106}, {10, 0x397}, {10, 0x24E},
    {7, 0x02E}, {8, 0x098}, {10, 0x33C}, {10, 0x32E}, {10, 0x1E9}, {9, 0x0BF}, {10, 0x3DF}, {10, 0x1DD},
    {10, 0x32D}, {10, 0x2ED}, {10, 0x30B}, {10, 0x107}, {10, 0x2E8}, {10, 0x3DE}, {10, 0x125}, {10, 0x1E8},
    {9, 0x0E9}, {10, 0x1CD}, {10, 0x1B5}, {9, 0x165}, {10, 0x232}, {10, 0x2E1}, {11, 0x3AE}, {11, 0x3C6},
    {11, 0x3E2}, {10, 0x205}, {10, 0x29A}, {10, 0x248}, {10, 0x2CD}, {10, 0x23B}, {11, 0x3C5}, {10, 0x251},
    {10, 0x2E9}, {10, 0x252}, {9, 0x1EA}, {11, 0x3A0}, {11, 0x391}, {10, 0x23C}, {11, 0x392}, {11, 0x3D5},
    {10, 0x233}, {10, 0x2CC}, {11, 0x390}, {10, 0x1BB}, {11, 0x3A1}, {11, 0x3C4}, {10, 0x211}, {10, 0x203},
    {9, 0x12A}, {10, 0x231}, {11, 0x3E0}, {10, 0x29B}, {11, 0x3D7}, {10, 0x202}, {11, 0x3AD}, {10, 0x213},
    {10, 0x253}, {10, 0x32C}, {10, 0x23D}, {10, 0x23F}, {10, 0x32F}, {10, 0x11C}, {10, 0x384}, {10, 0x31C},
    {10, 0x17C}, {10, 0x30A}, {10, 0x2E0}, {10, 0x276}, {10, 0x250}, {11, 0x3E3}, {10, 0x396}, {10, 0x18F},
    {10, 0x204}, {10, 0x206}, {10, 0x230}, {10, 0x265}, {10, 0x212}, {10, 0x23E}, {11, 0x3AC}, {11, 0x393},
    {11, 0x3E1}, {10, 0x1DE}, {11, 0x3D6}, {10, 0x31D}, {11, 0x3E5}, {11, 0x3E4}, {10, 0x207}, {11, 0x3C7},
    {10, 0x277}, {11, 0x3D4}, {8, 0x0C0}, {10, 0x162}, {10, 0x3DA}, {10, 0x124}, {10, 0x1B4}, {10, 0x264},
    {10, 0x33D}, {10, 0x1D1}, {10, 0x1AF}, {10, 0x39E}, {10, 0x24F}, {11, 0x373}, {10, 0x249}, {11, 0x372},
    {9, 0x167}, {10, 0x210}, {10, 0x23A}, {10, 0x1B8}, {11, 0x3AF}, {10, 0x18E}, {10, 0x2EC}, {7, 0x062},
    {4, 0x00D},
} };
// clang-format on

// Table-driven decoding: the next 11 bits index a table giving the symbol whose code starts them
// and that code's length, so each symbol costs one lookup instead of a walk down a tree.
// An entry is (symbol << 4) | bit count.
constexpr size_t kDecodeTableSize = size_t(1) << kHuffmanMaxCodeBits;

// A code shorter than 11 bits fills every slot that begins with it, since the bits after it belong
// to later codes. Byte 1 has the 5-bit code 0x1F: spare is 6, first is 0x1F << 6 = 1984, and slots
// 1984 to 2047 all get (1 << 4) | 5 = 21. The largest entry, for the end code, is (256 << 4) | 4 =
// 4100, so 16 bits are enough.
constexpr std::array<uint16_t, kDecodeTableSize> BuildDecodeTable()
{
    std::array<uint16_t, kDecodeTableSize> table {};
    for (unsigned symbol = 0; symbol < kCodeTable.size(); ++symbol) {
        const unsigned count = kCodeTable[symbol].bitCount;
        const unsigned spare = kHuffmanMaxCodeBits - count;
        const size_t first = size_t(kCodeTable[symbol].bits) << spare;
        for (size_t fill = 0; fill < (size_t(1) << spare); ++fill)
            table[first | fill] = static_cast<uint16_t>((symbol << 4) | count);
    }
    return table;
}

constexpr std::array<uint16_t, kDecodeTableSize> kDecodeTable = BuildDecodeTable();

// Every 11-bit pattern must start exactly one code: the code is complete and prefix-free.
constexpr bool CodeIsCompleteAndPrefixFree()
{
    // Counts the codes that claim each slot: 2 or more means one code is a prefix of another, 0
    // means a gap. A gap would leave a zero entry in the decode table, a byte 0 of length 0 that
    // consumes no input.
    std::array<unsigned, kDecodeTableSize> claims {};
    for (const HuffmanCode& code : kCodeTable) {
        const unsigned spare = kHuffmanMaxCodeBits - code.bitCount;
        for (size_t fill = 0; fill < (size_t(1) << spare); ++fill)
            ++claims[(size_t(code.bits) << spare) | fill];
    }
    for (unsigned c : claims)
        if (c != 1)
            return false;
    return true;
}
static_assert(CodeIsCompleteAndPrefixFree(), "the Huffman code must be complete and prefix-free");

} // namespace

const std::array<HuffmanCode, 257> HuffmanCodeTable = kCodeTable;

HuffmanStatus DecodeHuffmanMessage(
    std::span<const uint8_t> input, size_t& bitOffset, std::span<uint8_t> output, size_t& outputLength)
{
    const uint8_t* in = input.data();
    const size_t inSize = input.size();
    uint8_t* out = output.data();
    const size_t outSize = output.size();
    size_t written = outputLength;
    // Must come first: outSize - written below is unsigned and would wrap to a huge room if
    // written were larger.
    if (written > outSize)
        return HuffmanStatus::OutputFull;
    if (bitOffset >= inSize * 8)
        return HuffmanStatus::NeedInput;

    // The next bits of the stream sit at the top of `bits`; `count` of them are valid. Bits below
    // them are either zero or the stream's own next bits, so a lookup never sees foreign data.
    size_t next = bitOffset / 8;
    uint64_t bits = 0;
    unsigned count = 0;
    // Resumes inside a byte: at bitOffset 13, next is 1 and skip is 5, so the cast to uint8_t
    // drops the 5 used bits and the remaining 3 go to the top of the window.
    if (const unsigned skip = bitOffset % 8) {
        bits = uint64_t(uint8_t(in[next] << skip)) << 56;
        count = 8 - skip;
        ++next;
    }

    for (;;) {
        // Fast path: with 8 input bytes and 5 output bytes to spare, one refill gives at least 56
        // bits, enough for 5 codes of up to 11 bits, decoded without further checks of either end.
        while (next + 8 <= inSize && outSize - written >= 5) {
            uint64_t word = 0;
            for (size_t i = 0; i < 8; ++i)
                word = (word << 8) | in[next + i];
            // Only whole bytes are counted: with count 13, next moves (63 - 13) >> 3 = 6 bytes and
            // 13 | 56 = 61 bits are valid. Bits of the following byte may also land below these; a
            // later refill ORs the same values over them, so they do no harm.
            bits |= word >> count;
            next += (63 - count) >> 3;
            count |= 56;
            int decoded = 0;
            for (; decoded < 5; ++decoded) {
                const uint16_t entry = kDecodeTable[bits >> (64 - kHuffmanMaxCodeBits)];
                // Left unconsumed, so the careful path looks the end code up again and sets the
                // offsets.
                if ((entry >> 4) == kHuffmanEndOfMessage)
                    break;
                const unsigned length = entry & 15;
                out[written++] = static_cast<uint8_t>(entry >> 4);
                bits <<= length;
                count -= length;
            }
            if (decoded < 5)
                break; // an end code: the careful path below finishes the message
        }

        if (count < kHuffmanMaxCodeBits) {
            if (next + 8 <= inSize) {
                uint64_t word = 0;
                for (size_t i = 0; i < 8; ++i)
                    word = (word << 8) | in[next + i];
                bits |= word >> count;
                next += (63 - count) >> 3;
                count |= 56;
            } else {
                // Fewer than 8 bytes are left, so they are added singly; the limit of 56 keeps the
                // shift from going negative.
                while (count <= 56 && next < inSize) {
                    bits |= uint64_t(in[next++]) << (56 - count);
                    count += 8;
                }
            }
        }
        const uint16_t entry = kDecodeTable[bits >> (64 - kHuffmanMaxCodeBits)];
        const unsigned length = entry & 15;
        const unsigned symbol = entry >> 4;
        // Past the input's end the window holds zeros, so a match longer than count rests on bits
        // not yet received. A match no longer than count is final, because no code is a prefix of
        // another. The offset next * 8 - count is that of the first undecoded bit.
        if (length > count) {
            bitOffset = next * 8 - count;
            outputLength = written;
            return HuffmanStatus::NeedInput;
        }
        // Tested before the room check, since the end code writes nothing: a message that exactly
        // fills the output still ends normally. An end at bit 37 is rounded up to 40, while 40
        // stays 40.
        if (symbol == kHuffmanEndOfMessage) {
            const size_t end = next * 8 - count + length;
            bitOffset = (end + 7) & ~size_t(7);
            outputLength = written;
            return HuffmanStatus::MessageEnd;
        }
        if (written == outSize) {
            bitOffset = next * 8 - count;
            outputLength = written;
            return HuffmanStatus::OutputFull;
        }
        out[written++] = static_cast<uint8_t>(symbol);
        bits <<= length;
        count -= length;
    }
}
