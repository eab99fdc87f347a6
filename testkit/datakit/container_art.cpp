#include "testkit/datakit/container_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datakit {

namespace {

    uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

    struct Picture {
        Picture(int w, int h, uint16_t fill = 0)
            : width(w)
            , height(h)
            , pixels(static_cast<size_t>(w) * h, fill)
        {
        }
        void Set(int x, int y, uint16_t colour)
        {
            if (x >= 0 && y >= 0 && x < width && y < height)
                pixels[static_cast<size_t>(y) * width + x] = colour;
        }
        void Fill(int x0, int y0, int x1, int y1, uint16_t colour)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    Set(x, y, colour);
        }
        void Frame(int x0, int y0, int x1, int y1, uint16_t colour)
        {
            Fill(x0, y0, x1, y0 + 1, colour);
            Fill(x0, y1 - 1, x1, y1, colour);
            Fill(x0, y0, x0 + 1, y1, colour);
            Fill(x1 - 1, y0, x1, y1, colour);
        }
        int width, height;
        std::vector<uint16_t> pixels;
    };

    void Put(IdxMulPair& gumps, int id, const Picture& p)
    {
        gumps.Set(id, GumpArt(p.width, p.height, p.pixels), GumpExtra(p.width, p.height));
    }

    // Leather: a warm brown that darkens toward the edges, with a faint grain.
    uint16_t Leather(double shade, int x, int y)
    {
        const double grain = ((x * 7 + y * 13) % 5) * 0.02;
        const double k = std::clamp(shade + grain, 0.3, 1.2);
        return Rgb(static_cast<int>(19 * k), static_cast<int>(11 * k), static_cast<int>(5 * k));
    }

    // The backpack window: a rounded leather sack with a flap, stitched round the opening where the
    // items lie, and a brass clasp where the minimise button sits.
    Picture BackpackWindow()
    {
        Picture p(kBackpackWindowWidth, kBackpackWindowHeight);
        const double cx = p.width / 2.0, cy = p.height / 2.0 + 6;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double dx = (x - cx) / (p.width / 2.0 - 1), dy = (y - cy) / (p.height / 2.0 - 6);
                const double d = dx * dx + dy * dy * 0.9;
                if (d > 1 || y < 4)
                    continue;
                p.Set(x, y, Leather(1.0 - d * 0.45, x, y));
            }
        // The opening: a darker hollow round the item area (44, 65)-(186, 159), stitched at its rim.
        for (int y = 58; y < 166; ++y)
            for (int x = 38; x < 192; ++x) {
                const double dx = (x - 115) / 77.0, dy = (y - 112) / 54.0;
                if (dx * dx + dy * dy <= 1)
                    p.Set(x, y, Leather(0.55, x, y));
                else if (dx * dx + dy * dy <= 1.08 && (x + y) % 4 < 2)
                    p.Set(x, y, Rgb(26, 22, 14));
            }
        // The flap over the top.
        for (int y = 6; y < 50; ++y)
            for (int x = 60; x < 170; ++x) {
                const double dx = (x - 115) / 55.0;
                if (y < 50 - static_cast<int>(20 * dx * dx))
                    p.Set(x, y, Leather(0.95 - (y - 6) * 0.004, x, y));
            }
        // The clasp: the minimise button's place.
        p.Fill(103, 161, 124, 181, Rgb(26, 21, 8));
        p.Frame(103, 161, 124, 181, Rgb(12, 9, 3));
        p.Fill(110, 167, 117, 175, Rgb(14, 11, 4));
        return p;
    }

    // The minimised backpack: a small sack.
    Picture BackpackIcon()
    {
        Picture p(44, 36);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double dx = (x - 22) / 21.0, dy = (y - 19) / 16.0;
                const double d = dx * dx + dy * dy;
                if (d <= 1)
                    p.Set(x, y, Leather(1.0 - d * 0.4, x, y));
            }
        p.Fill(19, 28, 25, 33, Rgb(26, 21, 8));
        return p;
    }

    // The wooden box window: planks with a dark inside where the items lie ((16, 51)-(184, 124)).
    Picture BoxWindow()
    {
        Picture p(kBoxWindowWidth, kBoxWindowHeight);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int plank = y / 14;
                const int level = 15 + (plank % 2) * 2 + ((x * 3 + plank * 11) % 17 == 0 ? -3 : 0);
                p.Set(x, y, Rgb(level, level * 2 / 3, level / 3));
            }
        p.Frame(0, 0, p.width, p.height, Rgb(5, 3, 1));
        p.Frame(1, 1, p.width - 1, p.height - 1, Rgb(9, 6, 3));
        p.Fill(12, 46, 188, 130, Rgb(6, 4, 2));
        p.Fill(14, 48, 186, 128, Rgb(9, 6, 3));
        // The lid's brass corners.
        for (int cx : { 4, p.width - 14 })
            for (int cy : { 4, p.height - 14 })
                p.Fill(cx, cy, cx + 10, cy + 10, Rgb(24, 19, 7));
        return p;
    }

    // The window of a container without art of its own: a plain grey chest.
    Picture PlainWindow()
    {
        Picture p(140, 210, Rgb(14, 14, 15));
        p.Frame(0, 0, p.width, p.height, Rgb(6, 6, 7));
        p.Fill(18, 83, 126, 198, Rgb(8, 8, 9));
        return p;
    }

    // The plain window's flicker: two states of a small lamp.
    Picture Flicker(bool bright)
    {
        Picture p(12, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x) {
                const double dx = (x - 5.5) / 5.5, dy = (y - 9) / 7.0;
                if (dx * dx + dy * dy <= 1)
                    p.Set(x, y, bright ? Rgb(31, 26, 10) : Rgb(24, 16, 4));
            }
        return p;
    }

    // The amount window: parchment with the thumb's groove and room for the number.
    Picture AmountWindow()
    {
        Picture p(kAmountWindowWidth, kAmountWindowHeight, Rgb(27, 25, 19));
        p.Frame(0, 0, p.width, p.height, Rgb(6, 4, 2));
        p.Frame(1, 1, p.width - 1, p.height - 1, Rgb(12, 8, 4));
        p.Fill(28, 22, 136, 25, Rgb(12, 8, 4));
        p.Fill(26, 40, 90, 57, Rgb(24, 22, 16));
        return p;
    }

    Picture Thumb(bool hover)
    {
        Picture p(10, 16, hover ? Rgb(28, 23, 10) : Rgb(24, 19, 7));
        p.Frame(0, 0, p.width, p.height, Rgb(10, 8, 3));
        return p;
    }

    Picture OkButton(bool pressed)
    {
        Picture p(40, 20, pressed ? Rgb(10, 7, 3) : Rgb(14, 10, 5));
        p.Frame(0, 0, p.width, p.height, Rgb(26, 21, 8));
        // "OK" in blocks.
        const uint16_t ink = Rgb(30, 28, 14);
        p.Frame(11, 5, 19, 15, ink);
        p.Fill(22, 5, 24, 15, ink);
        for (int i = 0; i < 5; ++i) {
            p.Set(24 + i, 9 - i, ink);
            p.Set(24 + i, 10 + i, ink);
        }
        return p;
    }

} // namespace

void AddContainerArt(IdxMulPair& gumps)
{
    Put(gumps, 9, PlainWindow());
    Put(gumps, 60, BackpackWindow());
    Put(gumps, 67, BoxWindow());
    Put(gumps, 69, Flicker(false));
    Put(gumps, 70, Flicker(true));
    Put(gumps, 80, BackpackIcon());
    Put(gumps, 2140, AmountWindow());
    Put(gumps, 2117, Thumb(false));
    Put(gumps, 2118, Thumb(true));
    Put(gumps, 2141, OkButton(false));
    Put(gumps, 2142, OkButton(true));
}

} // namespace datakit
