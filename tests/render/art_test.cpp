// Static, land and gump art: every blitter against the plain reference decoder and per-pixel
// drawer over a table of clips, positions and widths; the stated edge cases; hostile records.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/art.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"
#include "testkit/renderkit/reference_render.h"
#include "world/world_helpers.h"
#include "tests/render/render_fixture.h"

namespace {

using datakit::Bytes;
using platform::SurfaceRect;

// Art records are built in memory by datakit. The comparing tests draw each one into two equal
// buffers, one through the render code and one through renderkit's plain decoder and drawer, then
// compare the whole buffers, so a stray write outside the clip fails as surely as a wrong pixel.
// Smaller hand-made records pin exact values. The tests share the tables of clips, positions and
// spans below, and some also set global render state (the render target, the 565 flag, the back
// buffer) before they draw. The last test finds its art through data files instead.
constexpr int kTargetW = 40, kTargetH = 24;

// A picture with transparent holes, greys and colours.
std::vector<uint16_t> Pattern(int width, int height, uint32_t seed)
{
    // The standard fixes the output of mt19937, so a seed gives the same picture on each run, and
    // two calls with one seed give equal buffers.
    std::mt19937 random(seed);
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint16_t& p : pixels) {
        const uint32_t r = random();
        // The last branch yields 1 to 0x7FFE: never 0, which would be another hole, and never with
        // bit 15 set. The greys are there for the partial hue span, which treats them differently
        // from colours.
        p = r % 5 == 0 ? 0 : (r % 5 == 1 ? Rgb555(r % 32, r % 32, r % 32) : static_cast<uint16_t>(1 + r % 0x7FFE));
    }
    return pixels;
}

std::vector<uint16_t> Background(uint32_t seed = 99) { return Pattern(kTargetW, kTargetH, seed); }

// Left, top, right, bottom, with right and bottom exclusive. In order: the whole target, a small
// window, an empty one (left equals right), one larger than the target on every side, and one
// inside it.
const SurfaceRect kClips[]
    = { { 0, 0, kTargetW, kTargetH }, { 2, 1, 9, 6 }, { 5, 5, 5, 9 }, { -10, -10, 100, 100 }, { 13, 3, 31, 20 } };
// Chosen for the 40 x 24 target: (-3, -2) cuts the left and top, (37, 21) leaves three columns and
// three rows, and (3, 30) lies below the last row. At x -40 an image up to 40 wide is off the left
// side, while the 300 wide one still shows its columns 40 to 79.
const std::pair<int, int> kPositions[] = { { 0, 0 }, { -3, -2 }, { 5, 4 }, { 37, 21 }, { -40, 3 }, { 3, 30 } };
const SpanRoutine kSpans[] = { SpanCopy, SpanCopyNonZero, SpanHue, SpanPartialHueNonZero, SpanTranslucentNonZero };

class ArtTest : public render_test::HuedTest { };

TEST_F(ArtTest, StaticArtMatchesTheReferenceOverClipsAndPositions)
{
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 7, 5 }, { 33, 9 }, { 300, 3 } };
    uint32_t seed = 5;
    for (auto [w, h] : sizes) {
        const std::vector<uint16_t> pixels = Pattern(w, h, seed++);
        const Bytes record = datakit::StaticArt(w, h, pixels);
        const ArtImage image = MakeStaticArtImage(record);
        const renderkit::DecodedArt decoded = renderkit::DecodeStaticArt(record);
        // Without this check a record refused by both decoders would draw nothing twice and pass.
        ASSERT_EQ(decoded.width, w);
        for (SpanRoutine span : kSpans) {
            for (auto [x, y] : kPositions) {
                for (const SurfaceRect& clip : kClips) {
                    std::vector<uint16_t> fast = Background(), reference = Background();
                    DrawArtInto(span, image, x, y, MakeRenderTarget(fast.data(), kTargetW, kTargetH).Clipped(clip));
                    renderkit::DrawDecoded(span, decoded, x, y, clip, reference.data(), kTargetW, kTargetH, true);
                    ASSERT_EQ(fast, reference) << w << "x" << h << " at " << x << "," << y << " clip " << clip.left
                                               << "," << clip.top << "," << clip.right << "," << clip.bottom;
                }
            }
        }
    }
}

TEST_F(ArtTest, StaticArtDrawnThroughTheRenderTargetAndItsPixels)
{
    // Read as rows of three: 0 5 6, then 0 7 0, then 0 0 8. The holes lie before, around and
    // between the colours, and the last pixel of the image is a drawn one.
    const std::vector<uint16_t> pixels = { 0, 5, 6, 0, 7, 0, 0, 0, 8 };
    const Bytes record = datakit::StaticArt(3, 3, pixels);
    const ArtImage image = MakeStaticArtImage(record);
    for (int y = -1; y < 4; ++y)
        for (int x = -1; x < 4; ++x)
            EXPECT_EQ(GetArtPixel(image, x, y), x >= 0 && x < 3 && y >= 0 && y < 3 ? pixels[y * 3 + x] : 0);
    EXPECT_EQ(GetArtPixel(ArtImage {}, 0, 0), 0);

    // A clip whose bottom is the image's bottom shows every row, as the unclipped form does.
    std::vector<uint16_t> plain(25, 0), clipped(25, 0);
    // DrawArt and DrawArtClipped take no target argument and use the one set here, so it has to be
    // set again before each draw that goes to another buffer.
    SetRenderTarget(MakeRenderTarget(plain.data(), 5, 5));
    DrawArt(SpanCopyNonZero, image, 1, 1);
    SetRenderTarget(MakeRenderTarget(clipped.data(), 5, 5));
    DrawArtClipped(SpanCopyNonZero, image, { 0, 0, 5, 4 }, 1, 1);
    EXPECT_EQ(plain, clipped);
    // Target pixel (3, 3) is image pixel (2, 2) drawn at (1, 1), the 8 in the last row. It shows
    // that the two buffers are not equal merely because both lost that row.
    EXPECT_EQ(plain[3 * 5 + 3], 8);
    // The global target still points into a local vector, so it is cleared before that vector goes
    // away.
    SetRenderTarget(RenderTarget {});
}

TEST_F(ArtTest, LandArtDropsTheEdgesOfTheLowerHalf)
{
    // Each colour carries its own coordinates modulo 32, so a shifted row shows up as a wrong
    // colour. The blue of 1 keeps pixel (0, 0) from being 0.
    const Bytes record = datakit::LandArtFrom([](int x, int y) { return Rgb555(x % 32, y % 32, 1); });
    const ArtImage image = MakeLandArtImage(record);
    std::vector<uint16_t> target(50 * 50, 0);
    DrawLandImage(image, 2, 3, MakeRenderTarget(target.data(), 50, 50), false);
    // Turns tile coordinates into an index in the 50 wide target, undoing the draw position (2,
    // 3).
    auto at = [&](int x, int y) { return target[static_cast<size_t>((y + 3) * 50 + x + 2)]; };
    // Row 22 starts at x 1 with 42 pixels, taken from its second stored pixel (stored at x 0..43).
    EXPECT_EQ(at(0, 22), 0);
    EXPECT_EQ(at(1, 22), Rgb555(1, 22, 1));
    EXPECT_EQ(at(42, 22), Rgb555(42 % 32, 22, 1));
    EXPECT_EQ(at(43, 22), 0);
    for (int x = 0; x < 44; ++x)
        EXPECT_EQ(at(x, 43), 0) << x; // row 43 draws nothing
    EXPECT_EQ(at(21, 0), Rgb555(21, 0, 1));
    EXPECT_EQ(GetArtPixel(image, 0, 22), Rgb555(0, 22, 1)); // the stored pixel is still there
    // The 22 rows above hold 2, 4 and so on up to 44 pixels, 22 * 23 = 506 in all. The extra 1
    // skips the stored pixel of row 22 that is not drawn.
    EXPECT_EQ(GetLandRow(22).sourceOffset, 22 * 23 + 1);

    // Against the reference over clips, plain and grey; a short record keeps the rows it holds.
    for (size_t length : { record.size(), size_t { 900 }, size_t { 1 } }) {
        const std::span<const uint8_t> bytes(record.data(), length);
        // The reference decoder covers every stored pixel, but the blitter leaves out the edges of
        // the lower half. Those pixels are marked as not covered so that both sides draw the same
        // shape.
        renderkit::DecodedArt decoded = renderkit::DecodeLandArt(bytes);
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 44; ++x)
                if (!renderkit::LandPixelDrawn(x, y))
                    decoded.covered[static_cast<size_t>(y * 44 + x)] = 0;
        for (bool grey : { false, true }) {
            for (auto [x, y] : kPositions) {
                for (const SurfaceRect& clip : kClips) {
                    std::vector<uint16_t> fast = Background(), reference = Background();
                    DrawLandImage(MakeLandArtImage(bytes), x, y,
                        MakeRenderTarget(fast.data(), kTargetW, kTargetH).Clipped(clip), grey);
                    // The unary plus turns the lambda into a plain function pointer, which gives
                    // both arms of the conditional one type. It ignores the count and writes one
                    // pixel, enough for a drawer that goes pixel by pixel.
                    renderkit::DrawDecoded(
                        grey ? +[](uint16_t* d, const uint16_t* s, int) { *d = GreyTable()[*s]; } : SpanCopy, decoded,
                        x, y, clip, reference.data(), kTargetW, kTargetH, true);
                    ASSERT_EQ(fast, reference) << length << " grey " << grey << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(ArtTest, GumpArtMatchesTheReferenceOverClipsWidthsAndSpans)
{
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 7, 5 }, { 33, 3 }, { 1030, 2 } };
    uint32_t seed = 11;
    for (auto [w, h] : sizes) {
        const std::vector<uint16_t> pixels = Pattern(w, h, seed++);
        const Bytes data = datakit::GumpArt(w, h, pixels);
        // A gump's data holds no width or height; they come in the separate extra value, so the
        // two must describe the same picture.
        const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(w, h));
        const renderkit::DecodedArt decoded = renderkit::DecodeGumpArt(data, w, h);
        for (SpanRoutine span : kSpans) {
            for (auto [x, y] : kPositions) {
                for (const SurfaceRect& clip : kClips) {
                    // The target is wide enough for the row buffer's whole width.
                    constexpr int kWide = 1100;
                    // The rightmost case ends at 37 + 1030 = 1067, inside the 1100 columns. No
                    // clip in the table reaches past column 100, so the far end of the row buffer
                    // is left to the single row drawn after the loops.
                    std::vector<uint16_t> fast(kWide * 8, 0x1111), reference = fast;
                    DrawGumpArtRecord(span, record, x, y, MakeRenderTarget(fast.data(), kWide, 8).Clipped(clip));
                    renderkit::DrawDecoded(span, decoded, x, y, clip, reference.data(), kWide, 8, true);
                    ASSERT_EQ(fast, reference) << w << "x" << h << " at " << x << "," << y;
                }
            }
        }
    }
    // Columns past the row buffer are never drawn.
    const std::vector<uint16_t> wide(1030, 0x7FFF);
    const Bytes data = datakit::GumpArt(1030, 1, wide);
    std::vector<uint16_t> target(1040, 0);
    DrawGumpArtRecord(
        SpanCopy, MakeGumpArtRecord(data, datakit::GumpExtra(1030, 1)), 0, 0, MakeRenderTarget(target.data(), 1040, 1));
    EXPECT_EQ(target[1023], 0x7FFF);
    EXPECT_EQ(target[1024], 0);
    uint16_t row[kGumpRowBufferPixels];
    // The row claims 1030 pixels, but decoding stops when the buffer is full: 1024 are returned
    // and the last six are dropped.
    EXPECT_EQ(DecodeGumpArtRow(MakeGumpArtRecord(data, datakit::GumpExtra(1030, 1)), 0, row), 1024);
}

TEST_F(ArtTest, GumpRunsOfCountZeroNeitherDrawNorAdvance)
{
    // One row: a run of 2 x colour 9, a run of 0 x colour 5, a run of 1 x colour 7.
    datakit::ByteWriter out;
    // The first word is the row table: row 0 starts at word 1, counted in 32-bit units from the
    // start of the data. Each run then has its colour in the low half and its count in the high
    // half.
    out.U32(1).U32(9u | (2u << 16)).U32(5u).U32(7u | (1u << 16));
    const Bytes data = out.Take();
    const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(3, 1));
    uint16_t target[4] = {};
    DrawGumpArtRecord(SpanCopy, record, 0, 0, MakeRenderTarget(target, 4, 1));
    EXPECT_EQ(std::vector<uint16_t>(target, target + 4), (std::vector<uint16_t> { 9, 9, 7, 0 }));
    EXPECT_EQ(GetGumpArtRecordPixel(record, 2, 0), 7);
    EXPECT_EQ(GetGumpArtRecordPixel(record, 3, 0), 0);
    EXPECT_EQ(GetGumpArtRecordPixel(record, -1, 0), 0);
}

TEST_F(ArtTest, GumpArtIsConvertedAfterTheSpanWhenTheBufferIs565)
{
    const std::vector<uint16_t> pixels = { 0x7FFF, 0, 0x0421 };
    const Bytes data = datakit::GumpArt(3, 1, pixels);
    const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(3, 1));
    // The art itself stays 555; only what is written out changes format. Converting after the span
    // lets the span test and blend 555 values, and leaves alone the target pixels it skipped.
    SetBackBuffer565(true);
    uint16_t target[3] = { 5, 5, 5 };
    DrawGumpArtRecord(SpanCopyNonZero, record, 0, 0, MakeRenderTarget(target, 3, 1));
    EXPECT_EQ(target[0], Convert555To565(0x7FFF));
    EXPECT_EQ(target[1], 5); // transparent: neither written nor converted
    EXPECT_EQ(target[2], Convert555To565(0x0421));
    EXPECT_EQ(GetGumpArtRecordPixel(record, 0, 0), Convert555To565(0x7FFF));
}

TEST_F(ArtTest, OrientedImagesTurnAndMatchTheReference)
{
    // Orientation 1 of a 3 x 2 image is 2 x 3 with the source's top-right pixel at its top-left.
    const uint16_t small[6] = { 1, 2, 3, 4, 5, 6 };
    uint16_t turned[6] = {};
    // Width and height are those of the source before the turn, while the clip and target are
    // already 2 x 3. Target (x, y) reads source (2 - y, x): (0, 0) takes the 3 and (1, 0) the 6
    // below it.
    BlitImageRowsOriented(SpanCopy, small, { 0, 0, 2, 3 }, 3, 2, 0, 0, turned, 2, 3, 1);
    EXPECT_EQ(std::vector<uint16_t>(turned, turned + 6), (std::vector<uint16_t> { 3, 6, 2, 5, 1, 4 }));

    // The sides differ, so an orientation that forgets to swap width and height cannot match.
    const std::vector<uint16_t> source = Pattern(7, 4, 3);
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (auto [x, y] : kPositions) {
            for (const SurfaceRect& clip : kClips) {
                std::vector<uint16_t> fast = Background(), reference = Background();
                BlitImageRowsOriented(
                    SpanCopyNonZero, source.data(), clip, 7, 4, x, y, fast.data(), kTargetW, kTargetH, orientation);
                renderkit::BlitOrientedReference(SpanCopyNonZero, source.data(), 7, 4, x, y, orientation, clip,
                    reference.data(), kTargetW, kTargetH);
                ASSERT_EQ(fast, reference) << orientation << " at " << x << "," << y;
            }
        }
    }

    // Gump art turned: every non-zero colour gets bit 15 before the span sees it.
    const Bytes data = datakit::GumpArt(7, 4, source);
    const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(7, 4));
    std::vector<uint16_t> marked = source;
    // 0 has to stay 0: with bit 15 set it would no longer count as transparent.
    for (uint16_t& p : marked)
        p = p ? static_cast<uint16_t>(p | 0x8000) : 0;
    for (int orientation = 0; orientation < 4; ++orientation) {
        std::vector<uint16_t> fast = Background(), reference = Background();
        // The clip starts one column right of the image and ends at 14. Unturned, the image spans
        // columns 9 to 15 and is cut on both sides; turned by a quarter it spans 9 to 12 and is
        // cut only on the left.
        DrawGumpArtRecordOriented(SpanCopy, record, 9, 2,
            MakeRenderTarget(fast.data(), kTargetW, kTargetH).Clipped({ 10, 0, 14, 5 }), orientation);
        renderkit::BlitOrientedReference(
            SpanCopy, marked.data(), 7, 4, 9, 2, orientation, { 10, 0, 14, 5 }, reference.data(), kTargetW, kTargetH);
        ASSERT_EQ(fast, reference) << orientation;
    }
}

TEST_F(ArtTest, UncompressedRowsAreCutAtTheTargetOnEverySide)
{
    const std::vector<uint16_t> source = Pattern(6, 6, 8);
    for (auto [x, y] : kPositions) {
        std::vector<uint16_t> fast = Background(), reference = Background();
        BlitImageRows(SpanCopy, source.data(), 6, 6, x, y, fast.data(), kTargetW, kTargetH);
        renderkit::BlitOrientedReference(
            SpanCopy, source.data(), 6, 6, x, y, 0, { 0, 0, kTargetW, kTargetH }, reference.data(), kTargetW, kTargetH);
        ASSERT_EQ(fast, reference) << x << "," << y;
    }
}

// Records that lie about themselves: every one is decoded within its length, exactly as the
// reference decoder (which reads field by field) decodes it, and nothing outside the target changes.
TEST_F(ArtTest, HostileRecordsAreDecodedWithinTheirLength)
{
    const Bytes good = datakit::StaticArt(5, 4, Pattern(5, 4, 21));
    std::vector<std::pair<std::string, Bytes>> statics;
    // Width sits at bytes 4 and 5, height at 6 and 7, and the row table starts at byte 8. Seven
    // bytes therefore split the height, and eleven split the table entry of the second row.
    statics.push_back({ "header cut", Bytes(good.begin(), good.begin() + 7) });
    statics.push_back({ "row table cut", Bytes(good.begin(), good.begin() + 11) });
    statics.push_back({ "last run cut", Bytes(good.begin(), good.end() - 3) });
    Bytes farOffset = good;
    farOffset[8] = 0xFF;
    farOffset[9] = 0x7F;
    statics.push_back({ "row offset past the record", farOffset });
    Bytes tall = good;
    // A height of 65535 would need a row table of 131070 bytes, far more than the record holds.
    tall[6] = 0xFF;
    tall[7] = 0xFF;
    statics.push_back({ "height past the record", tall });
    datakit::ByteWriter runs;
    // Width 3, height 1, row offset 0, then two runs. The first skips 60000 and stores two pixels;
    // the second skips 65535 and claims four pixels with none stored. Both begin far right of the
    // image.
    runs.U32(0).U16(3).U16(1).U16(0).U16(60000).U16(2).U16(1).U16(2).U16(0xFFFF).U16(4);
    statics.push_back({ "skip and count past the width", runs.Take() });
    for (const auto& [name, record] : statics) {
        const ArtImage image = MakeStaticArtImage(record);
        const renderkit::DecodedArt decoded = renderkit::DecodeStaticArt(record);
        std::vector<uint16_t> fast = Background(), reference = Background();
        DrawArtInto(SpanCopyNonZero, image, 2, 1, MakeRenderTarget(fast.data(), kTargetW, kTargetH));
        // When the reference refuses a record it has no picture to draw, and the expected result
        // is the untouched background.
        if (decoded.width > 0)
            renderkit::DrawDecoded(SpanCopyNonZero, decoded, 2, 1, { 0, 0, kTargetW, kTargetH }, reference.data(),
                kTargetW, kTargetH, true);
        EXPECT_EQ(fast, reference) << name;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(GetArtPixel(image, x, y), decoded.width > x && decoded.height > y ? decoded.At(x, y) : 0)
                    << name;
    }

    const Bytes gump = datakit::GumpArt(6, 3, Pattern(6, 3, 22));
    std::vector<std::pair<std::string, Bytes>> gumps;
    gumps.push_back({ "offset table cut", Bytes(gump.begin(), gump.begin() + 6) });
    // A run is one 32-bit little-endian word, so losing two bytes takes away its count and leaves
    // its colour.
    gumps.push_back({ "last run cut", Bytes(gump.begin(), gump.end() - 2) });
    Bytes pastEnd = gump;
    // Bytes 4 to 7 are the second row's offset, now 0x7FFFFFFF words. Multiplied by 4 in 32 bits
    // it would wrap to 0xFFFFFFFC, so the bounds check must not depend on that product.
    pastEnd[4] = 0xFF;
    pastEnd[5] = 0xFF;
    pastEnd[6] = 0xFF;
    pastEnd[7] = 0x7F;
    gumps.push_back({ "row offset past the record", pastEnd });
    datakit::ByteWriter zeros;
    // Row 0 starts at word 1 and meets only runs that never advance the column, so the end of the
    // data has to stop it. With three rows, the next two words also serve as offsets: 0x1234 is
    // 4660 words, past the 51 present.
    zeros.U32(1);
    for (int i = 0; i < 50; ++i)
        zeros.U32(0x1234);
    gumps.push_back({ "runs of count zero only", zeros.Take() });
    for (const auto& [name, data] : gumps) {
        const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(6, 3));
        const renderkit::DecodedArt decoded = renderkit::DecodeGumpArt(data, 6, 3);
        std::vector<uint16_t> fast = Background(), reference = Background();
        DrawGumpArtRecord(SpanCopy, record, 30, 20, MakeRenderTarget(fast.data(), kTargetW, kTargetH));
        renderkit::DrawDecoded(
            SpanCopy, decoded, 30, 20, { 0, 0, kTargetW, kTargetH }, reference.data(), kTargetW, kTargetH, true);
        EXPECT_EQ(fast, reference) << name;
    }
}

TEST_F(ArtTest, FarPositionsAndEmptyTargetsDrawNothing)
{
    const Bytes data = datakit::GumpArt(4, 4, std::vector<uint16_t>(16, 0x7FFF));
    const GumpArtRecord record = MakeGumpArtRecord(data, datakit::GumpExtra(4, 4));
    const Bytes art = datakit::StaticArt(4, 4, std::vector<uint16_t>(16, 0x7FFF));
    std::vector<uint16_t> target = Background(), before = target;
    // At these positions x + width or y + height can leave the range of int, as INT32_MAX + 4
    // does, so clipping has to cope without a wrapped sum that looks visible.
    for (auto [x, y] : { std::pair { INT32_MIN, 0 }, { INT32_MAX, INT32_MAX }, { 0, INT32_MIN + 3 } }) {
        DrawGumpArtRecord(SpanCopy, record, x, y, MakeRenderTarget(target.data(), kTargetW, kTargetH));
        DrawArtInto(SpanCopy, MakeStaticArtImage(art), x, y, MakeRenderTarget(target.data(), kTargetW, kTargetH));
        BlitImageRows(SpanCopy, target.data(), 2, 2, x, y, target.data(), kTargetW, kTargetH);
    }
    EXPECT_EQ(target, before);
    // Two kinds of empty target: no pixels behind a valid size, then valid pixels with a width of
    // 0.
    DrawGumpArtRecord(SpanCopy, record, 0, 0, MakeRenderTarget(nullptr, 4, 4));
    DrawGumpArt(SpanCopy, 1, 0, 0, target.data(), 0, 5);
    EXPECT_EQ(target, before);
}

TEST_F(ArtTest, ArtIsFoundThroughTheDataFiles)
{
    render_test::DataFolder data;
    datakit::IdxMulPair art;
    // Each entry has its own colour, so a pixel read back tells which record the lookup found.
    art.Set(0, datakit::LandArt(0x0111));
    art.Set(9, datakit::LandArt(0x0999));
    art.Set(kStaticArtBase + 4, datakit::StaticArt(2, 1, std::vector<uint16_t> { 0x0444, 0x0445 }));
    data.folder.WritePair("artidx.mul", "art.mul", art);
    datakit::IdxMulPair gumps;
    gumps.Set(7, datakit::GumpArt(3, 2, std::vector<uint16_t>(6, 0x0777)), datakit::GumpExtra(3, 2));
    data.folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    data.Map();

    EXPECT_TRUE(GetArtImage(9).land);
    EXPECT_EQ(GetArtPixel(GetArtImage(kStaticArtBase + 4), 1, 0), 0x0445);
    EXPECT_FALSE(GetArtImage(kStaticArtBase + 5));
    // Starting from -1 shows that the size of a missing gump is really written as 0 rather than
    // left as it was.
    int w = -1, h = -1;
    GetGumpArtSize(7, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    GetGumpArtSize(8, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(GetGumpArtPixel(7, 2, 1), 0x0777);
    EXPECT_EQ(GetGumpArtPixel(8, 0, 0), 0);

    // Land art goes to the back buffer; a missing graphic draws land art 0, bit 15 is not part of it.
    CreateBackBuffer(GetGameWindowWidth(), GetGameWindowHeight());
    const SurfaceRect view { 0, 0, GetGameWindowWidth(), GetGameWindowHeight() };
    DrawLandArt(0x8000 | 9, 100, 50, view);
    DrawLandArt(5, 200, 50, view);
    DrawLandArtGrey(9, 300, 50, { 0, 0, 320, 480 });
    const std::vector<uint16_t>& pixels = BackBuffer().pixels;
    // Screen row 60 is tile row 10, which covers tile columns 11 to 32. Columns 121 and 221 are
    // tile column 21 of their tiles. Column 320 is tile column 20 of the grey one, so it would be
    // filled if the clip did not end there.
    const size_t row60 = static_cast<size_t>(60 * BackBuffer().width);
    EXPECT_EQ(pixels[row60 + 121], 0x0999);
    EXPECT_EQ(pixels[row60 + 221], 0x0111);
    EXPECT_EQ(pixels[row60 + 319], GreyTable()[0x0999]);
    EXPECT_EQ(pixels[row60 + 320], 0);
    ReleaseBackBufferBitmap();

    uint16_t target[4 * 3] = {};
    DrawGumpArtClipped(SpanCopy, 7, { 1, 0, 4, 3 }, 0, 0, target, 4, 3);
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(target[1], 0x0777);
    // Turned, the 3 x 2 gump covers two columns and three rows. Pixel (1, 2) is out of reach of
    // the unturned draw above, so its colour proves the turn, and 0x8777 is 0x0777 with bit 15
    // added.
    DrawGumpArtOriented(SpanCopy, 7, { 0, 0, 4, 3 }, 0, 0, target, 4, 3, 1);
    EXPECT_EQ(target[4 * 2 + 1], 0x8777);
}

} // namespace
