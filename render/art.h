#pragma once
// Art decoding and blitting: static art (run-length rows of 16-bit pixels), land art (the 44 x 44
// diamond) and gump art (rows of 32-bit runs), written clipped through a span routine; pixel
// lookups for hit tests; uncompressed 16-bit images in four orientations. Every record is decoded
// within its length: a row offset, run or skip that reaches past the record ends that row, and a
// row table that does ends the image.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/back_buffer.h"
#include "render/render_target.h"
#include "render/spans.h"

// ---- Static and land art -------------------------------------------------------------------------

// A static art record as stored (u32 header, u16 width, u16 height, u16 row offsets, runs) or a land
// image (1012 pixels of the diamond); empty when there is none.
struct ArtImage {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
    bool land = false;

    explicit operator bool() const { return data != nullptr; }
};

inline constexpr int kStaticArtBase = 0x4000;
inline constexpr int kLandSize = 44;
inline constexpr int kLandPixelCount = 1012;

// A static image over a record; empty when the record is too short for its header.
ArtImage MakeStaticArtImage(std::span<const uint8_t> record);
// A land image over a record (a short record keeps only the rows it holds).
ArtImage MakeLandArtImage(std::span<const uint8_t> record);
// Land art for ids below 0x4000, static art of graphic id - 0x4000 otherwise; empty when missing.
ArtImage GetArtImage(int artId);

// The pixel at (x, y): 0 when the image is empty, the point lies outside or no run covers it.
uint16_t GetArtPixel(const ArtImage& image, int x, int y);

// Every row of a static image at (x, y) of the render target (SetRenderTarget), cut only by the
// target itself.
void DrawArt(SpanRoutine span, const ArtImage& image, int x, int y);
// The same, clipped to `clip` (target coordinates, right and bottom exclusive).
void DrawArtClipped(SpanRoutine span, const ArtImage& image, const platform::SurfaceRect& clip, int x, int y);
// The same into a given target (its clip applies).
void DrawArtInto(SpanRoutine span, const ArtImage& image, int x, int y, const RenderTarget& target);

// One row of the land drawing tables: where the row's pixels start in the image, where the row
// is drawn and how many pixels. Rows 22..43 leave out their first and last pixel.
struct LandRow {
    int sourceOffset;
    int x;
    int width;
};
const LandRow& GetLandRow(int row);

// The land image of `graphic` AND 0x7FFF, or land image 0 when that one is missing.
ArtImage LandImageWithFallback(int graphic);
// The land diamond of `graphic` (AND 0x7FFF, land image 0 when missing) copied at (x, y) of the back
// buffer, clipped; the grey form maps every pixel through the grey table.
void DrawLandArt(int graphic, int x, int y, const platform::SurfaceRect& clip);
void DrawLandArtGrey(int graphic, int x, int y, const platform::SurfaceRect& clip);
// The same for a given image and target (the target's clip applies).
void DrawLandImage(const ArtImage& image, int x, int y, const RenderTarget& target, bool grey);

// ---- Gump art ----------------------------------------------------------------------------------

// A gump art record: data, length, and the size from the index's extra word.
struct GumpArtRecord {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return data != nullptr && length > 0; }
};

// The row buffer's width: gump rows are decoded up to this many pixels.
inline constexpr int kGumpRowBufferPixels = 1024;

GumpArtRecord MakeGumpArtRecord(std::span<const uint8_t> data, int32_t extra);
// The record of a gump id from the gump files; empty when the id has none.
GumpArtRecord GetGumpArtRecord(int gumpId);

// Width and height from the record's extra word; 0, 0 when the id has no record.
void GetGumpArtSize(int gumpId, int& width, int& height);

// Every row at (x, y) of a target `pitch` pixels wide and `targetHeight` rows high, clipped to it.
void DrawGumpArt(SpanRoutine span, int gumpId, int x, int y, uint16_t* target, int pitch, int targetHeight);
// The same, clipped also to `clip`.
void DrawGumpArtClipped(SpanRoutine span, int gumpId, const platform::SurfaceRect& clip, int x, int y, uint16_t* target,
    int pitch, int targetHeight);
// Turned by orientation 0-3 (see BlitImageRowsOriented); bit 15 of every non-zero colour is set
// before the span sees it.
void DrawGumpArtOriented(SpanRoutine span, int gumpId, const platform::SurfaceRect& clip, int x, int y,
    uint16_t* target, int pitch, int targetHeight, int orientation);
// The colour covering (x, y) (converted to 5-6-5 when the back buffer is), 0 for transparent,
// missing art or a point outside.
uint16_t GetGumpArtPixel(int gumpId, int x, int y);

// The same over a surface view (gump windows draw through views) or any target.
void DrawGumpArt(SpanRoutine span, int gumpId, int x, int y, const platform::SurfaceView& view);
void DrawGumpArtOriented(
    SpanRoutine span, int gumpId, int x, int y, const platform::SurfaceView& view, int orientation);
void DrawGumpArtRecord(SpanRoutine span, const GumpArtRecord& record, int x, int y, const RenderTarget& target);
void DrawGumpArtRecordOriented(
    SpanRoutine span, const GumpArtRecord& record, int x, int y, const RenderTarget& target, int orientation);
uint16_t GetGumpArtRecordPixel(const GumpArtRecord& record, int x, int y);
// Decodes row `row` into `out` (kGumpRowBufferPixels pixels): gives the pixels decoded, at most
// min(width, kGumpRowBufferPixels); fewer when the record ends first.
int DecodeGumpArtRow(const GumpArtRecord& record, int row, uint16_t* out);

// ---- Uncompressed 16-bit images ----------------------------------------------------------------

// Each source row handed to the span at (x, y), cut at the target's width and height.
void BlitImageRows(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    uint16_t* target, int targetWidth, int targetHeight);
void BlitImageRowsClipped(SpanRoutine span, const uint16_t* source, const platform::SurfaceRect& clip, int sourceWidth,
    int sourceHeight, int x, int y, uint16_t* target, int targetWidth, int targetHeight);
// Source pixel (sx, sy) goes to (x, y) plus: 0 (sx, sy); 1 (sy, W - 1 - sx); 2 (W - 1 - sx,
// H - 1 - sy); 3 (H - 1 - sy, sx). Orientations 1 and 3 swap width and height.
void BlitImageRowsOriented(SpanRoutine span, const uint16_t* source, const platform::SurfaceRect& clip, int sourceWidth,
    int sourceHeight, int x, int y, uint16_t* target, int targetWidth, int targetHeight, int orientation);
// Over any target (its clip applies).
void BlitImageInto(SpanRoutine span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
    const RenderTarget& target, int orientation = 0);
// Where source pixel (sx, sy) of a W x H image lands, relative to the drawing position.
void OrientPoint(int orientation, int width, int height, int sx, int sy, int& tx, int& ty);
