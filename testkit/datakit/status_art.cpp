#include "testkit/datakit/status_art.h"

#include <vector>

namespace datakit {

namespace {

    uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

    struct Picture {
        Picture(int w, int h, uint16_t fill)
            : width(w)
            , height(h)
            , pixels(static_cast<size_t>(w) * h, fill)
        {
        }
        void Fill(int x0, int y0, int x1, int y1, uint16_t colour)
        {
            for (int y = y0; y < y1 && y < height; ++y)
                for (int x = x0; x < x1 && x < width; ++x)
                    pixels[static_cast<size_t>(y) * width + x] = colour;
        }
        void Frame(uint16_t colour)
        {
            Fill(0, 0, width, 1, colour);
            Fill(0, height - 1, width, height, colour);
            Fill(0, 0, 1, height, colour);
            Fill(width - 1, 0, width, height, colour);
        }
        int width, height;
        std::vector<uint16_t> pixels;
    };

    void Put(IdxMulPair& gumps, int id, const Picture& p)
    {
        gumps.Set(id, GumpArt(p.width, p.height, p.pixels), GumpExtra(p.width, p.height));
    }

    // A compact bar: a stone plate with three dark slots where the fills go; grey, so a hue shows.
    Picture CompactBar(uint16_t plate, uint16_t rim)
    {
        Picture bar(kCompactBarWidth, kCompactBarHeight, plate);
        bar.Frame(rim);
        bar.Fill(4, 4, 28, kCompactBarHeight - 4, rim);
        return bar;
    }

} // namespace

void AddStatusBarArt(IdxMulPair& gumps)
{
    const uint16_t stone = Rgb(18, 18, 18), rim = Rgb(6, 6, 6);
    Put(gumps, 2051, CompactBar(stone, rim));
    Put(gumps, 2052, CompactBar(Rgb(20, 20, 20), rim));
    Put(gumps, 2055, CompactBar(Rgb(22, 10, 8), rim));
    Picture slot(kBarFillWidth, kBarFillHeight, Rgb(4, 4, 4));
    slot.Frame(Rgb(10, 10, 10));
    Put(gumps, 2053, slot);
    Put(gumps, 40, slot);
    const struct {
        int id;
        uint16_t colour;
    } fills[]
        = { { 2054, Rgb(6, 10, 28) }, { 2056, Rgb(4, 24, 6) }, { 2057, Rgb(28, 26, 4) }, { 41, Rgb(24, 24, 24) } };
    for (const auto& f : fills) {
        Picture fill(kBarFillWidth, kBarFillHeight, f.colour);
        fill.Fill(0, 0, kBarFillWidth, 2, Rgb(30, 30, 30));
        Put(gumps, f.id, fill);
    }
    for (int id : { 2437, 2092 }) {
        Picture mark(10, 10, id == 2092 ? Rgb(26, 21, 8) : Rgb(20, 8, 8));
        mark.Frame(rim);
        Put(gumps, id, mark);
    }
    Picture window(kExpandedStatusWidth, kExpandedStatusHeight, Rgb(27, 25, 19));
    window.Frame(Rgb(6, 4, 2));
    window.Fill(36, 64, 400, 66, Rgb(12, 8, 4));
    Put(gumps, 10860, window);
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
