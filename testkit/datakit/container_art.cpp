#include "testkit/datakit/container_art.h"

#include <algorithm>
#include <cmath>

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    // Leather: a warm brown that darkens toward the edges, with a faint grain.
    uint16_t Leather(double shade, int x, int y)
    {
        const double grain = ((x * 7 + y * 13) % 5) * 0.02;
        const double k = std::clamp(shade + grain, 0.3, 1.2);
        return Rgb5(static_cast<int>(19 * k), static_cast<int>(11 * k), static_cast<int>(5 * k));
    }

    // The backpack window: a rounded leather sack with a flap, stitched round the opening where the
    // items lie, and a brass clasp where the minimise button sits.
    Canvas BackpackWindow()
    {
        Canvas p(kBackpackWindowWidth, kBackpackWindowHeight);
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
                    p.Set(x, y, Rgb5(26, 22, 14));
            }
        // The flap over the top.
        for (int y = 6; y < 50; ++y)
            for (int x = 60; x < 170; ++x) {
                const double dx = (x - 115) / 55.0;
                if (y < 50 - static_cast<int>(20 * dx * dx))
                    p.Set(x, y, Leather(0.95 - (y - 6) * 0.004, x, y));
            }
        // The clasp: the minimise button's place.
        p.Fill(103, 161, 124, 181, Rgb5(26, 21, 8));
        p.OutlineBox(103, 161, 124, 181, Rgb5(12, 9, 3));
        p.Fill(110, 167, 117, 175, Rgb5(14, 11, 4));
        return p;
    }

    // The minimised backpack: a small sack.
    Canvas BackpackIcon()
    {
        Canvas p(44, 36);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double dx = (x - 22) / 21.0, dy = (y - 19) / 16.0;
                const double d = dx * dx + dy * dy;
                if (d <= 1)
                    p.Set(x, y, Leather(1.0 - d * 0.4, x, y));
            }
        p.Fill(19, 28, 25, 33, Rgb5(26, 21, 8));
        return p;
    }

    // The wooden box window: planks with a dark inside where the items lie ((16, 51)-(184, 124)).
    Canvas BoxWindow()
    {
        Canvas p(kBoxWindowWidth, kBoxWindowHeight);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int plank = y / 14;
                const int level = 15 + (plank % 2) * 2 + ((x * 3 + plank * 11) % 17 == 0 ? -3 : 0);
                p.Set(x, y, Rgb5(level, level * 2 / 3, level / 3));
            }
        p.Outline(0, Rgb5(5, 3, 1));
        p.Outline(1, Rgb5(9, 6, 3));
        p.Fill(12, 46, 188, 130, Rgb5(6, 4, 2));
        p.Fill(14, 48, 186, 128, Rgb5(9, 6, 3));
        // The lid's brass corners.
        for (int cx : { 4, p.width - 14 })
            for (int cy : { 4, p.height - 14 })
                p.Fill(cx, cy, cx + 10, cy + 10, Rgb5(24, 19, 7));
        return p;
    }

    // The window of a container without art of its own: a plain grey chest.
    Canvas PlainWindow()
    {
        Canvas p(140, 210, Rgb5(14, 14, 15));
        p.Outline(0, Rgb5(6, 6, 7));
        p.Fill(18, 83, 126, 198, Rgb5(8, 8, 9));
        return p;
    }

    // The plain window's flicker: two states of a small lamp.
    Canvas Flicker(bool bright)
    {
        Canvas p(12, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x) {
                const double dx = (x - 5.5) / 5.5, dy = (y - 9) / 7.0;
                if (dx * dx + dy * dy <= 1)
                    p.Set(x, y, bright ? Rgb5(31, 26, 10) : Rgb5(24, 16, 4));
            }
        return p;
    }

    // The amount window: parchment with the thumb's groove and room for the number.
    Canvas AmountWindow()
    {
        Canvas p(kAmountWindowWidth, kAmountWindowHeight, Rgb5(27, 25, 19));
        p.Outline(0, Rgb5(6, 4, 2));
        p.Outline(1, Rgb5(12, 8, 4));
        p.Fill(28, 22, 136, 25, Rgb5(12, 8, 4));
        p.Fill(26, 40, 90, 57, Rgb5(24, 22, 16));
        return p;
    }

    Canvas Thumb(bool hover)
    {
        Canvas p(10, 16, hover ? Rgb5(28, 23, 10) : Rgb5(24, 19, 7));
        p.Outline(0, Rgb5(10, 8, 3));
        return p;
    }

    Canvas OkButton(bool pressed)
    {
        Canvas p(40, 20, pressed ? Rgb5(10, 7, 3) : Rgb5(14, 10, 5));
        p.Outline(0, Rgb5(26, 21, 8));
        // "OK" in blocks.
        const uint16_t ink = Rgb5(30, 28, 14);
        p.OutlineBox(11, 5, 19, 15, ink);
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
    PutCanvas(gumps, 9, PlainWindow());
    PutCanvas(gumps, 60, BackpackWindow());
    PutCanvas(gumps, 67, BoxWindow());
    PutCanvas(gumps, 69, Flicker(false));
    PutCanvas(gumps, 70, Flicker(true));
    PutCanvas(gumps, 80, BackpackIcon());
    PutCanvas(gumps, 2140, AmountWindow());
    PutCanvas(gumps, 2117, Thumb(false));
    PutCanvas(gumps, 2118, Thumb(true));
    PutCanvas(gumps, 2141, OkButton(false));
    PutCanvas(gumps, 2142, OkButton(true));
}

} // namespace datakit
