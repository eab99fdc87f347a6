// The radar in a scene: the 45-degree turn of the image into the frame's window, slope shading and
// light, statics (a tree's crown as a blob, a wall as one cell) and items, the image following the
// player (and the facet's wrap), the blinking centre, the size switch by a double click, closing,
// and a short radarcol.mul.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "data/map.h"
#include "gump/gump_manager.h"
#include "gumps/character/radar_gump.h"
#include "net/packet_manager.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/world_objects.h"
#include "world_scene_fixture.h"

namespace {

using namespace datakit::demo;

constexpr int kPlayerX = 32, kPlayerY = 32;
// The small radar: 160 x 160, an image of 80 x 80 cells whose corner is the player less 40.
constexpr int kSmallCells = datakit::kSmallRadarSide / 2;
constexpr int kCorner = kPlayerX - kSmallCells / 2;
// A sand block just below the wrap width, at the player's rows.
constexpr int kWrapBlockX = 5120 / 8 - 1;

uint16_t TableColour(int index)
{
    static const datakit::Bytes file = datakit::RadarColourFile();
    return static_cast<uint16_t>(file[2 * index] | file[2 * index + 1] << 8);
}

// A cell's colour as the radar stores it at light level 0.
uint16_t Unlit(uint16_t colour) { return static_cast<uint16_t>(colour | 0x8000); }

CRadarGump* OpenSmall()
{
    CreateGumpByArtId(kSmallRadarArt);
    return GetRadarGump();
}

void WriteOverviewFiles(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    datakit::AddRadarArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    folder.Write("radarcol.mul", datakit::RadarColourFile());
    // Facet 0's map is 512 blocks high: a block of sand at x 5112..5119, y 24..31.
    folder.Patch(
        "map0.mul", (static_cast<uint64_t>(kWrapBlockX) * 512 + 3) * kMapBlockSize, datakit::MapBlock(kSand, 0));
}

void PaintScene(datakit::FacetMapBuilder& map)
{
    // A ramp rising toward the south-east, and one falling.
    for (int y = 20; y < 26; ++y)
        for (int x = 20; x < 26; ++x) {
            map.SetCell(x, y, kGrass, static_cast<int8_t>(5 * ((x - 20) + (y - 20))));
            map.SetCell(x + 20, y, kGrass, static_cast<int8_t>(50 - 5 * ((x - 20) + (y - 20))));
        }
    map.SetCell(30, 40, kWater, 0);
    map.AddStatic(45, 32, kTreeLeaves, 0);
    map.AddStatic(50, 45, kWallNorth, 0);
}

class RadarTest : public world_scene::WorldSceneFixture {
protected:
    RadarTest()
        : WorldSceneFixture(WriteOverviewFiles, PaintScene)
    {
    }
    void TearDown() override
    {
        GlobalLightLevel = 0;
        WorldSceneFixture::TearDown();
    }
    static uint16_t Cell(const CRadarGump* radar, int worldX, int worldY)
    {
        return radar->ImagePixel(worldX - radar->CornerX(), worldY - radar->CornerY());
    }
};

TEST(RadarMapping, ImageCellsGoAlongTheDiagonalsAndTheCentreIsThePlayer)
{
    struct Case {
        int cellX, cellY, x, y;
    };
    // Picture 160 wide: row r starts r pixels left and r pixels down of (80, 1).
    const Case cases[] = { { 0, 0, 80, 1 }, { 1, 0, 81, 2 }, { 0, 1, 79, 2 }, { 79, 0, 159, 80 }, { 0, 79, 1, 80 },
        { 79, 79, 80, 159 }, { 40, 40, 80, 81 }, { 10, 3, 87, 14 } };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        CRadarGump::PicturePointOf(c.cellX, c.cellY, 160, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.cellX << "," << c.cellY;
    }
}

TEST(RadarShading, SlopesBrightenOrDarkenByTheirHeightAndChannelsStayInRange)
{
    struct Case {
        int tile, facing, difference, factor;
    };
    const Case slopes[] = { { kGrass, 0, 12, 1000 }, { kGrass, 1, 10, 800 }, { kGrass, 4, 5, 900 },
        { kGrass, 5, 10, 1200 }, { kGrass, 7, 20, 1400 }, { kGrass, 6, 35, 1400 }, { kGrass, 3, 35, 600 },
        { 168, 1, 10, 1000 }, { 311, 5, 10, 1000 }, { 502, 2, 10, 1000 } };
    for (const Case& c : slopes)
        EXPECT_EQ(RadarSlopeFactor(c.tile, c.facing, c.difference), c.factor)
            << c.tile << " " << c.facing << " " << c.difference;
    struct Shade {
        uint16_t colour;
        int factor;
        uint16_t expected;
    };
    const Shade shades[] = {
        { Rgb555(10, 20, 30), 800, Rgb555(8, 16, 24) },
        { Rgb555(10, 20, 25), 1200, Rgb555(12, 24, 30) },
        // 30 x 1.2 passes 31: the factor falls to 31000 / 30.
        { Rgb555(10, 20, 30), 1200, Rgb555(10, 20, 30) },
        { Rgb555(31, 31, 31), 1400, Rgb555(31, 31, 31) },
        { Rgb555(0, 0, 0), 1800, Rgb555(0, 0, 0) },
    };
    for (const Shade& s : shades)
        EXPECT_EQ(ShadeRadarColour(s.colour, s.factor), s.expected) << s.colour << " x " << s.factor;
}

TEST_F(RadarTest, TheImageShowsLandSlopesStaticsAndItemsTurnedIntoTheWindow)
{
    CDynamicItem* crystal = scene_.AddItem(kCrystal, 36, 30, 0);
    CRadarGump* radar = OpenSmall();
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->ImageWidth(), kSmallCells);
    EXPECT_EQ(radar->CornerX(), kCorner);
    const uint16_t grass = TableColour(kGrass);
    EXPECT_EQ(Cell(radar, 32, 28), Unlit(grass));
    EXPECT_EQ(Cell(radar, 30, 40), Unlit(TableColour(kWater)));
    // Rising to the south-east darkens by 20 per mille a height step (two steps of 5 here); falling
    // brightens.
    EXPECT_EQ(Cell(radar, 21, 21), Unlit(ShadeRadarColour(grass, 800)));
    EXPECT_EQ(Cell(radar, 41, 21), Unlit(ShadeRadarColour(grass, 1200)));
    // A wall is one cell, brightened as a low static (20 high less 1 for its wall flag); a tree's
    // crown is a blob of cells around its own, all lying above the land.
    EXPECT_EQ(Cell(radar, 50, 45), Unlit(ShadeRadarColour(TableColour(0x4000 + kWallNorth), 1000 + 60 * 19)));
    EXPECT_EQ(Cell(radar, 51, 45), Unlit(grass));
    int crown = 0;
    for (int y = 30; y <= 34; ++y)
        for (int x = 43; x <= 47; ++x)
            crown += radar->HeightAt(x - kCorner, y - kCorner) == 255;
    EXPECT_EQ(crown, 17);
    EXPECT_NE(Cell(radar, 45, 32), Unlit(grass));
    // An item on the ground shows; the player, a mobile, does not.
    EXPECT_EQ(Cell(radar, 36, 30), Unlit(TableColour(0x4000 + crystal->m_artGraphic)));
    EXPECT_EQ(Cell(radar, kPlayerX, kPlayerY), Unlit(grass));

    // Each image cell lands on the frame's window along the diagonals.
    for (const auto& [x, y] : { std::pair { 50, 45 }, std::pair { 30, 40 }, std::pair { 36, 30 } }) {
        int px = 0, py = 0;
        CRadarGump::PicturePointOf(x - kCorner, y - kCorner, radar->Display().width, px, py);
        EXPECT_EQ(radar->Display().At(px, py), Cell(radar, x, y)) << x << "," << y;
        EXPECT_EQ(radar->Display().At(px - 1, py), Cell(radar, x, y)) << x << "," << y; // the row's second diagonal
    }
    // The frame's rim is left alone.
    EXPECT_NE(radar->Display().At(80, 1), radar->Marker());
}

TEST_F(RadarTest, TheImageFollowsThePlayerAndTheLight)
{
    CRadarGump* radar = OpenSmall();
    std::vector<uint16_t> before;
    for (int x = 0; x < kSmallCells; ++x)
        before.push_back(radar->ImagePixel(x, 10));
    scene_.StandAt(kPlayerX + 1, kPlayerY, 0, 2, 640, 480);
    radar->Tick();
    EXPECT_EQ(radar->CornerX(), kCorner + 1);
    for (int x = 0; x + 1 < kSmallCells; ++x)
        EXPECT_EQ(radar->ImagePixel(x, 10), before[static_cast<size_t>(x) + 1]) << x;

    const uint16_t grass = TableColour(kGrass);
    GlobalLightLevel = 12;
    RebuildRadarImage();
    EXPECT_EQ(Cell(radar, 32, 28),
        Unlit(Rgb555(Darken(12, RedOf(grass)), Darken(12, GreenOf(grass)), Darken(12, BlueOf(grass)))));
}

TEST_F(RadarTest, NearTheFacetsWestEdgeTheImageWrapsAndBeyondTheWrapOnlyThatPartIsReal)
{
    scene_.StandAt(2, 28, 0, 4, 640, 480);
    CRadarGump* radar = OpenSmall();
    // x -8 .. -1 are 5112 .. 5119 of the wrapped facet: the sand block.
    EXPECT_EQ(Cell(radar, -1, 28), Unlit(TableColour(kSand)));
    EXPECT_EQ(Cell(radar, -8, 31), Unlit(TableColour(kSand)));
    EXPECT_EQ(Cell(radar, 1, 28), Unlit(TableColour(kGrass)));

    // Standing beyond the wrap width, the cells below it show the marker colour, the sand too.
    scene_.StandAt(5125, 28, 0, 4, 640, 480);
    radar->Tick();
    EXPECT_EQ(Cell(radar, 5119, 28), kRadarMarker555);
    EXPECT_EQ(Cell(radar, 5100, 28), kRadarMarker555);
}

TEST_F(RadarTest, TheCentreBlinksOnEveryFifthStep)
{
    CRadarGump* radar = OpenSmall();
    const int centre = 80 * 160 + 80;
    const uint16_t colour = radar->Display().pixels[centre];
    for (int i = 1; i <= 4; ++i)
        radar->Blink();
    EXPECT_EQ(radar->Display().pixels[centre], colour);
    radar->Blink();
    EXPECT_EQ(radar->Display().pixels[centre], 0x7FFF);
    for (int i = 1; i <= 5; ++i)
        radar->Blink();
    EXPECT_EQ(radar->Display().pixels[centre], colour);
}

TEST_F(RadarTest, ADoubleClickSwitchesTheSizeInPlaceAndARightClickCloses)
{
    CRadarGump* small = OpenSmall();
    small->MoveTo(30, 40, false);
    Press(110, 120);
    Release(110, 120);
    Press(110, 120);
    Release(110, 120);
    CRadarGump* large = GetRadarGump();
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->artId, kLargeRadarArt);
    EXPECT_EQ(large->ImageWidth(), datakit::kLargeRadarSide / 2);
    EXPECT_EQ(std::make_pair(large->GetX(), large->GetY()), std::make_pair(30, 40));
    EXPECT_EQ(TopLevelGumpList(), large);
    // Asked again (the menu bar's button, a key), it switches back.
    CreateGumpByArtId(kLargeRadarArt);
    EXPECT_EQ(GetRadarGump()->artId, kSmallRadarArt);

    HandleRightButtonDown(110, 120);
    HandleRightButtonUp(110, 120);
    EXPECT_EQ(GetRadarGump(), nullptr);
    // The server's close of the radar (an open-container message with the radar's art and serial 0).
    OpenSmall();
    GetMessageHandler(0x24)(fakeshard::Wire(0x24).U32(0).U16(kLargeRadarArt).Fixed());
    EXPECT_EQ(GetRadarGump(), nullptr);
}

// A radar that closes hands its tables to the next one made; that one shows only what its own read
// of radarcol.mul gave: past a short file, or with none, black.
TEST_F(RadarTest, ARadarMadeAfterAnotherShowsOnlyWhatTheFileNowHolds)
{
    const auto close = [] { GetMessageHandler(0x24)(fakeshard::Wire(0x24).U32(0).U16(kSmallRadarArt).Fixed()); };
    scene_.AddItem(kCrystal, 36, 30, 0);
    const datakit::Bytes all = datakit::RadarColourFile();
    struct Case {
        const char* what;
        size_t bytes; // 0: no file
        uint16_t land;
    };
    for (const Case& c : { Case { "short", 0x4000 * 2 + 1, Unlit(TableColour(kGrass)) }, Case { "missing", 0, Unlit(0) } }) {
        SCOPED_TRACE(c.what);
        scene_.Folder().Write("radarcol.mul", all);
        ASSERT_NE(OpenSmall(), nullptr);
        EXPECT_NE(Cell(GetRadarGump(), 36, 30), Unlit(0));
        close();
        if (c.bytes == 0)
            scene_.Folder().Remove("radarcol.mul");
        else
            scene_.Folder().Write("radarcol.mul", std::span(all.data(), c.bytes));
        CRadarGump* radar = OpenSmall();
        ASSERT_NE(radar, nullptr);
        EXPECT_EQ(Cell(radar, 36, 30), Unlit(0));
        EXPECT_EQ(Cell(radar, 32, 28), c.land);
        close();
    }
}

class ShortColourFileTest : public world_scene::WorldSceneFixture {
protected:
    ShortColourFileTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddRadarArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
            // Land colours only: every static reads past the file's end.
            const datakit::Bytes all = datakit::RadarColourFile();
            folder.Write("radarcol.mul", std::span(all.data(), 0x4000 * 2 + 1));
        })
    {
    }
};

TEST_F(ShortColourFileTest, ColoursPastTheFileAreBlackAndSaidOnce)
{
    std::vector<std::string> errors;
    SetReportLineObserver([&](const char* caption, const char* text) {
        if (std::string(caption) == "error: ")
            errors.emplace_back(text);
    });
    scene_.AddItem(kCrystal, 36, 30, 0);
    CRadarGump* radar = OpenSmall();
    SetReportLineObserver(nullptr);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(radar->ImagePixel(36 - kCorner, 30 - kCorner), Unlit(0));
    EXPECT_EQ(radar->ImagePixel(0 + 40, 28 - kCorner), Unlit(TableColour(kGrass)));
}

} // namespace
