#include "testkit/audiokit/layer3_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

#include "audio/mpeg_tables.h"
#include "testkit/audiokit/bit_writer.h"

namespace audiokit {

namespace {

    constexpr int kBitrates[2][15] = {
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
    };
    constexpr int kRates[2][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 } };
    constexpr int kLines = 576;

    // The bits of one granule's channel (scale factors, then the Huffman data), kept apart until
    // their count is known, since the side information before them states it.
    struct Bits {
        std::vector<uint8_t> bits;
        void Put(uint32_t value, int n)
        {
            for (int i = n - 1; i >= 0; --i)
                bits.push_back(uint8_t((value >> i) & 1));
        }
        int Size() const { return int(bits.size()); }
    };

    struct GranuleChannel {
        Layer3Block block;
        int bigValues = 0;
        int globalGain = 0;
        int scalefacCompress = 0;
        int table[3] = {};
        int subblockGain[3] = {};
        int region0 = 0;
        int region1 = 0;
        int preflag = 0;
        int scalefacScale = 0;
        int count1Table = 0;
        Bits main;
    };

    // What a stream's geometry gives every granule.
    struct Layout {
        bool mpeg1;
        const int* longBands;
        const int* shortBands;
    };

    // The largest magnitude a code table can code (0 for the tables without codes).
    int Capacity(int table)
    {
        const MpegHuffmanTable& t = GetMpegHuffmanTable(table);
        if (!t.size)
            return 0;
        return t.linbits ? 15 + (1 << t.linbits) - 1 : t.size - 1;
    }

    // One of the three smallest tables that hold `largest`, so that the streams use many tables.
    int ChooseTable(int largest, std::mt19937& rng)
    {
        if (largest == 0)
            return 0;
        std::vector<int> fit;
        for (int t = 1; t < 32; ++t)
            if (Capacity(t) >= largest)
                fit.push_back(t);
        std::stable_sort(fit.begin(), fit.end(), [](int a, int b) { return Capacity(a) < Capacity(b); });
        return fit[rng() % std::min<size_t>(3, fit.size())];
    }

    // A pair: its code, then for each value its linbits (when 15 or more) and its sign (when nonzero).
    void PutPair(Bits& out, int table, int x, int y)
    {
        const MpegHuffmanTable& t = GetMpegHuffmanTable(table);
        const int ax = std::abs(x), ay = std::abs(y);
        const int i = std::min(ax, 15) * t.size + std::min(ay, 15);
        out.Put(t.codes[i], t.lengths[i]);
        for (const int v : { x, y }) {
            const int a = std::abs(v);
            if (t.linbits && a >= 15)
                out.Put(uint32_t(a - 15), t.linbits);
            if (a)
                out.Put(v < 0 ? 1 : 0, 1);
        }
    }

    // A count-1 quadruple (table 32 = A, 33 = B): its code by vwxy, then the signs of the nonzero ones.
    void PutQuad(Bits& out, int table, const int* v)
    {
        const MpegHuffmanTable& t = GetMpegHuffmanTable(table);
        int index = 0;
        for (int k = 0; k < 4; ++k)
            index = index << 1 | (v[k] != 0);
        out.Put(t.codes[index], t.lengths[index]);
        for (int k = 0; k < 4; ++k)
            if (v[k])
                out.Put(v[k] < 0 ? 1 : 0, 1);
    }

    // Which lines may be nonzero: long blocks below `extent`; in short blocks the bands of window w
    // below cut[w]; the long part of a mixed block below `longExtent`.
    std::array<bool, kLines> Allowed(
        const Layer3Block& block, const int* shortBands, int extent, const int (&cut)[3], int longExtent)
    {
        std::array<bool, kLines> allowed {};
        if (block.type != 2) {
            for (int i = 0; i < extent; ++i)
                allowed[size_t(i)] = true;
            return allowed;
        }
        const int longEnd = block.mixed ? 36 : 0;
        for (int i = 0; i < longEnd; ++i)
            allowed[size_t(i)] = i < longExtent;
        for (int b = block.mixed ? 3 : 0; b < 13; ++b) {
            const int start = shortBands[b], width = shortBands[b + 1] - shortBands[b];
            for (int w = 0; w < 3; ++w)
                for (int k = 0; k < width; ++k)
                    allowed[size_t(3 * start + w * width + k)] = b < cut[w];
        }
        return allowed;
    }

    // A spectral value: often zero, mostly small, now and then large (coded with linbits) in the
    // low lines; from `smallFrom` on only -1, 0 and 1 (the count-1 region).
    int Draw(std::mt19937& rng, int line, int smallFrom)
    {
        if (rng() % 100 < 40)
            return 0;
        int m = 1;
        if (line < smallFrom) {
            const uint32_t r = rng() % 100;
            if (r < 45)
                m = 1;
            else if (r < 70)
                m = 2 + int(rng() % 2);
            else if (r < 88)
                m = 4 + int(rng() % 4);
            else if (r < 97 || line > 90)
                m = 8 + int(rng() % 8);
            else
                m = 16 + int(rng() % 250);
        }
        return rng() & 1 ? -m : m;
    }

    // MPEG-1 scale factors (scfsi is always 0). The right channel of intensity stereo writes
    // positions 0..7, 7 being the illegal one that leaves a band to the ordinary processing. It never
    // has scalefac_compress 0: with no scale factor bits at all the reference decoder does not take
    // position 0 for the intensity-coded bands.
    void PutScaleFactorsMpeg1(GranuleChannel& g, std::mt19937& rng, bool intensityRight)
    {
        g.scalefacCompress = intensityRight ? 1 + int(rng() % 15) : int(rng() % 16);
        const int slen1 = kMpegSlen[0][g.scalefacCompress], slen2 = kMpegSlen[1][g.scalefacCompress];
        auto put = [&](int len) {
            const int max = (1 << len) - 1;
            g.main.Put(uint32_t(rng() % uint32_t((intensityRight ? std::min(max, 7) : max) + 1)), len);
        };
        if (g.block.type == 2) {
            if (g.block.mixed)
                for (int b = 0; b < 8; ++b)
                    put(slen1);
            for (int b = g.block.mixed ? 3 : 0; b < 12; ++b)
                for (int w = 0; w < 3; ++w)
                    put(b < 6 ? slen1 : slen2);
        } else {
            for (int b = 0; b < 21; ++b)
                put(b < 11 ? slen1 : slen2);
        }
    }

    // Low-sampling-rate scale factors: scalefac_compress names the lengths of four partitions.
    // Under intensity stereo the position that marks a band as not intensity-coded is the largest
    // value of its partition's length (13818-3), where the reference decoder takes 7 whatever the
    // length; the right channel therefore writes only what both read alike: the first form, with
    // no partition of length 0, no 7 unless it is the largest value (length 3), and otherwise not
    // the largest value.
    void PutScaleFactorsLsf(GranuleChannel& g, std::mt19937& rng, bool intensityRight)
    {
        int slen[4] = {};
        int table = 0;
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        if (intensityRight) {
            slen[0] = 1 + pick(4), slen[1] = 1 + pick(5), slen[2] = 1 + pick(5);
            g.scalefacCompress = (slen[0] * 36 + slen[1] * 6 + slen[2]) * 2 + pick(2);
            table = 3;
        } else {
            // The third form sets the pre-emphasis, which belongs to long blocks only.
            switch (pick(g.block.type == 2 ? 2 : 3)) {
            case 0:
                slen[0] = pick(5), slen[1] = pick(5), slen[2] = pick(4), slen[3] = pick(4);
                g.scalefacCompress = ((slen[0] * 5 + slen[1]) << 4) | (slen[2] << 2) | slen[3];
                table = 0;
                break;
            case 1:
                slen[0] = pick(5), slen[1] = pick(5), slen[2] = pick(4);
                g.scalefacCompress = 400 + ((slen[0] * 5 + slen[1]) << 2) + slen[2];
                table = 1;
                break;
            default:
                slen[0] = pick(4), slen[1] = pick(3);
                g.scalefacCompress = 500 + slen[0] * 3 + slen[1];
                table = 2;
                break;
            }
        }
        const int kind = g.block.type == 2 ? (g.block.mixed ? 2 : 1) : 0;
        for (int part = 0; part < 4; ++part) {
            const uint32_t largest = (1u << slen[part]) - 1;
            for (int n = 0; n < kMpegLsfPartitions[table][kind][part]; ++n) {
                uint32_t value = rng() % (largest + 1);
                if (intensityRight && largest != 7 && (value == 7 || value == largest))
                    value = std::min(6u, largest - 1);
                g.main.Put(value, slen[part]);
            }
        }
    }

    // The Huffman data of one spectrum: big values in up to three regions with their own tables,
    // then count-1 quadruples up to the last nonzero value.
    void PutSpectrum(GranuleChannel& g, const std::array<int, kLines>& v, const Layout& layout, std::mt19937& rng)
    {
        int last = -1, lastBig = -1;
        for (int i = 0; i < kLines; ++i) {
            if (v[size_t(i)]) {
                last = i;
                if (std::abs(v[size_t(i)]) > 1)
                    lastBig = i;
            }
        }
        int big = (lastBig + 2) & ~1;
        auto quadsFrom = [&](int from) { return last >= from ? (last - from + 4) / 4 : 0; };
        int quads = quadsFrom(big);
        // Quadruples never reach past the granule's last line.
        if (big + 4 * quads > kLines) {
            big += 2;
            quads = quadsFrom(big);
        }
        g.bigValues = big / 2;

        int region1 = 0, region2 = 0;
        if (g.block.type != 0) {
            region1 = g.block.type == 2 ? 36 : layout.longBands[8];
            region2 = kLines;
        } else {
            g.region0 = int(rng() % 16);
            g.region1 = int(rng() % 8);
            region1 = layout.longBands[std::min(g.region0 + 1, 22)];
            region2 = layout.longBands[std::min(g.region0 + g.region1 + 2, 22)];
        }
        const int ends[3] = { std::min(region1, big), std::min(region2, big), big };
        int from = 0;
        for (int r = 0; r < 3; ++r) {
            int largest = 0;
            for (int i = from; i < ends[r]; ++i)
                largest = std::max(largest, std::abs(v[size_t(i)]));
            g.table[r] = ChooseTable(largest, rng);
            for (int i = from; i < ends[r]; i += 2)
                if (g.table[r])
                    PutPair(g.main, g.table[r], v[size_t(i)], v[size_t(i) + 1]);
            from = std::max(from, ends[r]);
        }
        g.count1Table = int(rng() % 2);
        for (int q = 0; q < quads; ++q)
            PutQuad(g.main, 32 + g.count1Table, v.data() + big + 4 * q);
    }

    // One granule's channel that codes in at most `budget` bits: a smaller spectrum on each attempt.
    GranuleChannel MakeGranuleChannel(
        const Layout& layout, const Layer3Block& block, bool intensityRight, int gain, int budget, std::mt19937& rng)
    {
        for (int attempt = 0;; ++attempt) {
            GranuleChannel g;
            g.block = block;
            g.globalGain = std::clamp(gain + int(rng() % 9) - 4, 0, 255);
            g.scalefacScale = int(rng() % 2);
            if (block.type == 2)
                for (int w = 0; w < 3; ++w)
                    g.subblockGain[w] = int(rng() % 3);
            else if (layout.mpeg1)
                g.preflag = int(rng() % 2);
            if (layout.mpeg1)
                PutScaleFactorsMpeg1(g, rng, intensityRight);
            else
                PutScaleFactorsLsf(g, rng, intensityRight);

            const int firstShort = block.mixed ? 3 : 0;
            int extent = 0, longExtent = 36;
            int cut[3] = {};
            if (!intensityRight) {
                extent = 200 + int(rng() % 377);
                for (int& c : cut)
                    c = 6 + int(rng() % 8);
            } else if (rng() % 8 == 0) {
                // All of the right channel intensity-coded.
                longExtent = 0;
                for (int& c : cut)
                    c = firstShort;
            } else {
                extent = layout.longBands[2 + rng() % 17];
                for (int& c : cut)
                    c = firstShort + int(rng() % uint32_t(13 - firstShort));
                if (block.mixed && rng() % 3 == 0) {
                    // Nonzero only in the long part: every short band is intensity-coded.
                    longExtent = 1 + int(rng() % 35);
                    for (int& c : cut)
                        c = firstShort;
                }
            }
            extent = extent * std::max(0, 8 - attempt) / 8;
            longExtent = longExtent * std::max(0, 8 - attempt) / 8;
            for (int& c : cut)
                c = std::max(firstShort, c - attempt);
            const std::array<bool, kLines> allowed = Allowed(block, layout.shortBands, extent, cut, longExtent);
            const int smallFrom = int(rng() % (kLines + 1));
            std::array<int, kLines> v {};
            for (int i = 0; i < kLines; ++i)
                v[size_t(i)] = allowed[size_t(i)] ? Draw(rng, i, smallFrom) : 0;
            PutSpectrum(g, v, layout, rng);
            if (g.main.Size() <= budget)
                return g;
        }
    }

} // namespace

int Layer3FrameBytes(const Layer3Options& o)
{
    const int bitrate = kBitrates[o.mpeg1 ? 0 : 1][o.bitrateIndex];
    const int rate = kRates[o.mpeg1 ? 0 : 1][o.samplingIndex];
    return (o.mpeg1 ? 144000 : 72000) * bitrate / rate;
}

std::vector<uint8_t> BuildLayer3Stream(int frames, const Layer3Options& o, uint32_t seed)
{
    std::mt19937 rng(seed);
    const int sfreq = o.samplingIndex + (o.mpeg1 ? 0 : 3);
    const Layout layout { o.mpeg1, kMpegLongBands[sfreq], kMpegShortBands[sfreq] };
    const int channels = o.mode == 3 ? 1 : 2;
    const int granules = o.mpeg1 ? 2 : 1;
    const int frameBytes = Layer3FrameBytes(o);
    const int sideBytes = o.mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const int mainBits = (frameBytes - 4 - (o.crc ? 2 : 0) - sideBytes) * 8;
    const int budget = std::min(4095, mainBits / (granules * channels));
    const bool intensity = o.mode == 1 && (o.modeExtension & 1);
    size_t nextBlock = 0;
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        GranuleChannel gc[2][2];
        for (int gr = 0; gr < granules; ++gr) {
            const Layer3Block block = o.blocks[nextBlock++ % o.blocks.size()];
            for (int ch = 0; ch < channels; ++ch)
                gc[gr][ch] = MakeGranuleChannel(layout, block, intensity && ch == 1, o.globalGain, budget, rng);
        }

        const size_t start = out.size();
        BitWriter w(out);
        w.Put(0xFFF, 12);
        w.Put(o.mpeg1 ? 1 : 0, 1);
        w.Put(1, 2); // Layer III
        w.Put(o.crc ? 0 : 1, 1);
        w.Put(uint32_t(o.bitrateIndex), 4);
        w.Put(uint32_t(o.samplingIndex), 2);
        w.Put(0, 2); // no padding, private bit
        w.Put(uint32_t(o.mode), 2);
        w.Put(uint32_t(o.modeExtension), 2);
        w.Put(0, 4);
        if (o.crc)
            w.Put(0xBEEF, 16);
        if (o.mpeg1) {
            w.Put(0, 9); // main_data_begin
            w.Put(0, channels == 1 ? 5 : 3);
            w.Put(0, 4 * channels); // scfsi
        } else {
            w.Put(0, 8);
            w.Put(0, channels == 1 ? 1 : 2);
        }
        for (int gr = 0; gr < granules; ++gr) {
            for (int ch = 0; ch < channels; ++ch) {
                const GranuleChannel& g = gc[gr][ch];
                w.Put(uint32_t(g.main.Size()), 12);
                w.Put(uint32_t(g.bigValues), 9);
                w.Put(uint32_t(g.globalGain), 8);
                w.Put(uint32_t(g.scalefacCompress), o.mpeg1 ? 4 : 9);
                const bool switching = g.block.type != 0;
                w.Put(switching ? 1 : 0, 1);
                if (switching) {
                    w.Put(uint32_t(g.block.type), 2);
                    w.Put(g.block.mixed ? 1 : 0, 1);
                    w.Put(uint32_t(g.table[0]), 5);
                    w.Put(uint32_t(g.table[1]), 5);
                    for (int s = 0; s < 3; ++s)
                        w.Put(uint32_t(g.subblockGain[s]), 3);
                } else {
                    for (int r = 0; r < 3; ++r)
                        w.Put(uint32_t(g.table[r]), 5);
                    w.Put(uint32_t(g.region0), 4);
                    w.Put(uint32_t(g.region1), 3);
                }
                if (o.mpeg1)
                    w.Put(uint32_t(g.preflag), 1);
                w.Put(uint32_t(g.scalefacScale), 1);
                w.Put(uint32_t(g.count1Table), 1);
            }
        }
        for (int gr = 0; gr < granules; ++gr)
            for (int ch = 0; ch < channels; ++ch)
                for (const uint8_t bit : gc[gr][ch].main.bits)
                    w.Put(bit, 1);
        out.resize(start + size_t(frameBytes), 0);
    }
    return out;
}

} // namespace audiokit
