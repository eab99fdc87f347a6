/*
 * Paints the trade, shop and dialog windows with their buttons and stores them under fixed gump
 * numbers. Panel gives each window its frame, and the window helpers add boxes and arrows on top
 * by plain coordinates, so later drawing covers earlier. AddTradeArt calls the helpers for each
 * look, such as buy and sell or released and pressed, and slices the text picker's frame from one
 * larger picture.
 */
#include "testkit/datakit/trade_art.h"

#include <functional>
#include <string>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/control_art.h"

namespace datakit {

namespace {

    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kParchmentShade = Rgb5(24, 22, 16);
    const uint16_t kInk = Rgb5(2, 2, 3);
    const uint16_t kSteel = Rgb5(14, 15, 17);
    const uint16_t kGreen = Rgb5(6, 20, 6);

    // The outlines leave one parchment line at 3 between the wood and the brass. An empty title
    // draws no text, which lets Trade set its own further right.
    Canvas Panel(int w, int h, const std::u16string& title)
    {
        Canvas c(w, h, kParchment);
        c.Outline(0, kWoodDark);
        c.Outline(1, kWood);
        c.Outline(2, kWood);
        c.Outline(4, kBrass);
        if (!title.empty())
            c.Label(title, 16, 8, kInk);
        return c;
    }

    // A shift other than 0 is the pressed look: the label moves by it and the inner edge turns
    // from brass to dark wood.
    Canvas Button(int w, int h, uint16_t face, const std::u16string& label, int shift)
    {
        Canvas b(w, h, face);
        b.Outline(0, kWoodDark);
        b.Outline(1, shift ? kWoodDark : kBrass);
        b.LabelCentred(label, kParchment, shift);
        return b;
    }

    Canvas Check(int size, bool on, bool hover)
    {
        Canvas c(size, size, hover ? kParchment : kParchmentShade);
        c.Outline(0, kWoodDark);
        c.Outline(1, hover ? kBrass : kWood);
        // The mark keeps 5 pixels clear on each side, so it is 10 square in a 20-pixel switch and
        // 6 in a 16-pixel box.
        if (on)
            c.Block(5, 5, size - 5, size - 5, kGreen, kWoodDark);
        return c;
    }

    // A small plate with a + or - sign.
    Canvas Sign(bool plus)
    {
        Canvas c(16, 16, kSteel);
        c.Outline(0, kWoodDark);
        c.Fill(3, 7, 13, 9, kInk);
        if (plus)
            c.Fill(7, 3, 9, 13, kInk);
        return c;
    }

    // Arrows of the scroll places drawn on a panel: a triangle in a box.
    void ArrowBox(Canvas& c, int x0, int y0, int x1, int y1, bool up)
    {
        c.Block(x0, y0, x1, y1, kSteel, kWoodDark);
        // The triangle's size comes from the box's height alone. The shop's upper box, 48 to 62,
        // gives 6 rows starting at 52: one pixel at column 242, then two more a row up to 11. The
        // box must be at least 2 * rows - 1 wide to hold it.
        const int rows = (y1 - y0) / 2 - 1;
        const int cx = (x0 + x1) / 2, top = y0 + (y1 - y0 - rows) / 2;
        for (int r = 0; r < rows; ++r) {
            const int half = up ? r : rows - 1 - r;
            c.Fill(cx - half, top + r, cx + half + 1, top + r + 1, kInk);
        }
    }

    void SideArrow(Canvas& c, int x0, int y0, int x1, int y1, bool left)
    {
        c.Block(x0, y0, x1, y1, kSteel, kWoodDark);
        // Here the width sets the size: the picker's left box is 14 wide and gets 7 columns from
        // 25, growing from 1 pixel to 13 around row 70.
        const int cols = (x1 - x0) / 2;
        const int cy = (y0 + y1) / 2, start = x0 + (x1 - x0 - cols) / 2;
        for (int i = 0; i < cols; ++i) {
            const int half = left ? i : cols - 1 - i;
            c.Fill(start + i, cy - half, start + i + 1, cy + half + 1, kInk);
        }
    }

    Canvas Shop(bool sell)
    {
        Canvas c = Panel(kShopArtWidth, kShopArtHeight, sell ? u"Sell to the vendor" : u"Buy from the vendor");
        c.Block(28, 56, 230, 238, kParchmentShade, kWood);
        c.Fill(234, 64, 252, 190, kParchmentShade);
        ArrowBox(c, 232, 48, 252, 62, true);
        ArrowBox(c, 234, 192, 253, 207, false);
        return c;
    }

    Canvas Bill(bool sell)
    {
        Canvas c = Panel(kBillArtWidth, kBillArtHeight, sell ? u"Sale bill" : u"Bill");
        c.Block(15, 64, 245, 158, kParchmentShade, kWood);
        ArrowBox(c, 232, 50, 252, 63, true);
        ArrowBox(c, 232, 158, 252, 172, false);
        // The buy bill shows the total and the player's gold; the sale bill its total alone.
        c.Label(sell ? u"Total" : u"Gold", 140, 172, kInk);
        if (!sell)
            c.Label(u"Total", 16, 172, kInk);
        // The signing place: a quill box and a line to sign on.
        c.Block(34, 196, 55, 219, kBrass, kWoodDark);
        c.Fill(74, 212, 200, 213, kInk);
        // The clear box.
        c.Block(207, 200, 224, 216, Rgb5(20, 6, 6), kWoodDark);
        return c;
    }

    Canvas Trade()
    {
        Canvas c = Panel(kTradeArtWidth, kTradeArtHeight, u"");
        c.Label(u"Trade", 130, 8, kInk);
        // Each wooden bed comes out 104 x 88, 4 more each way than the offer area, so some wood
        // still shows once an area lies on it.
        c.Fill(44, 86, 48 + kOfferAreaWidth, 90 + kOfferAreaHeight, kWood);
        c.Fill(190, 69, 194 + kOfferAreaWidth, 73 + kOfferAreaHeight, kWood);
        return c;
    }

    Canvas Picker()
    {
        Canvas c = Panel(kPickerArtWidth, kPickerArtHeight, u"");
        c.Fill(38, 45, 259, 93, kWoodDark);
        SideArrow(c, 22, 61, 36, 80, true);
        SideArrow(c, 261, 61, 275, 80, false);
        c.Block(37, 101, 259, 121, kParchmentShade, kWood);
        return c;
    }

} // namespace

void AddTradeArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 2160, Shop(false));
    PutCanvas(gumps, 2162, Shop(true));
    PutCanvas(gumps, 2161, Bill(false));
    PutCanvas(gumps, 2163, Bill(true));

    Canvas thumb(14, 16, kBrass);
    thumb.Outline(0, kWoodDark);
    thumb.Fill(3, 7, 11, 9, kWood);
    PutCanvas(gumps, 2088, thumb);

    // The separator between shop lines: ends and a repeated middle.
    for (int id : { 57, 58, 59 }) {
        Canvas piece(id == 58 ? 16 : 8, 6, 0);
        piece.Fill(0, 2, piece.width, 4, kWood);
        // The caps sit on the outer side, columns 0 to 2 in 57 and 5 to 7 in 59, while the wood
        // line runs the full width of each piece so that neighbours join.
        if (id != 58)
            piece.Fill(id == 57 ? 0 : piece.width - 3, 0, id == 57 ? 3 : piece.width, 6, kBrass);
        PutCanvas(gumps, id, piece);
    }
    PutCanvas(gumps, 55, Sign(true));
    PutCanvas(gumps, 56, Sign(false));

    PutCanvas(gumps, 2150, Trade());
    PutCanvas(gumps, 2151, Check(kTradeSwitchSize, false, false));
    PutCanvas(gumps, 2152, Check(kTradeSwitchSize, false, true));
    PutCanvas(gumps, 2153, Check(kTradeSwitchSize, true, false));
    PutCanvas(gumps, 2154, Check(kTradeSwitchSize, true, true));
    Canvas offer(kOfferAreaWidth, kOfferAreaHeight, Rgb5(10, 7, 4));
    offer.Outline(0, kBrass);
    PutCanvas(gumps, 82, offer);

    PutCanvas(gumps, 2320, Picker());
    // The text picker's frame: wood round parchment, 16-pixel corners.
    {
        const int corner = 16, m = kFramePieceMiddle;
        Canvas whole(2 * corner + m, 2 * corner + m, kParchment);
        for (int i = 0; i < 3; ++i)
            whole.Outline(i, kWood);
        // Has to follow the loop, which also lays wood on the outermost line.
        whole.Outline(0, kWoodDark);
        whole.Outline(5, kBrass);
        const int at[3] = { 0, corner, corner + m };
        const int size[3] = { corner, m, corner };
        // Row 1, column 2 becomes 5105, cut at (16 + m, 16) and 16 x m in size. The outlines lie
        // within the 16-pixel corners, so their bends stay in the corner pieces and the edge
        // pieces hold straight lines that can repeat.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                PutCanvas(gumps, 5100 + row * 3 + col, whole.Cut(at[col], at[row], size[col], size[row]));
    }
    PutCanvas(gumps, 5002, Check(16, false, false));
    PutCanvas(gumps, 5003, Check(16, true, false));
    PutCanvas(gumps, 5200, Button(90, 26, kSteel, u"Cancel", 0));
    PutCanvas(gumps, 5201, Button(90, 26, Rgb5(10, 11, 13), u"Cancel", 1));
    PutCanvas(gumps, 5042, Button(90, 26, kWood, u"OK", 0));
    PutCanvas(gumps, 5043, Button(90, 26, Rgb5(9, 6, 3), u"OK", 1));
}

} // namespace datakit
