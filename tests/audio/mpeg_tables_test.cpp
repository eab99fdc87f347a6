// The written-out code tables: each Huffman table is a complete prefix code (so no bit sequence can
// fail to decode or be read two ways), which a mistyped code or length would almost always break.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mpeg_tables.h"

namespace {

TEST(MpegTables, HuffmanTablesAreCompletePrefixCodes)
{
    for (int n = 1; n < 34; ++n) {
        const MpegHuffmanTable& t = GetMpegHuffmanTable(n);
        if (n == 4 || n == 14) {
            EXPECT_EQ(t.size, 0);
            continue;
        }
        SCOPED_TRACE(n);
        const int count = n >= 32 ? 16 : t.size * t.size;
        double kraft = 0;
        std::vector<std::string> codes;
        for (int i = 0; i < count; ++i) {
            const int len = t.lengths[i];
            ASSERT_GE(len, 1);
            ASSERT_LT(t.codes[i], 1u << len);
            kraft += 1.0 / double(1u << len);
            std::string bits;
            for (int b = len - 1; b >= 0; --b)
                bits += (t.codes[i] >> b) & 1 ? '1' : '0';
            codes.push_back(bits);
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
        std::sort(codes.begin(), codes.end());
        for (size_t i = 0; i + 1 < codes.size(); ++i)
            EXPECT_NE(codes[i + 1].rfind(codes[i], 0), 0u) << codes[i] << " prefixes " << codes[i + 1];
    }
    // Linbits of the escape tables.
    const int linbits[16] = { 1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13 };
    for (int n = 16; n < 32; ++n)
        EXPECT_EQ(GetMpegHuffmanTable(n).linbits, linbits[n - 16]) << n;
}

TEST(MpegTables, SynthesisWindowIsOddAboutItsMiddle)
{
    EXPECT_EQ(MpegSynthesisWindow(0), 0);
    EXPECT_EQ(MpegSynthesisWindow(1), -1);
    EXPECT_EQ(MpegSynthesisWindow(256), 75038); // D[256] = 1.144989014
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(MpegSynthesisWindow(512 - i), i % 64 ? -MpegSynthesisWindow(i) : MpegSynthesisWindow(i)) << i;
}

} // namespace
