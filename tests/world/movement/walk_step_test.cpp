// The walk test over a small data-kit map: flat land, a void cell, floors two and three up,
// headroom, stairs up and down, walls, a door, server items, mobiles, diagonal sliding, water, a
// roof, slopes and the facet wrap, each case from the player's view (CheckWalkStep).

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "data/map.h"
#include "data/map_view.h"
#include "housing/house_designer.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "testkit/worldkit/map_world.h"
#include "world/movement/walk_queue.h"
#include "world/movement/walk_test.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using worldkit::kMapWorldHeight;
using worldkit::kMapWorldWidth;

constexpr uint16_t kGrass = 3;
constexpr uint16_t kVoid = 2;
constexpr uint16_t kWater = 168;
constexpr uint16_t kFloor = 1000; // surface, height 0
constexpr uint16_t kWall = 1001; // impassable, 20 high
constexpr uint16_t kStairs = 1002; // surface and bridge, 10 high
constexpr uint16_t kDoor = 1003; // impassable door
constexpr uint16_t kPlank = 1004; // surface, 1 high
constexpr uint16_t kRoof = 1005; // roof and surface, 1 high
constexpr uint16_t kBridgeOnly = 1006; // bridge without surface, flat
constexpr uint16_t kCrate = 1010; // impassable, light enough to move
constexpr uint16_t kGhostWall = 1682; // impassable, but ghosts pass
constexpr uint16_t kGate = 14670; // impassable server graphic that never blocks
constexpr uint16_t kSeaHorse = 16051;

// Scene centres: one scene per row of blocks, so that no scene sees another's statics.
constexpr int kFlat = 12, kSteps = 20, kHeadroom = 28, kEqual = 36, kStairsRow = 44, kWalls = 52, kItems = 60,
              kSlide = 68, kWaterRow = 76, kRoofRow = 84, kSlope = 92, kSteep = 100, kCornered = 108;
constexpr int kX = 20;

// The flags used are 0x40 impassable, 0x200 surface, 0x400 bridge, 0x20000000 door and 0x10000000
// roof; the number before the name is the height. The second number is 255 except for the crate,
// whose 10 makes it light enough to move.
datakit::TileDataBuilder Tiles()
{
    datakit::TileDataBuilder t;
    t.Land(kGrass) = { 0, 1, "grass" };
    t.Land(kVoid) = { 0, 0, "void" };
    t.Land(kWater) = { 0x80 | 0x40, 2, "water" };
    t.Static(kFloor) = { 0x200, 255, 0, 0, 0, 0, 0, 0, "floor" };
    t.Static(kWall) = { 0x40, 255, 0, 0, 0, 0, 0, 20, "wall" };
    // A bridge is stood on at half its height: the stairs at 0 carry the player at 0 + 10 / 2 = 5,
    // and those placed at 5 carry him at 10.
    t.Static(kStairs) = { 0x200 | 0x400, 255, 0, 0, 0, 0, 0, 10, "stairs" };
    t.Static(kDoor) = { 0x20000000 | 0x40, 255, 0, 0, 0, 0, 0, 20, "door" };
    t.Static(kPlank) = { 0x200, 255, 0, 0, 0, 0, 0, 1, "plank" };
    t.Static(kRoof) = { 0x10000000 | 0x200, 255, 0, 0, 0, 0, 0, 1, "roof" };
    t.Static(kBridgeOnly) = { 0x400, 255, 0, 0, 0, 0, 0, 0, "boards" };
    t.Static(kCrate) = { 0x40, 10, 0, 0, 0, 0, 0, 10, "crate" };
    t.Static(kGhostWall) = { 0x40, 255, 0, 0, 0, 0, 0, 20, "web" };
    // The gate has the flags of a wall, so a step through it shows that its graphic number alone
    // exempts it.
    t.Static(kGate) = { 0x40, 255, 0, 0, 0, 0, 0, 10, "gate" };
    return t;
}

// Each scene puts its obstacles in the cells next to kX, usually one that passes and one that just
// fails, so that the cases can share a start and differ in direction. Moving a static here changes
// the expected heights in EdgeCases.
datakit::FacetMapBuilder Map()
{
    datakit::FacetMapBuilder m(kMapWorldWidth, kMapWorldHeight, kGrass, 0);
    m.SetCell(kX + 1, kFlat, kVoid, 0);
    // Two up to the east can be climbed, three up to the south cannot, which pins the limit from
    // both sides.
    m.AddStatic(kX + 1, kSteps, kFloor, 2);
    m.AddStatic(kX, kSteps + 1, kFloor, 3);
    // The planks hang over flat ground at 0, so their heights are the headroom left: 15 is one too
    // few and 16 just enough.
    m.AddStatic(kX + 1, kHeadroom, kPlank, 15);
    m.AddStatic(kX, kHeadroom + 1, kPlank, 16);
    // The player stands on a floor at 5; east lie a floor at 3 and boards at 7.
    m.AddStatic(kX, kEqual, kFloor, 5);
    // Both surfaces are 2 away from the player's 5, so distance cannot decide between them; the
    // step is expected to end at 7.
    m.AddStatic(kX + 1, kEqual, kFloor, 3);
    m.AddStatic(kX + 1, kEqual, kBridgeOnly, 7);
    m.AddStatic(kX + 1, kStairsRow, kStairs, 0);
    m.AddStatic(kX + 2, kStairsRow, kStairs, 5);
    m.AddStatic(kX + 1, kWalls, kWall, 0);
    m.AddStatic(kX, kWalls + 1, kDoor, 0);
    m.AddStatic(kX - 1, kWalls, kGhostWall, 0);
    // The wall to the north blocks both diagonals beside it. Northeast then slides to the east,
    // onto the floor at 1, and northwest slides to the west, onto the ground at 0.
    m.AddStatic(kX, kSlide - 1, kWall, 0);
    m.AddStatic(kX + 1, kSlide, kFloor, 1);
    m.SetCell(kX + 1, kWaterRow, kWater, 0);
    m.AddStatic(kX + 1, kRoofRow, kRoof, 20);
    m.AddStatic(kX, kRoofRow + 1, kRoof, 12);
    // With walls to the north and to the east, neither neighbour of the northeast diagonal is
    // open, so there is nothing to slide to.
    m.AddStatic(kX, kCornered - 1, kWall, 0);
    m.AddStatic(kX + 1, kCornered, kWall, 0);
    // Two slopes rising east: 4 and 8 a cell, over a few rows so that every corner agrees.
    for (int y = kSlope - 3; y <= kSlope + 3; ++y)
        for (int x = kX; x <= kX + 4; ++x)
            m.SetCell(x, y, kGrass, static_cast<int8_t>(4 * (x - kX)));
    // The heights run 0, 8, 16, 24 and 32, so the first two cells have their centres at 4 and 12,
    // a rise of 8 for one step.
    for (int y = kSteep - 3; y <= kSteep + 3; ++y)
        for (int x = kX; x <= kX + 4; ++x)
            m.SetCell(x, y, kGrass, static_cast<int8_t>(8 * (x - kX)));
    return m;
}

// The members are public because the setup functions in the case table reach them from outside the
// class. Objects made for a test are listed in made_ and are destroyed by TearDown, which
// EdgeCases also calls between its cases.
class WalkStepTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { world_ = std::make_unique<worldkit::MapWorld>(Tiles(), Map()); }
    static void TearDownTestSuite() { world_.reset(); }
    void TearDown() override
    {
        CPlayerMobile* player = world_->Player();
        player->m_dead = 0;
        player->m_flags = 0;
        player->m_stamina = player->m_staminaMax = 0;
        player->m_mounted = 0;
        if (CDynamicItem* mount = player->GetLayer(kMountLayer))
            mount->Destroy();
        // Some listed objects may be gone already: the mount was destroyed just above, and a
        // change of facet clears the world. The pointer is therefore checked before it is used.
        for (CDynamicItem* object : made_)
            if (IsLiveObject(object))
                object->Destroy();
        SetCurrentFacet(0);
        CHouseDesigner::ResetForTest();
    }

    CDynamicItem* ServerItem(uint32_t serial, int graphic, int x, int y, int z)
    {
        CDynamicItem* item = CreateServerObject(serial, graphic, 0);
        item->PlaceAt(x, y, z);
        made_.push_back(item);
        return item;
    }
    CMobile* Mobile(int x, int y, int body = 400)
    {
        // The serial follows from the size of made_, so each mobile of a case gets its own: 0x500
        // for the first object, 0x501 for the second. The list may be cleared only after its
        // objects are destroyed, or serials would repeat.
        auto* mobile = new CMobile(0x500 + static_cast<uint32_t>(made_.size()), body, 0);
        mobile->PlaceAt(x, y, 0);
        made_.push_back(mobile);
        return mobile;
    }

    static std::unique_ptr<worldkit::MapWorld> world_;
    std::vector<CDynamicItem*> made_;
};
std::unique_ptr<worldkit::MapWorld> WalkStepTest::world_;

struct StepCase {
    const char* name;
    int x, y, z, facing;
    int direction;
    bool allowed;
    // This and z2 are compared only where the step is allowed; refused cases leave both at 0.
    int direction2; // the direction queued (a slide changes it)
    int z2; // the height of a move (the queued direction is the facing); a turn has none
    // Runs after the player has been placed, so it may read the player's cell; null where the map
    // alone makes the case.
    std::function<void(WalkStepTest&, CPlayerMobile*)> setup;
};

TEST_F(WalkStepTest, EdgeCases)
{
    auto ghost = [](WalkStepTest&, CPlayerMobile* p) { p->m_dead = 1; };
    // Stamina below its maximum is what makes a mobile block. TearDown leaves both values at 0, so
    // a player without this setup counts as rested in the later cases.
    auto tired = [](WalkStepTest&, CPlayerMobile* p) {
        p->m_stamina = 10;
        p->m_staminaMax = 20;
    };
    auto seaMount = [](WalkStepTest& t, CPlayerMobile* p) {
        p->m_mounted = 1;
        CDynamicItem* mount = CreateServerObject(0x40000900, kSeaHorse, 0, true);
        mount->AttachToLayer(p, kMountLayer);
        t.made_.push_back(mount);
    };
    // The mobile is placed relative to the player, so this has to run when the player already
    // stands where the case wants it.
    auto mobileEast = [](WalkStepTest& t, CPlayerMobile* p) { t.Mobile(p->m_x + 1, p->m_y); };
    // Each row gives the start cell, height and facing, the direction asked for, then the outcome.
    // Where facing and direction differ, the step may be a mere turn: facing 0 and asking for 2 is
    // allowed even towards the void cell, while the same request facing 2 is a move and is
    // refused.
    const StepCase cases[] = {
        { "flat land", kX, kFlat, 0, 4, 4, true, 4, 0, nullptr },
        { "a void cell refuses the step", kX, kFlat, 0, 2, 2, false, 0, 0, nullptr },
        { "a void cell still allows the turn", kX, kFlat, 0, 0, 2, true, 2, 0, nullptr },
        { "a floor 2 up is climbed", kX, kSteps, 0, 2, 2, true, 2, 2, nullptr },
        { "a floor 3 up is not", kX, kSteps, 0, 4, 4, false, 0, 0, nullptr },
        { "15 of headroom is too little", kX, kHeadroom, 0, 2, 2, false, 0, 0, nullptr },
        { "16 of headroom is enough", kX, kHeadroom, 0, 4, 4, true, 4, 0, nullptr },
        { "equal distances: the one sorted later", kX, kEqual, 5, 2, 2, true, 2, 7, nullptr },
        { "onto the first stair", kX, kStairsRow, 0, 2, 2, true, 2, 5, nullptr },
        { "up the second stair", kX + 1, kStairsRow, 5, 2, 2, true, 2, 10, nullptr },
        { "down the stairs", kX + 2, kStairsRow, 10, 6, 6, true, 6, 5, nullptr },
        { "off the stairs", kX + 1, kStairsRow, 5, 6, 6, true, 6, 0, nullptr },
        { "a wall", kX, kWalls, 0, 2, 2, false, 0, 0, nullptr },
        { "a closed door", kX, kWalls, 0, 4, 4, false, 0, 0, nullptr },
        { "a ghost through the door", kX, kWalls, 0, 4, 4, true, 4, 0, ghost },
        { "a ghost still meets the wall", kX, kWalls, 0, 2, 2, false, 0, 0, ghost },
        { "a ghost through its own graphics", kX, kWalls, 0, 6, 6, true, 6, 0, ghost },
        { "the living do not", kX, kWalls, 0, 6, 6, false, 0, 0, nullptr },
        { "a movable crate blocks", kX, kItems, 0, 2, 2, false, 0, 0,
            [](WalkStepTest& t, CPlayerMobile*) { t.ServerItem(0x40000901, kCrate, kX + 1, kItems, 0); } },
        { "a ghost passes a movable crate", kX, kItems, 0, 2, 2, true, 2, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                ghost(t, p);
                // The crate has the impassable flag like the walls; its low weight is what lets
                // the ghost pass, as the same crate stops the living in the case before.
                t.ServerItem(0x40000901, kCrate, kX + 1, kItems, 0);
            } },
        { "the gate graphics never block", kX, kItems, 0, 4, 4, true, 4, 0,
            [](WalkStepTest& t, CPlayerMobile*) { t.ServerItem(0x40000902, kGate, kX, kItems + 1, 0); } },
        { "a mobile blocks a tired player", kX, kItems, 0, 2, 2, false, 0, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                tired(t, p);
                mobileEast(t, p);
            } },
        { "a rested player walks through", kX, kItems, 0, 2, 2, true, 2, 0, mobileEast },
        { "nor with the player's flag 0x10", kX, kItems, 0, 2, 2, true, 2, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                tired(t, p);
                // The player is tired here, so only this flag explains why the mobile does not
                // block.
                p->m_flags = 0x10;
                mobileEast(t, p);
            } },
        { "nor off facet 0", kX, kItems, 0, 2, 2, true, 2, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                tired(t, p);
                // The facet change clears the world; facet 1 shares facet 0's map.
                SetCurrentFacet(1);
                // The player has to stand in the scene again before mobileEast takes the cell from
                // the player's position.
                world_->StandAt(kX, kItems, 0, 2);
                mobileEast(t, p);
            } },
        { "nor for a ghost", kX, kItems, 0, 2, 2, true, 2, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                tired(t, p);
                ghost(t, p);
                mobileEast(t, p);
            } },
        { "nor a dead mobile", kX, kItems, 0, 2, 2, true, 2, 0,
            [&](WalkStepTest& t, CPlayerMobile* p) {
                tired(t, p);
                // Body 402 instead of the usual 400 marks the mobile as dead, and it no longer
                // blocks the tired player.
                t.Mobile(p->m_x + 1, p->m_y, 402);
            } },
        { "a diagonal by a wall slides clockwise", kX, kSlide, 0, 2, 1, true, 2, 1, nullptr },
        { "or anticlockwise", kX, kSlide, 0, 6, 7, true, 6, 0, nullptr },
        { "cornered, only a turn", kX, kCornered, 0, 0, 1, true, 1, 0, nullptr },
        { "water stops a walker", kX, kWaterRow, 0, 2, 2, false, 0, 0, nullptr },
        { "a sea mount swims", kX, kWaterRow, 0, 2, 2, true, 2, 0, seaMount },
        { "but not ashore", kX, kWaterRow, 0, 6, 6, false, 0, 0, seaMount },
        { "under a high roof", kX, kRoofRow, 0, 2, 2, true, 2, 0, nullptr },
        { "not under a low one", kX, kRoofRow, 0, 4, 4, false, 0, 0, nullptr },
        { "up a gentle slope", kX, kSlope, 2, 2, 2, true, 2, 6, nullptr },
        { "down it", kX + 1, kSlope, 6, 6, 6, true, 6, 2, nullptr },
        // Land is a bridge too: a slope is climbed as long as its lowest corner is in reach, which
        // the shared edge always is.
        { "up a steep one all the same", kX, kSteep, 4, 2, 2, true, 2, 12, nullptr },
        { "the house designer lets every step through", kX, kWalls, 0, 2, 2, true, 2, 0,
            [](WalkStepTest& t, CPlayerMobile* p) {
                // A house without components of its own: design mode holds wherever the player stands.
                t.ServerItem(0x40000999, 3, p->m_x, p->m_y, p->m_z);
                // The serial has to be that of the item made above, and the wall to the east would
                // refuse the same step without design mode.
                CHouseDesigner::State().houseSerial = 0x40000999;
                CHouseDesigner::State().mode = 6;
            } },
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        world_->StandAt(c.x, c.y, c.z, c.facing);
        CPlayerMobile* player = world_->Player();
        if (c.setup)
            c.setup(*this, player);
        int direction = c.direction;
        // No case expects this height, so a move that leaves z unset fails the comparison below.
        int z = -1000;
        EXPECT_EQ(CheckWalkStep(&direction, &z, true), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(direction, c.direction2);
            // The queued direction decides, not the one asked for. A slide from 1 to 2 with facing
            // 2 is a move and has its height checked; the cornered player faces 0 and queues 1, a
            // turn without a height.
            if (direction == c.facing) {
                EXPECT_EQ(z, c.z2);
            }
        }
        // The cases share one world and reuse serials such as 0x40000901, so each must be cleared
        // away before the next. The list is emptied afterwards, as its pointers are no longer
        // valid.
        TearDown();
        made_.clear();
    }
}

TEST_F(WalkStepTest, StretchedLandStandsAndSortsAtItsCentre)
{
    world_->StandAt(kX, kSlope, 2);
    // Cell (kX + 1): corners 4, 8, 8, 4; split on the other diagonal: centre (4 + 8) / 2.
    CWorldObject* land = nullptr;
    // A cell's objects hang in a linked list with land and statics mixed, so the list is searched
    // for the land piece.
    for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(kX + 1, kSlope)]; e; e = e->m_next)
        if (e->IsLand())
            land = e;
    ASSERT_NE(land, nullptr);
    ASSERT_TRUE(land->IsStretchedLand());
    EXPECT_EQ(land->GetSurfaceZ(), 6);
    EXPECT_EQ(land->m_sortKey, 5);
    EXPECT_EQ(land->GetMinZ(), 4);
    // Border points are numbered like directions: 2 is the middle of the east edge, where both
    // corners are 8, 6 the west edge at 4, and 1 the northeast corner itself.
    EXPECT_EQ(land->GetZAtBorderPoint(2), 8);
    EXPECT_EQ(land->GetZAtBorderPoint(6), 4);
    EXPECT_EQ(land->GetZAtBorderPoint(1), 8);
}

TEST_F(WalkStepTest, LandCornerHeightsByPhase)
{
    // Corners 0, 10, 20, 6: |10 - 6| < |0 - 20|, so the centre is (10 + 6) >> 1 = 8.
    const int8_t corners[4] = { 0, 10, 20, 6 };
    ASSERT_FALSE(IsLandQuadSplitOnOtherDiagonal(corners));
    EXPECT_EQ(GetLandCornerZ(corners, false, 0, 2), 8);
    // Direction 2 leads from the centre at 8 to the middle of the edge between corners 10 and 20,
    // which is 15. One phase before the edge lies halfway: 23 >> 1 = 11.
    EXPECT_EQ(GetLandCornerZ(corners, false, 1, 2), (8 + 15) >> 1);
    EXPECT_EQ(GetLandCornerZ(corners, false, 2, 2), 15);
    // Direction 5 is a diagonal, so it ends at a single corner, 6, and not at the middle of an
    // edge.
    EXPECT_EQ(GetLandCornerZ(corners, false, 2, 5), 6);
    EXPECT_EQ(GetLandCornerZ(corners, false, 7, 5), 8);
    // Halving rounds toward minus infinity.
    const int8_t low[4] = { -3, -3, -4, -4 };
    EXPECT_EQ(GetLandCornerZ(low, true, 2, 0), -3);
    // The centre is (-3 + -4) >> 1 = -4; a division by two would cut -3.5 to -3 instead.
    EXPECT_EQ(GetLandCornerZ(low, true, 0, 0), -4);
}

TEST_F(WalkStepTest, TheTargetCellWrapsAtTheFacetEdge)
{
    const int y = kFlat + 8;
    const int wrap = GetMapDimensions().wrapWidth;
    world_->StandAt(wrap - 1, y, 0, 2);
    // Stamina below the maximum is needed, since a rested player would walk through the mobile and
    // the case would show nothing.
    world_->Player()->m_stamina = 1;
    world_->Player()->m_staminaMax = 2;
    // A mobile on the far side of the wrap stands in the cell east of the player.
    Mobile(0, y);
    int direction = 2;
    int z = 0;
    EXPECT_FALSE(CheckWalkStep(&direction, &z, true));
    // The mobile now has x equal to the wrap width, which is not the cell the step leads to: that
    // x has been wrapped to 0. The way is free again.
    made_.back()->MoveTo(wrap, y, 0);
    EXPECT_TRUE(CheckWalkStep(&direction, &z, true));
}

TEST_F(WalkStepTest, ACellHoldsAtMost256RecordsAndTheSkyAbove)
{
    world_->StandAt(kX, kFlat, 0);
    // A tired player makes the mobiles count as obstacles, so that they can fill the cell's
    // records.
    world_->Player()->m_stamina = 1;
    world_->Player()->m_staminaMax = 2;
    for (int i = 0; i < 300; ++i)
        Mobile(kX + 2, kFlat);
    for (int i = 0; i < 10; ++i)
        ServerItem(0x40000A00 + i, kCrate, kX + 2, kFlat, 0);
    CellSurfaceRecord records[kMaxCellSurfaces];
    // The cell holds 300 mobiles and ten crates, more than the array has room for, so the count
    // has to stop at the array's size.
    EXPECT_EQ(CollectCellSurfaces(records, kX + 2, kFlat, WalkMode::OnFoot), kMaxCellSurfaces);
    // The step test appends the sky to a full cell without overrunning (checked under the sanitizer).
    int z = 0;
    EXPECT_FALSE(CanStepTo(kX + 2, kFlat, 0, 2, &z));
}

} // namespace
