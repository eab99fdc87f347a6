/*
 * Renders gump art into 16-bit frames, either as one picture filling a gump's frame 0 or as a
 * nine-part border composed over a rectangle of it. The factory path measures the art, builds the
 * gump at that size and then draws into it, so frame and art agree. The nine-part path measures
 * its parts, derives each strip from the neighbouring parts and tiles the art clipped to that
 * strip.
 */
#include "gump/gump_art.h"

#include "render/pixel_format.h"

bool GumpArtExists(int id)
{
    int width = 0, height = 0;
    GetGumpArtSize(id, width, height);
    return width > 0 && height > 0;
}

CGump* NewArtGump(CWorldObject* owner, int artId, int x, int y)
{
    int width = 0, height = 0;
    GetGumpArtSize(artId, width, height);
    CGump* gump = CGump::CGumpWithGeometry(x, y, nullptr, owner, 1, width, height);
    gump->artId = artId;
    RenderArtIntoFrame(gump);
    return gump;
}

void RenderArtIntoFrame(CGump* gump)
{
    if (!gump || gump->artId < 0 || gump->width <= 0 || gump->height <= 0)
        return;
    GumpImage* frame = gump->AllocateFrame(0, gump->width, gump->height);
    DrawGumpArt(SpanCopyNonZero, gump->artId, 0, 0, frame->pixels.data(), frame->width, frame->height);
}

void CGump::DrawGumpArt(int left, int top, int rectWidth, int rectHeight, const std::array<int, 9>& ids,
    bool transparent, int hue, int secondHue)
{
    if (rectWidth <= 0 || rectHeight <= 0)
        return;
    GumpImage* frame = GetFrame(0);
    if (!frame)
        frame = AllocateFrame(0, width, height);
    if (!frame || frame->pixels.empty())
        return;
    SpanRoutine span = transparent ? SpanCopyNonZero : SpanCopy;
    // A second hue wins over the plain hue and over the transparent flag, because it replaces the
    // routine chosen above.
    if (secondHue != 0) {
        SetCurrentHue(secondHue);
        span = SpanHueByGreen;
    } else if (hue != 0) {
        SetCurrentHue(hue);
        span = transparent ? SpanHueNonZero : SpanHue;
    }
    uint16_t* pixels = frame->pixels.data();
    const int pitch = frame->width, rows = frame->height;
    auto size = [&](int part, int& w, int& h) {
        w = h = 0;
        if (ids[static_cast<size_t>(part)] != 0)
            GetGumpArtSize(ids[static_cast<size_t>(part)], w, h);
    };
    // One piece tiled over a rectangle of the image, each tile clipped to it.
    auto tile = [&](int part, int x0, int y0, int x1, int y1) {
        int w = 0, h = 0;
        size(part, w, h);
        if (w <= 0 || h <= 0 || x1 <= x0 || y1 <= y0)
            return;
        // Tiles advance by the whole art size and the clip cuts the last one: art 32 wide over x
        // 10 to 90 starts at 10, 42 and 74, and the third shows 16 columns.
        const platform::SurfaceRect clip { x0, y0, x1, y1 };
        for (int y = y0; y < y1; y += h)
            for (int x = x0; x < x1; x += w)
                DrawGumpArtClipped(span, ids[static_cast<size_t>(part)], clip, x, y, pixels, pitch, rows);
    };
    // A skipped part measures 0 by 0, so its neighbours take its room: without a top-left corner
    // the top edge starts at left.
    int w[9], h[9];
    for (int part = 0; part < 9; ++part)
        size(part, w[part], h[part]);
    const int right = left + rectWidth, bottom = top + rectHeight;
    tile(0, left, top, left + w[0], top + h[0]);
    tile(1, left + w[0], top, right - w[2], top + h[1]);
    tile(2, right - w[2], top, right, top + h[2]);
    tile(3, left, top + h[0], left + w[3], bottom - h[6]);
    tile(6, left, bottom - h[6], left + w[6], bottom);
    tile(5, right - w[5], top + h[2], right, bottom - h[8]);
    tile(8, right - w[8], bottom - h[8], right, bottom);
    tile(7, left + w[6], bottom - h[7], right - w[8], bottom);
    tile(4, left + w[3], top + h[1], right - w[5], bottom - h[7]);
}
