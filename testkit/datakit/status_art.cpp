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

} // namespace datakit
