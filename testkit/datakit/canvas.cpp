/*
 * Paints 16-bit colours into a row-major pixel buffer. Shapes and text all end in Set, which alone
 * applies shiftY and clips to the picture; Get reads the stored rows as they are. PutCanvas stores
 * the finished buffer with its size as gump art.
 */
#include "testkit/datakit/canvas.h"

#include "testkit/datakit/font_writer.h"

namespace datakit {

Canvas::Canvas(int w, int h, uint16_t fill)
    : width(w)
    , height(h)
    , pixels(static_cast<size_t>(w) * h, fill)
{
}

void Canvas::Set(int x, int y, uint16_t colour)
{
    // The shift comes before the bounds test: with shiftY 5, y -3 lands on row 2 and is drawn.
    y += shiftY;
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<size_t>(y) * width + x] = colour;
}

// No bounds check and no shiftY: the point must lie inside the picture.
uint16_t Canvas::Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

void Canvas::Fill(int x0, int y0, int x1, int y1, uint16_t colour)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Set(x, y, colour);
}

void Canvas::Outline(int inset, uint16_t colour) { OutlineBox(inset, inset, width - inset, height - inset, colour); }

void Canvas::OutlineBox(int x0, int y0, int x1, int y1, uint16_t colour)
{
    Fill(x0, y0, x1, y0 + 1, colour);
    Fill(x0, y1 - 1, x1, y1, colour);
    Fill(x0, y0, x0 + 1, y1, colour);
    Fill(x1 - 1, y0, x1, y1, colour);
}

// Covers 2r + 1 pixels each way: radius 7 round (7, 7) spans 0 to 14.
void Canvas::Disc(int cx, int cy, int r, uint16_t colour)
{
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r)
                Set(cx + x, cy + y, colour);
}

void Canvas::Block(int x0, int y0, int x1, int y1, uint16_t face, uint16_t rim)
{
    Fill(x0, y0, x1, y1, rim);
    Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
}

void Canvas::Label(const std::u16string& text, int x, int top, uint16_t colour)
{
    for (char16_t c : text) {
        const Bitmap cell = DemoGlyphCell(c);
        // A character with an empty cell leaves a 3-pixel blank; LabelCentred must measure it the
        // same way.
        const int cellWidth = cell.empty() ? 3 : static_cast<int>(cell[0].size());
        for (size_t row = 0; row < cell.size(); ++row)
            for (size_t col = 0; col < cell[row].size(); ++col)
                if (cell[row][col] == '#')
                    Set(x + static_cast<int>(col), top + static_cast<int>(row), colour);
        x += cellWidth + 1;
    }
}

void Canvas::LabelCentred(const std::u16string& text, uint16_t colour, int shift)
{
    int textWidth = 0;
    for (char16_t c : text) {
        const Bitmap cell = DemoGlyphCell(c);
        textWidth += (cell.empty() ? 3 : static_cast<int>(cell[0].size())) + 1;
    }
    // textWidth counts a gap after the last character, which the + 1 takes off: width 60 and
    // textWidth 21 start at 20.
    Label(text, (width - textWidth + 1) / 2 + shift, (height - kDemoCellHeight) / 2 + shift, colour);
}

// The source box must lie inside the picture, since Get does not check.
Canvas Canvas::Cut(int x0, int y0, int w, int h) const
{
    Canvas piece(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            piece.Set(x, y, Get(x0 + x, y0 + y));
    return piece;
}

void PutCanvas(IdxMulPair& gumps, int id, const Canvas& canvas)
{
    gumps.Set(id, GumpArt(canvas.width, canvas.height, canvas.pixels), GumpExtra(canvas.width, canvas.height));
}

} // namespace datakit
