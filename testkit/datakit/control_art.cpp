#include "testkit/datakit/control_art.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/font_writer.h"

namespace datakit {

namespace {

    // The colours of the control set: dark wood and brass around parchment.
    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kParchmentShade = Rgb5(24, 22, 16);
    const uint16_t kField = Rgb5(3, 3, 5);
    const uint16_t kFieldEdge = Rgb5(14, 14, 16);
    const uint16_t kSteel = Rgb5(14, 15, 17);
    const uint16_t kSteelLight = Rgb5(22, 23, 25);
    const uint16_t kInk = Rgb5(2, 2, 3);

    // A frame drawn whole at (2 x corner + 16) square, then cut into its nine pieces: corners,
    // edges and centre, row by row, from `first` on. Edge pieces repeat along their edge.
    void PutNineFrame(IdxMulPair& gumps, int first, int corner, const std::function<void(Canvas&)>& paint)
    {
        const int m = kFramePieceMiddle;
        Canvas whole(2 * corner + m, 2 * corner + m);
        paint(whole);
        const int at[3] = { 0, corner, corner + m };
        const int size[3] = { corner, m, corner };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                PutCanvas(gumps, first + row * 3 + col, whole.Cut(at[col], at[row], size[col], size[row]));
    }

    Canvas Button(int w, int h, uint16_t face, uint16_t rim, const std::u16string& label, uint16_t ink, int shift)
    {
        Canvas b(w, h, face);
        b.Outline(0, rim);
        b.Outline(1, shift ? kWoodDark : kBrass);
        b.LabelCentred(label, ink, shift);
        return b;
    }

    // A triangle pointing up or down inside a w x h box, on a steel plate.
    Canvas Arrow(int w, int h, bool up, uint16_t plate, uint16_t ink)
    {
        Canvas a(w, h, plate);
        a.Outline(0, kWoodDark);
        const int rows = std::max(h / 2 - 1, 1);
        const int top = (h - rows) / 2;
        for (int r = 0; r < rows; ++r) {
            const int half = up ? r : rows - 1 - r;
            for (int x = w / 2 - half; x <= w / 2 + half - (w % 2 == 0 ? 1 : 0); ++x)
                a.Set(x, top + r, ink);
        }
        return a;
    }

} // namespace

void AddControlArt(IdxMulPair& gumps)
{
    // The message box frame: dark wood rim, a brass line, parchment inside.
    PutNineFrame(gumps, 2600, kMessageFrameCorner, [](Canvas& c) {
        c.Fill(0, 0, c.width, c.height, kParchment);
        for (int i = 0; i < 4; ++i)
            c.Outline(i, i == 0 ? kWoodDark : kWood);
        c.Outline(6, kBrass);
        c.Outline(7, kParchmentShade);
    });
    // The field frame: a thin light edge round a dark field.
    PutNineFrame(gumps, 3000, kFieldFrameCorner, [](Canvas& c) {
        c.Fill(0, 0, c.width, c.height, kField);
        c.Outline(0, kFieldEdge);
        c.Outline(1, kWoodDark);
    });
    // The inner panel frame: parchment with a shaded edge.
    PutNineFrame(gumps, 3500, kPanelFrameCorner, [](Canvas& c) {
        c.Fill(0, 0, c.width, c.height, kParchmentShade);
        c.Outline(0, kWood);
        c.Outline(1, kBrass);
    });
    // The notice frame.
    PutNineFrame(gumps, 5054, kNoticeFrameCorner, [](Canvas& c) {
        c.Fill(0, 0, c.width, c.height, kWood);
        c.Outline(0, kWoodDark);
        c.Outline(3, kBrass);
    });

    // Message box buttons: kind 0, OK (1153 normal, 1154 hover, 1155 pressed) and kind 1, cancel (1150
    // normal, 1151 hover, 1152 pressed).
    const int bw = kBoxButtonWidth, bh = kBoxButtonHeight;
    PutCanvas(gumps, 1153, Button(bw, bh, kWood, kWoodDark, u"OK", kParchment, 0));
    PutCanvas(gumps, 1154, Button(bw, bh, Rgb5(16, 11, 5), kWoodDark, u"OK", Rgb5(31, 29, 12), 0));
    PutCanvas(gumps, 1155, Button(bw, bh, Rgb5(9, 6, 3), kWoodDark, u"OK", kParchment, 1));
    PutCanvas(gumps, 1150, Button(bw, bh, kSteel, kWoodDark, u"Cancel", kInk, 0));
    PutCanvas(gumps, 1151, Button(bw, bh, kSteelLight, kWoodDark, u"Cancel", kInk, 0));
    PutCanvas(gumps, 1152, Button(bw, bh, Rgb5(10, 11, 13), kWoodDark, u"Cancel", kInk, 1));

    // The yes/no box and its buttons: cancel 2071-2073, OK 2074-2076.
    Canvas question(kQuestionWidth, kQuestionHeight, kParchment);
    for (int i = 0; i < 3; ++i)
        question.Outline(i, i == 0 ? kWoodDark : kWood);
    question.Outline(5, kBrass);
    PutCanvas(gumps, 2070, question);
    const int qw = kQuestionButtonWidth, qh = kQuestionButtonHeight;
    PutCanvas(gumps, 2071, Button(qw, qh, kWood, kWoodDark, u"No", kParchment, 0));
    PutCanvas(gumps, 2072, Button(qw, qh, Rgb5(9, 6, 3), kWoodDark, u"No", kParchment, 1));
    PutCanvas(gumps, 2073, Button(qw, qh, Rgb5(16, 11, 5), kWoodDark, u"No", Rgb5(31, 29, 12), 0));
    PutCanvas(gumps, 2074, Button(qw, qh, kWood, kWoodDark, u"OK", kParchment, 0));
    PutCanvas(gumps, 2075, Button(qw, qh, Rgb5(9, 6, 3), kWoodDark, u"OK", kParchment, 1));
    PutCanvas(gumps, 2076, Button(qw, qh, Rgb5(16, 11, 5), kWoodDark, u"OK", Rgb5(31, 29, 12), 0));

    // Scroll parts.
    const int sw = kScrollPartWidth;
    PutCanvas(gumps, 250, Arrow(sw, kScrollButtonHeight, true, kSteel, kInk));
    PutCanvas(gumps, 251, Arrow(sw, kScrollButtonHeight, true, Rgb5(9, 10, 12), kParchment));
    PutCanvas(gumps, 252, Arrow(sw, kScrollButtonHeight, false, kSteel, kInk));
    PutCanvas(gumps, 253, Arrow(sw, kScrollButtonHeight, false, Rgb5(9, 10, 12), kParchment));
    Canvas thumb(sw, 16, kBrass);
    thumb.Outline(0, kWoodDark);
    thumb.Fill(4, 7, 12, 9, kWood);
    PutCanvas(gumps, 254, thumb);
    for (int id : { 255, 256, 257 }) {
        Canvas track(sw, id == 256 ? 8 : 6, kWood);
        for (int y = 0; y < track.height; ++y) {
            track.Set(0, y, kWoodDark);
            track.Set(sw - 1, y, kWoodDark);
        }
        if (id == 257)
            track.Fill(0, 0, sw, 1, kWoodDark);
        if (id == 255)
            track.Fill(0, track.height - 1, sw, track.height, kWoodDark);
        PutCanvas(gumps, id, track);
    }

    // Slider: ends, middle and the thumb.
    for (int id : { 213, 214, 215 }) {
        Canvas part(id == 214 ? 28 : 8, 14);
        part.Fill(0, 5, part.width, 9, kWood);
        part.Fill(0, 6, part.width, 8, kWoodDark);
        if (id != 214)
            part.Fill(id == 213 ? 0 : 6, 2, id == 213 ? 2 : 8, 12, kBrass);
        PutCanvas(gumps, id, part);
    }
    Canvas knob(kSliderThumbWidth, 14, kBrass);
    knob.Outline(0, kWoodDark);
    knob.Fill(5, 3, 7, 11, kWood);
    PutCanvas(gumps, 216, knob);

    // Check boxes.
    for (int id : { 210, 211 }) {
        Canvas box(kCheckBoxSize, kCheckBoxSize, kParchment);
        box.Outline(0, kWoodDark);
        box.Outline(1, kWood);
        if (id == 211)
            for (int i = 0; i < 7; ++i) {
                box.Set(4 + i, 4 + i, kInk);
                box.Set(10 - i, 4 + i, kInk);
            }
        PutCanvas(gumps, id, box);
    }

    // Radio buttons 208 (off) and 209 (on): a round well, with a dot when chosen.
    for (int id : { 208, 209 }) {
        Canvas radio(kCheckBoxSize, kCheckBoxSize, 0);
        radio.Disc(7, 7, 7, kWoodDark);
        radio.Disc(7, 7, 6, kParchment);
        if (id == 209)
            radio.Disc(7, 7, 3, kInk);
        PutCanvas(gumps, id, radio);
    }

    // Small arrows (2435 up, 2436 up hovered, 2437 down, 2438 down hovered) and the tiny one (5009).
    PutCanvas(gumps, 2435, Arrow(12, 10, true, kSteel, kInk));
    PutCanvas(gumps, 2436, Arrow(12, 10, true, kSteelLight, kInk));
    PutCanvas(gumps, 2437, Arrow(12, 10, false, kSteel, kInk));
    PutCanvas(gumps, 2438, Arrow(12, 10, false, kSteelLight, kInk));
    PutCanvas(gumps, 5009, Arrow(7, 6, false, kSteel, kInk));

    // Input fields: 2443 plain, 2444 focused, 2445 and 2446 drop-down fields. The menu bar's buttons
    // are drawn on 2443 and 2445 too, so those two are narrow enough for eight of them on its 610
    // pixels.
    for (int id : { 2443, 2444, 2445, 2446 }) {
        const int fieldWidth = id == 2446 ? 200 : id == 2445 ? kMenubarNarrowButtonWidth : kMenubarWideButtonWidth;
        // Light, so that dark text and labels read on them.
        Canvas field(fieldWidth, id == 2446 ? 20 : kMenubarButtonHeight, kParchmentShade);
        field.Outline(0, id == 2444 ? kBrass : kWoodDark);
        field.Outline(1, id == 2444 ? kBrass : kWood);
        PutCanvas(gumps, id, field);
    }

    // An edit-list row and the highlight bar's two ends.
    Canvas row(136, kEditRowArtHeight, 0);
    row.Fill(0, kEditRowArtHeight - 1, 136, kEditRowArtHeight, kWood);
    PutCanvas(gumps, 5031, row);
    PutCanvas(gumps, 5109, Canvas(4, 14, kBrass));
    PutCanvas(gumps, 5110, Canvas(4, 14, kBrass));

    // The server list's row marks and sort buttons.
    for (int i = 0; i < 3; ++i) {
        Canvas mark(10, 10, 0);
        mark.Fill(2, 2, 8, 8, i == 0 ? Rgb5(6, 24, 6) : i == 1 ? Rgb5(26, 22, 4) : Rgb5(26, 6, 4));
        PutCanvas(gumps, 2360 + i, mark);
    }
    const char16_t* sortLabels[3] = { u"Zone", u"Load", u"Ping" };
    for (int i = 0; i < 3; ++i) {
        PutCanvas(gumps, 2363 + 3 * i, Button(100, 22, kWood, kWoodDark, sortLabels[i], kParchment, 0));
        PutCanvas(gumps, 2364 + 3 * i, Button(100, 22, Rgb5(9, 6, 3), kWoodDark, sortLabels[i], kParchment, 1));
        PutCanvas(gumps, 2365 + 3 * i, Button(100, 22, Rgb5(16, 11, 5), kWoodDark, sortLabels[i], Rgb5(31, 29, 12), 0));
    }
}

void AddLoginArt(IdxMulPair& gumps)
{
    // The backdrop tile under the login picture: woven dark blue.
    Canvas tile(32, 32, Rgb5(2, 3, 7));
    for (int i = 0; i < 32; ++i) {
        tile.Set(i, i, Rgb5(4, 5, 10));
        tile.Set(31 - i, i, Rgb5(4, 5, 10));
    }
    PutCanvas(gumps, 3604, tile);

    // The login picture: a dusk sky over dark hills, with a keep on the ridge.
    Canvas picture(640, 480);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x)
            picture.Set(x, y, Rgb5(4 + y / 30, 3 + y / 25, 12 - y / 40));
    for (int x = 0; x < 640; ++x) {
        const int ridge = 250 + (x * 7 % 53) / 3 + ((x / 40) % 2 ? 10 : 0);
        for (int y = ridge; y < 480; ++y)
            picture.Set(x, y, Rgb5(2, 4 + (y - ridge) / 40, 2));
    }
    picture.Fill(470, 170, 530, 260, Rgb5(5, 5, 7));
    for (int x = 470; x < 530; x += 12)
        picture.Fill(x, 160, x + 6, 170, Rgb5(5, 5, 7));
    picture.Fill(495, 200, 505, 215, Rgb5(28, 22, 8));
    PutCanvas(gumps, 5500, picture);

    // The title banner along the top.
    Canvas banner(540, 28, kWoodDark);
    banner.Outline(0, kBrass);
    banner.Label(u"VARNHOLD ONLINE", 12, (28 - kDemoCellHeight) / 2, kBrass);
    PutCanvas(gumps, 5536, banner);

    // The account panel's crest above its frame (the rest is see-through).
    Canvas crest(640, 280);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 100; ++x) {
            const int dx = x - 50, dy = y - 50;
            if (dx * dx + dy * dy < 45 * 45 || (y >= 50 && (dx < 0 ? -dx : dx) < 45 - (y - 50) / 2))
                crest.Set(270 + x, 140 + y, (dx * dx + dy * dy < 38 * 38) ? Rgb5(16, 3, 3) : kBrass);
        }
    PutCanvas(gumps, 9001, crest);

    struct Labelled {
        int id;
        const char16_t* label;
        int width;
    };
    // Buttons in threes: normal, pressed, hover (the password box's: normal, pressed, hover too).
    const Labelled buttons[] = {
        { 5540, u">", 26 },
        { 5537, u"<", 26 },
        { 5513, u"Quit", 70 },
        { 5519, u"Account", 90 },
        { 5522, u"New account", 90 },
        { 5525, u"Support", 90 },
        { 5510, u"Intro", 90 },
        { 5507, u"Credits", 90 },
        { 5608, u"Select", 70 },
        { 5533, u"New", 60 },
        { 5530, u"Delete", 60 },
        { 2363, u"Zone", 60 },
        { 2366, u"Full", 60 },
        { 2369, u"Ping", 60 },
        { 1147, u"OK", 60 },
        { 1144, u"Cancel", 60 },
    };
    for (const Labelled& b : buttons) {
        const int h = 24;
        PutCanvas(gumps, b.id, Button(b.width, h, kWood, kWoodDark, b.label, kParchment, 0));
        PutCanvas(gumps, b.id + 1, Button(b.width, h, Rgb5(9, 6, 3), kWoodDark, b.label, kParchment, 1));
        PutCanvas(gumps, b.id + 2, Button(b.width, h, Rgb5(16, 11, 5), kWoodDark, b.label, Rgb5(31, 29, 12), 0));
    }
    PutCanvas(gumps, 9013, Button(40, 24, kSteel, kWoodDark, u"R", kInk, 0));

    // The server list's plate under its select button and the chosen server's name.
    Canvas plate(340, 60, kWoodDark);
    plate.Outline(1, kBrass);
    PutCanvas(gumps, 1417, plate);

    // The character password box and its field (normal, hover, selected).
    Canvas box(400, 240, kParchment);
    box.Outline(0, kWoodDark);
    box.Outline(1, kBrass);
    box.Outline(3, kWood);
    PutCanvas(gumps, 1140, box);
    for (int i = 0; i < 3; ++i) {
        Canvas field(280, 28, kField);
        field.Outline(0, i == 2 ? kBrass : i == 1 ? kSteelLight : kFieldEdge);
        PutCanvas(gumps, 1141 + i, field);
    }

    // The credits' backdrop.
    Canvas credits(640, 480, Rgb5(1, 1, 3));
    credits.Outline(8, kBrass);
    PutCanvas(gumps, 1280, credits);

    // Character creation. The two column frames (their centre piece is the hue grids' backdrop).
    PutNineFrame(gumps, 3600, kPanelFrameCorner, [](Canvas& c) {
        c.Fill(0, 0, c.width, c.height, kParchmentShade);
        c.Outline(0, kWoodDark);
        c.Outline(2, kBrass);
    });
    // Gender and race buttons (normal, pressed, hover) and the two choice markers.
    const Labelled choices[]
        = { { 1808, u"Male", 60 }, { 1805, u"Female", 60 }, { 1794, u"Human", 60 }, { 1797, u"Elf", 60 } };
    for (const Labelled& b : choices) {
        PutCanvas(gumps, b.id, Button(b.width, 18, kWood, kWoodDark, b.label, kParchment, 0));
        PutCanvas(gumps, b.id + 2, Button(b.width, 18, Rgb5(9, 6, 3), kWoodDark, b.label, kParchment, 1));
        PutCanvas(gumps, b.id + 1, Button(b.width, 18, Rgb5(16, 11, 5), kWoodDark, b.label, Rgb5(31, 29, 12), 0));
    }
    Canvas chosen(14, 14, kBrass);
    chosen.Outline(0, kWoodDark);
    PutCanvas(gumps, 1895, chosen);
    Canvas unchosen(14, 14, kField);
    unchosen.Outline(0, kWoodDark);
    PutCanvas(gumps, 1896, unchosen);
    // The preview's plinth, and grey figures that the chosen hues colour by their shade.
    Canvas plinth(170, 330);
    plinth.Fill(20, 300, 150, 320, kWood);
    PutCanvas(gumps, 1800, plinth);
    const auto figure = [](bool female, bool elf) {
        Canvas c(170, 330);
        const uint16_t skin = Rgb5(24, 24, 24);
        c.Fill(70, 20, 100, 60, skin); // head
        if (elf) {
            c.Fill(64, 30, 70, 40, skin);
            c.Fill(100, 30, 106, 40, skin);
        }
        c.Fill(60, 60, 110, 180, skin); // body
        c.Fill(40, 65, 60, 170, skin); // arms
        c.Fill(110, 65, 130, 170, skin);
        c.Fill(62, 180, 82, 300, skin); // legs
        c.Fill(88, 180, 108, 300, skin);
        if (female)
            c.Fill(66, 90, 104, 110, Rgb5(26, 26, 26));
        return c;
    };
    PutCanvas(gumps, 1889, figure(false, false));
    PutCanvas(gumps, 1888, figure(true, false));
    PutCanvas(gumps, 1894, figure(false, true));
    PutCanvas(gumps, 1893, figure(true, true));
    const auto garment = [](int y0, int y1, bool skirt) {
        Canvas c(170, 330);
        const uint16_t cloth = Rgb5(20, 20, 20);
        if (skirt) {
            c.Fill(56, y0, 114, y1, cloth);
        } else if (y0 > 150) {
            c.Fill(60, y0, 84, y1, cloth);
            c.Fill(86, y0, 110, y1, cloth);
            c.Fill(60, y0, 110, y0 + 20, cloth);
        } else {
            c.Fill(58, y0, 112, y1, cloth);
            c.Fill(40, y0 + 5, 60, y0 + 50, cloth);
            c.Fill(110, y0 + 5, 130, y0 + 50, cloth);
        }
        return c;
    };
    PutCanvas(gumps, 1848, garment(160, 290, false));
    PutCanvas(gumps, 1892, garment(160, 250, true));
    PutCanvas(gumps, 1849, garment(60, 160, false));
    PutCanvas(gumps, 1812, garment(60, 160, false));
    // Hair: a cap for the short styles, longer down the back for the rest; beards under the chin.
    const int hairArts[] = { 1875, 1876, 1879, 1877, 1871, 1874, 1873, 1880, 1870, 1847, 1842, 1845, 1843, 1844, 1840,
        1839, 1846, 1836, 1841, 1784, 1785, 1786, 1787, 1788, 1789, 1790, 1791, 1792, 1793, 1774, 1775, 1776, 1777,
        1778, 1779, 1780, 1781, 1782, 1783 };
    for (int art : hairArts) {
        Canvas hair(170, 330);
        const uint16_t shade = Rgb5(22, 22, 22);
        hair.Fill(66, 12, 104, 28, shade);
        const int length = 10 + (art * 7) % 60;
        hair.Fill(66, 28, 72, 28 + length, shade);
        hair.Fill(98, 28, 104, 28 + length, shade);
        PutCanvas(gumps, art, hair);
    }
    for (int art = 1881; art <= 1887; ++art) {
        Canvas beard(170, 330);
        beard.Fill(74, 48, 96, 48 + 6 + (art - 1881) * 3, Rgb5(22, 22, 22));
        PutCanvas(gumps, art, beard);
    }
    // The start map: sea, a coast and the location markers.
    Canvas map(380, 400, Rgb5(4, 8, 16));
    map.Fill(20, 30, 330, 380, Rgb5(10, 14, 6));
    map.Fill(60, 60, 300, 330, Rgb5(13, 17, 8));
    map.Outline(0, kBrass);
    PutCanvas(gumps, 5528, map);
    Canvas marker(8, 8, kWoodDark);
    marker.Fill(1, 1, 7, 7, kParchment);
    PutCanvas(gumps, 1209, marker);
    Canvas markerChosen(8, 8, kWoodDark);
    markerChosen.Fill(1, 1, 7, 7, Rgb5(31, 8, 4));
    PutCanvas(gumps, 1210, markerChosen);

    // The hue picker: a framed panel with a dark bed under the 20 x 10 grid of swatches, the shade
    // track with its two arrow buttons' marks, and the preview's place on the right.
    Canvas picker(260, 170, kParchment);
    picker.Outline(0, kWoodDark);
    picker.Outline(1, kWood);
    picker.Outline(2, kWood);
    picker.Outline(4, kBrass);
    picker.Fill(31, 31, 197, 117, kWoodDark);
    picker.Fill(40, 148, 184, 152, kWood);
    for (int i = 0; i < 5; ++i) {
        picker.Fill(34 - i, 150 - i, 35 - i, 151 + i, kWoodDark); // the left arrow
        picker.Fill(189 + i, 150 - i, 190 + i, 151 + i, kWoodDark); // the right arrow
    }
    picker.Fill(203, 30, 251, 128, kParchmentShade);
    PutCanvas(gumps, 2310, picker);
    Canvas shadeThumb(12, 16, kBrass);
    shadeThumb.Outline(0, kWoodDark);
    PutCanvas(gumps, 2117, shadeThumb);
    Canvas shadeThumbLit(12, 16, Rgb5(31, 27, 12));
    shadeThumbLit.Outline(0, kWoodDark);
    PutCanvas(gumps, 2118, shadeThumbLit);
    PutCanvas(gumps, 2311, Button(40, 24, kWood, kWoodDark, u"OK", kParchment, 0));
    PutCanvas(gumps, 2312, Button(40, 24, Rgb5(9, 6, 3), kWoodDark, u"OK", kParchment, 1));
    PutCanvas(gumps, 2313, Button(40, 24, Rgb5(16, 11, 5), kWoodDark, u"OK", Rgb5(31, 29, 12), 0));
}

} // namespace datakit
