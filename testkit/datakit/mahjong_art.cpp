/*
 * Draws the pictures of a mahjong table in code and adds the window texts that go with them. Small
 * helpers each build one Canvas from a shared palette of wood, felt, ivory and ink colours, and
 * AddMahjongArt stores the results in the caller's gump table under fixed ids. AddMahjongTexts
 * appends numbered texts to the caller's list. Both only add to those containers, so
 * WriteDemoInstall has to call them before it writes the gump pair and the cliloc file.
 */
#include "testkit/datakit/mahjong_art.h"

#include <cstdlib>
#include <string>

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    // None of these colours is 0, 0, 0: the wall mark and the coin start from a canvas of 0, which
    // stands for transparent pixels, so a pure black ink could turn into holes.
    const uint16_t kFelt = Rgb5(3, 13, 7);
    const uint16_t kFeltDark = Rgb5(2, 10, 5);
    const uint16_t kFeltLight = Rgb5(4, 15, 8);
    const uint16_t kRim = Rgb5(12, 7, 3);
    const uint16_t kRimDark = Rgb5(6, 3, 1);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kIvory = Rgb5(29, 28, 24);
    const uint16_t kIvoryShade = Rgb5(22, 21, 17);
    const uint16_t kJade = Rgb5(4, 18, 10);
    const uint16_t kInk = Rgb5(2, 2, 3);
    const uint16_t kRed = Rgb5(24, 4, 3);
    const uint16_t kGreen = Rgb5(3, 16, 5);
    const uint16_t kBlue = Rgb5(4, 8, 22);
    const uint16_t kParchment = Rgb5(27, 25, 19);

    // The strips and areas of the board, as the client's placement table cuts it (corners inclusive).
    struct Box {
        int x1, y1, x2, y2;
    };
    // Left, bottom, right and top strip, each 35 pixels deep and 370 long (0 to 34, 150 to 519).
    // The far edge 669 is the last pixel of the 670-pixel board, so these numbers and the canvas
    // size in Board must change together.
    const Box kHandStrips[4]
        = { { 0, 150, 34, 519 }, { 150, 635, 519, 669 }, { 635, 150, 669, 519 }, { 150, 0, 519, 34 } };
    const Box kCentre { 170, 170, 499, 499 };

    // Box corners are inclusive while Fill stops before its far corner, hence the + 1: the left
    // strip's x2 of 34 becomes 35 and column 34 is still painted.
    void FillBox(Canvas& c, const Box& b, uint16_t colour) { c.Fill(b.x1, b.y1, b.x2 + 1, b.y2 + 1, colour); }

    Canvas Board()
    {
        Canvas c(670, 670, kFelt);
        for (const Box& strip : kHandStrips)
            FillBox(c, strip, kFeltDark);
        FillBox(c, kCentre, kFeltLight);
        c.OutlineBox(kCentre.x1, kCentre.y1, kCentre.x2 + 1, kCentre.y2 + 1, kFeltDark);
        // The rim comes after the strips because they reach the board's edge. Rings 0 to 5 and the
        // brass ring 6 cover the outer 7 of a strip's 35 pixels, leaving 28 visible.
        for (int i = 0; i < 6; ++i)
            c.Outline(i, i < 2 ? kRimDark : kRim);
        c.Outline(6, kBrass);
        return c;
    }

    // A die face with its pips.
    Canvas Die(int value)
    {
        Canvas c(kMahjongDieSize, kMahjongDieSize, kIvory);
        c.Outline(0, kIvoryShade);
        // Three pip positions per axis; with a radius of 2 the pips reach from about 4 to 19,
        // inside the outline.
        const int lo = 6, mid = 12, hi = 17;
        const auto pip = [&](int x, int y) { c.Disc(x, y, 2, value == 1 ? kRed : kInk); };
        // The three tests add up to the value: 5 gets the centre pip and both diagonals (1 + 2 +
        // 2), 6 gets both diagonals and the middle pair (2 + 2 + 2).
        if (value % 2 == 1)
            pip(mid, mid);
        if (value >= 2) {
            pip(lo, lo);
            pip(hi, hi);
        }
        if (value >= 4) {
            pip(hi, lo);
            pip(lo, hi);
        }
        if (value == 6) {
            pip(lo, mid);
            pip(hi, mid);
        }
        return c;
    }

    // The dealer marker of a seat: its wind's letter on a red plate.
    Canvas Dealer(char16_t wind)
    {
        Canvas c(40, 20, kRed);
        c.Outline(0, kRimDark);
        c.Outline(1, kBrass);
        c.LabelCentred(std::u16string(1, wind), kIvory);
        return c;
    }

    // The ivory band is at the top here and the jade band at the bottom of a face, both 4 rows
    // high on a tile of 20 x 30.
    Canvas TileBack()
    {
        Canvas c(20, 30, kJade);
        c.Fill(0, 0, 20, 4, kIvory);
        c.Outline(0, kRimDark);
        return c;
    }

    // Faces 1-9 dots, 10-18 bamboo, 19-27 characters, 28-31 winds, 32-34 dragons, 35-42 flowers: the
    // number or sign above, the suit's letter below, in the suit's colour.
    Canvas TileFace(int face)
    {
        // Expects a face from 1 up; anything above 34 is drawn as a flower.
        Canvas c(20, 30, kIvory);
        c.Fill(0, 26, 20, 30, kJade);
        c.Outline(0, kRimDark);
        std::u16string top, bottom;
        uint16_t ink = kInk;
        if (face <= 27) {
            // Taking 1 off first makes each suit a run of nine: face 14 gives 13 / 9 = 1, bamboo,
            // and 13 % 9 = 4, the digit 5.
            const int suit = (face - 1) / 9;
            top = std::u16string(1, char16_t(u'1' + (face - 1) % 9));
            bottom = std::u16string(1, suit == 0 ? u'o' : (suit == 1 ? u'|' : u'#'));
            ink = suit == 0 ? kBlue : (suit == 1 ? kGreen : kRed);
        } else if (face <= 31) {
            top = std::u16string(1, u"ESWN"[face - 28]);
            bottom = u"-";
        } else if (face <= 34) {
            top = std::u16string(1, u"RGW"[face - 32]);
            ink = face == 32 ? kRed : (face == 33 ? kGreen : kBlue);
            bottom = u"*";
        } else {
            // The eight flowers are two sets numbered 1 to 4, told apart by the letter: face 40
            // gives 5 % 4 = 1, so a 2 above an S.
            top = std::u16string(1, char16_t(u'1' + (face - 35) % 4));
            bottom = face <= 38 ? u"F" : u"S";
            ink = kRed;
        }
        c.Label(top, 7, 2, ink);
        c.Label(bottom, 7, 13, ink);
        return c;
    }

    // Leaves the plate without a label; the three variants differ only in colour and share one
    // size.
    Canvas TextButton(uint16_t face, uint16_t rim)
    {
        Canvas c(kMahjongButtonWidth, kMahjongButtonHeight, face);
        c.Outline(0, kRimDark);
        c.Outline(1, rim);
        return c;
    }

    Canvas Check(bool on, uint16_t plate)
    {
        Canvas c(kMahjongCheckSize, kMahjongCheckSize, plate);
        c.Outline(0, kRimDark);
        if (on)
            c.Fill(4, 4, 12, 12, kRed);
        return c;
    }

    Canvas NoticeButton(const std::u16string& label)
    {
        Canvas c(56, 22, kBrass);
        c.Outline(0, kRimDark);
        c.LabelCentred(label, kInk);
        return c;
    }

} // namespace

void AddMahjongArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 11264, Board());
    Canvas panel(kMahjongPanelWidth, kMahjongPanelHeight, kParchment);
    for (int i = 0; i < 5; ++i)
        panel.Outline(i, i < 2 ? kRimDark : kRim);
    panel.Label(u"Table", 76, 30, kInk);
    PutCanvas(gumps, 11265, panel);
    for (int value = 1; value <= 6; ++value)
        PutCanvas(gumps, 11279 + value, Die(value));
    // Marker value v shows the seat whose tooltip it has: values 1, 2, 3 and 0 are East, South,
    // West and North.
    for (int value = 0; value < 4; ++value)
        PutCanvas(gumps, 11300 + value, Dealer(u"NESW"[value]));
    // A diamond: pixels whose horizontal and vertical distances from (12, 12) add up to at most 12
    // are painted, those at 11 or 12 as the dark edge. (12, 2) is 10 away and becomes brass; the
    // corner (0, 0) is 24 away and stays 0.
    Canvas wallBreak(25, 25, 0);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (std::abs(x - 12) + std::abs(y - 12) <= 12)
                wallBreak.Set(x, y, std::abs(x - 12) + std::abs(y - 12) >= 11 ? kRimDark : kBrass);
    PutCanvas(gumps, 11320, wallBreak);
    Canvas coin(kMahjongCoinSize, kMahjongCoinSize, 0);
    // Largest disc first, as each later one covers the middle of the one before; in the reverse
    // order only the dark disc would remain.
    coin.Disc(9, 9, 9, kRimDark);
    coin.Disc(9, 9, 8, kBrass);
    coin.Disc(9, 9, 3, kRimDark);
    PutCanvas(gumps, 11321, coin);
    // The back takes the base id and face n takes 11340 + n, so the face count must stay below 50
    // or the faces would run into the button at 11390.
    PutCanvas(gumps, 11340, TileBack());
    for (int face = 1; face <= kMahjongFaceCount; ++face)
        PutCanvas(gumps, 11340 + face, TileFace(face));
    PutCanvas(gumps, 11390, TextButton(kRim, kBrass));
    PutCanvas(gumps, 11391, TextButton(Rgb5(16, 10, 5), kIvory));
    PutCanvas(gumps, 11392, TextButton(kRimDark, kBrass));
    // The same two check states are stored twice, on ivory and on parchment plates, under separate
    // ids.
    PutCanvas(gumps, 11400, Check(false, kIvory));
    PutCanvas(gumps, 11410, Check(true, kIvory));
    PutCanvas(gumps, 9720, Check(false, kParchment));
    PutCanvas(gumps, 9723, Check(true, kParchment));
    Canvas thumb(12, 18, kBrass);
    thumb.Outline(0, kRimDark);
    PutCanvas(gumps, 9780, thumb);
    Canvas follow(14, 14, kRed);
    follow.Outline(0, kRimDark);
    PutCanvas(gumps, 2092, follow);
    PutCanvas(gumps, 249, NoticeButton(u"OK"));
    PutCanvas(gumps, 243, NoticeButton(u"Cancel"));
}

// Appends without looking for numbers already in the list, so a number used here should not be
// added elsewhere by the caller.
void AddMahjongTexts(std::vector<ClilocEntry>& texts)
{
    const std::vector<ClilocEntry> mahjong {
        { 1062694, "Leave this mahjong table?" },
        { 1062700, "Deal again" },
        { 1062701, "Show every score" },
        { 1062702, "Reset scores" },
        { 1062703, "Let others watch" },
        { 1062705, "Seat the wanderer" },
        { 1062706, "Pass the deal" },
        { 1062707, "Ready to play" },
        { 1062708, "Players who are not seated may watch the table" },
        { 1062709, "Drag your coins to another seat to give points" },
        { 1062710, "East deals" },
        { 1062711, "South deals" },
        { 1062712, "West deals" },
        { 1062713, "North deals" },
        { 1062764, "Every seat's score is shown on the table" },
        { 1062765, "Choose a seat for the wanderer" },
        { 1062766, "Choose the seat that deals next" },
        { 1062767, "Every seat gets its starting points" },
        { 1062768, "Shuffle the tiles and deal a new game" },
        { 1062769, "Double-click to roll the dice" },
        { 1062770, "The wall breaks here" },
    };
    texts.insert(texts.end(), mahjong.begin(), mahjong.end());
}

} // namespace datakit
