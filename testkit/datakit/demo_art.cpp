/*
 * Draws the demo's art, textures, tile data, hues and light images in code, writes them as install
 * files, and paints houses, hills and trees onto a map. Static drawings collect their pixels in a
 * Picture, whose Art turns them into a record. The Add functions store records and table entries
 * under shared ids, so art, textures and tile data have to agree on each id. WriteDemoArtFiles
 * builds everything on its first call and writes the stored result on each call. PainterFor
 * connects the map painters to a FacetMapBuilder.
 */
#include "testkit/datakit/demo_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "testkit/datakit/cursor_art.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/datakit/spellbook_art.h"

namespace datakit::demo {

namespace {

    // Packs three 5-bit channels as RGB555, red in bits 10 to 14, green in 5 to 9, blue in 0 to 4;
    // bit 15 stays clear. The clamp keeps an overbright channel from spilling into its neighbour,
    // so Rgb(40, 0, 0) gives 0x7C00, the same as Rgb(31, 0, 0).
    uint16_t Rgb(int r, int g, int b)
    {
        return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
    }

    // Scales a colour's channels by k (1 = as it is).
    uint16_t Shade(uint16_t c, double k)
    {
        const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
        // Adding 0.5 rounds to the nearest level, which holds for k of 0 and up. Factors above 1
        // are allowed because Rgb clamps: a channel of 20 times 1.25 becomes 25, while 30 times
        // 1.1 gives 33 and is held at 31.
        return Rgb(static_cast<int>(r * k + 0.5), static_cast<int>(g * k + 0.5), static_cast<int>(b * k + 0.5));
    }

    // A small hash noise in [0, 1) for texture.
    double Noise(int x, int y, int seed)
    {
        // Unsigned arithmetic wraps by definition, so large products are harmless here. The result
        // depends on nothing but the position and the seed, which makes each run draw the same
        // pixels; a different seed gives an unrelated pattern at the same position.
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
            + static_cast<uint32_t>(seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // The low 16 bits divided by 65536 give at most 65535 / 65536, so the result never reaches
        // 1.
        return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
    }

    // A static art picture: `w` x `h` pixels, 0 transparent. The cell's diamond fills the bottom 44
    // rows round the middle column, as the world places static art.
    class Picture {
    public:
        // Starts fully transparent, so a drawing function puts only the pixels of its shape. Both
        // sizes must be positive.
        Picture(int w, int h)
            : w_(w)
            , h_(h)
            , px_(static_cast<size_t>(w * h), 0)
        {
        }
        int W() const { return w_; }
        int H() const { return h_; }
        void Put(int x, int y, uint16_t c)
        {
            // Pixels outside the picture are dropped, which lets shapes overshoot: the fountain's
            // basin reaches from x = -6 to 51 in a picture 44 wide. Without the x test such a
            // pixel would land in a neighbouring row. Black is stored as 1, since 0 means
            // transparent; Put therefore cannot erase a pixel.
            if (x >= 0 && y >= 0 && x < w_ && y < h_)
                px_[static_cast<size_t>(y * w_ + x)] = c ? c : 1;
        }
        uint16_t Get(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < w_ && y < h_ ? px_[static_cast<size_t>(y * w_ + x)] : 0;
        }
        // The diamond's top corner.
        int DiamondTop() const { return h_ - 44; }
        int Centre() const { return w_ / 2; }
        // Fills the diamond of a cell raised by `lift` rows, colour by position inside it (u along
        // x, v along y, both 0..1).
        void Diamond(int lift, const std::function<uint16_t(double u, double v, int x, int y)>& colour, int inset = 0)
        {
            // A higher lift moves the diamond up the picture, so the picture needs at least 44 +
            // lift rows to show it whole.
            const int top = DiamondTop() - lift;
            for (int row = inset; row < 44 - inset; ++row) {
                // Half the row's width: 1 in row 0, 22 in rows 21 and 22, and 1 again in row 43,
                // which gives rows of 2 to 44 pixels, the same shape as land art.
                const int half = row < 22 ? row + 1 : 44 - row;
                for (int dx = -half + inset; dx < half - inset; ++dx) {
                    // u grows toward the lower right and v toward the lower left, in steps of
                    // 1/44. The top row has (0, 1/44) and (1/44, 0), the bottom row (43/44, 1) and
                    // (1, 43/44). Both ends are reached, so a pattern that multiplies u or v must
                    // cope with exactly 1.
                    const double u = (row + dx + 1) / 44.0;
                    const double v = (row - dx) / 44.0;
                    Put(Centre() + dx, top + row, colour(u, v, Centre() + dx, top + row));
                }
            }
        }
        Bytes Art() const { return StaticArt(w_, h_, px_); }
        Bytes Land() const
        {
            return LandArtFrom([&](int x, int y) { return Get(x, y); });
        }

    private:
        int w_;
        int h_;
        // Row by row, w_ x h_ entries, the layout StaticArt takes.
        std::vector<uint16_t> px_;
    };

    // ---- Land -----------------------------------------------------------------------------------------

    uint16_t GrassColour(int x, int y)
    {
        const double n = Noise(x, y, 1);
        // Halving x gives two neighbouring pixels the same noise, so about one pair in seven
        // becomes a short bright dash, 25 percent lighter than the grass round it.
        const double blade = Noise(x / 2, y, 7) > 0.85 ? 1.25 : 1.0;
        return Shade(Rgb(6, 17 + static_cast<int>(n * 4), 5), (0.85 + 0.2 * n) * blade);
    }

    uint16_t DirtColour(int x, int y)
    {
        const double n = Noise(x, y, 2);
        // Dividing both coordinates by 3 gives blocks of 3 x 3 pixels one noise value; about a
        // tenth of the blocks turn grey, like small stones in the brown.
        const uint16_t base = Noise(x / 3, y / 3, 9) > 0.9 ? Rgb(14, 13, 11) : Rgb(18, 13, 8);
        return Shade(base, 0.8 + 0.3 * n);
    }

    uint16_t SandColour(int x, int y) { return Shade(Rgb(27, 24, 16), 0.88 + 0.14 * Noise(x, y, 3)); }

    uint16_t WaterColour(int x, int y)
    {
        // Slanted bands of light: the sine repeats about every 14 pixels along x and, because y
        // counts double, every 7 rows. The factor below runs from 0.8 in a trough to just under
        // 1.1 on a crest.
        const double wave = 0.5 + 0.5 * std::sin((x + 2 * y) * 0.45);
        return Shade(Rgb(4, 10, 24), 0.8 + 0.25 * wave + 0.05 * Noise(x, y, 4));
    }

    Bytes LandTile(uint16_t (*colour)(int, int))
    {
        // Takes the same colour functions as Texture, so the flat tile and the stretched texture
        // of one kind of ground share their pattern.
        return LandArtFrom([&](int x, int y) { return colour(x, y); });
    }

    // Textures are drawn darkened by the land's vertex light, 5 of 32 on flat ground; they are made that
    // much brighter, so that flat textured land matches the flat land art beside it.
    Bytes Texture(uint16_t (*colour)(int, int))
    {
        // The factor 32 / 27 undoes the loss of 5 parts in 32: a level of 20 is stored as 24, and
        // 24 x 27 / 32 comes back to about 20. Levels above 26 hit the limit of 31 and come out a
        // little darker. The 64 x 64 pixels of two bytes make the 8192 bytes of a record.
        ByteWriter out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                out.U16(Shade(colour(x, y), 32.0 / 27.0));
        return out.Take();
    }

    // ---- Buildings ------------------------------------------------------------------------------------

    constexpr int kWallRise = 80; // 20 z

    uint16_t StoneColour(int x, int y, int course, double light)
    {
        // Every tenth course is a line of mortar, and upright joints come every 11 pixels. Each
        // band of ten courses shifts its joints by 5, so they do not line up: courses 0 to 9 have
        // them at x = 0, 11 and 22, courses 10 to 19 at x = 6 and 17.
        const bool mortar = course % 10 == 0 || ((x + (course / 10) * 5) % 11 == 0);
        const uint16_t base = mortar ? Rgb(11, 10, 9) : Rgb(21, 19, 16);
        return Shade(base, light * (0.9 + 0.15 * Noise(x, y, 5)));
    }

    // A wall along the north edge (north = true) or the west edge of the cell.
    Bytes Wall(bool north)
    {
        Picture p(44, 44 + kWallRise);
        const int top = p.DiamondTop();
        for (int i = 0; i < 22; ++i) {
            // Step i walks from the diamond's top corner down one of its upper edges: the north
            // wall covers columns 22 to 43, the west wall columns 21 down to 0. The two meet at
            // the top corner without sharing a column.
            const int x = north ? 22 + i : 21 - i;
            const int base = top + i + (north ? 0 : 0);
            // The west wall is darker than the north wall, so the corner between them can be seen.
            const double light = north ? 1.0 : 0.72;
            for (int k = 0; k < kWallRise; ++k) {
                const int y = base - k;
                p.Put(x, y, StoneColour(i, y, k + i, light));
            }
            // The cap: a lighter band along the top.
            for (int k = kWallRise; k < kWallRise + 3; ++k)
                p.Put(x, base - k, Shade(Rgb(24, 22, 19), light + 0.1));
        }
        return p.Art();
    }

    Bytes WallPost()
    {
        // The post straddles the diamond's top corner, where the cell's north and west edges meet.
        // Its four extra rows make room for a top three rows above kWallRise, level with the
        // walls' cap.
        Picture p(44, 44 + kWallRise + 4);
        const int top = p.DiamondTop();
        // The foot runs 4 rows past the top corner, so it also covers the ends of the walls that
        // meet there.
        for (int x = 18; x < 26; ++x)
            for (int y = top - kWallRise - 3; y < top + 4; ++y)
                p.Put(x, y, Shade(Rgb(23, 21, 18), x < 22 ? 1.0 : 0.75));
        return p.Art();
    }

    Bytes Floor()
    {
        Picture p(44, 44);
        p.Diamond(0, [](double u, double, int x, int y) {
            // Eight planks across u, alternating between two browns; u = 1 gives plank 8, which is
            // even and takes the lighter one.
            const int plank = static_cast<int>(u * 8);
            // The dark seam falls at the start of each plank. One step of u adds about 1.8 to u *
            // 80, so just one step per plank lands on a multiple of ten and the seam stays one
            // step wide.
            const bool seam = static_cast<int>(u * 80) % 10 == 0;
            const uint16_t base = plank % 2 ? Rgb(20, 13, 7) : Rgb(22, 15, 8);
            return Shade(seam ? Rgb(10, 6, 3) : base, 0.9 + 0.15 * Noise(x, y, 6));
        });
        return p.Art();
    }

    // A flat tile of dressed stone.
    Bytes StoneTile(uint16_t colour)
    {
        Picture p(44, 44);
        p.Diamond(0, [colour](double u, double v, int x, int y) {
            // Joints fall at each quarter of u and v, which cuts the tile into 4 x 4 stones. A
            // step of 1/44 adds about 1.4 to u * 60, so a joint is one step wide.
            const bool joint = static_cast<int>(u * 60) % 15 == 0 || static_cast<int>(v * 60) % 15 == 0;
            return Shade(joint ? Rgb(8, 8, 8) : colour, 0.9 + 0.15 * Noise(x, y, 11));
        });
        return p.Art();
    }

    // A wooden door along the west edge of the cell.
    Bytes Door()
    {
        Picture p(44, 44 + kWallRise);
        const int top = p.DiamondTop();
        for (int i = 0; i < 22; ++i)
            for (int k = 0; k < kWallRise - 8; ++k) {
                // Follows the same edge as the west wall but stops 8 rows lower, at 72 pixels or
                // 18 z. The dark lines at i = 0, 7, 14 and 21 split it into three boards.
                const int y = top + i - k;
                p.Put(21 - i, y, Shade(i % 7 == 0 ? Rgb(10, 6, 3) : Rgb(19, 11, 5), 0.8 + 0.1 * Noise(i, y, 12)));
            }
        return p.Art();
    }

    // A stone step 5 z high.
    Bytes StairStep()
    {
        Picture p(44, 44 + 20);
        // The dark lower diamond has to come first: the light one, raised by 20 rows, then covers
        // most of it and leaves the lower edge visible as the step's shaded front. At four pixels
        // per z, 20 rows match the height of 5 in the tile data.
        p.Diamond(0, [](double, double, int, int) { return Rgb(10, 10, 9); });
        p.Diamond(20, [](double, double, int x, int y) { return Shade(Rgb(21, 20, 18), 0.9 + 0.1 * Noise(x, y, 13)); });
        return p.Art();
    }

    Bytes Roof(bool ridge)
    {
        Picture p(44, 50);
        // The slab's edge below the tiles.
        p.Diamond(0, [](double, double, int, int) { return Rgb(12, 5, 3); });
        // Raising the tiles by 5 rows leaves the dark diamond showing as a thin edge under them.
        // The 50 rows of the picture hold the 44 of the diamond, this lift and one spare row.
        p.Diamond(5, [&](double u, double v, int x, int y) {
            // u + v depends only on the picture's row, so the tile lines run level across it,
            // about 18 of them. In the same way u - v depends only on the column, so the scallops
            // run straight down.
            const double row = (u + v) * 9;
            const double scallop = std::abs(std::sin(u * 30 - v * 30));
            const bool line = row - std::floor(row) < 0.18;
            // Tiles are lightest along the upper right edge, where v is 0, and darken toward the
            // lower left. Ridge pieces start from a higher level, which sets the inner rings of a
            // roof off from its eaves.
            const double light = (ridge ? 1.05 : 0.9) * (0.85 + 0.25 * (1 - v)) * (0.9 + 0.1 * scallop);
            return Shade(line ? Rgb(14, 5, 3) : Rgb(24, 9, 5), light * (0.95 + 0.1 * Noise(x, y, 8)));
        });
        return p.Art();
    }

    // ---- Nature ---------------------------------------------------------------------------------------

    Bytes TreeTrunk()
    {
        Picture p(44, 22 + 44);
        // The cell's centre lies 22 rows above the bottom of the picture; the trunk stands there
        // and rises 42 rows.
        const int base = p.H() - 22;
        for (int y = base - 42; y <= base; ++y) {
            // The last rows widen toward the ground: by 1 pixel on each side from y = base - 4, by
            // 2 from base - 2 and by 3 at the base, so 7 pixels of trunk become 13.
            const int flare = y > base - 6 ? (y - (base - 6)) / 2 : 0;
            for (int x = 19 - flare; x <= 25 + flare; ++x) {
                const double light = x < 22 ? 1.0 : 0.7;
                const bool bark = Noise(x, y / 3, 11) > 0.75;
                p.Put(x, y, Shade(bark ? Rgb(9, 6, 3) : Rgb(15, 10, 5), light));
            }
        }
        return p.Art();
    }

    Bytes TreeLeaves()
    {
        Picture p(72, 22 + 100);
        // The crown's middle is 66 rows above the cell's centre. Its lower clumps reach down to
        // about 39 rows above it, while the trunk rises to 42, so the two pictures overlap when
        // PaintTree puts them on one cell.
        const double cx = 36, cy = p.H() - 22 - 66;
        for (int y = 0; y < p.H(); ++y) {
            for (int x = 0; x < p.W(); ++x) {
                // Any start above 1 works: it means outside every clump, and the test below then
                // skips the pixel.
                double best = 2;
                // Three overlapping clumps make the crown.
                const double clumps[3][3] = { { cx, cy, 30 }, { cx - 14, cy + 12, 18 }, { cx + 14, cy + 10, 19 } };
                double shade = 0;
                for (const auto& c : clumps) {
                    const double dx = (x - c[0]) / c[2], dy = (y - c[1]) / (c[2] * 0.85);
                    // Squared distance scaled to the clump's size, 1 on its outline; the factor
                    // 0.85 makes clumps wider than tall. The clump with the smallest value decides
                    // the shade, so each keeps its own light from the upper left.
                    const double d = dx * dx + dy * dy;
                    if (d < best) {
                        best = d;
                        shade = 1.1 - 0.45 * (dx + dy + 1) * 0.5;
                    }
                }
                const double edge = Noise(x, y, 12) * 0.25;
                // Noise takes up to a quarter off the limit, which frays the outline into leaves
                // where a plain ellipse would have a smooth rim.
                if (best > 1 - edge)
                    continue;
                const double n = Noise(x / 2, y / 2, 13);
                p.Put(x, y,
                    Shade(n > 0.8 ? Rgb(4, 11, 3) : Rgb(5, 16 + static_cast<int>(n * 5), 4),
                        std::clamp(shade, 0.5, 1.2)));
            }
        }
        return p.Art();
    }

    Bytes Rock()
    {
        Picture p(32, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const double dx = (x - 16) / 15.0, dy = (y - 15) / 9.0;
                // The ellipse would reach row 24; cutting it after row 22 gives the rock a flat
                // foot.
                if (dx * dx + dy * dy > 1 || y > 22)
                    continue;
                p.Put(x, y, Shade(Rgb(16, 16, 15), 1.15 - 0.35 * (dx + dy + 1) * 0.5 + 0.1 * Noise(x, y, 14)));
            }
        return p.Art();
    }

    // ---- Furniture and things -------------------------------------------------------------------------

    // A box of size (width along x, depth along y, height) standing `lift` pixels above the cell's
    // centre, drawn as three lit faces.
    void Box(Picture& p, int cx, int cy, int sx, int sy, int height, int lift, uint16_t colour)
    {
        // Corners of the top face relative to (cx, cy): +x goes right-down, +y goes left-down.
        for (int h = 0; h <= height; ++h) {
            // sx and sy are half sizes: the loops run from -sx to sx, and a size of 0 leaves a
            // single post. Points inside the box are skipped, and only the three faces turned to
            // the viewer are drawn.
            for (int a = -sx; a <= sx; ++a) {
                for (int b = -sy; b <= sy; ++b) {
                    const bool topFace = h == height;
                    const bool xFace = b == sy;
                    const bool yFace = a == sx;
                    if (!topFace && !xFace && !yFace)
                        continue;
                    // A step along x moves one pixel right and half a row down, a step along y one
                    // pixel left and half a row down. With cx = 22 and cy = 62, the point a = 6, b
                    // = -6 lands at x = 34, y = 62 before lift and height.
                    const int x = cx + a - b;
                    const int y = cy + (a + b) / 2 - lift - h;
                    // The top is lightest, then the left face, then the right. On the edge the two
                    // sides share, the left face's light wins because it is tested first.
                    const double light = topFace ? 1.1 : (xFace ? 0.85 : 0.65);
                    p.Put(x, y, Shade(colour, light));
                    // The second pixel makes a box of size 0 two pixels wide, which is how the
                    // chair and the table get their legs.
                    p.Put(x + 1, y, Shade(colour, light));
                }
            }
        }
    }

    Bytes Chair()
    {
        Picture p(44, 44 + 40);
        const int cx = 22, cy = p.H() - 22;
        const uint16_t wood = Rgb(19, 12, 6);
        for (int a : { -5, 5 })
            for (int b : { -5, 5 })
                Box(p, cx + a - b, cy + (a + b) / 2, 0, 0, 12, 0, Shade(wood, 0.8));
        // The legs go first and rise 12 rows; the seat is lifted by the same 12, so it rests on
        // them and covers their tops. Changing one number means changing the other, and the 14 of
        // the back rest, which is the seat's top.
        Box(p, cx, cy, 6, 6, 2, 12, wood);
        // The back rest on the north side, facing the sitter who looks south.
        for (int h = 0; h < 22; ++h)
            for (int a = -6; a <= 6; ++a) {
                // The same projection as in Box, with b fixed at -6: the back rest stands on the
                // seat's north edge.
                const int x = cx + a + 6;
                const int y = cy + (a - 6) / 2 - 14 - h;
                // Four upright slats at a = -6, -2, 2 and 6, joined by a solid rail over the top
                // four rows.
                const bool slat = (a + 6) % 4 == 0 || h > 17;
                if (slat)
                    p.Put(x, y, Shade(wood, 1.0));
            }
        return p.Art();
    }

    Bytes Table()
    {
        Picture p(44, 44 + 30);
        const int cx = 22, cy = p.H() - 22;
        const uint16_t wood = Rgb(17, 10, 5);
        for (int a : { -8, 8 })
            for (int b : { -8, 8 })
                Box(p, cx + a - b, cy + (a + b) / 2, 0, 0, 16, 0, Shade(wood, 0.8));
        // The top is lifted by the legs' height of 16 and reaches 2 units past them on each side.
        Box(p, cx, cy, 10, 10, 2, 16, wood);
        return p.Art();
    }

    Bytes LampPost()
    {
        Picture p(24, 12 + 76);
        const int cx = 12, base = p.H() - 12;
        Box(p, cx, base, 3, 3, 3, 0, Rgb(8, 8, 9));
        // The pole runs two rows up into the lantern's place; the lantern is drawn after it and
        // covers them.
        for (int y = base - 64; y < base - 2; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                p.Put(x, y, Shade(Rgb(7, 7, 8), x == cx - 1 ? 1.3 : 0.9));
        // The lantern: a glowing pane in a dark frame with a cap.
        for (int y = base - 76; y < base - 62; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x) {
                const bool frame = x == cx - 5 || x == cx + 5 || y == base - 76 || y == base - 63 || x == cx;
                p.Put(x, y, frame ? Rgb(6, 5, 4) : Shade(Rgb(31, 27, 12), 0.9 + 0.1 * Noise(x, y, 15)));
            }
        for (int x = cx - 6; x <= cx + 6; ++x)
            p.Put(x, base - 77, Rgb(6, 5, 4));
        return p.Art();
    }

    Bytes Ingots()
    {
        Picture p(24, 14);
        Box(p, 12, 10, 6, 3, 4, 0, Rgb(28, 22, 6));
        return p.Art();
    }

    // A pile of gold coins: one, a few or a heap of small discs.
    Bytes Coins(int count)
    {
        Picture p(24, 16);
        for (int i = 0; i < count; ++i) {
            // Since 7 and 9 share no factor, nine coins in a row get nine different columns from 8
            // to 16: 8, 15, 13, 11 and so on. Each group of three lies one row higher, so the heap
            // grows upward.
            const int cx = 12 + ((i * 7) % 9) - 4, cy = 11 - i / 3;
            for (int y = -2; y <= 2; ++y)
                for (int x = -3; x <= 3; ++x)
                    if (x * x * 4 + y * y * 9 <= 36)
                        p.Put(cx + x, cy + y, Shade(Rgb(30, 24, 6), y < 0 ? 1.1 : 0.8));
        }
        return p.Art();
    }

    Bytes Backpack()
    {
        Picture p(22, 24);
        for (int y = 2; y < 24; ++y)
            for (int x = 2; x < 20; ++x) {
                const double dx = (x - 11) / 9.0, dy = (y - 14) / 10.0;
                if (dx * dx * 0.7 + dy * dy > 1)
                    continue;
                const bool seam = y == 9 || (x == 11 && y > 9);
                // Equal channels keep the pack pure grey, so a hue can colour all of it. The level
                // falls from 23 at the upper left to 16 at the lower right; seams have a fixed 10.
                const int level = seam ? 10 : 17 + static_cast<int>(5 * (1 - (dx + dy + 1) * 0.5));
                p.Put(x, y, Rgb(level, level, level));
            }
        for (int x = 6; x < 16; ++x)
            p.Put(x, 2 + std::abs(x - 11) / 2, Rgb(12, 12, 12));
        return p.Art();
    }

    Bytes WoodenBox()
    {
        Picture p(24, 20);
        for (int y = 4; y < 20; ++y)
            for (int x = 1; x < 23; ++x) {
                const bool rim = y == 4 || y == 19 || x == 1 || x == 22 || y == 9;
                const int level = rim ? 9 : 15 + ((x + y) % 7 == 0 ? -2 : 0);
                // Green is two thirds and blue one third of the level, which keeps one brown at
                // each brightness: level 15 gives (15, 10, 5) and the rim's 9 gives (9, 6, 3).
                p.Put(x, y, Rgb(level, level * 2 / 3, level / 3));
            }
        for (int x = 3; x < 21; ++x)
            p.Put(x, 3, Rgb(12, 8, 4));
        p.Put(11, 11, Rgb(26, 21, 8));
        p.Put(12, 11, Rgb(26, 21, 8));
        return p.Art();
    }

    Bytes Crystal()
    {
        Picture p(16, 26);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 16; ++x) {
                // Two triangles meet at the widest point: the half width grows from 0 to 7 over
                // rows 0 to 8, is 8 at row 9, and shrinks back to 0 at row 25.
                const int half = y < 9 ? y * 8 / 9 : (25 - y) * 8 / 16;
                if (std::abs(x - 8) > half)
                    continue;
                const double light = x < 8 ? 1.2 : 0.8;
                p.Put(x, y, Shade(Rgb(8, 26, 30), light * (0.9 + 0.2 * Noise(x, y, 16))));
            }
        return p.Art();
    }

    // A wooden tub (brown, kept under a partial hue) full of grey dye (taking the hue).
    Bytes DyeTub()
    {
        Picture p(24, 22);
        for (int y = 4; y < 22; ++y)
            for (int x = 1; x < 23; ++x) {
                const double dx = (x - 11.5) / 11.0;
                // Cuts the two lower corners so that the tub looks round.
                if (y > 18 && std::abs(dx) > 0.8)
                    continue;
                const bool stave = x % 5 == 0;
                p.Put(x, y, Shade(Rgb(17, 10, 5), (stave ? 0.75 : 1.0) * (0.9 + 0.2 * Noise(x, y, 21))));
            }
        // The dye is drawn over the tub and hides the upper ends of its staves. Its three channels
        // have to stay equal: the tile data marks the tub as partial hue, and a tinted pixel would
        // count as wood and keep its colour.
        for (int y = 1; y < 8; ++y)
            for (int x = 2; x < 22; ++x) {
                const double dx = (x - 11.5) / 10.0, dy = (y - 4.0) / 3.2;
                if (dx * dx + dy * dy <= 1) {
                    const int level = 20 + static_cast<int>(6 * (1 - dx * dx - dy * dy));
                    p.Put(x, y, Rgb(level, level, level));
                }
            }
        return p.Art();
    }

    // A standing mirror: a wooden frame round silver glass.
    // A closed book bound in red leather, with brass corners.
    Bytes Spellbook()
    {
        Picture p(20, 16);
        for (int y = 2; y < 16; ++y)
            for (int x = 1; x < 19; ++x) {
                const bool edge = y >= 13 || x <= 2;
                const bool corner = (x < 5 || x > 15) && (y < 5 || y > 12);
                const uint16_t leather = Shade(Rgb(20, 4, 4), 0.85 + 0.3 * (20 - x) / 20.0);
                // The order of the tests matters: the corners overlap the page edges, and brass
                // has to win there. The leather grows darker from the spine on the left to the
                // right side.
                p.Put(x, y, corner ? Rgb(26, 21, 8) : edge ? Rgb(27, 25, 19) : leather);
            }
        return p.Art();
    }

    Bytes Mirror()
    {
        Picture p(20, 46);
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool frame = x < 2 || x > 17 || y < 2 || (y > 33 && y < 36);
                // Below the glass stand two legs 3 pixels wide, joined by a solid bar in the last
                // three rows; the gap between the legs stays transparent.
                const bool foot = y >= 36 && (x < 3 || x > 16 || (y > 42));
                if (y >= 36 && !foot)
                    continue;
                if (frame || foot)
                    p.Put(x, y, Shade(Rgb(15, 9, 4), 0.9 + 0.2 * Noise(x, y, 22)));
                else
                    p.Put(x, y, Shade(Rgb(20, 23, 26), 0.85 + 0.3 * (x + 34 - y) / 50.0));
            }
        return p.Art();
    }

    Bytes Fountain(int frame)
    {
        Picture p(44, 44 + 20);
        const int cx = 22, cy = p.H() - 22;
        Box(p, cx, cy, 14, 14, 8, 0, Rgb(18, 18, 17));
        for (int a = -12; a <= 12; ++a)
            for (int b = -12; b <= 12; ++b) {
                // Rings spread outward as the frame number grows. Each frame shifts the wave by
                // 1.5 radians, so the step after frame 3 would be at 6.0, close to a full turn of
                // 6.28, and the four frames loop almost without a jump.
                const double ripple = 0.5 + 0.5 * std::sin((a * a + b * b) * 0.12 - frame * 1.5);
                // The water lies one row above the basin's top at 8, and its half size of 12
                // against 14 leaves a stone rim of 2 units.
                const int x = cx + a - b, y = cy + (a + b) / 2 - 9;
                p.Put(x, y, Shade(Rgb(6, 14, 28), 0.8 + 0.35 * ripple));
                p.Put(x + 1, y, Shade(Rgb(6, 14, 28), 0.8 + 0.35 * ripple));
            }
        for (int y = cy - 24; y < cy - 9; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                p.Put(x, y, Shade(Rgb(14, 22, 30), 1.0 + 0.2 * std::sin(y + frame)));
        return p.Art();
    }

    // A rolled map: parchment with a red seal.
    Bytes MapScroll()
    {
        Picture p(20, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x)
                p.Put(x, y, (x < 2 || x > 17) ? Rgb(20, 17, 11) : Rgb(27, 25, 19));
        for (int y = 5; y < 9; ++y)
            for (int x = 8; x < 12; ++x)
                p.Put(x, y, Rgb(24, 4, 4));
        return p.Art();
    }

    // A closed book: a coloured cover round a band of pages.
    Bytes Book(uint16_t cover)
    {
        Picture p(18, 12);
        // Pages show in rows 4 to 7; the first two columns keep the cover's colour as the spine.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 18; ++x)
                p.Put(x, y, (y >= 4 && y < 8 && x > 1) ? Rgb(27, 26, 22) : cover);
        return p.Art();
    }

    // A notice board on two legs, with papers pinned to it.
    Bytes NoticeBoard()
    {
        Picture p(30, 44);
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 30; ++x) {
                // The legs are handled apart from the board, and the continue leaves the space
                // between them transparent.
                if (y >= 28) {
                    if (x < 4 || x > 25)
                        p.Put(x, y, Rgb(10, 6, 3));
                    continue;
                }
                const bool frame = x < 2 || x > 27 || y < 2 || y > 25;
                const bool paper = (x > 5 && x < 13 && y > 5 && y < 14) || (x > 16 && x < 24 && y > 9 && y < 20);
                p.Put(x, y, frame ? Rgb(10, 6, 3) : paper ? Rgb(28, 27, 22) : Rgb(21, 15, 8));
            }
        return p.Art();
    }

    // A post with a plank hanging from its arm.
    Bytes SignPost()
    {
        Picture p(26, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 26; ++x) {
                const bool post = x >= 2 && x < 6;
                const bool arm = y >= 4 && y < 7;
                const bool plank = y >= 10 && y < 24 && x >= 8 && x < 25;
                if (post || arm || plank)
                    p.Put(x, y, plank ? Rgb(20, 13, 6) : Rgb(11, 7, 3));
            }
        return p.Art();
    }

    // A small folded item for clothes lying about: a grey square with a fold.
    Bytes Folded(int w, int h)
    {
        Picture p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.Put(x, y, y == h / 2 ? Rgb(12, 12, 12) : Rgb(18, 18, 18));
        return p.Art();
    }

    // ---- Hues -----------------------------------------------------------------------------------------

    std::optional<std::array<int, 3>> SpecialHue(int record)
    {
        // Cases are record numbers as AddDemoHues counts them, from 0. A record listed here gets a
        // fixed base colour; the others return nothing and take theirs from the colour wheel.
        switch (record) {
        case 88: // innocent
        case 89:
            return std::array<int, 3> { 6, 14, 31 };
        case 62: // friend
        case 65:
            return std::array<int, 3> { 6, 29, 8 };
        case 945: // attackable
            return std::array<int, 3> { 22, 22, 22 };
        case 143: // criminal
            return std::array<int, 3> { 31, 18, 4 };
        case 33: // murderer
        case 37:
            return std::array<int, 3> { 31, 5, 4 };
        case 52:
        case 53: // the highlight
            return std::array<int, 3> { 31, 30, 8 };
        case 994: // greyed
            return std::array<int, 3> { 17, 17, 18 };
        case 7: // marked
            return std::array<int, 3> { 26, 8, 30 };
        case 367:
            return std::array<int, 3> { 8, 28, 28 };
        case 1174:
            return std::array<int, 3> { 20, 13, 6 };
        case 1001: // the skin of the demo's people
            return std::array<int, 3> { 29, 21, 15 };
        default:
            return std::nullopt;
        }
    }

} // namespace

void AddDemoArt(IdxMulPair& art)
{
    // Land tiles use entries 0 to 0x3FFF and statics follow from 0x4000. Reserving all 0x10000
    // entries gives the index its full length, with graphics that are not drawn left as entries
    // without a record.
    art.Reserve(0x10000);
    art.Set(0, LandArt(0));
    art.Set(2, LandArt(Rgb(12, 10, 6)));
    art.Set(kGrass, LandTile(GrassColour));
    art.Set(kDirt, LandTile(DirtColour));
    art.Set(kSand, LandTile(SandColour));
    art.Set(kWater, LandTile(WaterColour));
    // Adds the static offset, so callers pass plain graphic numbers: graphic 1 goes to entry
    // 0x4001.
    const auto statics = [&](uint16_t graphic, Bytes record) { art.Set(0x4000 + graphic, record); };
    // A single transparent pixel: a valid record that shows nothing.
    statics(1, StaticArt(1, 1, std::vector<uint16_t> { 0 }));
    statics(kWallNorth, Wall(true));
    statics(kWallWest, Wall(false));
    statics(kWallPost, WallPost());
    statics(kFloor, Floor());
    statics(kRoofLow, Roof(false));
    statics(kRoofHigh, Roof(true));
    statics(kFoundationTile, StoneTile(Rgb(15, 15, 14)));
    statics(kFloorMarkerTile, StoneTile(Rgb(24, 24, 24)));
    statics(kStoneFloor, StoneTile(Rgb(20, 18, 15)));
    statics(kDoorWest, Door());
    statics(kStairStep, StairStep());
    statics(kTreeTrunk, TreeTrunk());
    statics(kTreeLeaves, TreeLeaves());
    statics(kChairSouth, Chair());
    statics(kTable, Table());
    statics(kLampPost, LampPost());
    statics(kRock, Rock());
    statics(kIngots, Ingots());
    statics(kBackpack, Backpack());
    statics(kWoodenBox, WoodenBox());
    // Three graphics in a row for 1, 4 and 9 coins; the tile data loop over the piles relies on
    // the same order and count.
    statics(kCoins, Coins(1));
    statics(kCoins + 1, Coins(4));
    statics(kCoins + 2, Coins(9));
    statics(kCrystal, Crystal());
    statics(kDyeTub, DyeTub());
    statics(kMirror, Mirror());
    statics(kMapScroll, MapScroll());
    statics(kSpellbook, Spellbook());
    statics(kRedBook, Book(Rgb(22, 4, 4)));
    statics(kBlueBook, Book(Rgb(4, 8, 22)));
    statics(kBulletinBoard, NoticeBoard());
    statics(kSignPost, SignPost());
    // The four frames must be consecutive graphics, since the tile data marks kFountain to
    // kFountain + 3 as animated.
    for (int frame = 0; frame < 4; ++frame)
        statics(static_cast<uint16_t>(kFountain + frame), Fountain(frame));
    // Items to wear share one picture of folded cloth when they lie on the ground.
    for (uint16_t worn : { kShirt, kPants, kShoes, kHair, kSword, kHat, kRobe })
        statics(worn, Folded(14, 10));
    // These run last, so a graphic they set that is also set above ends up with their record.
    AddCursorArt(art);
    effects::AddEffectArt(art);
}

void AddDemoTextures(IdxMulPair& textures)
{
    // The ids must match the texture fields AddDemoTileData gives its land tiles; a land tile
    // naming an id not set here would have no texture.
    textures.Set(kGrassTexture, Texture(GrassColour));
    textures.Set(kWaterTexture, Texture(WaterColour));
    textures.Set(kDirtTexture, Texture(DirtColour));
}

void AddDemoTileData(TileDataBuilder& tiles)
{
    // Bits of the tile flags, combined with | below; a new one must be a single bit that is not
    // yet taken.
    constexpr uint32_t kBackground = 0x1, kTranslucent = 0x8, kWall = 0x10, kImpassable = 0x40, kWet = 0x80,
                       kSurface = 0x200, kStackable = 0x800, kFoliage = 0x20000, kPartialHue = 0x40000,
                       kContainer = 0x200000, kWearable = 0x400000, kLight = 0x800000, kAnimation = 0x1000000,
                       kMap = 0x100000, kRoof = 0x10000000;
    tiles.Land(kGrass) = { 0, kGrassTexture, "grass" };
    tiles.Land(kDirt) = { 0, kDirtTexture, "dirt" };
    // Sand has no texture of its own and borrows the one for dirt; its flat art is still sand.
    tiles.Land(kSand) = { 0, kDirtTexture, "sand" };
    tiles.Land(kWater) = { kWet | kImpassable, kWaterTexture, "water" };
    auto stat = [&](uint16_t graphic, uint32_t flags, uint8_t weight, uint8_t quality, uint16_t animation,
                    uint8_t height, const char* name) {
        StaticTileSpec& s = tiles.Static(graphic);
        // Clears the entry first, so that value, value2 and value3, which no caller passes, are
        // zero whatever it held before.
        s = StaticTileSpec {};
        s.flags = flags;
        s.weight = weight;
        s.quality = quality;
        s.animation = animation;
        s.height = height;
        s.name = name;
    };
    // A height of 20 z goes with the 80 pixels of kWallRise at four pixels per z; PaintHouse
    // starts its roof at the same 20. Change the three together.
    stat(kWallNorth, kWall | kImpassable, 255, 0, 0, 20, "stone wall");
    stat(kWallWest, kWall | kImpassable, 255, 0, 0, 20, "stone wall");
    stat(kWallPost, kWall | kImpassable, 255, 0, 0, 20, "stone post");
    stat(kFloor, kSurface | kBackground, 255, 0, 0, 0, "wooden floor");
    stat(kRoofLow, kRoof, 255, 0, 0, 3, "roof");
    stat(kRoofHigh, kRoof, 255, 0, 0, 3, "roof");
    stat(kFoundationTile, kSurface | kBackground, 255, 0, 0, 0, "foundation");
    stat(kFloorMarkerTile, kSurface | kBackground, 255, 0, 0, 0, "floor marker");
    stat(kStoneFloor, kSurface | kBackground, 255, 0, 0, 0, "stone floor");
    stat(kDoorWest, kWall | kImpassable, 255, 0, 0, 20, "door");
    stat(kStairStep, kSurface | kImpassable, 255, 0, 0, 5, "stair step");
    stat(kTreeTrunk, kImpassable, 255, 0, 0, 20, "tree");
    stat(kTreeLeaves, kFoliage, 255, 0, 0, 20, "leaves");
    stat(kChairSouth, 0, 20, 0, 0, 0, "chair");
    stat(kTable, kImpassable | kSurface, 30, 0, 0, 6, "table");
    stat(kLampPost, kLight | kImpassable, 255, 0, 0, 15, "lamp post");
    stat(kRock, kImpassable, 255, 0, 0, 4, "rock");
    stat(kIngots, kStackable, 1, 0, 0, 1, "ingot%s%");
    stat(kBackpack, kContainer, 3, 21, kBackpackAnim, 3, "backpack");
    stat(kWoodenBox, kContainer, 10, 0, 0, 6, "wooden box");
    for (int pile = 0; pile < 3; ++pile)
        stat(static_cast<uint16_t>(kCoins + pile), kStackable, 0, 0, 0, 1, "gold coin%s%");
    stat(kCrystal, kTranslucent, 2, 0, 0, 4, "crystal");
    stat(kDyeTub, kPartialHue, 10, 0, 0, 3, "dye tub");
    stat(kMirror, kImpassable, 20, 0, 0, 10, "mirror");
    stat(kMapScroll, kMap, 1, 0, 0, 1, "map");
    stat(kTradeContainer, kContainer, 0, 0, 0, 0, "trade container");
    stat(kVendorStock, kContainer, 0, 26, 0, 0, "vendor stock");
    stat(kSpellbook, 0, 3, 0, 0, 2, "spellbook");
    stat(kRedBook, 0, 1, 0, 0, 1, "book");
    stat(kBlueBook, 0, 1, 0, 0, 1, "book");
    stat(kBulletinBoard, kContainer | kImpassable, 255, 0, 0, 20, "bulletin board");
    stat(kSignPost, kImpassable, 255, 0, 0, 20, "sign");
    for (int frame = 0; frame < 4; ++frame)
        stat(static_cast<uint16_t>(kFountain + frame), kAnimation | kImpassable, 255, 0, 0, 5, "fountain");
    // Unlike the scenery above, these entries pass an animation id, which names the figure that
    // shows the item when worn, and each has a quality value of its own.
    stat(kShirt, kWearable | kPartialHue, 1, 5, kShirtAnim, 1, "shirt");
    stat(kPants, kWearable | kPartialHue, 1, 4, kPantsAnim, 1, "pants");
    stat(kShoes, kWearable | kPartialHue, 1, 3, kShoesAnim, 1, "shoes");
    stat(kHair, kWearable, 0, 11, kHairAnim, 1, "hair");
    stat(kSword, kWearable | kPartialHue, 6, 1, kSwordAnim, 1, "sword");
    stat(kHat, kWearable | kPartialHue, 1, 6, kHatAnim, 1, "hat");
    stat(kRobe, kWearable | kPartialHue, 2, 22, kRobeAnim, 1, "robe");
    stat(kHorseMount, kWearable, 0, 25, kHorseBody, 1, "horse");
    // The weapons of the ability table, so the combat ability book names them.
    AddWeaponTileData(tiles);
    effects::AddEffectTileData(tiles);
}

void AddDemoHues(HuesBuilder& hues)
{
    // 3000 records fill the file's 375 groups of 8 exactly.
    for (int i = 0; i < 3000; ++i) {
        HueSpec& h = hues.Hue(i);
        std::array<int, 3> base {};
        if (const auto special = SpecialHue(i)) {
            base = *special;
        } else {
            // Round the colour wheel, the saturation falling as the records go on.
            const double angle = (i * 47 % 360) * 3.14159265358979 / 180;
            // The division drops its remainder, so saturation falls in steps: 1.0 for records 0 to
            // 359, 0.9 for the next 360, down to 0.2 at the end.
            const double saturation = 1.0 - (i / 360) * 0.1;
            for (int c = 0; c < 3; ++c) {
                // The channels follow one cosine, each a third of a turn (2.094 radians) after the
                // last. Record 0 has v = 1, 0.25 and 0.25, hence the base red {31, 7, 7}. Lower
                // saturation lifts the weak channels toward 31, so late records are pale, not
                // dark.
                const double v = 0.5 + 0.5 * std::cos(angle - c * 2.0943951);
                base[static_cast<size_t>(c)] = static_cast<int>(31 * (1 - saturation + saturation * v));
            }
        }
        if (i == 350) {
            // The course map's land: its densest points (entry 0) olive, thinning to parchment.
            for (int k = 0; k < 32; ++k)
                h.colours[k] = Rgb(16 + k * 11 / 31, 18 + k * 7 / 31, 9 + k * 10 / 31);
            // The continue skips the common end of the loop, so start, end and name have to be set
            // here as well.
            h.start = h.colours[0];
            h.end = h.colours[31];
            h.name = "hue 350";
            continue;
        }
        for (int k = 0; k < 32; ++k) {
            // Dark to the base colour at three quarters, then toward white.
            const double t = k / 31.0;
            std::array<int, 3> c {};
            for (size_t j = 0; j < 3; ++j) {
                // The first entry is black and the last goes 60 percent of the way to white. For a
                // base channel of 6, entry 0 is 0, entry 23 is 6 and entry 31 is 6 + 25 x 0.6 =
                // 21.
                const double v = t < 0.75 ? base[j] * t / 0.75 : base[j] + (31 - base[j]) * (t - 0.75) / 0.25 * 0.6;
                c[j] = static_cast<int>(v + 0.5);
            }
            h.colours[k] = Rgb(c[0], c[1], c[2]);
        }
        h.start = h.colours[0];
        h.end = h.colours[31];
        h.name = "hue " + std::to_string(i);
    }
}

void AddDemoLights(IdxMulPair& lights)
{
    for (int id = 0; id < 100; ++id) {
        // Light 0 is the largest at 160 pixels; the others cycle through six sizes from 48 to 128,
        // so light 5 is 128 wide and light 6 is 48 again.
        const int size = id == 0 ? 160 : 48 + (id % 6) * 16;
        Bytes image(static_cast<size_t>(size * size));
        const double r = size / 2.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The 0.5 measures from the pixel's centre, which keeps an image of even size
                // symmetric.
                const double dx = (x + 0.5 - r) / r, dy = (y + 0.5 - r) / r;
                const double d = std::sqrt(dx * dx + dy * dy);
                // Intensity falls from about 30 in the middle to 0 at the rim. The test for d >= 1
                // also covers the corners, where 1 - d is negative and pow with a fractional
                // exponent would give no number.
                image[static_cast<size_t>(y * size + x)]
                    = static_cast<uint8_t>(d >= 1 ? 0 : static_cast<int>(30 * std::pow(1 - d, 1.1) + 0.5));
            }
        // The index extra must carry the same size as the image, because the record is bare
        // intensity bytes without a header.
        lights.Set(id, image, LightExtra(size, size));
    }
}

std::string DemoMobTypes()
{
    return "400 HUMAN 0\n401 HUMAN 0\n605 HUMAN 0\n606 HUMAN 0\n276 ANIMAL 0\n225 ANIMAL 0\n";
}

void WriteDemoArtFiles(const InstallFolder& folder)
{
    // Built once: the figures take a moment to draw and every scene of a test run writes the same.
    struct Files {
        IdxMulPair art, textures, anim, lights;
        Bytes tiles, hues;
    };
    // Initialised on the first call and kept until the program ends, so nothing in it may depend
    // on the folder passed in. The language makes this initialisation run once even when several
    // threads call at the same time.
    static const Files files = [] {
        Files f;
        AddDemoArt(f.art);
        AddDemoTextures(f.textures);
        AddFigureAnimations(f.anim);
        AddDemoLights(f.lights);
        TileDataBuilder tiles;
        AddDemoTileData(tiles);
        f.tiles = tiles.Build();
        HuesBuilder hues;
        AddDemoHues(hues);
        f.hues = hues.Build();
        return f;
    }();
    folder.WritePair("artidx.mul", "art.mul", files.art);
    folder.WritePair("texidx.mul", "texmaps.mul", files.textures);
    folder.WritePair("anim.idx", "anim.mul", files.anim);
    folder.Write("tiledata.mul", files.tiles);
    folder.Write("hues.mul", files.hues);
    folder.WritePair("lightidx.mul", "light.mul", files.lights);
    const std::string types = DemoMobTypes();
    folder.Write("mobtypes.txt", std::span(reinterpret_cast<const uint8_t*>(types.data()), types.size()));
}

MapPainter PainterFor(FacetMapBuilder& map)
{
    // Both functions hold a reference to the builder, so the painter must not be used after the
    // builder is gone.
    return { [&map](int x, int y, uint16_t tile, int8_t z) { map.SetCell(x, y, tile, z); },
        [&map](int x, int y, uint16_t graphic, int8_t z, uint16_t hue) { map.AddStatic(x, y, graphic, z, hue); } };
}

void PaintHouse(const MapPainter& map, int x0, int y0, int w, int h)
{
    // The south side leaves this one cell open as the doorway: x0 = 10 and w = 5 leave out x = 12.
    const int door = x0 + w / 2;
    for (int x = x0; x < x0 + w; ++x) {
        map.addStatic(x, y0, kWallNorth, 0, 0);
        // Wall art stands on a cell's north or west edge, so the south side is made of north walls
        // one row further down, and the east side of west walls one column further right. The
        // house thus needs w + 1 by h + 1 cells, and flat land at z 0, where its walls and floor
        // are placed.
        if (x != door)
            map.addStatic(x, y0 + h, kWallNorth, 0, 0);
    }
    for (int y = y0; y < y0 + h; ++y) {
        map.addStatic(x0, y, kWallWest, 0, 0);
        map.addStatic(x0 + w, y, kWallWest, 0, 0);
    }
    // Closes the south-east corner, where the last walls of both sides end and neither belongs to
    // this cell.
    map.addStatic(x0 + w, y0 + h, kWallPost, 0, 0);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            map.addStatic(x, y, kFloor, 0, 0);
            // The distance to the nearest outer cell, 0 along the eaves. Each ring inward is 4 z
            // higher, so the roof becomes a stepped pyramid: a 7 x 7 house rises from 20 at the
            // edge to 32 in the middle. The z must stay within 127, the limit of int8_t.
            const int ring = std::min({ x - x0, y - y0, x0 + w - 1 - x, y0 + h - 1 - y });
            map.addStatic(x, y, ring == 0 ? kRoofLow : kRoofHigh, static_cast<int8_t>(20 + 4 * ring), 0);
        }
}

void PaintHill(const MapPainter& map, int cx, int cy, int radius, int height)
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            // The distance as a share of the radius, which must be at least 1 because it divides
            // here. Cells at the radius or beyond are left as they were, so the hill is round
            // within its square.
            const double d = std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy))) / radius;
            if (d >= 1)
                continue;
            // Half a cosine wave, 1 at the top and 0 at the rim, level at both ends so the slope
            // blends into flat land. With height 20 and radius 4, a cell 2 away gets k = 0.5 and z
            // = 10. Cells inside become grass whatever they were.
            const double k = 0.5 + 0.5 * std::cos(d * 3.14159265358979);
            map.setCell(x, y, kGrass, static_cast<int8_t>(height * k + 0.5));
        }
}

void PaintTree(const MapPainter& map, int x, int y, int z)
{
    // Trunk and leaves are separate statics on one cell with the same z, so their pictures line
    // up; the tile data makes the trunk impassable and marks the leaves as foliage.
    map.addStatic(x, y, kTreeTrunk, static_cast<int8_t>(z), 0);
    map.addStatic(x, y, kTreeLeaves, static_cast<int8_t>(z), 0);
}

} // namespace datakit::demo
