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
    const uint16_t rim = Rgb5(5, 5, 5), face = Rgb5(14, 14, 14);
    for (int part = 0; part < 9; ++part) {
        const bool centre = part == 4;
        GumpPicture piece(kNameLabelPiece, kNameLabelPiece, centre ? face : rim);
        if (!centre)
            piece.Fill(1, 1, kNameLabelPiece - 1, kNameLabelPiece - 1, face);
        piece.AddTo(gumps, 9400 + part);
    }
    GumpPicture buffs(8, 8, Rgb5(8, 20, 26));
    buffs.Frame(Rgb5(2, 6, 10));
    buffs.AddTo(gumps, 30008);
}

void AddJournalArt(IdxMulPair& gumps)
{
    const uint16_t parchment = Rgb5(27, 24, 17), ink = Rgb5(8, 5, 2), roll = Rgb5(20, 15, 8);
    GumpPicture top(kJournalWidth, 60, parchment);
    top.Fill(0, 0, kJournalWidth, 14, roll);
    top.Fill(0, 14, kJournalWidth, 16, ink);
    top.Fill(0, 0, 3, 60, ink);
    top.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    top.AddTo(gumps, 2080);
    for (int id : { 2081, 2082 }) {
        GumpPicture middle(kJournalWidth, 40, parchment);
        middle.Fill(0, 0, 3, 40, ink);
        middle.Fill(kJournalWidth - 3, 0, kJournalWidth, 40, ink);
        middle.AddTo(gumps, id);
    }
    GumpPicture bottom(kJournalWidth, 60, parchment);
    bottom.Fill(0, 44, kJournalWidth, 46, ink);
    bottom.Fill(0, 46, kJournalWidth, 60, roll);
    bottom.Fill(0, 0, 3, 60, ink);
    bottom.Fill(kJournalWidth - 3, 0, kJournalWidth, 60, ink);
    bottom.AddTo(gumps, 2083);
    for (int id : { 2084, 2085 }) {
        GumpPicture step(12, 12, roll);
        step.Frame(ink);
        step.Fill(4, id == 2084 ? 3 : 7, 8, id == 2084 ? 5 : 9, ink);
        step.AddTo(gumps, id);
    }
    GumpPicture ornament(60, 10, roll);
    ornament.Frame(ink);
    ornament.AddTo(gumps, 2090);
    GumpPicture(220, 2, ink).AddTo(gumps, 2091);
    GumpPicture corner(16, 14, roll);
    corner.Frame(ink);
    corner.AddTo(gumps, 2093);
    corner.AddTo(gumps, 2094);
    GumpPicture icon(40, 30, parchment);
    icon.Frame(ink);
    icon.Fill(8, 10, 32, 12, ink);
    icon.Fill(8, 16, 32, 18, ink);
    icon.AddTo(gumps, 2096);
}

} // namespace datakit
