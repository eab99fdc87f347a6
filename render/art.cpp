/*
 * Turns stored art into pixels on a render target and answers which colour lies at a point of an
 * image. An id is looked up in the art cache or the gump files and wrapped in a small view that
 * borrows the record's bytes, so the record must outlive the view. The drawing routines then
 * decode the view row by row, let the target cut each stretch to its clip, and pass what remains
 * to a span routine that does the writing. The pixel lookups walk the same encoding without
 * drawing. Static art is drawn through the current render target, land art by id goes to the back
 * buffer, and gumps and raw images go where the caller says.
 */
#include "render/art.h"

#include <algorithm>
#include <array>
#include <bit>

#include "data/art_access.h"
#include "data/data_files.h"
#include "data/le_bytes.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "world/world_helpers.h"

namespace {

// Where a static record's row offset table begins; the runs follow the table.
constexpr size_t kStaticHeaderBytes = 8;

// A null pointer gives an empty span whatever the length says, so the size checks that follow
// reject it without a separate null test.
std::span<const uint8_t> Bytes(const uint8_t* data, size_t length) { return { data, data ? length : 0 }; }

// Hands `count` little-endian pixels stored at `bytes` to fn(pixels, n, first) in one piece when
// they can be read in place, else in converted pieces.
template <typename Fn> void WithPixels(const uint8_t* bytes, int count, Fn&& fn)
{
    // A negative count must stop here: the in-place path would hand it straight to the span.
    if (count <= 0)
        return;
    // Reading in place needs both the file's byte order and 2-byte alignment. A run may start at
    // an odd address in the record, and then its pixels have to be assembled byte by byte.
    if constexpr (std::endian::native == std::endian::little) {
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(uint16_t) == 0) {
            fn(reinterpret_cast<const uint16_t*>(bytes), count, 0);
            return;
        }
    }
    // Long runs are converted in pieces of 256: 600 pixels arrive as 256, 256 and 88 with first =
    // 0, 256 and 512. The callback must add first to its destination, or the pieces would
    // overwrite each other.
    std::array<uint16_t, 256> buffer;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, static_cast<int>(buffer.size()));
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = bytes + 2 * static_cast<size_t>(done + i);
            buffer[static_cast<size_t>(i)] = static_cast<uint16_t>(p[0] | (p[1] << 8));
        }
        fn(buffer.data(), n, done);
        done += n;
    }
}

// Calls fn(x, count, pixel bytes) for each run of a static image's row, cut at the image width;
// fn returns false to stop. The walk ends at a run of count 0, at a run that reaches past the
// record, or past the width.
template <typename Fn> void ForEachStaticRun(const ArtImage& image, int row, Fn&& fn)
{
    const auto bytes = Bytes(image.data, image.length);
    const size_t entry = kStaticHeaderBytes + 2 * static_cast<size_t>(row);
    // The negative row test is evaluated before anything is read, so the wrapped entry value of
    // such a row is never used.
    if (row < 0 || row >= image.height || entry + 2 > bytes.size())
        return;
    // Row offsets count 16-bit words from the end of the table. With height 10 and a stored offset
    // of 6 the row begins at byte 8 + 20 + 12 = 40.
    size_t at = kStaticHeaderBytes + 2 * static_cast<size_t>(image.height) + 2 * size_t { data::ReadU16(bytes, entry) };
    int x = 0;
    while (at + 4 <= bytes.size()) {
        const int skip = data::ReadU16(bytes, at);
        const int count = data::ReadU16(bytes, at + 2);
        if (count == 0)
            return;
        at += 4;
        // Each skip counts from the end of the run before it. Pairs (skip 3, count 5) and (skip 2,
        // count 4) put runs at x = 3 and x = 10, so runs come in rising x, which the callbacks
        // rely on to stop early.
        x += skip;
        const size_t runBytes = 2 * static_cast<size_t>(count);
        // The loop condition and the step of 4 keep at within the record, so the subtraction
        // cannot wrap.
        if (x >= image.width || runBytes > bytes.size() - at)
            return;
        if (!fn(x, std::min(count, image.width - x), image.data + at))
            return;
        // Both positions advance by the stored count, not the cut one. After a run that was cut, x
        // is at or past the width, and the next run ends the walk.
        x += count;
        at += runBytes;
    }
}

// The land drawing table, built on first use and then shared by all land drawing and lookups.
const std::array<LandRow, kLandSize>& LandRows()
{
    static const std::array<LandRow, kLandSize> rows = [] {
        std::array<LandRow, kLandSize> t {};
        int offset = 0;
        for (int r = 0; r < kLandSize; ++r) {
            if (r < 22) {
                // The upper half widens by two pixels a row, from 2 at x = 21 to 44 at x = 0, and
                // takes 506 pixels in all.
                t[static_cast<size_t>(r)] = { offset, 21 - r, 2 * r + 2 };
                offset += 2 * r + 2;
            } else {
                // The row holds 88 - 2r pixels; its first and last are left out.
                t[static_cast<size_t>(r)] = { offset + 1, r - 21, 2 * (43 - r) };
                // The offset moves on by the full stored row although fewer pixels are drawn. Row
                // 22 is stored from pixel 506 and drawn from 507 at x = 1, 42 wide; row 43 has a
                // drawn width of 0. The sum ends at 1012, which is kLandPixelCount.
                offset += 88 - 2 * r;
            }
        }
        return t;
    }();
    return rows;
}

// Converts a stretch in place after a span has written it. A zero source pixel counts as not
// written: its destination already has the final format, and a second conversion would spoil its
// colour.
void ConvertWrittenTo565(uint16_t* dest, const uint16_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        if (src[i])
            dest[i] = Convert555To565(dest[i]);
}

} // namespace

// ---- Static and land art -------------------------------------------------------------------------

ArtImage MakeStaticArtImage(std::span<const uint8_t> record)
{
    ArtImage image;
    if (record.size() < kStaticHeaderBytes)
        return image;
    image.data = record.data();
    image.length = record.size();
    image.width = data::ReadU16(record, 4);
    image.height = data::ReadU16(record, 6);
    return image;
}

// The size is fixed whatever the record holds; DrawLandImage uses the length to cut a short
// record.
ArtImage MakeLandArtImage(std::span<const uint8_t> record)
{
    ArtImage image;
    if (record.empty())
        return image;
    image.data = record.data();
    image.length = record.size();
    image.width = kLandSize;
    image.height = kLandSize;
    image.land = true;
    return image;
}

ArtImage GetArtImage(int artId)
{
    CArtCache* cache = GetArtCache();
    // Negative ids take the land branch too and reach the cache unchanged.
    if (artId < kStaticArtBase) {
        const ArtEntry* entry = cache->GetLandArtEntry(artId);
        return entry && entry->length > 0 ? MakeLandArtImage(Bytes(entry->data, static_cast<size_t>(entry->length)))
                                          : ArtImage {};
    }
    const ArtEntry* entry = cache->GetStaticArtEntry(artId - kStaticArtBase);
    // The length is signed, so it is tested before the cast; a negative one would become a huge
    // size.
    return entry && entry->length > 0 ? MakeStaticArtImage(Bytes(entry->data, static_cast<size_t>(entry->length)))
                                      : ArtImage {};
}

// Rows outside 0..43 are clamped to the nearest end, so the reference is always valid.
const LandRow& GetLandRow(int row) { return LandRows()[static_cast<size_t>(std::clamp(row, 0, kLandSize - 1))]; }

uint16_t GetArtPixel(const ArtImage& image, int x, int y)
{
    if (!image || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0;
    const auto bytes = Bytes(image.data, image.length);
    if (image.land) {
        // The stored rows, before the drawing tables leave pixels out.
        const int rowStart = y < 22 ? 21 - y : y - 22;
        const int rowWidth = y < 22 ? 2 * y + 2 : 88 - 2 * y;
        // In the upper half y * (y + 1) is the sum of the rows above: for y = 3, 2 + 4 + 6 = 12.
        // In the lower half the table's offset already skips the first pixel, so taking 1 away
        // returns to the stored start, 506 for row 22. Edge pixels that are not drawn can
        // therefore still be looked up.
        const int offset = y < 22 ? y * (y + 1) : LandRows()[static_cast<size_t>(y)].sourceOffset - 1;
        if (x < rowStart || x >= rowStart + rowWidth)
            return 0;
        return data::ReadU16(bytes, 2 * static_cast<size_t>(offset + x - rowStart));
    }
    uint16_t pixel = 0;
    ForEachStaticRun(image, y, [&](int runX, int count, const uint8_t* pixels) {
        // Runs come left to right, so a point before this run lies in a gap and the result stays
        // 0.
        if (x < runX)
            return false;
        if (x >= runX + count)
            return true;
        const uint8_t* p = pixels + 2 * static_cast<size_t>(x - runX);
        pixel = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return false;
    });
    return pixel;
}

void DrawArtInto(SpanRoutine span, const ArtImage& image, int x, int y, const RenderTarget& target)
{
    // Land images are refused here: they have no row table or runs and go through DrawLandImage.
    if (!span || !image || image.land || !target.Valid() || !InDrawRange(x, y))
        return;
    // Clip edges become image rows, so hidden rows are never decoded. With clip.top = 10 and y = 4
    // drawing begins at row 6.
    const int firstRow = std::max(target.clip.top - y, 0);
    const int endRow = std::min(target.clip.bottom - y, image.height);
    for (int r = firstRow; r < endRow; ++r) {
        ForEachStaticRun(image, r, [&](int runX, int count, const uint8_t* pixels) {
            const int x0 = x + runX;
            // Later runs lie further right, so the rest of the row can be left out.
            if (x0 >= target.clip.right)
                return false;
            int a = x0, b = x0 + count;
            // Row narrows a and b to the visible part; a - x0 is then the number of source pixels
            // cut off at the left.
            uint16_t* dest = target.Row(y + r, a, b);
            if (dest)
                WithPixels(pixels + 2 * static_cast<size_t>(a - x0), b - a,
                    [&](const uint16_t* src, int n, int first) { span(dest + first, src, n); });
            return true;
        });
    }
}

void DrawArt(SpanRoutine span, const ArtImage& image, int x, int y)
{
    DrawArtInto(span, image, x, y, GetRenderTarget());
}

void DrawArtClipped(SpanRoutine span, const ArtImage& image, const platform::SurfaceRect& clip, int x, int y)
{
    DrawArtInto(span, image, x, y, GetRenderTarget().Clipped(clip));
}

void DrawLandImage(const ArtImage& image, int x, int y, const RenderTarget& target, bool grey)
{
    if (!image || !image.land || !target.Valid() || !InDrawRange(x, y))
        return;
    // Whole pixels the record really holds, never more than the diamond has.
    const int available = static_cast<int>(std::min(image.length / 2, static_cast<size_t>(kLandPixelCount)));
    const int firstRow = std::max(target.clip.top - y, 0);
    const int endRow = std::min(target.clip.bottom - y, kLandSize);
    const uint16_t* greys = grey ? GreyTable() : nullptr;
    for (int r = firstRow; r < endRow; ++r) {
        const LandRow& row = LandRows()[static_cast<size_t>(r)];
        const int x0 = x + row.x;
        // A short record cuts the row where its pixels end. With 600 pixels, row 24 starts at 593
        // and keeps 7 of its 38 pixels; for row 25, which starts at 633, the width becomes
        // negative and nothing of it may be drawn.
        int a = x0, b = x0 + std::min(row.width, available - row.sourceOffset);
        uint16_t* dest = target.Row(y + r, a, b);
        if (!dest)
            continue;
        const uint8_t* pixels = image.data + 2 * static_cast<size_t>(row.sourceOffset + a - x0);
        if (greys) {
            // The table is indexed by the whole 16-bit pixel, put together from bytes, so this
            // path needs no alignment.
            for (int i = 0; i < b - a; ++i)
                dest[i] = greys[pixels[2 * i] | (pixels[2 * i + 1] << 8)];
        } else {
            WithPixels(pixels, b - a, [&](const uint16_t* src, int n, int first) { SpanCopy(dest + first, src, n); });
        }
    }
}

ArtImage LandImageWithFallback(int graphic)
{
    const ArtEntry* entry = GetArtWithFallback(graphic);
    return entry && entry->length > 0 ? MakeLandArtImage(Bytes(entry->data, static_cast<size_t>(entry->length)))
                                      : ArtImage {};
}

// Goes to the back buffer itself, whereas DrawArt follows the current render target.
void DrawLandArt(int graphic, int x, int y, const platform::SurfaceRect& clip)
{
    DrawLandImage(LandImageWithFallback(graphic), x, y, BackBufferTarget().Clipped(clip), false);
}

void DrawLandArtGrey(int graphic, int x, int y, const platform::SurfaceRect& clip)
{
    DrawLandImage(LandImageWithFallback(graphic), x, y, BackBufferTarget().Clipped(clip), true);
}

// ---- Gump art ----------------------------------------------------------------------------------

GumpArtRecord MakeGumpArtRecord(std::span<const uint8_t> data, int32_t extra)
{
    GumpArtRecord record;
    if (data.empty())
        return record;
    record.data = data.data();
    record.length = data.size();
    // The extra word holds the width in its upper half and the height in its lower: 0x0064001E is
    // 100 x 30. The unsigned cast keeps the shift free of sign bits.
    record.width = static_cast<int>((static_cast<uint32_t>(extra) >> 16) & 0xFFFF);
    record.height = static_cast<int>(static_cast<uint32_t>(extra) & 0xFFFF);
    return record;
}

GumpArtRecord GetGumpArtRecord(int gumpId)
{
    const ArtEntry* entry = GetArtCache()->GetGumpArtEntry(gumpId);
    if (!entry || entry->length <= 0)
        return {};
    return MakeGumpArtRecord(Bytes(entry->data, static_cast<size_t>(entry->length)), entry->extra);
}

void GetGumpArtSize(int gumpId, int& width, int& height)
{
    // Cleared first, so the caller gets 0, 0 when the cache has no entry.
    width = height = 0;
    if (const ArtEntry* entry = GetArtCache()->GetGumpArtEntry(gumpId)) {
        width = static_cast<int>((static_cast<uint32_t>(entry->extra) >> 16) & 0xFFFF);
        height = static_cast<int>(static_cast<uint32_t>(entry->extra) & 0xFFFF);
    }
}

int DecodeGumpArtRow(const GumpArtRecord& record, int row, uint16_t* out)
{
    if (!record || row < 0 || row >= record.height)
        return 0;
    const auto bytes = Bytes(record.data, record.length);
    // The record is read as 32-bit words: one start index per row, then runs with the count in the
    // upper half and the colour in the lower. Bytes after the last whole word are ignored.
    const size_t words = bytes.size() / 4;
    if (static_cast<size_t>(row) >= words)
        return 0;
    // The start index counts words from the beginning of the record, not from the end of the table
    // as in static art.
    size_t word = data::ReadU32(bytes, 4 * static_cast<size_t>(row));
    const int limit = std::min(record.width, kGumpRowBufferPixels);
    int n = 0;
    // No marker ends a row; it is complete when its runs fill the width. With a limit of 10, runs
    // of 6 and 8 give 6 pixels of the first colour and 4 of the second.
    while (n < limit && word < words) {
        const uint32_t run = data::ReadU32(bytes, 4 * word++);
        const int count = static_cast<int>(run >> 16);
        // An empty run writes nothing, but word has already moved on, so the loop still ends.
        if (count == 0)
            continue;
        const int fill = std::min(count, limit - n);
        std::fill_n(out + n, fill, static_cast<uint16_t>(run & 0xFFFF));
        n += fill;
    }
    // Pixels of out from n onwards are left untouched, so callers must not read beyond the
    // returned count.
    return n;
}

void DrawGumpArtRecord(SpanRoutine span, const GumpArtRecord& record, int x, int y, const RenderTarget& target)
{
    if (!span || !record || !target.Valid() || !InDrawRange(x, y))
        return;
    const int firstRow = std::max(target.clip.top - y, 0);
    const int endRow = std::min(target.clip.bottom - y, record.height);
    const int firstColumn = std::max(target.clip.left - x, 0);
    // The row buffer bounds the width as well, since wider gumps are decoded only that far.
    const int endColumn = std::min({ target.clip.right - x, record.width, kGumpRowBufferPixels });
    if (firstRow >= endRow || firstColumn >= endColumn)
        return;
    const bool to565 = IsBackBuffer565();
    std::array<uint16_t, kGumpRowBufferPixels> row;
    for (int r = firstRow; r < endRow; ++r) {
        // The row is decoded from its start even when its left part is clipped, because a run's
        // position is known only from the runs before it.
        const int decoded = DecodeGumpArtRow(record, r, row.data());
        // Limited to the decoded pixels: the buffer is not initialised, and its tail may hold an
        // earlier row.
        int a = x + firstColumn, b = x + std::min(endColumn, decoded);
        uint16_t* dest = target.Row(y + r, a, b);
        if (!dest)
            continue;
        const uint16_t* src = row.data() + (a - x);
        span(dest, src, b - a);
        // Conversion follows the span because the span works on the stored colours. The back
        // buffer's format decides it, whichever target is drawn to.
        if (to565)
            ConvertWrittenTo565(dest, src, b - a);
    }
}

void DrawGumpArtRecordOriented(
    SpanRoutine span, const GumpArtRecord& record, int x, int y, const RenderTarget& target, int orientation)
{
    if (!span || !record || !target.Valid() || !InDrawRange(x, y))
        return;
    // Keeps the low two bits, so 5 acts as 1 and -1 as 3.
    orientation &= 3;
    std::array<uint16_t, kGumpRowBufferPixels> row;
    // All rows are visited, since a turned row may land in any part of the target; Row and At do
    // the clipping.
    for (int r = 0; r < record.height; ++r) {
        const int decoded = DecodeGumpArtRow(record, r, row.data());
        // Zero stays zero so that it can still mean transparent.
        for (int i = 0; i < decoded; ++i)
            if (row[static_cast<size_t>(i)])
                row[static_cast<size_t>(i)] |= 0x8000;
        if (orientation == 0) {
            int a = x, b = x + decoded;
            if (uint16_t* dest = target.Row(y + r, a, b))
                span(dest, row.data() + (a - x), b - a);
            continue;
        }
        // A turned row runs down, up or backwards in the target, so it cannot be passed as one
        // stretch and goes pixel by pixel.
        for (int sx = 0; sx < decoded; ++sx) {
            int tx = 0, ty = 0;
            // Uses the record's full width, not the decoded count, so a row that ends early keeps
            // its place in the turned image.
            OrientPoint(orientation, record.width, record.height, sx, r, tx, ty);
            if (uint16_t* dest = target.At(x + tx, y + ty))
                span(dest, row.data() + sx, 1);
        }
    }
}

uint16_t GetGumpArtRecordPixel(const GumpArtRecord& record, int x, int y)
{
    if (!record || x < 0 || y < 0 || x >= record.width || y >= record.height)
        return 0;
    const auto bytes = Bytes(record.data, record.length);
    const size_t words = bytes.size() / 4;
    if (static_cast<size_t>(y) >= words)
        return 0;
    size_t word = data::ReadU32(bytes, 4 * static_cast<size_t>(y));
    int n = 0;
    while (n < record.width && word < words) {
        const uint32_t run = data::ReadU32(bytes, 4 * word++);
        n += static_cast<int>(run >> 16);
        // n is the end of the current run and earlier runs ended at or before x, so the first run
        // with x < n covers the point.
        if (x < n) {
            const auto colour = static_cast<uint16_t>(run & 0xFFFF);
            // A zero colour is returned unconverted, as 0 is the answer for transparent.
            return colour && IsBackBuffer565() ? Convert555To565(colour) : colour;
        }
    }
    return 0;
}

void DrawGumpArt(SpanRoutine span, int gumpId, int x, int y, uint16_t* target, int pitch, int targetHeight)
{
    DrawGumpArtRecord(span, GetGumpArtRecord(gumpId), x, y, MakeRenderTarget(target, pitch, targetHeight));
}

void DrawGumpArtClipped(SpanRoutine span, int gumpId, const platform::SurfaceRect& clip, int x, int y, uint16_t* target,
    int pitch, int targetHeight)
{
    DrawGumpArtRecord(
        span, GetGumpArtRecord(gumpId), x, y, MakeRenderTarget(target, pitch, targetHeight).Clipped(clip));
}

namespace {

// The oriented form reads the gump files directly, past any remapping the art cache may do.
GumpArtRecord GumpRecordFromFiles(int gumpId)
{
    int32_t length = 0, extra = 0;
    const uint8_t* data = LookupIdxRecord(kFileGumpIdx, kFileGumpArt, gumpId, &length, &extra);
    if (!data || length <= 0)
        return {};
    return MakeGumpArtRecord(Bytes(data, static_cast<size_t>(length)), extra);
}

} // namespace

void DrawGumpArtOriented(SpanRoutine span, int gumpId, const platform::SurfaceRect& clip, int x, int y,
    uint16_t* target, int pitch, int targetHeight, int orientation)
{
    // The record comes from GumpRecordFromFiles, not from the cache that DrawGumpArt and
    // GetGumpArtPixel use.
    DrawGumpArtRecordOriented(span, GumpRecordFromFiles(gumpId), x, y,
        MakeRenderTarget(target, pitch, targetHeight).Clipped(clip), orientation);
}

uint16_t GetGumpArtPixel(int gumpId, int x, int y) { return GetGumpArtRecordPixel(GetGumpArtRecord(gumpId), x, y); }

void DrawGumpArt(SpanRoutine span, int gumpId, int x, int y, const platform::SurfaceView& view)
{
    DrawGumpArtRecord(span, GetGumpArtRecord(gumpId), x, y, MakeRenderTarget(view));
}

void DrawGumpArtOriented(SpanRoutine span, int gumpId, int x, int y, const platform::SurfaceView& view, int orientation)
{
    DrawGumpArtRecordOriented(span, GumpRecordFromFiles(gumpId), x, y, MakeRenderTarget(view), orientation);
}

// ---- Uncompressed 16-bit images ----------------------------------------------------------------

void OrientPoint(int orientation, int width, int height, int sx, int sy, int& tx, int& ty)
{
    // For a 4 x 2 image, source pixel (1, 0) lands at (1, 0), (0, 2), (2, 1) and (1, 1) for
    // orientations 0 to 3. With y pointing down, 1 is a quarter turn anticlockwise, 2 a half turn
    // and 3 a quarter turn clockwise. Subtracting from size - 1 keeps results at zero or above.
    switch (orientation & 3) {
    case 0:
        tx = sx;
        ty = sy;
        break;
    case 1:
        tx = sy;
        ty = width - 1 - sx;
        break;
    case 2:
        tx = width - 1 - sx;
        ty = height - 1 - sy;
        break;
    default:
        tx = height - 1 - sy;
        ty = sx;
        break;
    }
}

void BlitImageInto(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    const RenderTarget& target, int orientation)
{
    // Size and position are checked before any coordinates are added together.
    if (!span || !source || sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > kMaxDrawCoordinate
        || sourceHeight > kMaxDrawCoordinate || !target.Valid() || !InDrawRange(x, y))
        return;
    orientation &= 3;
    if (orientation == 0) {
        const int firstRow = std::max(target.clip.top - y, 0);
        const int endRow = std::min(target.clip.bottom - y, sourceHeight);
        for (int r = firstRow; r < endRow; ++r) {
            int a = x, b = x + sourceWidth;
            if (uint16_t* dest = target.Row(y + r, a, b))
                span(dest, source + static_cast<size_t>(r) * static_cast<size_t>(sourceWidth) + (a - x), b - a);
        }
        return;
    }
    for (int sy = 0; sy < sourceHeight; ++sy) {
        for (int sx = 0; sx < sourceWidth; ++sx) {
            int tx = 0, ty = 0;
            OrientPoint(orientation, sourceWidth, sourceHeight, sx, sy, tx, ty);
            // At gives null for a point outside the clip, so each pixel is tested on its own.
            if (uint16_t* dest = target.At(x + tx, y + ty))
                span(dest, source + static_cast<size_t>(sy) * static_cast<size_t>(sourceWidth) + sx, 1);
        }
    }
}

void BlitImageRows(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    uint16_t* target, int targetWidth, int targetHeight)
{
    // The target's width also serves as its pitch, so its rows must be packed too.
    BlitImageInto(span, source, sourceWidth, sourceHeight, x, y, MakeRenderTarget(target, targetWidth, targetHeight));
}

void BlitImageRowsClipped(SpanRoutine span, const uint16_t* source, const platform::SurfaceRect& clip, int sourceWidth,
    int sourceHeight, int x, int y, uint16_t* target, int targetWidth, int targetHeight)
{
    BlitImageInto(span, source, sourceWidth, sourceHeight, x, y,
        MakeRenderTarget(target, targetWidth, targetHeight).Clipped(clip));
}

void BlitImageRowsOriented(SpanRoutine span, const uint16_t* source, const platform::SurfaceRect& clip, int sourceWidth,
    int sourceHeight, int x, int y, uint16_t* target, int targetWidth, int targetHeight, int orientation)
{
    BlitImageInto(span, source, sourceWidth, sourceHeight, x, y,
        MakeRenderTarget(target, targetWidth, targetHeight).Clipped(clip), orientation);
}
