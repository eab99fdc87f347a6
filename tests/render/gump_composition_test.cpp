// Gump art composition: tiling, nine-piece frames and their ornaments, strips, highlight bands, fills
// and lines, on art sets made by the data kit.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shared_random.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render_fixture.h"
#include "testkit/imagekit/golden.h"

namespace {

constexpr int kFrame = 100; // 100..108, ornaments 111..118
constexpr int kBareFrame = 130; // corners only: no top edge piece
constexpr int kTile = 200;
constexpr int kStrip = 300;
constexpr int kColumn = 400;
constexpr int kBar = 500;
constexpr int kWideOrnaments = 600; // a frame whose top ornaments leave little room

constexpr uint16_t kTransparent = 0;

// A piece of one colour; the colour names the piece in the tests.
uint16_t PieceColour(int id) { return Rgb555(id % 32, (id / 32) % 32, 20); }

class GumpCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datakit::IdxMulPair gumps;
        gumps.Reserve(700);
        auto solid = [&](int id, int w, int h) {
            gumps.Set(id, datakit::GumpArt(w, h, std::vector<uint16_t>(static_cast<size_t>(w * h), PieceColour(id))),
                datakit::GumpExtra(w, h));
        };
        // Frame: corners 4 x 4, top and bottom edges 3 x 4, left and right edges 4 x 3, centre 5 x 5.
        const int sizes[9][2]
            = { { 4, 4 }, { 3, 4 }, { 4, 4 }, { 4, 3 }, { 5, 5 }, { 4, 3 }, { 4, 4 }, { 3, 4 }, { 4, 4 } };
        for (int i = 0; i < 9; ++i) {
            solid(kFrame + i, sizes[i][0], sizes[i][1]);
            if (i != 1)
                solid(kBareFrame + i, sizes[i][0], sizes[i][1]);
        }
        solid(kFrame + 11, 6, 2);
        solid(kFrame + 12, 8, 2);
        solid(kFrame + 13, 2, 6);
        solid(kFrame + 14, 2, 7);
        solid(kFrame + 15, 2, 5);
        solid(kFrame + 16, 2, 9);
        solid(kFrame + 17, 7, 2);
        solid(kFrame + 18, 5, 2);
        for (int i = 0; i < 9; ++i)
            solid(kWideOrnaments + i, sizes[i][0], sizes[i][1]);
        solid(kWideOrnaments + 11, 100, 2);
        solid(kWideOrnaments + 12, 10, 2);
        // A 3 x 2 tile with a transparent pixel.
        const uint16_t a = Rgb555(31, 0, 0), b = Rgb555(0, 31, 0), c = Rgb555(0, 0, 31);
        gumps.Set(kTile, datakit::GumpArt(3, 2, std::vector<uint16_t> { a, b, c, b, kTransparent, a }),
            datakit::GumpExtra(3, 2));
        solid(kStrip, 2, 3);
        solid(kStrip + 1, 3, 3);
        solid(kStrip + 2, 2, 3);
        solid(kColumn, 8, 3);
        solid(kColumn + 1, 4, 2);
        solid(kColumn + 2, 4, 3);
        solid(kColumn + 3, 8, 2);
        // Highlight ends: 2 x 2 with one transparent pixel each.
        gumps.Set(
            kBar, datakit::GumpArt(2, 2, std::vector<uint16_t> { kTransparent, a, a, a }), datakit::GumpExtra(2, 2));
        gumps.Set(kBar + 1, datakit::GumpArt(2, 2, std::vector<uint16_t> { a, kTransparent, a, a }),
            datakit::GumpExtra(2, 2));
        data_.folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        data_.Map();
    }

    // The piece each pixel shows, as the id's last two digits ("..": untouched).
    static std::vector<std::string> Pieces(GumpImage& image, int first)
    {
        std::map<uint16_t, int> byColour;
        for (int id = first; id < first + 20; ++id)
            byColour[PieceColour(id)] = id - first;
        std::vector<std::string> rows;
        for (int y = 0; y < image.height; ++y) {
            std::string row;
            for (int x = 0; x < image.width; ++x) {
                const uint16_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
                if (p == 0)
                    row += '.';
                else if (auto it = byColour.find(p); it != byColour.end())
                    row += static_cast<char>(it->second < 10 ? '0' + it->second : 'a' + it->second - 10);
                else
                    row += '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    render_test::DataFolder data_;
};

TEST_F(GumpCompositionTest, FrameFillsTheImageCornersEdgesAndCentre)
{
    GumpImage image(13, 12);
    DrawGumpArtFrame(kFrame, image.View(), true);
    // Edges stop where the corners begin; the centre fills what the edges leave.
    const std::vector<std::string> expected = {
        "0000111112222",
        "0000111112222",
        "0000111112222",
        "0000111112222",
        "3333444445555",
        "3333444445555",
        "3333444445555",
        "3333444445555",
        "6666777778888",
        "6666777778888",
        "6666777778888",
        "6666777778888",
    };
    EXPECT_EQ(Pieces(image, kFrame), expected);

    // An image the size of the four corners: no edges, no centre.
    GumpImage corners(8, 8);
    DrawGumpArtFrame(kFrame, corners.View(), true);
    for (const std::string& row : Pieces(corners, kFrame))
        EXPECT_EQ(row.find_first_not_of("0268"), std::string::npos) << row;

    // Without the top edge piece only the top-left corner is drawn.
    GumpImage bare(13, 12);
    DrawGumpArtFrame(kBareFrame, bare.View(), true);
    const std::vector<std::string> rows = Pieces(bare, kBareFrame);
    EXPECT_EQ(rows[0], "0000.........");
    EXPECT_EQ(rows[4], ".............");
}

TEST_F(GumpCompositionTest, FrameInARectangleStaysInsideIt)
{
    GumpImage image(16, 14);
    DrawGumpArtFrameRect(2, 1, 13, 12, kFrame, image.View(), true);
    const std::vector<std::string> rows = Pieces(image, kFrame);
    EXPECT_EQ(rows[0], "................");
    EXPECT_EQ(rows[1], "..0000111112222.");
    EXPECT_EQ(rows[7], "..3333444445555.");
    EXPECT_EQ(rows[12], "..6666777778888.");
    EXPECT_EQ(rows[13], "................");
}

TEST_F(GumpCompositionTest, OrnamentPairsLandApartAndMoveBetweenDraws)
{
    // The top pair (6 and 8 wide) on a 120-pixel edge: both inside the edge with 10 pixels to spare, at
    // least 10 pixels apart, and not always in the same places.
    std::set<std::pair<int, int>> placements;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedSharedRandom(seed);
        GumpImage image(120, 40);
        DrawGumpArtFrame(kFrame, image.View(), false);
        const std::string top = Pieces(image, kFrame)[0];
        const size_t b = top.find('b'), c = top.find('c');
        ASSERT_NE(b, std::string::npos) << seed;
        ASSERT_NE(c, std::string::npos) << seed;
        EXPECT_EQ(top.substr(b, 6), "bbbbbb") << seed;
        EXPECT_EQ(top.substr(c, 8), "cccccccc") << seed;
        EXPECT_GE(std::min(b, c), 10u) << seed;
        EXPECT_LE(std::max(b + 6, c + 8), 110u) << seed;
        const size_t gap = b < c ? c - (b + 6) : b - (c + 8);
        EXPECT_GE(gap, 10u) << seed;
        placements.insert({ static_cast<int>(b), static_cast<int>(c) });
        // The other edges carry theirs too: bottom on the last row, left and right in the outer columns.
        const std::vector<std::string> rows = Pieces(image, kFrame);
        EXPECT_NE(rows.back().find('h'), std::string::npos) << seed;
        EXPECT_NE(rows.back().find('i'), std::string::npos) << seed;
    }
    EXPECT_GT(placements.size(), 10u);

    // A first piece so wide that some places leave no room beside it for the second: still apart, and
    // the draw ends.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedSharedRandom(seed);
        GumpImage image(200, 20);
        DrawGumpArtFrame(kWideOrnaments, image.View(), false);
        const std::string top = Pieces(image, kWideOrnaments)[0];
        const size_t b = top.find('b'), c = top.find('c');
        ASSERT_NE(b, std::string::npos) << seed;
        ASSERT_NE(c, std::string::npos) << seed;
        const size_t gap = b < c ? c - (b + 100) : b - (c + 10);
        EXPECT_GE(gap, 10u) << seed;
        EXPECT_LE(std::max(b + 100, c + 10), 190u) << seed;
    }
    // Too short an edge for the pair and 80 pixels: no ornaments.
    GumpImage small(90, 20);
    DrawGumpArtFrame(kFrame, small.View(), false);
    EXPECT_EQ(Pieces(small, kFrame)[0].find('b'), std::string::npos);
}

TEST_F(GumpCompositionTest, TilingRepeatsFromTheCornerAndIsClipped)
{
    const uint16_t background = 0x0421;
    GumpImage image(8, 5, background);
    TileGumpArt(kTile, image.View());
    // Tile pixel (x % 3, y % 2) everywhere, the transparent one leaving the background.
    const uint16_t tile[2][3] = { { Rgb555(31, 0, 0), Rgb555(0, 31, 0), Rgb555(0, 0, 31) },
        { Rgb555(0, 31, 0), background, Rgb555(31, 0, 0) } };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.pixels[static_cast<size_t>(y * 8 + x)], tile[y % 2][x % 3]) << x << "," << y;

    // A rectangle reaching past the image's right and bottom edges is cut there; tiles count from its
    // corner.
    GumpImage rect(8, 5, background);
    TileGumpArtRect(5, 3, 10, 10, kTile, rect.View(), false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint16_t want = x >= 5 && y >= 3 ? tile[(y - 3) % 2][(x - 5) % 3] : background;
            EXPECT_EQ(rect.pixels[static_cast<size_t>(y * 8 + x)], want) << x << "," << y;
        }
    // A missing art draws nothing.
    GumpImage none(8, 5, background);
    TileGumpArt(kTile + 1, none.View());
    TileGumpArtRect(0, 0, 8, 5, kTile + 1, none.View(), true);
    EXPECT_EQ(none.pixels, std::vector<uint16_t>(40, background));
}

TEST_F(GumpCompositionTest, StripsRunAlongTheTopAndDownTheSide)
{
    GumpImage row(11, 4);
    DrawHorizontalGumpArtStrip(kStrip, row.View());
    EXPECT_EQ(
        Pieces(row, kStrip), (std::vector<std::string> { "00111111122", "00111111122", "00111111122", "..........." }));
    GumpImage nothing(11, 4);
    DrawHorizontalGumpArtStrip(kStrip + 1, nothing.View()); // its third piece is missing
    EXPECT_EQ(nothing.pixels, std::vector<uint16_t>(44, 0));

    // Head 8 x 3 at the top; middles 4 wide (so 2 pixels in) overlapping it by one row, cycled (2 and 3
    // rows), cut one row below the lower limit 16 - 2 - 1 = 13; the foot 8 x 2 at row 12.
    GumpImage column(8, 16);
    DrawVerticalGumpArtStrip(kColumn, 2, column.View(), 0, 1);
    const std::vector<std::string> expected = {
        "00000000",
        "00000000",
        "00111100", // the first middle piece overlaps the head's last row
        "..1111..",
        "..2222..",
        "..2222..",
        "..2222..",
        "..1111..",
        "..1111..",
        "..2222..",
        "..2222..",
        "..2222..",
        "33333333",
        "33333333",
        "........",
        "........",
    };
    EXPECT_EQ(Pieces(column, kColumn), expected);
}

TEST_F(GumpCompositionTest, HighlightBarLightensUnderItsEndsAndAcrossTheMiddle)
{
    const uint16_t p = Rgb555(10, 4, 30);
    const uint16_t lit = static_cast<uint16_t>(((p >> 1) & 0x3DEF) + 0x3DEF);
    GumpImage image(10, 3, p);
    HighlightGumpArtBar(1, 0, 8, kBar, image.View());
    const uint16_t twice = static_cast<uint16_t>(((lit >> 1) & 0x3DEF) + 0x3DEF);
    // Left end at 1..2, the middle 3..6, the right end one column before the middle's end (6..7), so
    // column 6 is lightened twice where the right end is opaque.
    auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y * 10 + x)]; };
    const char* rows[2] = { "ppLLLLDppp", "pLLLLLDLpp" };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) {
            const char want = rows[y][x];
            EXPECT_EQ(at(x, y), want == 'L' ? lit : want == 'D' ? twice : p) << x << "," << y;
        }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x, 2), p);
}

// A window background as a player sees one: stone tiles over the whole picture, and a wooden frame
// with brass ornaments around a parchment centre, composed from art made here.
TEST(GumpPictures, FramedTiledBackground)
{
    render_test::DataFolder data;
    datakit::IdxMulPair gumps;
    gumps.Reserve(1100);
    auto art = [&](int id, int w, int h, auto pixel) {
        std::vector<uint16_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(pixel(x, y));
        gumps.Set(id, datakit::GumpArt(w, h, pixels), datakit::GumpExtra(w, h));
    };
    auto wood = [](int x, int y) {
        const int grain = (x * 7 + y * 3) % 5;
        return Rgb555(14 + grain, 8 + grain / 2, 3);
    };
    constexpr int kStone = 1000;
    constexpr int kWood = 1010;
    art(kStone, 12, 8, [](int x, int y) {
        const bool joint = y == 7 || x == (y < 4 ? 11 : 5);
        return joint ? Rgb555(5, 5, 6) : Rgb555(10 + (x + y) % 3, 10 + (x * y) % 3, 11);
    });
    // Corners: bevelled wood with a brass rivet; edges: wood with a light and a dark rim; centre parchment.
    for (int corner : { 0, 2, 6, 8 })
        art(kWood + corner, 10, 10, [&](int x, int y) {
            if ((x - 5) * (x - 5) + (y - 5) * (y - 5) <= 4)
                return Rgb555(28, 22, 6);
            return x == 0 || y == 0 ? Rgb555(24, 16, 8) : x == 9 || y == 9 ? Rgb555(6, 3, 1) : wood(x, y);
        });
    art(kWood + 1, 7, 10, [&](int x, int y) {
        return y == 0 ? Rgb555(24, 16, 8) : y == 9 ? Rgb555(6, 3, 1) : wood(x, y);
    });
    art(kWood + 7, 7, 10, [&](int x, int y) {
        return y == 0 ? Rgb555(24, 16, 8) : y == 9 ? Rgb555(6, 3, 1) : wood(x, y);
    });
    art(kWood + 3, 10, 7, [&](int x, int y) {
        return x == 0 ? Rgb555(24, 16, 8) : x == 9 ? Rgb555(6, 3, 1) : wood(x, y);
    });
    art(kWood + 5, 10, 7, [&](int x, int y) {
        return x == 0 ? Rgb555(24, 16, 8) : x == 9 ? Rgb555(6, 3, 1) : wood(x, y);
    });
    art(kWood + 4, 16, 16, [](int x, int y) {
        const int speck = (x * 13 + y * 7) % 11 == 0 ? 2 : 0;
        return Rgb555(29 - speck, 26 - speck, 19 - speck);
    });
    // Brass ornaments: diamonds (transparent corners written as 0, as ornaments are copied whole).
    auto diamond = [](int w, int h) {
        return [w, h](int x, int y) -> uint16_t {
            const int dx = std::abs(2 * x - (w - 1)), dy = std::abs(2 * y - (h - 1));
            return dx * h + dy * w <= w * h ? Rgb555(30, 24, 8 + (x + y) % 4) : 0;
        };
    };
    art(kWood + 11, 9, 9, diamond(9, 9));
    art(kWood + 12, 15, 7, diamond(15, 7));
    art(kWood + 17, 15, 7, diamond(15, 7));
    art(kWood + 18, 9, 9, diamond(9, 9));
    data.folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    data.Map();

    SeedSharedRandom(7);
    imagekit::Image16 image(180, 120);
    platform::SurfaceView view = image.View();
    TileGumpArt(kStone, view);
    DrawGumpArtFrameRect(12, 10, 156, 100, kWood, view, false);
    TileGumpArtRect(40, 40, 60, 30, kStone, view, true);
    HighlightGumpArtBar(30, 80, 120, kWood + 11, view);
    DrawImageLine(30, 95, 150, 100, Rgb555(8, 4, 2), view);
    EXPECT_TRUE(imagekit::MatchesGolden("render/gump_frame", image));
}

TEST(ImagePrimitives, FillsAndLines)
{
    GumpImage image(6, 5);
    FillImageRect(1, 1, 3, 2, 7, image.View());
    FillImageRect(4, 3, 99, 99, 8, image.View()); // cut at the image
    auto text = [&](const GumpImage& img) {
        std::vector<std::string> rows;
        for (int y = 0; y < img.height; ++y) {
            std::string row;
            for (int x = 0; x < img.width; ++x) {
                const uint16_t v = img.pixels[static_cast<size_t>(y * img.width + x)];
                row += v == 0 ? '.' : v < 10 ? static_cast<char>('0' + v) : '#';
            }
            rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(text(image), (std::vector<std::string> { "......", ".777..", ".777..", "....88", "....88" }));

    struct Line {
        int x1, y1, x2, y2;
        std::vector<std::string> rows;
    };
    const Line lines[] = {
        { 2, 3, 2, 0, { "..1...", "..1...", "..1...", "..1...", "......" } },
        { 4, 1, 1, 1, { "......", ".1111.", "......", "......", "......" } },
        // Along x with y in 16.16: the increment is truncated, so the stepping stops at (5, 1).
        { 0, 0, 5, 2, { "111...", "...111", "......", "......", "......" } },
        { 0, 4, 2, 0, { "..1...", ".1....", ".1....", "1.....", "1....." } }, // along y, x stepping back
        { -3, -3, 1, 1, { "1.....", ".1....", "......", "......", "......" } }, // cut at the image
    };
    for (const Line& l : lines) {
        GumpImage canvas(6, 5);
        DrawImageLine(l.x1, l.y1, l.x2, l.y2, 1, canvas.View());
        EXPECT_EQ(text(canvas), l.rows) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }

    // Blended: each pixel halfway to light grey; copied: the source's pixels along the line.
    GumpImage grey(3, 1, Rgb555(0, 0, 0));
    DrawImageLineBlended(0, 0, 2, 0, grey.View());
    EXPECT_EQ(grey.pixels, std::vector<uint16_t>(3, 0x3DEF));
    GumpImage source(3, 3, 5);
    GumpImage target(3, 3);
    CopyImageLine(0, 0, 2, 2, source.View(), target.View());
    EXPECT_EQ(text(target), (std::vector<std::string> { "5..", ".5.", "..5" }));
    // Far-out ends draw nothing rather than walk for ever.
    DrawImageLine(-2000000000, 0, 2000000000, 4, 1, target.View());
}

} // namespace
