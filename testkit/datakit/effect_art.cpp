/*
 * Paints the effect pictures from formulas that depend only on the frame or bolt number. The
 * static effects are overlapping discs on a Pixels canvas, which then becomes an art record; the
 * bolts and the snowflake go into gumps as plain pixel lists. AddEffectArt stores frames under
 * consecutive graphics, and the tile and animation data describe those runs, so their counts have
 * to agree.
 */
#include "testkit/datakit/effect_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datakit::effects {

namespace {

    // Channels are clamped because Explosion can pass a red of 33 in its first frame, which would
    // spill out of the five bits.
    uint16_t Rgb(int r, int g, int b)
    {
        return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
    }

    struct Pixels {
        Pixels(int w, int h)
            : width(w)
            , height(h)
            , px(static_cast<size_t>(w * h), 0)
        {
        }
        // Pixels outside the picture are dropped, so shapes may overhang its edges. Colour 0 means
        // unpainted, so a painted black becomes 1.
        void Put(int x, int y, uint16_t c)
        {
            if (x >= 0 && y >= 0 && x < width && y < height)
                px[static_cast<size_t>(y * width + x)] = c ? c : 1;
        }
        // A soft disc: full colour inside, fading to the rim colour at the edge.
        void Glow(double cx, double cy, double r, int red, int green, int blue)
        {
            for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
                for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x) {
                    // The distance is a fraction of the radius, so r must not be 0. Brightness
                    // falls from 1.0 at the centre to 0.4 at the rim: a red of 31 ends at 12.
                    // Later discs overwrite earlier ones without blending.
                    const double d = std::hypot(x - cx, y - cy) / r;
                    if (d > 1.0)
                        continue;
                    const double k = 1.0 - 0.6 * d;
                    Put(x, y,
                        Rgb(static_cast<int>(red * k + 0.5), static_cast<int>(green * k + 0.5),
                            static_cast<int>(blue * k + 0.5)));
                }
        }
        Bytes Art() const { return StaticArt(width, height, px); }
        int width, height;
        std::vector<uint16_t> px;
    };

    // A ball of fire with its head at the left and a tail that flickers by frame.
    Bytes Fireball(int frame)
    {
        Pixels p(40, 20);
        for (int i = 0; i < 22; ++i) {
            const double t = i / 22.0;
            // The swing grows with t, so the tail flickers while the head end stays put.
            const double wobble = std::sin(i * 0.9 + frame * 1.6) * 2.0 * t;
            p.Glow(10 + i * 1.2, 10 + wobble, 6.5 * (1.0 - t) + 1.0, 31, static_cast<int>(18 - 14 * t), 2);
        }
        // Drawn last so that the bright head covers the tail discs behind it.
        p.Glow(9, 10, 6, 31, 30, 16);
        return p.Art();
    }

    // A burst that grows and fades: rings of flame.
    Bytes Explosion(int frame, int frames, int size)
    {
        Pixels p(size, size);
        const double grow = (frame + 1.0) / frames;
        const double c = size / 2.0;
        // Growth stops once grow reaches 0.7, at frame 9 of 13 counting from 0. The ring's discs
        // sit at 0.55 r with radius 0.45 r, so they reach r and stay inside the picture.
        const double r = (size / 2.0 - 1) * std::min(1.0, 0.3 + grow);
        const double fade = 1.0 - 0.7 * grow;
        for (int k = 0; k < 8; ++k) {
            const double a = k * 0.785 + frame * 0.4;
            p.Glow(c + std::cos(a) * r * 0.55, c + std::sin(a) * r * 0.55, r * 0.45, static_cast<int>(31 * fade + 4),
                static_cast<int>(20 * fade), 2);
        }
        p.Glow(c, c, r * 0.5, 31, static_cast<int>(28 * fade), static_cast<int>(10 * fade));
        return p.Art();
    }

    // A column of fire standing on the cell, its flames at another height each frame.
    Bytes FireColumn(int frame)
    {
        Pixels p(30, 70);
        for (int i = 0; i < 12; ++i) {
            // Discs climb 5 rows at a time, each partly covering the one below. As 7 leaves 1
            // modulo 6, the height offset repeats after six frames.
            const double h = 66 - i * 5 - ((frame * 7 + i * 3) % 6);
            const double w = 10 - i * 0.6 + ((frame + i) % 3);
            p.Glow(15 + std::sin(i + frame) * 2, h, std::max(w, 2.0), 31, 8 + i * 2, 1);
        }
        return p.Art();
    }

    // A ring of little stars round the middle, turning with the frame.
    Bytes Sparkles(int frame)
    {
        Pixels p(56, 70);
        for (int k = 0; k < 7; ++k) {
            // 0.8976 is a seventh of a full turn, which spaces the seven stars evenly.
            const double a = k * 0.8976 + frame * 0.3;
            const double x = 28 + std::cos(a) * 22, y = 35 + std::sin(a) * 28;
            p.Glow(x, y, 3.5, 20, 28, 31);
            p.Put(static_cast<int>(x), static_cast<int>(y) - 5, Rgb(31, 31, 31));
            p.Put(static_cast<int>(x), static_cast<int>(y) + 5, Rgb(31, 31, 31));
            p.Put(static_cast<int>(x) - 5, static_cast<int>(y), Rgb(31, 31, 31));
            p.Put(static_cast<int>(x) + 5, static_cast<int>(y), Rgb(31, 31, 31));
        }
        return p.Art();
    }

    // A jagged bolt from the top to the bottom edge, a different path for each of the ten.
    std::vector<uint16_t> Bolt(int which, int w, int h)
    {
        std::vector<uint16_t> px(static_cast<size_t>(w * h), 0);
        auto put = [&](int x, int y, uint16_t c) {
            if (x >= 0 && y >= 0 && x < w && y < h)
                px[static_cast<size_t>(y * w + x)] = c;
        };
        int x = w / 2;
        // A fixed seed for each bolt makes its path repeatable; the unsigned arithmetic simply
        // wraps around.
        uint32_t seed = 2654435761u * static_cast<uint32_t>(which + 1);
        for (int y = 0; y < h; ++y) {
            seed = seed * 1103515245u + 12345u;
            // Every sixth row the bolt jumps by -4 to 4 columns. It is five pixels wide, so even
            // the largest jump leaves one column shared, and the clamp keeps room for the side
            // pixels.
            if (y % 6 == 0)
                x = std::clamp(x + static_cast<int>((seed >> 16) % 9) - 4, 3, w - 4);
            put(x, y, Rgb(31, 31, 31));
            put(x - 1, y, Rgb(24, 26, 31));
            put(x + 1, y, Rgb(24, 26, 31));
            put(x - 2, y, Rgb(12, 14, 28));
            put(x + 2, y, Rgb(12, 14, 28));
        }
        return px;
    }

} // namespace

void AddEffectArt(IdxMulPair& art)
{
    // Static pictures follow the 0x4000 land tiles in the art index.
    const auto statics = [&](int graphic, const Bytes& record) { art.Set(0x4000 + graphic, record); };
    for (int f = 0; f < kFireballFrames; ++f)
        statics(kFireball + f, Fireball(f));
    for (int f = 0; f < 13; ++f)
        statics(kLocationExplosion + f, Explosion(f, 13, 60));
    for (int f = 0; f < 9; ++f)
        statics(kMobileExplosion + f, Explosion(f, 9, 48));
    for (int f = 0; f < kFireColumnFrames; ++f)
        statics(kFireColumn + f, FireColumn(f));
    for (int f = 0; f < kSparkleFrames; ++f)
        statics(kSparkles + f, Sparkles(f));
}

void AddEffectTileData(TileDataBuilder& tiles)
{
    tiles.Static(kFireball) = { 0, 0, kFireballFrames, 0, 0, 0, 0, 0, "fireball" };
    tiles.Static(kLocationExplosion) = { 0, 0, 13, 0, 0, 0, 0, 0, "explosion" };
    tiles.Static(kMobileExplosion) = { 0, 0, 9, 0, 0, 0, 0, 0, "explosion" };
    // The count is 1 because the six frames are played from the animation data instead.
    tiles.Static(kFireColumn) = { 0, 0, 1, 0, 0, 0, 0, 0, "fire column" };
    tiles.Static(kSparkles) = { 0, 0, kSparkleFrames, 0, 0, 0, 0, 0, "sparkles" };
}

void AddEffectAnimData(AnimDataBuilder& animData)
{
    AnimDataSpec& fire = animData.Entry(kFireColumn);
    // Resetting the entry first clears any offsets set earlier beyond the six written here.
    fire = AnimDataSpec {};
    for (int i = 0; i < kFireColumnFrames; ++i)
        fire.offsets[i] = static_cast<int8_t>(i);
    fire.count = kFireColumnFrames;
    fire.interval = 2;
    fire.delay = 1;
}

void AddEffectGumpArt(IdxMulPair& gumps)
{
    constexpr int kBoltWidth = 40, kBoltHeight = 180;
    for (int i = 0; i < 10; ++i)
        gumps.Set(kFirstBolt + i, GumpArt(kBoltWidth, kBoltHeight, Bolt(i, kBoltWidth, kBoltHeight)),
            GumpExtra(kBoltWidth, kBoltHeight));
    const uint16_t w = Rgb(31, 31, 31), b = Rgb(20, 24, 31);
    const std::vector<uint16_t> flake { b, w, b, w, w, w, b, w, b };
    gumps.Set(kSnowArt, GumpArt(3, 3, flake), GumpExtra(3, 3));
    gumps.Set(kSnowPresenceArt, GumpArt(3, 3, flake), GumpExtra(3, 3));
}

} // namespace datakit::effects
