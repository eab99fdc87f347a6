/*
 * Draws the paperdoll's gump pictures from plain shapes and stores them under fixed gump numbers.
 * Each helper returns a finished Canvas, and AddPaperdollArt hands the canvases to PutCanvas. The
 * figures and the worn items start from the same FigureCanvas, so their coordinates agree and an
 * item drawn over a figure lands on the right limb. Moving a limb in Figure therefore means moving
 * the clothes that cover it. Later shapes paint over earlier ones, so the order of calls within a
 * helper is part of the picture.
 */
#include "testkit/datakit/paperdoll_art.h"

#include <string>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/demo_figures.h"

namespace datakit {

namespace {

    // Equal red, green and blue, on the 0 to 31 scale of a five-bit channel. Parts meant to take a
    // hue are drawn with it.
    uint16_t Grey(int v) { return Rgb5(v, v, v); }

    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kParchmentShade = Rgb5(23, 21, 15);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kInk = Rgb5(3, 2, 1);

    // The pictures share the figure's frame: 180 x 240, drawn at (8, 19) of the doll.
    constexpr int kFigureWidth = 180;
    constexpr int kFigureHeight = 240;
    // Headroom above the head, so that the hat can start at y 0. The lowest shape, the shoes, ends
    // at 227, and 227 + 12 = 239 still fits the 240 rows.
    constexpr int kFigureTop = 12;

    Canvas FigureCanvas()
    {
        Canvas c(kFigureWidth, kFigureHeight);
        c.shiftY = kFigureTop;
        return c;
    }

    // A standing figure in greys (so a skin hue colours it by intensity); the female one has a
    // narrower waist and wider hips.
    Canvas Figure(bool female)
    {
        // Right and bottom bounds are exclusive. Blocks overlap a little (neck to 52, torso from
        // 50; legs to 216, feet from 214) so that no gap opens between body parts.
        Canvas f = FigureCanvas();
        const uint16_t skin = Grey(22), shade = Grey(15);
        // The larger disc goes first; the smaller one on top leaves a one-pixel shaded rim.
        f.Disc(90, 30, 15, shade);
        f.Disc(90, 30, 14, skin);
        f.Block(84, 43, 96, 52, skin, shade);
        // The female torso is 36 wide against 44 for the male. The extra block below brings her
        // hips back to 44, which is why the same clothes cover both bodies.
        f.Block(female ? 72 : 68, 50, female ? 108 : 112, 118, skin, shade);
        if (female)
            f.Block(68, 100, 112, 124, skin, shade);
        f.Block(55, 52, 69, 124, skin, shade);
        f.Block(111, 52, 125, 124, skin, shade);
        f.Disc(62, 130, 7, skin);
        f.Disc(118, 130, 7, skin);
        f.Block(71, 116, 89, 216, skin, shade);
        f.Block(91, 116, 109, 216, skin, shade);
        f.Block(66, 214, 89, 224, skin, shade);
        f.Block(91, 214, 114, 224, skin, shade);
        // Eyes, so the face reads.
        f.Fill(84, 27, 87, 30, Grey(4));
        f.Fill(93, 27, 96, 30, Grey(4));
        return f;
    }

    // The elven figure: the same body with pointed ears standing out beside the head.
    Canvas ElfFigure(bool female)
    {
        // The head disc spans x 75 to 105. Each ear starts at its rim and steps outward and up,
        // reaching x 70 and 109, beyond the hair's 74 to 106, so the tips stay visible with hair
        // on.
        Canvas f = Figure(female);
        const uint16_t skin = Grey(22);
        f.Fill(72, 24, 76, 33, skin);
        f.Fill(70, 18, 73, 24, skin);
        f.Fill(104, 24, 108, 33, skin);
        f.Fill(107, 18, 110, 24, skin);
        return f;
    }

    // Two pixels wider than the male torso and arms on each side. The sleeves stop at 96 while the
    // arms run to 124, leaving the forearms bare.
    Canvas Shirt()
    {
        Canvas c = FigureCanvas();
        const uint16_t cloth = Grey(24), seam = Grey(12);
        c.Block(66, 48, 114, 120, cloth, seam);
        c.Block(53, 50, 71, 96, cloth, seam);
        c.Block(109, 50, 127, 96, cloth, seam);
        // Colour 0 empties the neck opening again, so this has to follow the blocks. It is as wide
        // as the neck in Figure, 84 to 96.
        c.Fill(84, 48, 96, 56, 0);
        c.Fill(89, 56, 91, 90, seam);
        return c;
    }

    // The waist overlaps the shirt's lower edge (112 to 120), and the legs run to 212, past the
    // shoes' top at 208, so no skin shows between the pieces.
    Canvas Pants()
    {
        Canvas c = FigureCanvas();
        const uint16_t cloth = Grey(20), seam = Grey(10);
        c.Block(69, 112, 111, 124, cloth, seam);
        c.Block(69, 120, 90, 212, cloth, seam);
        c.Block(90, 120, 111, 212, cloth, seam);
        return c;
    }

    // Drawn in real browns rather than greys, and slightly larger than the feet on each side.
    Canvas Shoes()
    {
        Canvas c = FigureCanvas();
        const uint16_t leather = Rgb5(12, 7, 3), dark = Rgb5(6, 3, 1);
        c.Block(64, 208, 90, 227, leather, dark);
        c.Block(90, 208, 116, 227, leather, dark);
        return c;
    }

    Canvas Hair()
    {
        Canvas c = FigureCanvas();
        const uint16_t hair = Rgb5(14, 9, 4);
        // The top of a disc of radius 17 round (90, 28), cut off below row 25 so that the eyes at
        // 27 stay free. At y = 25 the test allows 280, so x runs 74 to 106, exactly the loop's
        // range; at y = 13 it allows 64, giving 82 to 98.
        for (int y = 13; y < 26; ++y)
            for (int x = 74; x < 107; ++x)
                if ((x - 90) * (x - 90) + (y - 28) * (y - 28) <= 17 * 17)
                    c.Set(x, y, hair);
        c.Fill(74, 24, 78, 40, hair);
        c.Fill(102, 24, 106, 40, hair);
        return c;
    }

    // Held upright beside the hand at (118, 130): the guard starts at x 122, inside the hand's
    // radius of 7, so the two touch.
    Canvas Sword()
    {
        Canvas c = FigureCanvas();
        const uint16_t steel = Rgb5(24, 25, 27), edge = Rgb5(12, 13, 15);
        c.Block(129, 40, 135, 126, steel, edge);
        c.Fill(131, 34, 133, 40, steel);
        c.Block(122, 126, 142, 131, kBrass, kWoodDark);
        c.Block(129, 131, 135, 144, kWood, kWoodDark);
        c.Disc(132, 146, 3, kBrass);
        return c;
    }

    Canvas Hat()
    {
        Canvas c = FigureCanvas();
        const uint16_t felt = Grey(18), band = Grey(8);
        c.Block(68, 14, 112, 20, felt, band);
        c.Block(77, 0, 103, 15, felt, band);
        // The band comes after the crown, which would otherwise cover it.
        c.Fill(77, 10, 103, 13, band);
        return c;
    }

    Canvas Robe()
    {
        Canvas c = FigureCanvas();
        const uint16_t cloth = Grey(21), seam = Grey(11);
        for (int y = 46; y < 222; ++y) {
            // Integer division widens the robe by one column a side every six rows: half is 24 at
            // row 46 and 24 + 175 / 6 = 53 at row 221.
            const int half = 24 + (y - 46) / 6;
            c.Fill(90 - half, y, 90 + half, y + 1, y == 46 || y == 221 ? seam : cloth);
            c.Set(90 - half, y, seam);
            // The right bound of the fill is exclusive, so its last column is one less.
            c.Set(90 + half - 1, y, seam);
        }
        // Sleeves follow the skirt so that their seams show on it, and the neck is cut out last,
        // through both.
        c.Block(51, 48, 69, 120, cloth, seam);
        c.Block(111, 48, 129, 120, cloth, seam);
        c.Fill(84, 46, 96, 58, 0);
        return c;
    }

    // Ends at x 54, just short of the arm that starts at 55, so the pack hangs beside the figure
    // without covering it.
    Canvas Backpack()
    {
        Canvas c = FigureCanvas();
        const uint16_t hide = Rgb5(15, 10, 5), dark = Rgb5(7, 4, 2);
        c.Block(24, 60, 54, 108, hide, dark);
        c.Block(28, 52, 50, 64, hide, dark);
        c.Fill(30, 80, 48, 82, dark);
        c.Disc(39, 86, 2, kBrass);
        return c;
    }

    Canvas Background(bool own)
    {
        Canvas b(kPaperdollWidth, kPaperdollHeight, kParchment);
        b.Outline(0, kWoodDark);
        b.Outline(1, kBrass);
        b.Outline(2, kWood);
        // The figure's stage and the title plate.
        b.Fill(6, 17, 184, 258, kParchmentShade);
        b.OutlineBox(6, 17, 184, 258, kWood);
        b.OutlineBox(36, 261, 228, 292, kWood);
        if (own) {
            // The button column, 69 wide for buttons of 62. It starts at 182 and so covers the
            // stage's right border at 183; it must be drawn after the stage.
            b.Fill(182, 40, 251, 260, kWood);
            b.OutlineBox(182, 40, 251, 260, kWoodDark);
            // The minimise corner's mark (an art-less button lies over it).
            b.Block(223, 258, 246, 281, kWood, kWoodDark);
            b.Fill(228, 272, 241, 275, kBrass);
        }
        return b;
    }

    // State 0 is the plain look; 1 is pressed, with a dark inner rim and the label shifted by one;
    // 2 keeps the brass rim and lights the label yellow.
    Canvas Button(const std::u16string& label, uint16_t face, int state)
    {
        Canvas b(kPaperdollButtonWidth, kPaperdollButtonHeight, face);
        b.Outline(0, kWoodDark);
        b.Outline(1, state == 1 ? kWoodDark : kBrass);
        b.LabelCentred(label, state == 2 ? Rgb5(31, 29, 12) : kParchment, state == 1 ? 1 : 0);
        return b;
    }

} // namespace

void AddPaperdollArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 2000, Background(true));
    PutCanvas(gumps, 2001, Background(false));
    gumps.Share(10, 2000);
    gumps.Share(11, 2001);

    Canvas tab(kPaperdollTabWidth, kPaperdollTabHeight, kWood);
    tab.Outline(0, kWoodDark);
    tab.Outline(1, kBrass);
    tab.LabelCentred(u"Paperdoll", kParchment, 0);
    PutCanvas(gumps, 2030, tab);

    Canvas scroll(14, 26, kParchment);
    scroll.Outline(0, kWood);
    scroll.Fill(0, 0, 14, 3, kWood);
    scroll.Fill(0, 23, 14, 26, kWood);
    // Four lines of writing, at rows 7, 11, 15 and 19, between the two rollers.
    for (int y = 7; y < 21; y += 4)
        scroll.Fill(3, y, 11, y + 1, kInk);
    PutCanvas(gumps, 2002, scroll);

    Canvas icon(30, 30);
    for (int y = 0; y < 30; ++y) {
        // A shield: straight sides to row 17, then a taper. Multiplying before dividing keeps it
        // smooth: row 18 gives 14, row 29 gives 14 - 154 / 12 = 2, so the tip is still four pixels
        // wide.
        const int half = y < 18 ? 14 : 14 - (y - 18) * 14 / 12;
        icon.Fill(15 - half, y, 15 + half, y + 1, y < 2 || y > 27 ? kWoodDark : Rgb5(8, 10, 20));
        icon.Set(15 - half, y, kBrass);
        icon.Set(15 + half - 1, y, kBrass);
    }
    icon.Fill(13, 5, 17, 24, kBrass);
    icon.Fill(7, 11, 23, 15, kBrass);
    PutCanvas(gumps, 113, icon);

    PutCanvas(gumps, 12, Figure(false));
    PutCanvas(gumps, 13, Figure(true));
    PutCanvas(gumps, 14, ElfFigure(false));
    PutCanvas(gumps, 15, ElfFigure(true));

    struct Row {
        // Gump numbers indexed by Button's state: plain, pressed, lit. QUESTS and GUILD have their
        // last two out of numerical order, so the numbers can't be computed from the first.
        int first[3];
        const char16_t* label;
        uint16_t face;
    };
    const Row rows[] = {
        { { 2031, 2032, 2033 }, u"HELP", kWood },
        { { 2006, 2007, 2008 }, u"OPTIONS", kWood },
        { { 2009, 2010, 2011 }, u"LOG OUT", kWood },
        { { 22453, 22455, 22454 }, u"QUESTS", kWood },
        { { 2015, 2016, 2017 }, u"SKILLS", kWood },
        { { 22450, 22452, 22451 }, u"GUILD", kWood },
        { { 2021, 2022, 2023 }, u"PEACE", Rgb5(6, 12, 6) },
        { { 2024, 2025, 2026 }, u"WAR", Rgb5(18, 4, 3) },
        { { 2027, 2028, 2029 }, u"STATUS", kWood },
    };
    for (const Row& row : rows)
        for (int state = 0; state < 3; ++state)
            PutCanvas(gumps, row.first[state], Button(row.label, row.face, state));

    Canvas slot(kSlotBoxSize, kSlotBoxSize, Rgb5(5, 4, 3));
    PutCanvas(gumps, 9274, slot);
    // Only two rings are drawn and the middle stays empty, so the frame can lie over a box of the
    // same size without hiding its content.
    Canvas frame(kSlotBoxSize, kSlotBoxSize);
    frame.Outline(0, kWoodDark);
    frame.Outline(1, kBrass);
    PutCanvas(gumps, 9028, frame);

    // A worn picture's number is this base plus the item's animation id, so the ids in
    // demo_figures.h decide where these land.
    constexpr int kBase = 50000;
    PutCanvas(gumps, kBase + demo::kShirtAnim, Shirt());
    PutCanvas(gumps, kBase + demo::kPantsAnim, Pants());
    PutCanvas(gumps, kBase + demo::kShoesAnim, Shoes());
    PutCanvas(gumps, kBase + demo::kHairAnim, Hair());
    PutCanvas(gumps, kBase + demo::kSwordAnim, Sword());
    PutCanvas(gumps, kBase + demo::kHatAnim, Hat());
    PutCanvas(gumps, kBase + demo::kRobeAnim, Robe());
    PutCanvas(gumps, kBase + demo::kBackpackAnim, Backpack());
}

} // namespace datakit
