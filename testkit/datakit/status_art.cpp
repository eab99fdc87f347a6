/*
 * Draws small flat pictures and stores them in a gump file pair under fixed gump numbers, for the
 * status bars, name labels, journal and target display. Each Add function paints its canvases in
 * memory and hands them to PutCanvas, and none needs another to run first. The journal's follow
 * mark, 2092, comes from AddStatusBarArt, so AddJournalArt alone does not supply it.
 */
#include "testkit/datakit/status_art.h"

#include <cmath>

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    // A compact bar: a stone plate with three dark slots where the fills go; grey, so a hue shows.
    Canvas CompactBar(uint16_t plate, uint16_t rim)
    {
        Canvas bar(kCompactBarWidth, kCompactBarHeight, plate);
        bar.Outline(0, rim);
        bar.Fill(4, 4, 28, kCompactBarHeight - 4, rim);
        return bar;
    }

} // namespace

void AddStatusBarArt(IdxMulPair& gumps)
{
    const uint16_t stone = Rgb5(18, 18, 18), rim = Rgb5(6, 6, 6);
    PutCanvas(gumps, 2051, CompactBar(stone, rim));
    PutCanvas(gumps, 2052, CompactBar(Rgb5(20, 20, 20), rim));
    PutCanvas(gumps, 2055, CompactBar(Rgb5(22, 10, 8), rim));
    // One drawing serves both backgrounds, 2053 and 40, and the fills below have the same 109 x 11
    // size.
    Canvas slot(kBarFillWidth, kBarFillHeight, Rgb5(4, 4, 4));
    slot.Outline(0, Rgb5(10, 10, 10));
    PutCanvas(gumps, 2053, slot);
    PutCanvas(gumps, 40, slot);
    const struct {
        int id;
        uint16_t colour;
    } fills[]
        = { { 2054, Rgb5(6, 10, 28) }, { 2056, Rgb5(4, 24, 6) }, { 2057, Rgb5(28, 26, 4) }, { 41, Rgb5(24, 24, 24) } };
    for (const auto& f : fills) {
        Canvas fill(kBarFillWidth, kBarFillHeight, f.colour);
        fill.Fill(0, 0, kBarFillWidth, 2, Rgb5(30, 30, 30));
        PutCanvas(gumps, f.id, fill);
    }
    for (int id : { 2437, 2092 }) {
        Canvas mark(10, 10, id == 2092 ? Rgb5(26, 21, 8) : Rgb5(20, 8, 8));
        mark.Outline(0, rim);
        PutCanvas(gumps, id, mark);
    }
    Canvas window(kExpandedStatusWidth, kExpandedStatusHeight, Rgb5(27, 25, 19));
    window.Outline(0, Rgb5(6, 4, 2));
    window.Fill(36, 64, 400, 66, Rgb5(12, 8, 4));
    PutCanvas(gumps, 10860, window);
}

void AddNameLabelArt(IdxMulPair& gumps)
{
    // Corners, edges and centre of the nine-part frame: a dark rim round a grey face, so a hue shows.
    const uint16_t rim = Rgb5(5, 5, 5), face = Rgb5(14, 14, 14);
    // Part numbers run row by row, so part 4 is the middle and becomes 9404. The other eight have
    // the rim on all four sides round a 2 x 2 face; the middle has none, so it can be repeated
    // without lines showing.
    for (int part = 0; part < 9; ++part) {
        const bool centre = part == 4;
        Canvas piece(kNameLabelPiece, kNameLabelPiece, centre ? face : rim);
        if (!centre)
            piece.Fill(1, 1, kNameLabelPiece - 1, kNameLabelPiece - 1, face);
        PutCanvas(gumps, 9400 + part, piece);
    }
    Canvas buffs(8, 8, Rgb5(8, 20, 26));
    buffs.Outline(0, Rgb5(2, 6, 10));
    PutCanvas(gumps, 30008, buffs);
}

void AddJournalArt(IdxMulPair& gumps)
{
    const uint16_t parchment = Rgb5(27, 24, 17), ink = Rgb5(8, 5, 2), roll = Rgb5(20, 15, 8);
    Canvas top(kJournalWidth, 60, parchment);
    top.Fill(0, 0, kJournalWidth, 14, roll);
    top.Fill(0, 14, kJournalWidth, 16, ink);
    // The side lines come after the roll and the rule so that they run unbroken through both. They
    // take columns 0 to 2 and 277 to 279 in the top, middle and bottom pieces alike; the strip's
    // sides join up only while those columns agree.
    top.Fill(0, 0, 3, 60, ink);
    top.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    PutCanvas(gumps, 2080, top);
    for (int id : { 2081, 2082 }) {
        Canvas middle(kJournalWidth, 40, parchment);
        middle.Fill(0, 0, 3, 40, ink);
        middle.Fill(kJournalWidth - 3, 0, kJournalWidth, 40, ink);
        PutCanvas(gumps, id, middle);
    }
    Canvas bottom(kJournalWidth, 60, parchment);
    bottom.Fill(0, 44, kJournalWidth, 46, ink);
    bottom.Fill(0, 46, kJournalWidth, 60, roll);
    bottom.Fill(0, 0, 3, 60, ink);
    bottom.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    PutCanvas(gumps, 2083, bottom);
    for (int id : { 2084, 2085 }) {
        Canvas step(12, 12, roll);
        step.Outline(0, ink);
        step.Fill(4, id == 2084 ? 3 : 7, 8, id == 2084 ? 5 : 9, ink);
        PutCanvas(gumps, id, step);
    }
    Canvas ornament(60, 10, roll);
    ornament.Outline(0, ink);
    PutCanvas(gumps, 2090, ornament);
    PutCanvas(gumps, 2091, Canvas(220, 2, ink));
    Canvas corner(16, 14, roll);
    corner.Outline(0, ink);
    PutCanvas(gumps, 2093, corner);
    PutCanvas(gumps, 2094, corner);
    Canvas icon(40, 30, parchment);
    icon.Outline(0, ink);
    icon.Fill(8, 10, 32, 12, ink);
    icon.Fill(8, 16, 32, 18, ink);
    PutCanvas(gumps, 2096, icon);
}

void AddTargetArt(IdxMulPair& gumps)
{
    Canvas frame(kTargetGumpArtWidth, kTargetGumpArtHeight, Rgb5(12, 12, 12));
    frame.Outline(0, Rgb5(24, 24, 24));
    frame.Fill(2, 2, kTargetGumpArtWidth - 2, kTargetGumpArtHeight - 2, Rgb5(3, 3, 3));
    PutCanvas(gumps, 4200, frame);
    Canvas bar(kTargetGumpArtWidth, kTargetGumpArtHeight);
    // The right end of a fill is exclusive: 33 paints columns 1 to 32.
    bar.Fill(1, 2, 33, kTargetGumpArtHeight - 2, Rgb5(20, 20, 20));
    PutCanvas(gumps, 4201, bar);

    // An arrow head: points inside the triangle tip - left base - right base, turned by the angle.
    const double kPi = 3.14159265358979323846;
    // With an even size the centre falls between pixels, 11.5 for 24, which leaves 12 columns on
    // either side of it.
    const double centre = (kPointerArtSize - 1) / 2.0;
    for (int k = 0; k < 8; ++k) {
        const double angle = (k * 45 + 22.5) * kPi / 180.0;
        // Screen y grows downwards, hence the minus. For k = 0 the angle is 22.5 degrees and the
        // direction about (0.38, -0.92), up and a little right; k = 2 gives 112.5 degrees and
        // (0.92, 0.38).
        const double dx = std::sin(angle), dy = -std::cos(angle);
        Canvas arrow(kPointerArtSize, kPointerArtSize);
        for (int y = 0; y < kPointerArtSize; ++y)
            for (int x = 0; x < kPointerArtSize; ++x) {
                // Along the arrow (forward) and across it, from the centre.
                const double fx = x - centre, fy = y - centre;
                const double along = fx * dx + fy * dy;
                const double across = -fx * dy + fy * dx;
                // What is left of the way to the tip, which lies 11 pixels from the centre. The
                // head reaches 0.6 of this to either side: at along = 5, half is 6 and pixels less
                // than 3.6 across are painted, the outer 1.5 of them dark.
                const double half = (kPointerArtSize / 2.0 - 1) - along;
                if (along > -8 && along < kPointerArtSize / 2.0 - 1 && std::abs(across) < half * 0.6)
                    arrow.Set(x, y, std::abs(across) > half * 0.6 - 1.5 ? Rgb5(6, 3, 0) : Rgb5(30, 24, 6));
            }
        PutCanvas(gumps, 4500 + k, arrow);
    }
}

} // namespace datakit
