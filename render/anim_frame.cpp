/*
 * Decodes run-length animation frames straight onto 16-bit pixels, without unpacking them first.
 * ForEachRun turns the record into runs placed relative to the anchor; the coloured drawing, the
 * shadow and the hit test each hand it a function that deals with one run and says whether to go
 * on. All three stop at the first run below the rows they need, so they rely on runs being stored
 * from top to bottom. The coloured drawing works out all 256 hued colours beforehand, which leaves
 * a table lookup per pixel.
 */
#include "render/anim_frame.h"

#include "data/art_access.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "render/spans.h"

namespace {

constexpr uint32_t kEndOfFrame = 0x7FFF7FFF;

struct Run {
    int count;
    int x;
    int y;
    const uint8_t* pixels;
};

// Reads the low ten bits as two's complement, giving -512 to 511: 0x3FF becomes 1023 - 1024 = -1.
// Higher bits are masked off, so the y field can be passed with the x field still above it.
int SignExtend10(uint32_t v) { return static_cast<int>(v & 0x3FF) - ((v & 0x200) ? 0x400 : 0); }

// Walks the runs in order; `fn` returns false to stop. A run that reaches past the record, or a
// header cut by the record's end, ends the walk.
template <typename Fn> void ForEachRun(const AnimFrameView& frame, Fn&& fn)
{
    const uint8_t* p = frame.runs;
    size_t left = frame.runsLength;
    while (left >= 4) {
        const uint32_t header = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
            | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        if (header == kEndOfFrame)
            return;
        p += 4;
        left -= 4;
        const size_t count = header & 0xFFF;
        if (count > left)
            return;
        if (!fn(Run { static_cast<int>(count), SignExtend10(header >> 22), SignExtend10(header >> 12), p }))
            return;
        p += count;
        left -= count;
    }
}

// The colour of each palette entry under the hue word; entries with shade >= 0 darken what lies
// under at that level instead. An unhued palette black stays 0, which on the screen is black too;
// hue colours are never 0.
struct FrameColours {
    uint16_t colour[256];
    int8_t shade[256];
    bool anyShade = false;
};

void BuildFrameColours(const uint16_t* palette, uint16_t hue, FrameColours& out)
{
    const int number = hue & 0x3FFF;
    const bool partial = (hue & kHuePartialBit) != 0;
    const bool shadow = (hue & kHueShadowBit) != 0;
    for (int i = 0; i < 256; ++i) {
        const uint16_t c = palette[i] & 0x7FFF;
        uint16_t colour = c;
        // -1 marks an ordinary colour. Level 0 is a real shade, which is why the tests use >= 0.
        int shade = -1;
        // With hue number 0 the partial and shadow bits have no effect.
        if (number != 0) {
            const bool grey = IsGreyPixel(c);
            if (shadow && (!partial || grey)) {
                const int red = RedOf(c);
                // Darker palette entries get higher levels: red 23 and above gives 0, red 10 gives
                // 13 and red 0 gives 23.
                shade = red >= 24 ? 0 : 23 - red;
            } else if (!shadow && (!partial || grey)) {
                colour = HueColour(number - 1, RedOf(c));
            }
        }
        out.colour[i] = colour;
        out.shade[i] = static_cast<int8_t>(shade);
        out.anyShade = out.anyShade || shade >= 0;
    }
}

uint16_t ShadePixel(uint16_t under, int level)
{
    return static_cast<uint16_t>((Darken(level, RedOf(under)) << kRedShift)
        | (Darken(level, GreenOf(under)) << kGreenShift) | Darken(level, BlueOf(under)));
}

RenderTarget ScreenTarget(const WorldRect& clip) { return GetRenderTarget().Clipped(clip); }

} // namespace

AnimFrameView MakeAnimFrameView(const AnimFrameEntry* entry)
{
    // The empty view converts to false, so drawing and hit testing return early on it.
    if (!entry || !entry->data || entry->dataLength <= 0)
        return {};
    return { entry->palette, entry->data, static_cast<size_t>(entry->dataLength), entry->centreX, entry->centreY,
        entry->width, entry->height };
}

void DrawAnimRuns(
    const RenderTarget& target, const AnimFrameView& frame, bool mirrored, uint16_t hue, int anchorX, int anchorY)
{
    if (!frame || !target.Valid() || !InDrawRange(anchorX, anchorY))
        return;
    FrameColours colours;
    BuildFrameColours(frame.palette, hue, colours);
    ForEachRun(frame, [&](const Run& run) {
        const int row = anchorY + run.y;
        if (row >= target.clip.bottom)
            return false;
        if (row < target.clip.top)
            return true;
        // Mirroring reflects the run about the anchor. With anchorX 100, x 5 and count 10 the run
        // covers 105 to 114, or 85 to 94 when mirrored.
        const int start = mirrored ? anchorX - run.x - run.count : anchorX + run.x;
        int x0 = start;
        int x1 = start + run.count;
        uint16_t* d = target.Row(row, x0, x1);
        if (!d)
            return true;
        for (int x = x0; x < x1; ++x, ++d) {
            // Counted from start rather than x0, so a run cut at its left edge still reads the
            // matching palette bytes. A mirrored run reads them from last to first.
            const int i = x - start;
            const uint8_t index = run.pixels[mirrored ? run.count - 1 - i : i];
            if (colours.anyShade && colours.shade[index] >= 0)
                *d = ShadePixel(*d, colours.shade[index]);
            else
                *d = colours.colour[index];
        }
        return true;
    });
}

void DrawAnimShadowRuns(const RenderTarget& target, const AnimFrameView& frame, bool mirrored, int anchorX, int anchorY)
{
    if (!frame || !target.Valid() || !InDrawRange(anchorX, anchorY))
        return;
    ForEachRun(frame, [&](const Run& run) {
        // This holds for negative offsets too, as the low bit of -3 is 1. The offsets kept are
        // even, so halving them is exact.
        if (run.y & 1)
            return true;
        const int h = run.y >> 1;
        const int row = anchorY + h;
        if (row >= target.clip.bottom)
            return false;
        if (row < target.clip.top)
            return true;
        // h is negative above the anchor, so subtracting it moves the row right: y -40 gives h
        // -20, twenty rows up and twenty pixels right. Both cases subtract it, so a mirrored
        // figure's shadow leans the same way.
        const int start = mirrored ? anchorX - run.x - h - run.count : anchorX + run.x - h;
        int x0 = start;
        int x1 = start + run.count;
        if (uint16_t* d = target.Row(row, x0, x1))
            for (int x = x0; x < x1; ++x, ++d)
                *d = static_cast<uint16_t>((*d >> 1) & kHalveAfterShiftMask);
        return true;
    });
}

void DrawAnimFrame(
    bool mirrored, uint16_t hue, int anchorX, int anchorY, const WorldRect& clip, const AnimFrameView& frame)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    DrawAnimRuns(ScreenTarget(clip), frame, mirrored, hue, anchorX - grid.scrollX, anchorY - grid.scrollY);
}

void DrawAnimFrameShadow(bool mirrored, int anchorX, int anchorY, const WorldRect& clip, const AnimFrameView& frame)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    DrawAnimShadowRuns(ScreenTarget(clip), frame, mirrored, anchorX - grid.scrollX, anchorY - grid.scrollY);
}

WorldRect GetAnimFrameRect(const AnimFrameView& frame, bool mirrored, int anchorX, int anchorY)
{
    WorldRect r;
    // Mirroring swaps the distances to the left and right of the centre. With anchorX 100, width
    // 40 and centreX 15, left is 84, or 74 when mirrored.
    r.left = anchorX - (mirrored ? frame.width - frame.centreX : frame.centreX) - 1;
    r.top = anchorY - frame.centreY - 1 - frame.height;
    // Right and bottom are exclusive: with the margin the frame's last column and row lie one past
    // left + width and top + height, and a redraw of a smaller rectangle would leave them stale.
    r.right = r.left + frame.width + 1;
    // A negative centreY moves the bottom below the anchor: -8 with the anchor at 200 gives 208.
    r.bottom = frame.centreY >= 0 ? anchorY : anchorY - frame.centreY;
    return r;
}

bool HitTestAnimFrame(int pointX, int pointY, bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame)
{
    if (!frame)
        return false;
    bool hit = false;
    ForEachRun(frame, [&](const Run& run) {
        const int row = anchorY + run.y;
        if (row > pointY)
            return false;
        if (row < pointY)
            return true;
        // This must match the start computed in DrawAnimRuns, or the test would disagree with the
        // pixels drawn.
        const int first = mirrored ? anchorX - run.x - run.count : anchorX + run.x;
        if (pointX >= first && pointX < first + run.count) {
            hit = true;
            return false;
        }
        return true;
    });
    return hit;
}
