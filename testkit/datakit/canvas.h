#pragma once
// A picture of 15-bit colours drawn from code for the synthetic gump art: boxes, outlines, discs
// and labels in the demo glyph cells; colour 0 is see-through.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

// A 15-bit colour from 5-bit channels (each taken mod 32).
inline uint16_t Rgb5(int r, int g, int b)
{
    return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}

struct Canvas {
    Canvas(int w, int h, uint16_t fill = 0);

    // Points outside are left out; every point is drawn shiftY rows lower.
    void Set(int x, int y, uint16_t colour);
    uint16_t Get(int x, int y) const;
    void Fill(int x0, int y0, int x1, int y1, uint16_t colour);
    // A one-pixel outline of the whole picture, inset by `inset`.
    void Outline(int inset, uint16_t colour);
    // A one-pixel outline of the box from (x0, y0) to (x1, y1), right and bottom exclusive.
    void OutlineBox(int x0, int y0, int x1, int y1, uint16_t colour);
    void Disc(int cx, int cy, int r, uint16_t colour);
    // A filled box with a one-pixel rim, so shapes read against each other.
    void Block(int x0, int y0, int x1, int y1, uint16_t face, uint16_t rim);
    // Text in the demo glyph cells, one pixel apart, its top at `top`.
    void Label(const std::u16string& text, int x, int top, uint16_t colour);
    void LabelCentred(const std::u16string& text, uint16_t colour, int shift = 0);
    Canvas Cut(int x0, int y0, int w, int h) const;

    int width, height;
    std::vector<uint16_t> pixels;
    int shiftY = 0;
};

// Stores the canvas as gump art `id`.
void PutCanvas(IdxMulPair& gumps, int id, const Canvas& canvas);

} // namespace datakit
