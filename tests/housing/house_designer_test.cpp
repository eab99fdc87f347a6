// The designer on a house of the data kit's tables: sizes and budgets, floors, display modes, the
// placement rules of each tool, local edits and the commands they send, the server's customisation
// forms and designs, commit refusal and the end of design mode.

#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/session.h"
#include "comms/system_messages.h"
#include "data/data_files.h"
#include "data/map_view.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "housing/house_customization_gump.h"
#include "housing/house_designer.h"
#include "housing/house_preview_item.h"
#include "net/house_design_messages.h"
#include "net/message_reader.h"
#include "net/send_game_message.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/house_design_files.h"
#include "testkit/datakit/multi_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "app/session_commands.h"
#include "world/multi_components.h"
#include "world/multi_target_preview.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace datakit::demo;
using datakit::MultiComponent;

constexpr uint32_t kHouse = 0x40000500;
// The demo house reaches three cells each way from this point, with one more row in front at y
// 304. Component offsets are relative to it: offset (1, 1) is the world cell (201, 301).
constexpr int kHouseX = 200, kHouseY = 300, kHouseZ = 0;
// Stair pieces of the test's own stairs.txt: a block piece and flights in the four directions.
constexpr int kBlock = 900, kFlightNorth = 901;
// The budget test uses four multi ids in a row from here, 20 to 23.
constexpr int kSizedMultiFirst = 20;

// Shortens the records that only stretch a house to a size. The default graphic 1 is a filler; the
// offsets are what count.
MultiComponent R(int x, int y, int z = 0, uint16_t graphic = 1, uint32_t flags = 1)
{
    return { graphic, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), flags };
}

// Gives each test its own install folder, world, player and catalogues. Messages the client would
// send are collected in sent_ and system lines in lines_, so a test can check both what changed
// locally and what the server would be told. Tests move the player with StandAt, because the
// designer takes the current floor from the player's height.
class HouseDesignerTest : public ::testing::Test {
protected:
    // The order matters: tile data and files are written first, then the file manager is pointed
    // at the folder and the files are mapped, and the catalogues load last because they read from
    // them.
    void SetUp() override
    {
        SetReportEcho(false);
        StaticTileData wall {};
        wall.flags = kTileFlagWall;
        wall.height = 20;
        StaticTileData flat {};
        flat.flags = kTileFlagSurface;
        StaticTileData roof {};
        roof.flags = kTileFlagRoof;
        roof.height = 3;
        StaticTileData step {};
        step.height = 5;
        for (int g : std::initializer_list<int> { kWallNorth, kWallWest, kWallPost, kDoorWest, kTable })
            env_.Tile(g) = wall;
        for (int g : std::initializer_list<int> { kFloor, kStoneFloor, ::kFoundationTile, kFloorMarkerTile })
            env_.Tile(g) = flat;
        env_.Tile(kRoofLow) = roof;
        for (int g = kBlock; g <= kBlock + 8; ++g)
            env_.Tile(g) = step;

        datakit::WriteRequiredFiles(folder_);
        std::vector<datakit::MultiSpec> multis = { { datakit::kDemoHouseMulti, datakit::DemoHouseRecords() } };
        // Houses of the sizes the budgets are checked on: W x D with D counted to the row in front.
        multis.push_back({ kSizedMultiFirst, { R(0, 0), R(-3, -4), R(4, 4) } }); // 8 x 9
        // Both ends count: x from -6 to 7 is 14 columns and y from -7 to 6 is 14 rows.
        multis.push_back({ kSizedMultiFirst + 1, { R(0, 0), R(-6, -7), R(7, 6) } }); // 14 x 14
        multis.push_back({ kSizedMultiFirst + 2, { R(0, 0), R(-6, -6), R(6, 6) } }); // 13 x 13
        multis.push_back({ kSizedMultiFirst + 3, { R(0, 0), R(-6, -7), R(6, 6) } }); // 13 x 14
        // A stair flight of two steps running north.
        multis.push_back({ 40, { R(0, 0, 0, kFlightNorth), R(0, -1, 5, kFlightNorth) } });
        datakit::WriteMultiFiles(folder_, multis);
        datakit::WriteHouseDesignTables(folder_);
        // Written after the kit's tables, so this is the stairs.txt that gets loaded: style 0,
        // block piece 900, pieces 901 to 908 and multis 40 to 43, the first being the two-step
        // flight above.
        const std::string stairs = "Style Block N E S W\nline two\n0 900 901 902 903 904 905 906 907 908 40 41 42 43 0\n";
        folder_.Write("stairs.txt", std::span(reinterpret_cast<const uint8_t*>(stairs.data()), stairs.size()));
        // Files mapped by an earlier test are dropped before the command line names the new
        // folder; otherwise this test could read the old tables.
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        BuildCachePath();
        MapDataFiles();
        ResetSessionForTest();
        GetSession().playerSerial = 0x55;
        player_ = CreatePlayerMobile();
        // z 7 is the level of floor 1, so a test that does not move the player designs on that
        // floor.
        StandAt(kHouseX, kHouseY, kHouseZ + 7);
        GetMultiCache().Clear();
        // Both sinks capture this fixture, so TearDown has to put the previous ones back before
        // the fixture goes away.
        previousSink_ = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        previousLines_ = SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
        CHouseDesigner::LoadCatalogues();
    }
    // The gumps are deleted while the sinks still point at this fixture, because closing the strip
    // can send a command. The sinks are restored after that, and the world and the data files go
    // last.
    void TearDown() override
    {
        CHouseDesigner::ResetForTest();
        // The loop relies on each gump leaving the top-level list when it is deleted; a gump that
        // stayed at the head would be deleted again.
        while (CGump* g = TopLevelGumpList())
            delete g;
        SetGameMessageSink(previousSink_);
        SetSystemMessageSink(previousLines_);
        worldkit::DestroyAllWorldObjects();
        GetMultiCache().Clear();
        GetSuppInfoTable().Clear();
        ResetSessionForTest();
        ResetDataFilesForTest();
    }

    // Writes the position fields directly, with no walking step or message. z is narrowed to a
    // signed byte, so keep it within -128 to 127.
    void StandAt(int x, int y, int z)
    {
        player_->m_x = static_cast<int16_t>(x);
        player_->m_y = static_cast<int16_t>(y);
        player_->m_z = static_cast<int8_t>(z);
    }
    // Only allocates the item and places the multi on it. Design mode is not started, so tests can
    // start it themselves or set the state by hand.
    CDynamicItem* House(uint32_t serial = kHouse, int multiId = datakit::kDemoHouseMulti)
    {
        CDynamicItem* item = AllocDynamicItem(serial, 1, 0);
        PlaceMulti(item, kHouseX, kHouseY, kHouseZ, multiId);
        return item;
    }
    // Design mode on the demo house, as the server's form 4 starts it.
    CDynamicItem* Design()
    {
        CDynamicItem* house = House();
        CHouseDesigner::Begin(kHouse);
        // Drops whatever starting design mode sent, so that tests see only the commands their own
        // actions cause.
        sent_.clear();
        return house;
    }
    // The encoded commands sent: {command, arguments...}.
    std::vector<std::vector<int32_t>> Commands() const
    {
        // Reads the collected messages back into numbers. Byte 0 is 0xD7, bytes 7 and 8 are the
        // command, and from byte 9 each argument takes five bytes: a zero tag and a big-endian
        // value. Other messages are passed over.
        std::vector<std::vector<int32_t>> out;
        for (const auto& m : sent_) {
            // Ten bytes is a command with no arguments: nine of head and one closing byte.
            if (m.empty() || m[0] != 0xD7 || m.size() < 10)
                continue;
            std::vector<int32_t> c = { (m[7] << 8) | m[8] };
            // A closing byte such as 0x0A is not a zero tag and ends the loop. The shifts are done
            // unsigned and cast at the end, so 0xFFFFFFFD comes back as -3.
            for (size_t at = 9; at + 5 <= m.size() && m[at] == 0; at += 5)
                c.push_back(static_cast<int32_t>((uint32_t(m[at + 1]) << 24) | (uint32_t(m[at + 2]) << 16)
                    | (uint32_t(m[at + 3]) << 8) | m[at + 4]));
            out.push_back(c);
        }
        return out;
    }
    // Matches offset, height and graphic together, so a different piece in the same cell gives
    // null. The house must already have its component list.
    CStaticItem* ComponentAt(CDynamicItem* house, int dx, int dy, int dz, int graphic)
    {
        const auto* node = house->m_componentList->Find(dx, dy, dz, graphic);
        return node ? node->object : nullptr;
    }
    // The handler is given a view of the bytes, so the local vector has to live until it returns.
    static void Deliver(void (*handler)(std::span<const uint8_t>), const std::vector<uint8_t>& wire)
    {
        const std::vector<uint8_t> m = fakeshard::Delivered(wire);
        handler(m);
    }
    // The readers of extended messages expect to start behind the sub-command, which is why two
    // bytes are consumed first.
    static void DeliverExtended(void (*reader)(CMessageReader&), const std::vector<uint8_t>& wire)
    {
        const std::vector<uint8_t> m = fakeshard::Delivered(wire);
        CMessageReader r(m);
        r.ReadBytes(2); // the sub-command
        reader(r);
    }

    worldkit::WorldEnvironment env_;
    datakit::TempInstallFolder folder_;
    CPlayerMobile* player_ = nullptr;
    // One entry for each message, in sending order. Tests clear it to look only at what comes
    // afterwards.
    std::vector<std::vector<uint8_t>> sent_;
    std::vector<std::string> lines_;
    GameMessageSink previousSink_;
    SystemMessageSink previousLines_;
};

TEST_F(HouseDesignerTest, BudgetsAndFloorCountFollowTheHouseSize)
{
    struct Case {
        int multi;
        int floors, components, fixtures;
    };
    // 13 x 14 has four floors and 13 x 13 three, so one side of 14 is enough here. In each row the
    // fixtures are a twentieth of the components, rounded down: 337 / 20 gives 16 and 1118 / 20
    // gives 55.
    const Case cases[] = { { kSizedMultiFirst, 3, 337, 16 }, { kSizedMultiFirst + 1, 4, 1118, 55 },
        { kSizedMultiFirst + 2, 3, 744, 37 }, { kSizedMultiFirst + 3, 4, 1042, 52 } };
    uint32_t serial = 0x40000700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multi);
        // The serial is raised before use, so the four houses get 0x40000701 to 0x40000704 and the
        // last check's 0x40000799 names none of them.
        House(++serial, c.multi);
        CHouseDesigner::State().houseSerial = serial;
        // The state is set by hand without Begin, so the bounds are emptied as well; those of the
        // previous case must not be used for this house.
        CHouseDesigner::State().bounds = {};
        EXPECT_EQ(CHouseDesigner::GetFloorCount(), c.floors);
        EXPECT_EQ(CHouseDesigner::GetMaxComponents(), c.components);
        EXPECT_EQ(CHouseDesigner::GetMaxFixtures(), c.fixtures);
    }
    CHouseDesigner::State().houseSerial = 0x40000799; // no such house
    CHouseDesigner::State().bounds = {};
    EXPECT_EQ(CHouseDesigner::GetMaxComponents(), 0);
    // Without a house the component budget is 0, but the floor count still falls back to the
    // smaller value, 3.
    EXPECT_EQ(CHouseDesigner::GetFloorCount(), 3);
}

TEST_F(HouseDesignerTest, BeginOpensTheStripCountsTheHouseAndFollowsThePlayersFloor)
{
    Design();
    ASSERT_NE(GetHouseCustomizationGump(), nullptr);
    EXPECT_EQ(GetHouseCustomizationGump()->width, 640);
    // Mode 6 is where design mode starts, before a tool is chosen; -1 is the mode once it has
    // ended.
    EXPECT_EQ(CHouseDesigner::GetMode(), 6);
    EXPECT_TRUE(CHouseDesigner::IsActive());
    EXPECT_EQ(CHouseDesigner::State().componentCount, 49);
    // Each of the 49 components costs 500, so the design comes to 24500.
    EXPECT_EQ(CHouseDesigner::GetDesignCost(), 49 * 500);
    ASSERT_NE(CHouseDesigner::State().grid, nullptr);
    // Floors are 20 high and floor 1 begins at z 7, so 26 is its last height and 27 starts floor
    // 2. Anything below 7 is floor 0.
    for (const auto& [z, floor] : std::vector<std::pair<int, int>> { { 6, 0 }, { 7, 1 }, { 26, 1 }, { 27, 2 }, { 67, 4 } }) {
        StandAt(kHouseX, kHouseY, z);
        EXPECT_EQ(CHouseDesigner::GetCurrentFloor(), floor) << z;
    }
    // The row in front of the house counts as inside it; the one beyond does not.
    StandAt(kHouseX, kHouseY + 4, 7);
    EXPECT_TRUE(CHouseDesigner::IsActive());
    StandAt(kHouseX, kHouseY + 5, 7);
    EXPECT_FALSE(CHouseDesigner::IsActive());
    // Floor markers lie on floors 2 and 3 over every cell but the first row and column.
    EXPECT_EQ(CHouseDesigner::State().floorMarkers.size(), 2u * 6u * 6u);
}

TEST_F(HouseDesignerTest, DisplayModesHideOrThinAFloorsPiecesAndCycleBackToNormal)
{
    CDynamicItem* house = Design();
    // The position is an offset from the house, not a world cell. The wall joins the foundation
    // tiles on floor 1, so the test can compare how two kinds of piece react to one mode.
    CHouseDesigner::ApplyLocalPlacement(house, 1, 1, 7, kWallNorth, 0, 20);
    CStaticItem* wall = ComponentAt(house, 1, 1, 7, kWallNorth);
    CStaticItem* tile = ComponentAt(house, 2, 2, 7, ::kFoundationTile);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(tile, nullptr);
    // The first step marks only the wall, with 8; the floor tile keeps 0. The second step changes
    // the wall's mark to 4.
    CHouseDesigner::CycleFloorDisplayMode(1);
    EXPECT_EQ(wall->m_extraDrawFlags, 8);
    EXPECT_EQ(tile->m_extraDrawFlags, 0);
    CHouseDesigner::CycleFloorDisplayMode(1);
    EXPECT_EQ(wall->m_extraDrawFlags, 4);
    // Two steps are already taken, and five more make seven, which brings the mode back to 0 and
    // clears the marks on both pieces.
    for (int i = 0; i < 5; ++i)
        CHouseDesigner::CycleFloorDisplayMode(1);
    EXPECT_EQ(CHouseDesigner::GetFloorDisplayMode(1), 0);
    EXPECT_EQ(wall->m_extraDrawFlags, 0);
    EXPECT_EQ(tile->m_extraDrawFlags, 0);
}

TEST_F(HouseDesignerTest, PlacementRulesOfEachTool)
{
    Design();
    HouseDesignerState& s = CHouseDesigner::State();
    // The world edges of the demo house. The front row lies one past the last row of the house
    // proper, and only steps may stand there.
    const int minX = kHouseX - 3, minY = kHouseY - 3, maxX = kHouseX + 3, frontRow = kHouseY + 4;
    struct Case {
        const char* name;
        int mode, piece, x, y, playerZ;
        int components; // -1: as the house has them
        bool allowed;
    };
    const int full = CHouseDesigner::GetMaxComponents();
    // On the first column only a west-edge wall may stand, and the corner takes only the post. The
    // flight of multi 40 covers its own cell and the next one north, so from minY + 1 its second
    // step would reach the first row. z 47 is floor 3, the top of this house, from which no flight
    // can rise.
    const Case cases[] = {
        { "a wall inside", 2, kWallNorth, kHouseX, kHouseY, 7, -1, true },
        { "a south-edge wall on the first column", 2, kWallNorth, minX, kHouseY, 7, -1, false },
        { "a west-edge wall on the first column", 2, kWallWest, minX, kHouseY, 7, -1, true },
        { "a west-edge wall at the corner", 2, kWallWest, minX, minY, 7, -1, false },
        { "a post at the corner", 2, kWallPost, minX, minY, 7, -1, true },
        { "outside the house", 2, kWallNorth, maxX + 1, kHouseY, 7, -1, false },
        { "on the row in front", 0, kFloor, kHouseX, frontRow, 7, -1, false },
        { "no room in the budget", 2, kWallNorth, kHouseX, kHouseY, 7, full, false },
        { "a floor for a floor needs no room", 0, kFloor, kHouseX, kHouseY, 7, full, true },
        { "a door needs the fixture budget", 0, kDoorWest, kHouseX, kHouseY, 7, -1, true },
        { "a step in front of the house", 4, kBlock, kHouseX, frontRow, 7, -1, true },
        { "a step on the first column of that row", 4, kBlock, minX, frontRow, 7, -1, false },
        { "a step inside", 4, kBlock, kHouseX, kHouseY, 7, -1, false },
        { "a step from floor 2", 4, kBlock, kHouseX, frontRow, 27, -1, false },
        { "a flight inside", 3, 40, kHouseX, kHouseY, 7, -1, true },
        { "a flight touching the first row", 3, 40, kHouseX, minY + 1, 7, -1, false },
        { "a flight from the top floor", 3, 40, kHouseX, kHouseY, 47, -1, false },
    };
    // Kept because the cases overwrite the count; the checks after the loop need the true one
    // again.
    const int houseComponents = s.componentCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.mode = c.mode;
        // For mode 3 this is a multi id, 40, and not a tile graphic as in the other modes.
        s.selectedItem = c.piece;
        // The component count includes the fixtures, so they are added on top: the case then
        // leaves no room for ordinary components, whatever the number of fixtures.
        s.componentCount = c.components < 0 ? houseComponents : c.components + s.fixtureCount;
        // The height of the player, not the target cell, decides which floor a piece is placed on.
        StandAt(kHouseX, kHouseY, c.playerZ);
        EXPECT_EQ(CHouseDesigner::CanPlaceAt(c.x, c.y), c.allowed);
    }
    s.componentCount = houseComponents;
    StandAt(kHouseX, kHouseY, 7);
    // A door does not replace a wall as a wall would: with no fixture room it is refused.
    s.mode = 2;
    s.selectedItem = kWallNorth;
    CHouseDesigner::ApplyLocalPlacement(CHouseDesigner::GetHouse(), 1, 1, 7, kWallNorth, 0, 20);
    s.mode = 0;
    s.selectedItem = kDoorWest;
    // Raising both counts by the same amount leaves the component budget its room, so only the
    // fixture limit can refuse the door.
    s.fixtureCount = CHouseDesigner::GetMaxFixtures();
    s.componentCount += s.fixtureCount;
    EXPECT_FALSE(CHouseDesigner::CanPlaceAt(kHouseX + 1, kHouseY + 1));
    // A flight may not stand over a wall.
    s.fixtureCount = 0;
    // One more than the house had, for the wall placed above.
    s.componentCount = houseComponents + 1;
    s.mode = 3;
    s.selectedItem = 40;
    // The flight starts at offset (1, 2) and its second step falls on (1, 1), where the wall
    // stands. The starting cell itself has no wall.
    EXPECT_FALSE(CHouseDesigner::CanPlaceAt(kHouseX + 1, kHouseY + 2));
}

TEST_F(HouseDesignerTest, ALocalPlacementReplacesItsClassAndKeepsTheCountsAndMarkers)
{
    CDynamicItem* house = Design();
    HouseDesignerState& s = CHouseDesigner::State();
    const int before = s.componentCount;
    // The new tile takes the place of the foundation tile in that cell, one out and one in, so the
    // count stays as it was.
    CHouseDesigner::ApplyLocalPlacement(house, 1, 1, 7, kFloor, 0, 20);
    EXPECT_EQ(ComponentAt(house, 1, 1, 7, ::kFoundationTile), nullptr);
    EXPECT_NE(ComponentAt(house, 1, 1, 7, kFloor), nullptr);
    EXPECT_EQ(s.componentCount, before);
    // A wall does not take the floor's place.
    CHouseDesigner::ApplyLocalPlacement(house, 1, 1, 7, kWallNorth, 0, 20);
    EXPECT_NE(ComponentAt(house, 1, 1, 7, kFloor), nullptr);
    EXPECT_EQ(s.componentCount, before + 1);
    // A floor tile on floor 2 takes its marker away; erasing it puts a hue-81 marker back.
    auto markersAt = [&](int z) {
        int n = 0;
        // Each comparison adds 0 or 1. The height is part of it because every marked cell has one
        // marker for floor 2 and another for floor 3.
        for (CHousePreviewItem* m : s.floorMarkers)
            n += m->m_x == kHouseX + 1 && m->m_y == kHouseY + 1 && m->m_z == z;
        return n;
    };
    EXPECT_EQ(markersAt(27), 1);
    // z 27 is floor 2. Floor 1 has no markers, so the placements at z 7 above could not show this.
    CHouseDesigner::ApplyLocalPlacement(house, 1, 1, 27, kFloor, 0, 20);
    EXPECT_EQ(markersAt(27), 0);
    CHouseDesigner::RemoveComponent(kHouse, { kFloor, 0, 1, 1, 27 });
    EXPECT_EQ(markersAt(27), 1);
    // The replacement is added at the end of the list, which is why the last entry is the one to
    // look at.
    EXPECT_EQ(s.floorMarkers.back()->m_hue, 81);
}

TEST_F(HouseDesignerTest, ErasingSendsTheDeleteAndLeavesTheBareFoundationOnFloorOne)
{
    CDynamicItem* house = Design();
    HouseDesignerState& s = CHouseDesigner::State();
    // Mode 1 is the erasing tool, which DeleteComponent is tested under.
    s.mode = 1;
    CHouseDesigner::ApplyLocalPlacement(house, -2, 1, 7, kFloor, 0, 20);
    CHouseDesigner::DeleteComponent(house, ComponentAt(house, -2, 1, 7, kFloor));
    // The delete command carries the graphic, both offsets and the height, with -2 arriving as a
    // negative number.
    EXPECT_EQ(Commands(), (std::vector<std::vector<int32_t>> { { 5, kFloor, -2, 1, 7 } }));
    EXPECT_NE(ComponentAt(house, -2, 1, 7, ::kFoundationTile), nullptr);
    sent_.clear();
    // The bare foundation tile is what erasing leaves on floor 1, so erasing it again has nothing
    // to do and must not trouble the server.
    CHouseDesigner::DeleteComponent(house, ComponentAt(house, -2, 1, 7, ::kFoundationTile));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(HouseDesignerTest, ErasingTheSecondStepOfANorthFlightRemovesItsFourCells)
{
    CDynamicItem* house = Design();
    // Tall stair pieces at x 0, y 2 down to -2; the erased piece (e = 1) stands at y 1, z 12.
    for (int y = -2; y <= 2; ++y)
        CHouseDesigner::AddComponent(kHouse, { kBlock + 2, 0, 0, static_cast<int16_t>(y), 12 });
    // z 12 is 5 above 7, so this is the second step. A north flight climbs towards smaller y, so
    // its first step is at y 2 and its four cells are y 2, 1, 0 and -1. The piece at y -2 is
    // outside it and stays, and the cleared cells get their foundation tiles back.
    CHouseDesigner::RemoveStairFlight({ kFlightNorth, 0, 0, 1, 12 });
    for (int y = -1; y <= 2; ++y) {
        EXPECT_EQ(ComponentAt(house, 0, y, 12, kBlock + 2), nullptr) << y;
        EXPECT_NE(ComponentAt(house, 0, y, 7, ::kFoundationTile), nullptr) << y;
    }
    EXPECT_NE(ComponentAt(house, 0, -2, 12, kBlock + 2), nullptr);
}

TEST_F(HouseDesignerTest, CommandsCarryNegativeOffsetsAsTwosComplement)
{
    Design();
    // Three arguments make 25 bytes: 9 of head, 3 times 5 for the arguments and the closing 0x0A.
    // The offset -3 is written as FF FF FF FD.
    CHouseDesigner::SendCommand(kHouseCommandPlace, { kWallNorth, -3, 2 });
    ASSERT_EQ(sent_.size(), 1u);
    // (The sink sees the length word in host order.)
    const std::vector<uint8_t> expected = { 0xD7, 25, 0, 0, 0, 0, 0x55, 0, 6, 0, 0, 0, 0, 0x11, 0, 0xFF, 0xFF, 0xFF,
        0xFD, 0, 0, 0, 0, 2, 0x0A };
    EXPECT_EQ(sent_[0], expected);
}

TEST_F(HouseDesignerTest, CommitIsRefusedWhileAnyPieceIsUnsupported)
{
    CDynamicItem* house = Design();
    // Nothing on floor 1 carries this tile at z 27, so one placement makes the design illegal.
    CHouseDesigner::ApplyLocalPlacement(house, 1, 1, 27, kFloor, 0, 20);
    // An unsupported piece gets the warning hue as its code; a legal one gets -1, meaning no
    // special hue.
    EXPECT_EQ(CHouseDesigner::GetComponentCode(ComponentAt(house, 1, 1, 27, kFloor)), kIllegalComponentHue);
    EXPECT_EQ(CHouseDesigner::GetComponentCode(ComponentAt(house, 1, 1, 7, ::kFoundationTile)), -1);
    // The grid check names the kind of piece first and the refusal follows, so both lines appear
    // in this order and no command leaves.
    CHouseDesigner::Commit();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(lines_, (std::vector<std::string> { "Illegal Floor!", "House not legal, not committing!" }));
    CHouseDesigner::RemoveComponent(kHouse, { kFloor, 0, 1, 1, 27 });
    // With the loose tile gone the same call goes through and sends command 4, which has no
    // arguments.
    CHouseDesigner::Commit();
    EXPECT_EQ(Commands(), (std::vector<std::vector<int32_t>> { { 4 } }));
}

TEST_F(HouseDesignerTest, ClosingTheStripEndsDesignModeWithOneEndCommand)
{
    Design();
    // The right click closes and destroys the strip, so a pointer fetched before it must not be
    // used; the next line asks for the gump anew.
    GetHouseCustomizationGump()->OnRightButtonUp(10, 10);
    EXPECT_EQ(GetHouseCustomizationGump(), nullptr);
    EXPECT_EQ(Commands(), (std::vector<std::vector<int32_t>> { { 12 } }));
    EXPECT_FALSE(CHouseDesigner::IsActive());
    EXPECT_EQ(CHouseDesigner::GetMode(), -1);
    EXPECT_TRUE(CHouseDesigner::State().floorMarkers.empty());
}

TEST_F(HouseDesignerTest, TheServersCustomisationFormsStartEditAndEndDesignMode)
{
    CDynamicItem* house = House();
    // Builds the message with its fields in wire order. Negative offsets wrap into 16 bits, -1
    // becoming 0xFFFF, and the check at offset -1 below shows that they are read back as signed.
    auto form = [](uint8_t f, uint16_t graphic, int x, int y, int z) {
        return fakeshard::Wire(0xBF, true)
            .U16(0x20)
            .U32(kHouse)
            .U8(f)
            .U16(graphic)
            .U16(uint16_t(x))
            .U16(uint16_t(y))
            .U8(uint8_t(z))
            .Var();
    };
    DeliverExtended(HandleHouseCustomisation, form(4, 0, 0, 0, 0));
    ASSERT_NE(GetHouseCustomizationGump(), nullptr);
    // Form 1 adds a piece to the house and form 2 takes the same piece out, both by graphic and
    // offset.
    DeliverExtended(HandleHouseCustomisation, form(1, kWallNorth, -1, 2, 7));
    EXPECT_NE(ComponentAt(house, -1, 2, 7, kWallNorth), nullptr);
    DeliverExtended(HandleHouseCustomisation, form(2, kWallNorth, -1, 2, 7));
    EXPECT_EQ(ComponentAt(house, -1, 2, 7, kWallNorth), nullptr);
    // Form 3 needs no graphic. It removes the foundation tile at (1, 1) and, unlike the erasing
    // tool, leaves no other in its place.
    DeliverExtended(HandleHouseCustomisation, form(3, 0, 1, 1, 7));
    EXPECT_EQ(ComponentAt(house, 1, 1, 7, ::kFoundationTile), nullptr);
    DeliverExtended(HandleHouseCustomisation, form(9, 0, 0, 0, 0)); // not a form: nothing
    // A message cut short changes nothing.
    std::vector<uint8_t> cut = form(1, kWallNorth, 2, 2, 7);
    // Three bytes are the y word and the z byte, so the message stops after x. The piece must not
    // be added at a half-read position.
    cut.resize(cut.size() - 3);
    DeliverExtended(HandleHouseCustomisation, cut);
    EXPECT_EQ(ComponentAt(house, 2, 2, 7, kWallNorth), nullptr);
    sent_.clear();
    // Form 5 closes the strip from the server's side, and the client still answers with the same
    // single end command as a right click.
    DeliverExtended(HandleHouseCustomisation, form(5, 0, 0, 0, 0));
    EXPECT_EQ(GetHouseCustomizationGump(), nullptr);
    EXPECT_EQ(Commands(), (std::vector<std::vector<int32_t>> { { 12 } }));
    EXPECT_FALSE(CHouseDesigner::IsActive());
}

TEST_F(HouseDesignerTest, ADesignForTheDesignedHouseRebuildsTheGridAndAnswersWhenAsked)
{
    Design();
    // One piece of five bytes follows the head: the graphic word and one byte each for x, y and z.
    // The reply byte says whether the client has to answer.
    auto design = [](uint8_t reply, uint32_t revision) {
        // One unsupported floor tile on floor 2.
        return fakeshard::Wire(0xD8, true)
            .U8(0)
            .U8(reply)
            .U32(kHouse)
            .U32(revision)
            .U16(1)
            .U16(5)
            .U16(kFloor)
            .U8(1)
            .U8(1)
            .U8(27)
            .Var();
    };
    // With a reply byte of 0 the design is taken in silently, but the grid is rebuilt all the same
    // and finds the unsupported tile.
    Deliver(HandleCustomHouseDesignMessage, design(0, 7));
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(CHouseDesigner::State().grid->IsLegal());
    // The design replaces everything the house had: its 49 components are gone and the one tile is
    // left.
    EXPECT_EQ(CHouseDesigner::State().componentCount, 1);
    Deliver(HandleCustomHouseDesignMessage, design(1, 8));
    EXPECT_EQ(Commands(), (std::vector<std::vector<int32_t>> { { 15 } }));
    // The revision the cache holds asks for nothing; another one asks for the design.
    sent_.clear();
    auto revision = [](uint32_t r) { return fakeshard::Wire(0xBF, true).U16(0x1D).U32(kHouse).U32(r).Var(); };
    DeliverExtended(HandleHouseDesignRevision, revision(8));
    EXPECT_TRUE(sent_.empty());
    // Revision 8 came with the last design, so 9 is unknown and the client asks for it by the
    // serial of the house.
    DeliverExtended(HandleHouseDesignRevision, revision(9));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t> { 0xBF, 9, 0, 0, 0x1E, 0x40, 0, 5, 0 }));
}

TEST_F(HouseDesignerTest, FloorMarkersOutliveAWorldClearAndLeaveTheListWhenTheWorldDestroysThem)
{
    Design();
    // On floor 3 every marker lies at or below the player, so every one stands in the world.
    StandAt(kHouseX, kHouseY, 47);
    CHouseDesigner::HideItemsAbovePlayer();
    // Collects the markers that really stand in the world by walking the placed list and keeping
    // the items of the marker type. A set is used because the two lists need not have the same
    // order.
    auto placedMarkers = [] {
        std::set<const CHousePreviewItem*> placed;
        for (CStaticItem* item = GetWorldLists().placedHead; item; item = item->m_placedNext)
            if (const auto* marker = dynamic_cast<const CHousePreviewItem*>(item))
                placed.insert(marker);
        return placed;
    };
    auto listed = [] {
        const auto& markers = CHouseDesigner::State().floorMarkers;
        return std::set<const CHousePreviewItem*>(markers.begin(), markers.end());
    };
    // Floors 2 and 3 have 6 x 6 markers each, which makes 72.
    ASSERT_EQ(placedMarkers().size(), 72u);
    // A season change or a facet change clears the world; the designer's markers stay drawn.
    ClearWorldObjects();
    EXPECT_EQ(placedMarkers().size(), 72u);
    // Comparing the pointers, not just the numbers, shows that the designer's list and the world
    // hold the same objects, with none lost or left dangling.
    EXPECT_EQ(listed(), placedMarkers());
    // A design reply rebuilds them once more from a sound list.
    OnHouseDesignStored(kHouse);
    EXPECT_EQ(placedMarkers().size(), 72u);
    EXPECT_EQ(listed(), placedMarkers());
    // A world reset destroys them with the house: the list forgets each one as it goes.
    for (const CHousePreviewItem* marker : CHouseDesigner::State().floorMarkers)
        if (marker->m_z == 47) {
            // One marker is highlighted so that the reset also has to clear this second pointer.
            // The position is that of a marker on floor 3, where the player stands.
            CHouseDesigner::HighlightFloorMarker(marker->m_x, marker->m_y);
            break;
        }
    ASSERT_NE(CHouseDesigner::State().highlightedMarker, nullptr);
    // The world destroys the markers here, not the designer, so each one has to take itself out of
    // the list and out of the highlight.
    DeleteWorldObjectsExceptPlayer();
    EXPECT_TRUE(placedMarkers().empty());
    EXPECT_TRUE(CHouseDesigner::State().floorMarkers.empty());
    EXPECT_EQ(CHouseDesigner::State().highlightedMarker, nullptr);
    // Ending design mode then has nothing of theirs left to touch.
    delete GetHouseCustomizationGump();
    EXPECT_TRUE(CHouseDesigner::State().floorMarkers.empty());
}

TEST_F(HouseDesignerTest, AFloorMarkerDrawsTranslucentWithoutChangingTheTileData)
{
    // A marker on its own, outside the designer's list and without design mode, as this test only
    // looks at how it is set up and drawn.
    CHousePreviewItem marker(kHouseX, kHouseY, 27, 81);
    EXPECT_EQ(marker.m_graphic, 1174);
    EXPECT_EQ(marker.m_artGraphic, 1174); // no remap entry
    EXPECT_EQ(marker.m_hue, 81);
    EXPECT_FALSE(marker.IsDynamic());
    // The flags belong to the graphic and are shared by everything that uses it, so a change left
    // behind by drawing would alter other tiles too.
    const uint32_t flags = GetStaticTileFlags(1174);
    marker.Draw({ 0, 0, 10, 10 });
    EXPECT_EQ(GetStaticTileFlags(1174), flags);
}

} // namespace

namespace {

TEST_F(HouseDesignerTest, TheStripsSlotsPagesAndFloorButtons)
{
    Design();
    CHouseCustomizationGump* strip = GetHouseCustomizationGump();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->pageKind, CHouseCustomizationGump::kWallCategories);
    // Point (150, 100) is in the lower row, which starts at slot 8, while (179, 40) is in the
    // second slot of the upper one. x 131 lies left of the first slot and gives -1.
    EXPECT_EQ(strip->SlotAt(150, 100), 8);
    EXPECT_EQ(strip->SlotAt(179, 40), 1);
    EXPECT_EQ(strip->SlotAt(131, 40), -1);
    // A three-floor house: no floor-4 buttons.
    EXPECT_FALSE(strip->floorButtons[3]->visible);
    EXPECT_FALSE(strip->floorViewButtons[3]->visible);
    EXPECT_TRUE(strip->floorButtons[2]->visible);
    // The floor styles wrap both ways.
    strip->ShowPage(CHouseCustomizationGump::kFloors);
    EXPECT_EQ(strip->pageCount, 2);
    // With two pages, two steps forward go from 0 to 1 and back to 0, and one step back from 0
    // goes to 1.
    strip->NextPage();
    strip->NextPage();
    EXPECT_EQ(strip->pageIndexes[1], 0);
    strip->PreviousPage();
    EXPECT_EQ(strip->pageIndexes[1], 1);
    // The wall category opens its pieces; a piece arms the placement tool with its preview.
    strip->ShowPage(CHouseCustomizationGump::kWallCategories);
    EXPECT_EQ(strip->slotIds[0], kWallWest);
    // ClickSlot works from the stored press position, so the test sets it by hand; (140, 50) lies
    // in slot 0.
    strip->pressX = 140;
    strip->pressY = 50;
    strip->ClickSlot();
    EXPECT_EQ(strip->pageKind, CHouseCustomizationGump::kWallPieces);
    EXPECT_EQ(strip->category, 0);
    EXPECT_EQ(strip->slotIds[0], kWallNorth);
    // The press position has not changed, but the page has: the same slot 0 now means the first
    // wall piece, and not a category.
    strip->ClickSlot();
    EXPECT_EQ(CHouseDesigner::GetMode(), 2);
    EXPECT_EQ(CHouseDesigner::State().selectedItem, kWallNorth);
    EXPECT_TRUE(IsHouseDesignerPlacing());
    EXPECT_TRUE(CMultiTargetPreview::IsActive());
    // Picking a stairs piece opens the stairs page with no tool armed.
    strip->SelectPickedComponent(kBlock, kHouseStairs, 0, 0, 0);
    EXPECT_EQ(strip->pageKind, CHouseCustomizationGump::kStairs);
    EXPECT_FALSE(IsHouseDesignerPlacing());
    EXPECT_FALSE(GetTargetModeState().active);
}

} // namespace
