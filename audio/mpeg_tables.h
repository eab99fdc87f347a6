#pragma once
// The tables of the MPEG audio standards that the decoder's layers share: the synthesis window,
// the Layer III Huffman code tables, scale factor bands, pretab and scale factor lengths.

#include <cstdint>

// D[i] of the synthesis window (i = 0..511) in units of 2^-16.
int MpegSynthesisWindow(int i);

// One Layer III Huffman code table: codes and lengths by x * size + y (by vwxy for the two count-1
// tables), and the linbits of values of 15. Tables 0, 4 and 14 have no codes (size 0).
struct MpegHuffmanTable {
    int size;
    int linbits;
    const uint16_t* codes;
    const uint8_t* lengths;
};
// Tables 0..31 of the big values and 32, 33 (count-1 tables A and B).
const MpegHuffmanTable& GetMpegHuffmanTable(int index);

// Scale factor band boundaries by sampling rate (44100, 48000, 32000, 22050, 24000, 16000).
extern const int kMpegLongBands[6][23];
extern const int kMpegShortBands[6][14];
extern const int kMpegPretab[22];
// slen1 and slen2 by scalefac_compress (MPEG-1).
extern const int kMpegSlen[2][16];
// Scale factors per partition for the low sampling rates, by [table][long, short, mixed][partition].
extern const int kMpegLsfPartitions[6][3][4];
