/*
 * Paints the pictures of the book, bulletin board, tips, profile and sign and stores them under
 * fixed gump numbers. The helpers build one canvas each and return it; AddTextWindowArt picks the
 * numbers and draws the small one-off pictures itself. AddTradeArt also writes 55, 56 and 2088, at
 * other sizes, so what a pair holds under them depends on which of the two filled it.
 */
#include "testkit/datakit/text_window_art.h"

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    const uint16_t kParchment = Rgb5(27, 24, 17);
    const uint16_t kInk = Rgb5(8, 5, 2);
    const uint16_t kLeather = Rgb5(14, 5, 3);
    const uint16_t kLeatherDark = Rgb5(8, 3, 2);
    const uint16_t kWood = Rgb5(17, 11, 5);
    const uint16_t kWoodDark = Rgb5(9, 5, 2);
    const uint16_t kCork = Rgb5(22, 16, 9);

    Canvas Book()
    {
        Canvas book(kBookArtWidth, kBookArtHeight, kLeather);
        book.Outline(0, kLeatherDark);
        // Two facing pages with a fold between them.
        book.Block(14, 10, 203, kBookArtHeight - 10, kParchment, Rgb5(20, 17, 11));
        // Both pages are 189 wide: columns 14 to 202, then 207 to 395, with the four-pixel fold
        // between. The fold's columns are plain numbers, so a new book width moves the right
        // page's outer edge but not the fold.
        book.Block(207, 10, kBookArtWidth - 14, kBookArtHeight - 10, kParchment, Rgb5(20, 17, 11));
        book.Fill(203, 10, 207, kBookArtHeight - 10, kLeatherDark);
        return book;
    }

    // A page corner turned down: a triangle in the page's shade.
    Canvas Corner(bool left)
    {
        // Row y holds 28 - y pixels and the last is ink, which makes the slanted fold. In row 10
        // the left corner fills columns 0 to 17 with ink at 17; the right one mirrors x to 27 - x,
        // so its ink is at 10.
        Canvas corner(kBookCornerSize, kBookCornerSize);
        for (int y = 0; y < kBookCornerSize; ++y)
            for (int x = 0; x < kBookCornerSize - y; ++x)
                corner.Set(left ? x : kBookCornerSize - 1 - x, y, x == kBookCornerSize - y - 1 ? kInk : Rgb5(22, 19, 12));
        return corner;
    }

    Canvas Board()
    {
        Canvas board(kBoardArtWidth, kBoardArtHeight, kWood);
        board.Outline(0, kWoodDark);
        board.Outline(6, kWoodDark);
        board.Fill(12, 12, kBoardArtWidth - 12, kBoardArtHeight - 12, kCork);
        // The name plate, the post paper and the list.
        board.Block(150, 34, 330, 60, kParchment, kWoodDark);
        board.Block(21, 171, 93, 251, Rgb5(29, 28, 22), kWoodDark);
        // Written after its paper, which would otherwise cover it.
        board.Label(u"Post", 40, 200, kInk);
        // The list ends where the strip beside it starts, at 356, so the two have to move
        // together.
        board.Block(104, 154, 356, 330, Rgb5(26, 23, 16), kWoodDark);
        board.Block(356, 144, 375, 335, Rgb5(18, 13, 7), kWoodDark);
        return board;
    }

    Canvas Button(int w, int h, const std::u16string& label)
    {
        Canvas button(w, h, Rgb5(16, 11, 5));
        button.Outline(0, kWoodDark);
        button.LabelCentred(label, Rgb5(31, 29, 12));
        return button;
    }

    Canvas Title(int w, const std::u16string& label)
    {
        // No ground colour is passed, unlike for a button or an icon; the helper adds nothing but
        // the letters.
        Canvas title(w, 16);
        title.LabelCentred(label, kInk);
        return title;
    }

    Canvas Icon(const std::u16string& label)
    {
        Canvas icon(40, 30, kParchment);
        icon.Outline(0, kInk);
        icon.LabelCentred(label, kInk);
        return icon;
    }

    Canvas Sign()
    {
        Canvas sign(kDemoSignWidth, kDemoSignHeight, kWood);
        sign.Outline(0, kWoodDark);
        sign.Outline(3, kWoodDark);
        // Grain lines lie at rows 12, 26 and so on to 110, eight in all. They start at column 4
        // and stop before the right rim, so the inner outline stays whole.
        for (int y = 12; y < kDemoSignHeight; y += 14)
            sign.Fill(4, y, kDemoSignWidth - 4, y + 1, Rgb5(15, 9, 4));
        return sign;
    }

} // namespace

void AddTextWindowArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 510, Book());
    PutCanvas(gumps, 511, Corner(true));
    PutCanvas(gumps, 512, Corner(false));

    PutCanvas(gumps, 2170, Board());
    Canvas icon(kBoardLineIconSize, kBoardLineIconSize, Rgb5(29, 28, 22));
    icon.Outline(0, kInk);
    icon.Fill(3, 4, 11, 5, kInk);
    icon.Fill(3, 8, 11, 9, kInk);
    PutCanvas(gumps, 5411, icon);
    // Only its size counts: the area the expansion button is drawn into.
    Canvas area(kBoardButtonArea, kBoardButtonArea);
    area.Set(0, 0, 1);
    PutCanvas(gumps, 5401, area);
    for (int id : { 55, 56 }) {
        Canvas sign(12, 12, kParchment);
        sign.Outline(0, kInk);
        sign.Fill(3, 5, 9, 7, kInk);
        if (id == 55)
            sign.Fill(5, 3, 7, 9, kInk);
        PutCanvas(gumps, id, sign);
    }
    Canvas thumb(16, 16, kWood);
    thumb.Outline(0, kWoodDark);
    PutCanvas(gumps, 2088, thumb);
    PutCanvas(gumps, 2179, Title(120, u"New Post"));
    PutCanvas(gumps, 2180, Button(60, 22, u"Reply"));
    PutCanvas(gumps, 2182, Button(60, 22, u"Post"));

    PutCanvas(gumps, 2506, Title(120, u"Tip of the Day"));
    PutCanvas(gumps, 2514, Title(150, u"Notice"));
    PutCanvas(gumps, 2507, Icon(u"Tip"));
    PutCanvas(gumps, 2515, Icon(u"!"));
    PutCanvas(gumps, 2508, Button(24, 20, u"<"));
    PutCanvas(gumps, 2509, Button(24, 20, u">"));
    for (int id : { 2510, 2511 }) {
        Canvas box(14, 14, kParchment);
        box.Outline(0, kInk);
        if (id == 2511)
            box.Fill(3, 3, 11, 11, kInk);
        PutCanvas(gumps, id, box);
    }
    PutCanvas(gumps, 2516, Icon(u"Bio"));
    // The dividers: a left and right end and a middle piece repeated between them.
    for (int first : { 92, 95 }) {
        Canvas end(8, 12, kInk);
        end.Fill(2, 2, 6, 10, Rgb5(20, 15, 8));
        PutCanvas(gumps, first, end);
        PutCanvas(gumps, first + 2, end);
        PutCanvas(gumps, first + 1, Canvas(10, 2, kInk));
    }
    PutCanvas(gumps, kDemoSignArt, Sign());
}

} // namespace datakit
