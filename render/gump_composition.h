#pragma once
// Gump art composition: window backgrounds and control pieces built at their current size from sets of
// consecutive gump art ids (tiles, nine-piece frames with ornaments, strips, highlight bands), and the
// small primitives that work on a gump's own 16-bit picture (fills and lines).

#include <cstdint>
#include <vector>

#include "platform/back_buffer.h"

// A gump's own picture: width x height 5-5-5 pixels, row after row (the pitch is the width).
struct GumpImage {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;

    GumpImage() = default;
    GumpImage(int width, int height, uint16_t fill = 0);
    // The whole picture as a view (clip = the picture).
    platform::SurfaceView View();
    // The pixel at (x, y), 0 outside the picture.
    uint16_t At(int x, int y) const;
    // Every pixel transparent (0). Cleared as bytes, in one call: the checked builds check it once
    // rather than pixel by pixel.
    void Clear();
    // Every pixel `colour`.
    void Fill(uint16_t colour);
};

// Every routine draws into the image through the view's clip, so nothing lands outside it. Art is
// drawn with the gump-art blitters and SpanCopyNonZero unless said otherwise; a missing art id draws
// nothing for its piece.

// Tiles the art over the whole image from (0, 0), left to right and top to bottom.
void TileGumpArt(int artId, const platform::SurfaceView& image);
// Tiles the art over the rectangle from its top-left corner, clipped to it; with `stipple` every tile
// is drawn in a checkerboard (SpanStipple).
void TileGumpArtRect(int x, int y, int width, int height, int artId, const platform::SurfaceView& image, bool stipple);

// Draws the art again and again downward from (x, y) until the clip rectangle's bottom, the last copy
// clipped (and every copy clipped to the rectangle).
void TileGumpArtDown(int x, int y, int artId, const platform::SurfaceView& image, const platform::SurfaceRect& clip);
// A nine-piece frame from the art set first, first + 1, ... first + 8 (corners, edges and centre, row
// by row) filling the image, then, unless noOrnaments, the ornament pairs first + 11/12 (top), 13/14
// (left), 15/16 (right) and 17/18 (bottom) at random places along their edges. Without the top edge
// piece only the top-left corner is drawn.
void DrawGumpArtFrame(int first, const platform::SurfaceView& image, bool noOrnaments);
// The same frame inside a rectangle of the image.
void DrawGumpArtFrameRect(
    int x, int y, int width, int height, int first, const platform::SurfaceView& image, bool noOrnaments);

// first at the left, first + 1 repeated, first + 2 at the right, along the top of the image; nothing
// unless all three exist.
void DrawHorizontalGumpArtStrip(int first, const platform::SurfaceView& image);
// first at (0, top), the middle pieces first + 1 .. first + middleCount cycled downwards (centred
// under first when narrower, one row of overlap with it), first + middleCount + 1 at the bottom,
// bottomMargin rows above the image's bottom.
void DrawVerticalGumpArtStrip(
    int first, int middleCount, const platform::SurfaceView& image, int top, int bottomMargin);
// Lightens a band h(first) rows high at (x, y), width pixels long: the pixels under piece first's
// opaque pixels, every pixel of the middle, and those under piece first + 1's opaque pixels.
void HighlightGumpArtBar(int x, int y, int width, int first, const platform::SurfaceView& image);

// Fills the pixels x1..x2, y1..y2 (inclusive).
void FillImageRect(int x1, int y1, int x2, int y2, uint16_t colour, const platform::SurfaceView& image);
// A line from (x1, y1) to (x2, y2), both ends included: straight when vertical or horizontal, else
// stepped one pixel at a time along the longer axis with the other coordinate in 16.16 fixed point.
void DrawImageLine(int x1, int y1, int x2, int y2, uint16_t colour, const platform::SurfaceView& image);
// The same line, each pixel moved halfway towards light grey: ((p >> 1) & 0x3DEF) + 0x3DEF.
void DrawImageLineBlended(int x1, int y1, int x2, int y2, const platform::SurfaceView& image);
// Copies the pixels along the same line from the source to the target (pictures of the same size).
void CopyImageLine(
    int x1, int y1, int x2, int y2, const platform::SurfaceView& source, const platform::SurfaceView& target);
