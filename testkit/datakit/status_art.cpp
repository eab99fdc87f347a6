#include "testkit/datakit/status_art.h"

#include "testkit/datakit/gump_picture.h"

namespace datakit {

namespace {

    // A compact bar: a stone plate with three dark slots where the fills go; grey, so a hue shows.
    GumpPicture CompactBar(uint16_t plate, uint16_t rim)
    {
        GumpPicture bar(kCompactBarWidth, kCompactBarHeight, plate);
        bar.Frame(rim);
        bar.Fill(4, 4, 28, kCompactBarHeight - 4, rim);
        return bar;
    }

} // namespace

void AddStatusBarArt(IdxMulPair& gumps)
{
    const uint16_t stone = Rgb5(18, 18, 18), rim = Rgb5(6, 6, 6);
    CompactBar(stone, rim).AddTo(gumps, 2051);
    CompactBar(Rgb5(20, 20, 20), rim).AddTo(gumps, 2052);
    CompactBar(Rgb5(22, 10, 8), rim).AddTo(gumps, 2055);
    GumpPicture slot(kBarFillWidth, kBarFillHeight, Rgb5(4, 4, 4));
    slot.Frame(Rgb5(10, 10, 10));
    slot.AddTo(gumps, 2053);
    slot.AddTo(gumps, 40);
    const struct {
        int id;
        uint16_t colour;
    } fills[]
        = { { 2054, Rgb5(6, 10, 28) }, { 2056, Rgb5(4, 24, 6) }, { 2057, Rgb5(28, 26, 4) }, { 41, Rgb5(24, 24, 24) } };
    for (const auto& f : fills) {
        GumpPicture fill(kBarFillWidth, kBarFillHeight, f.colour);
        fill.Fill(0, 0, kBarFillWidth, 2, Rgb5(30, 30, 30));
        fill.AddTo(gumps, f.id);
    }
    for (int id : { 2437, 2092 }) {
        GumpPicture mark(10, 10, id == 2092 ? Rgb5(26, 21, 8) : Rgb5(20, 8, 8));
        mark.Frame(rim);
        mark.AddTo(gumps, id);
    }
    GumpPicture window(kExpandedStatusWidth, kExpandedStatusHeight, Rgb5(27, 25, 19));
    window.Frame(Rgb5(6, 4, 2));
    window.Fill(36, 64, 400, 66, Rgb5(12, 8, 4));
    window.AddTo(gumps, 10860);
}

void AddNameLabelArt(IdxMulPair& gumps)
{
    // Corners, edges and centre of the nine-part frame: a dark rim round a grey face, so a hue shows.
    const uint16_t rim = Rgb(5, 5, 5), face = Rgb(14, 14, 14);
    for (int part = 0; part < 9; ++part) {
        const bool centre = part == 4;
        Picture piece(kNameLabelPiece, kNameLabelPiece, centre ? face : rim);
        if (!centre)
            piece.Fill(1, 1, kNameLabelPiece - 1, kNameLabelPiece - 1, face);
        Put(gumps, 9400 + part, piece);
    }
    Picture buffs(8, 8, Rgb(8, 20, 26));
    buffs.Frame(Rgb(2, 6, 10));
    Put(gumps, 30008, buffs);
}

void AddJournalArt(IdxMulPair& gumps)
{
    const uint16_t parchment = Rgb(27, 24, 17), ink = Rgb(8, 5, 2), roll = Rgb(20, 15, 8);
    Picture top(kJournalWidth, 60, parchment);
    top.Fill(0, 0, kJournalWidth, 14, roll);
    top.Fill(0, 14, kJournalWidth, 16, ink);
    top.Fill(0, 0, 3, 60, ink);
    top.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    Put(gumps, 2080, top);
    for (int id : { 2081, 2082 }) {
        Picture middle(kJournalWidth, 40, parchment);
        middle.Fill(0, 0, 3, 40, ink);
        middle.Fill(kJournalWidth - 3, 0, kJournalWidth, 40, ink);
        Put(gumps, id, middle);
    }
    Picture bottom(kJournalWidth, 60, parchment);
    bottom.Fill(0, 44, kJournalWidth, 46, ink);
    bottom.Fill(0, 46, kJournalWidth, 60, roll);
    bottom.Fill(0, 0, 3, 60, ink);
    bottom.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    Put(gumps, 2083, bottom);
    for (int id : { 2084, 2085 }) {
        Picture step(12, 12, roll);
        step.Frame(ink);
        step.Fill(4, id == 2084 ? 3 : 7, 8, id == 2084 ? 5 : 9, ink);
        Put(gumps, id, step);
    }
    Picture ornament(60, 10, roll);
    ornament.Frame(ink);
    Put(gumps, 2090, ornament);
    Put(gumps, 2091, Picture(220, 2, ink));
    Picture corner(16, 14, roll);
    corner.Frame(ink);
    Put(gumps, 2093, corner);
    Put(gumps, 2094, corner);
    Picture icon(40, 30, parchment);
    icon.Frame(ink);
    icon.Fill(8, 10, 32, 12, ink);
    icon.Fill(8, 16, 32, 18, ink);
    Put(gumps, 2096, icon);
}

} // namespace datakit
