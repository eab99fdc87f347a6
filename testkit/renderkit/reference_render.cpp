/*
 * Computes drawing results in the plainest way, one pixel at a time, to compare other drawing code
 * with. The first part holds the reference span routines, which AllSpans pairs with the Span
 * routines; some of them read the current hue, blend table, stipple phase or options, shared state
 * that a caller sets beforehand. The second part decodes static, land and gump records into pixels
 * and a map of covered ones, leaving uncovered what a short record lacks. DrawDecoded and
 * BlitOrientedReference then pass pixels one by one through a span routine, with clipping.
 */
#include "testkit/renderkit/reference_render.h"

#include <algorithm>

#include "app/options.h"
#include "data/hues.h"
#include "render/pixel_format.h"

namespace renderkit {

namespace {

    struct Rgb {
        int r, g, b;
    };
    Rgb Split(uint16_t p) { return { (p >> 10) & 31, (p >> 5) & 31, p & 31 }; }
    uint16_t Join(Rgb c) { return static_cast<uint16_t>((c.r << 10) | (c.g << 5) | c.b); }

    // A hue outside 0 to 2999 falls back to entry 0. `intensity` is a five-bit channel value, 0 to
    // 31.
    uint16_t Colour(int intensity)
    {
        const int32_t hue = GetCurrentHue();
        return GetHueEntry(hue < 0 || hue > 2999 ? 0 : hue).colours[intensity];
    }
    int Red(uint16_t s) { return (s >> 10) & 31; }
    int Green(uint16_t s) { return (s >> 5) & 31; }
    // Grey means equal channels and a clear top bit: 0x4210 has 16 in each channel and passes,
    // 0xC210 does not.
    bool Grey(uint16_t s) { return (s & 0x8000) == 0 && Red(s) == Green(s) && Green(s) == (s & 31); }

    // Three quarters of the source and a quarter of the destination, each channel on its own.
    uint16_t ThreeQuarters(uint16_t d, uint16_t s)
    {
        // Each term is truncated by itself, so 31 over 31 gives 7 + 7 + 15 = 29; summing first
        // would give 31. The final | 1 keeps the result from being 0, which the NonZero routines
        // take as nothing to draw.
        const Rgb a = Split(d), b = Split(s);
        return static_cast<uint16_t>(
            Join({ a.r / 4 + b.r / 4 + b.r / 2, a.g / 4 + b.g / 4 + b.g / 2, a.b / 4 + b.b / 4 + b.b / 2 }) | 1);
    }
    uint16_t Half(uint16_t d, uint16_t s)
    {
        const Rgb a = Split(d), b = Split(s);
        return static_cast<uint16_t>(Join({ a.r / 2 + b.r / 2, a.g / 2 + b.g / 2, a.b / 2 + b.b / 2 }) | 1);
    }
    int BlendChannel(int d, int s)
    {
        const uint16_t* table = CurrentBlendTable();
        // The mode is recovered by comparing table pointers; a table that matches none of the ids
        // counts as kBlendZero and gives 0.
        int mode = kBlendZero;
        for (int id = 0; id < kBlendTableCount; ++id)
            if (GetBlendTable(static_cast<BlendTableId>(id)) == table)
                mode = id;
        // Dividing by 32 rather than 31 makes full times full 961 / 32 = 30, so kBlendMultiply
        // never reaches 31.
        const int product = d * s / 32;
        switch (mode) {
        case kBlendMultiply:
            return product;
        case kBlendAdd:
            return std::min(d + s, 31);
        case kBlendAddPlusProduct:
            return std::min(d + s + product, 31);
        case kBlendHalfAddPlusProduct:
            return std::min((d + s) / 2 + product, 31);
        case kBlendQuarterAddPlusProduct:
            return std::min((d + s) / 4 + product, 31);
        case kBlendDestMinusSource:
            return std::max(d - s, 0);
        case kBlendSourceMinusDest:
            return std::max(s - d, 0);
        default:
            return 0;
        }
    }
    uint16_t Blend(uint16_t d, uint16_t s)
    {
        const Rgb a = Split(d), b = Split(s);
        return Join({ BlendChannel(a.r, b.r), BlendChannel(a.g, b.g), BlendChannel(a.b, b.b) });
    }

    template <typename F> void Each(uint16_t* d, const uint16_t* s, int n, F f)
    {
        for (int i = 0; i < n; ++i)
            f(d[i], s[i]);
    }

    void Copy(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = sp; });
    }
    void CopyNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = sp;
        });
    }
    void Hue(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Colour(Red(sp)); });
    }
    void HueNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            // Source value 1 is kept as it is; its red channel is 0, so it would otherwise become
            // the hue's first colour.
            if (sp)
                dp = sp == 1 ? 1 : Colour(Red(sp));
        });
    }
    void PartialHue(uint16_t* d, const uint16_t* s, int n)
    {
        // Only grey pixels take the hue; coloured ones are copied. A source of 0 counts as grey
        // and gets intensity 0.
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Grey(sp) ? Colour(Red(sp)) : sp; });
    }
    void PartialHueNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = Grey(sp) ? Colour(Red(sp)) : sp;
        });
    }
    void Translucent(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = ThreeQuarters(dp, sp); });
    }
    void TranslucentNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = ThreeQuarters(dp, sp);
        });
    }
    void TranslucentFaint(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = ThreeQuarters(sp, dp); });
    }
    void HueTranslucent(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = ThreeQuarters(dp, Colour(Red(sp))); });
    }
    void HueTranslucentNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = ThreeQuarters(dp, Colour(Red(sp)));
        });
    }
    void PartialHueTranslucent(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Grey(sp) ? ThreeQuarters(dp, Colour(Red(sp))) : sp; });
    }
    void PartialHueTranslucentNonZero(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = Grey(sp) ? ThreeQuarters(dp, Colour(Red(sp))) : sp;
        });
    }
    void BlendHalf(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) {
            if (sp)
                dp = Half(dp, sp);
        });
    }
    void BlendTable(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Blend(dp, sp); });
    }
    void HueByGreen(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Colour(Green(sp)); });
    }
    void HueByGreenBlended(uint16_t* d, const uint16_t* s, int n)
    {
        Each(d, s, n, [](uint16_t& dp, uint16_t sp) { dp = Blend(dp, Colour(Green(sp))); });
    }
    void Stipple(uint16_t* d, const uint16_t* s, int n)
    {
        // A nonzero phase draws the even pixels and a zero phase the odd ones, and each call flips
        // it, so successive calls alternate. Comparing two runs needs the phase set to the same
        // value before each.
        const bool startAtZero = StipplePhase() != 0;
        StipplePhase() = startAtZero ? 0 : 0xFFFFFFFFu;
        for (int i = 0; i < n; ++i)
            if ((i % 2 == 0) == startAtZero && s[i])
                d[i] = s[i];
    }
    void CensoredBlood(uint16_t* d, const uint16_t* s, int n)
    {
        const Rgb blood = Split(static_cast<uint16_t>(GetOptions().censoredBloodColor));
        Each(d, s, n, [&](uint16_t& dp, uint16_t sp) {
            const Rgb c = Split(sp);
            // Mostly red pixels take the configured colour, scaled by their red: 31 keeps it
            // whole, while 15 gives 16 / 32, so a channel of 20 becomes 10.
            if (c.r > c.g + c.b)
                dp = Join({ blood.r * (c.r + 1) / 32, blood.g * (c.r + 1) / 32, blood.b * (c.r + 1) / 32 });
            else
                dp = sp;
        });
    }

} // namespace

// Stipple is the one entry with false, and the one reference whose result depends on a pixel's
// place in the span and on earlier calls. SpanPartialHueFont has no reference of its own and uses
// PartialHueNonZero.
const std::vector<SpanPair>& AllSpans()
{
    static const std::vector<SpanPair> spans = {
        { "SpanCopy", SpanCopy, Copy, true },
        { "SpanCopyNonZero", SpanCopyNonZero, CopyNonZero, true },
        { "SpanHue", SpanHue, Hue, true },
        { "SpanHueNonZero", SpanHueNonZero, HueNonZero, true },
        { "SpanPartialHue", SpanPartialHue, PartialHue, true },
        { "SpanPartialHueNonZero", SpanPartialHueNonZero, PartialHueNonZero, true },
        { "SpanTranslucent", SpanTranslucent, Translucent, true },
        { "SpanTranslucentNonZero", SpanTranslucentNonZero, TranslucentNonZero, true },
        { "SpanTranslucentFaint", SpanTranslucentFaint, TranslucentFaint, true },
        { "SpanHueTranslucent", SpanHueTranslucent, HueTranslucent, true },
        { "SpanHueTranslucentNonZero", SpanHueTranslucentNonZero, HueTranslucentNonZero, true },
        { "SpanPartialHueTranslucent", SpanPartialHueTranslucent, PartialHueTranslucent, true },
        { "SpanPartialHueTranslucentNonZero", SpanPartialHueTranslucentNonZero, PartialHueTranslucentNonZero, true },
        { "SpanBlendHalf", SpanBlendHalf, BlendHalf, true },
        { "SpanBlendTable", SpanBlendTable, BlendTable, true },
        { "SpanHueByGreen", SpanHueByGreen, HueByGreen, true },
        { "SpanHueByGreenBlended", SpanHueByGreenBlended, HueByGreenBlended, true },
        { "SpanStipple", SpanStipple, Stipple, false },
        { "SpanCensoredBlood", SpanCensoredBlood, CensoredBlood, true },
        { "SpanPartialHueFont", SpanPartialHueFont, PartialHueNonZero, true },
    };
    return spans;
}

namespace {

    // Reads little-endian fields; `ok` turns false at the first read past the end.
    struct Reader {
        std::span<const uint8_t> bytes;
        bool ok = true;
        uint32_t U16(size_t at)
        {
            if (at + 2 > bytes.size()) {
                ok = false;
                return 0;
            }
            return bytes[at] | (bytes[at + 1] << 8);
        }
        uint32_t U32(size_t at) { return U16(at) | (U16(at + 2) << 16); }
    };

} // namespace

// A row is a series of runs, each a skip, a count and `count` pixels. `covered` marks what a run
// stored, so a stored 0 can be told from a gap.
DecodedArt DecodeStaticArt(std::span<const uint8_t> record)
{
    DecodedArt art;
    Reader in { record };
    art.width = static_cast<int>(in.U16(4));
    art.height = static_cast<int>(in.U16(6));
    if (!in.ok)
        return {};
    art.pixels.assign(static_cast<size_t>(art.width) * static_cast<size_t>(art.height), 0);
    art.covered.assign(art.pixels.size(), 0);
    for (int y = 0; y < art.height; ++y) {
        const uint32_t offset = in.U16(8 + 2 * static_cast<size_t>(y));
        if (!in.ok)
            break; // the row table ends the image
        // Row offsets count 16-bit words from the end of the table: with height 10 and offset 5
        // the row starts at byte 8 + 20 + 10 = 38.
        size_t at = 8 + 2 * static_cast<size_t>(art.height) + 2 * static_cast<size_t>(offset);
        int x = 0;
        for (;;) {
            const uint32_t skip = in.U16(at), count = in.U16(at + 2);
            if (!in.ok || count == 0)
                break;
            // From x = 0, a skip of 3 and a count of 2 fill columns 3 and 4, leave x at 5 and move
            // `at` on by 8 bytes.
            x += static_cast<int>(skip);
            if (at + 4 + 2 * static_cast<size_t>(count) > record.size())
                break; // a run past the record ends the row
            for (uint32_t i = 0; i < count; ++i) {
                const int px = x + static_cast<int>(i);
                if (px < art.width) {
                    art.pixels[static_cast<size_t>(y * art.width + px)] = static_cast<uint16_t>(in.U16(at + 4 + 2 * i));
                    art.covered[static_cast<size_t>(y * art.width + px)] = 1;
                }
            }
            x += static_cast<int>(count);
            at += 4 + 2 * static_cast<size_t>(count);
            if (x >= art.width)
                break;
        }
        // A row that ran off the record ends alone; the next one has its own offset and starts
        // afresh.
        in.ok = true;
    }
    return art;
}

// The record is a diamond of 1012 pixels with no header or row table: rows 0 and 43 have 2 pixels
// from column 21, rows 21 and 22 have all 44.
DecodedArt DecodeLandArt(std::span<const uint8_t> record)
{
    DecodedArt art;
    art.width = art.height = 44;
    art.pixels.assign(44 * 44, 0);
    art.covered.assign(44 * 44, 0);
    Reader in { record };
    size_t stored = 0;
    for (int y = 0; y < 44; ++y) {
        const int start = y < 22 ? 21 - y : y - 22;
        const int count = y < 22 ? 2 * y + 2 : 88 - 2 * y;
        for (int i = 0; i < count; ++i, ++stored) {
            const uint16_t p = static_cast<uint16_t>(in.U16(2 * stored));
            if (in.ok) {
                art.pixels[static_cast<size_t>(y * 44 + start + i)] = p;
                art.covered[static_cast<size_t>(y * 44 + start + i)] = 1;
            }
        }
    }
    return art;
}

DecodedArt DecodeGumpArt(std::span<const uint8_t> record, int width, int height)
{
    DecodedArt art;
    art.width = width;
    art.height = height;
    art.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    art.covered.assign(art.pixels.size(), 0);
    Reader in { record };
    // Columns from 1024 on are never filled, even in a wider gump.
    const int limit = std::min(width, 1024);
    for (int y = 0; y < height; ++y) {
        // The table entry counts 32-bit words from the record's start; 10 means byte 40.
        size_t word = in.U32(4 * static_cast<size_t>(y));
        if (!in.ok)
            break;
        int x = 0;
        while (x < limit) {
            // The high half is the length and the low half the pixel: 0x00030010 is three pixels
            // of 0x0010. A length of 0 leaves x in place and the loop goes on to the next word.
            const uint32_t run = in.U32(4 * word++);
            if (!in.ok)
                break;
            for (uint32_t i = 0; i < (run >> 16) && x < limit; ++i, ++x) {
                art.pixels[static_cast<size_t>(y * width + x)] = static_cast<uint16_t>(run & 0xFFFF);
                art.covered[static_cast<size_t>(y * width + x)] = 1;
            }
        }
        in.ok = true;
    }
    return art;
}

void DrawDecoded(SpanRoutine span, const DecodedArt& art, int x, int y, const platform::SurfaceRect& clip,
    uint16_t* target, int width, int height, bool coveredOnly)
{
    // Each pixel is a span of length 1, so a routine with state per call, like Stipple, sees every
    // pixel as a new span. With `coveredOnly` off, gaps are passed on as 0 and the routine decides
    // what to do with them.
    for (int sy = 0; sy < art.height; ++sy) {
        for (int sx = 0; sx < art.width; ++sx) {
            const int tx = x + sx, ty = y + sy;
            if (!clip.Contains(tx, ty) || tx < 0 || ty < 0 || tx >= width || ty >= height)
                continue;
            if (coveredOnly && !art.Covered(sx, sy))
                continue;
            const uint16_t p = art.At(sx, sy);
            span(target + ty * width + tx, &p, 1);
        }
    }
}

// The lower half is narrower than what DecodeLandArt stores by one pixel at each side: row 22
// covers columns 1 to 42, row 42 columns 21 and 22, and row 43 none.
bool LandPixelDrawn(int x, int y)
{
    if (y < 0 || y >= 44)
        return false;
    const int start = y < 22 ? 21 - y : y - 21;
    const int count = y < 22 ? 2 * y + 2 : 2 * (43 - y);
    return x >= start && x < start + count;
}

void BlitOrientedReference(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    int orientation, const platform::SurfaceRect& clip, uint16_t* target, int width, int height)
{
    for (int sy = 0; sy < sourceHeight; ++sy) {
        for (int sx = 0; sx < sourceWidth; ++sx) {
            int tx = sx, ty = sy;
            // 1 is a quarter turn counterclockwise, 2 a half turn, 3 a quarter turn clockwise, and
            // other values leave the picture upright. For 1 with a source width of 4, the top
            // right pixel (3, 0) lands on (0, 0). Turns 1 and 3 swap the width and height that the
            // picture takes up on the target.
            if (orientation == 1) {
                tx = sy;
                ty = sourceWidth - 1 - sx;
            } else if (orientation == 2) {
                tx = sourceWidth - 1 - sx;
                ty = sourceHeight - 1 - sy;
            } else if (orientation == 3) {
                tx = sourceHeight - 1 - sy;
                ty = sx;
            }
            tx += x;
            ty += y;
            if (clip.Contains(tx, ty) && tx >= 0 && ty >= 0 && tx < width && ty < height)
                span(target + ty * width + tx, source + sy * sourceWidth + sx, 1);
        }
    }
}

} // namespace renderkit
