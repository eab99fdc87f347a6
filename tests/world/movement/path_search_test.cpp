// The path search over the path maps: path lengths for start and goal pairs, the height and node
// limits, the improvement passed on through closed nodes, bounded lists across searches, walking
// a path through the walk queue, and the server's pathfind request.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gumps/social/bark_gump.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/map_world.h"
#include "testkit/worldkit/path_maps.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/movement/walk_test.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using worldkit::kMaze;
using worldkit::kOpenField;
using worldkit::kWalledIn;

int PathLength(const PathNode* goal)
{
    int steps = 0;
    for (; goal && goal->parent; goal = goal->parent)
        ++steps;
    return steps;
}

class PathSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        world_ = std::make_unique<worldkit::MapWorld>(worldkit::PathTiles(), worldkit::PathMap());
    }
    static void TearDownTestSuite() { world_.reset(); }
    void SetUp() override { InitPathSearch(); }
    void TearDown() override
    {
        ResetPathSearchForTest();
        SetGameMessageSink(nullptr);
        DeleteOverheadTexts(world_->Player());
    }

    static std::unique_ptr<worldkit::MapWorld> world_;
};
std::unique_ptr<worldkit::MapWorld> PathSearchTest::world_;

TEST_F(PathSearchTest, PathLengthsOfStartAndGoalPairs)
{
    struct Case {
        const char* name;
        worldkit::PathArea area;
        int sx, sy, gx, gy;
        int limit, tolerance;
        int length; // -1: no path
    } cases[] = {
        { "straight east", kOpenField, -10, 0, 10, 0, 500, 0, 20 },
        { "a pure diagonal", kOpenField, -8, -8, 8, 8, 500, 0, 16 },
        { "a knight's skew", kOpenField, -10, -10, 10, 0, 500, 0, 20 },
        { "next door", kOpenField, 0, 0, 1, 1, 500, 0, 1 },
        { "within one of the goal", kOpenField, 0, 0, 5, 0, 500, 1, 4 },
        // The maze lengths are the shortest ones (a breadth-first count over the same walls).
        { "through the maze", kMaze, -11, -11, -11, 11, 500, 0, 190 },
        { "one corridor down", kMaze, -11, -11, -11, -8, 500, 0, 46 },
        { "the maze is too long for a follow", kMaze, -11, -11, -11, 11, 100, 0, -1 },
        { "into a walled room", kWalledIn, -10, 0, 0, 0, 500, 0, -1 },
        { "out of it too", kWalledIn, 0, 0, -10, 0, 500, 1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_->StandAt(c.area.cx, c.area.cy, 0);
        const PathNode* goal = FindPathTo(
            c.area.cx + c.sx, c.area.cy + c.sy, 0, c.area.cx + c.gx, c.area.cy + c.gy, 0, c.limit, c.tolerance);
        EXPECT_EQ(goal ? PathLength(goal) : -1, c.length);
        // Every step of a found path is a step the walk test allows.
        for (const PathNode* n = goal; n && n->parent; n = n->parent) {
            const PathNode* p = n->parent;
            int d = 0;
            while (d < 8 && !(kWalkDeltaX[d] == n->x - p->x && kWalkDeltaY[d] == n->y - p->y))
                ++d;
            ASSERT_LT(d, 8);
            int z = 0;
            EXPECT_TRUE((d & 1) ? IsDiagonalStepClear(p->x, p->y, p->z, d, &z) : CanStepTo(n->x, n->y, p->z, d, &z));
        }
    }
}

TEST_F(PathSearchTest, LimitsAndHeights)
{
    const int x = kOpenField.cx;
    const int y = kOpenField.cy;
    world_->StandAt(x, y, 0);
    // The start is the goal: one node, even with limit 1; limit 0 takes none.
    const PathNode* same = FindPathTo(x, y, 0, x, y, 0, 1, 0);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->parent, nullptr);
    EXPECT_EQ(FindPathTo(x, y, 0, x, y, 0, 0, 0), nullptr);
    // A goal 8 above the reached cell is accepted, 9 is not.
    EXPECT_NE(FindPathTo(x, y, 0, x + 3, y, 8, 100, 0), nullptr);
    EXPECT_EQ(FindPathTo(x, y, 0, x + 3, y, 9, 100, 0), nullptr);
    EXPECT_NE(FindPathTo(x, y, 0, x + 3, y, -8, 100, 0), nullptr);
    // No search takes more than 5000 nodes, whatever its caller allows.
    world_->StandAt(kWalledIn.cx, kWalledIn.cy, 0);
    EXPECT_EQ(FindPathTo(kWalledIn.cx - 10, kWalledIn.cy, 0, kWalledIn.cx, kWalledIn.cy, 0, 100000, 0), nullptr);
    EXPECT_LE(GetPathNodeCount(), 8 * kPathNodeCeiling + 1);
}

// A search reads each cell once however often it tests it; the step tests after it and the next
// search read the world as it is by then.
TEST_F(PathSearchTest, EverySearchAndStepTestReadsTheWorldAsItIsThen)
{
    const int x = kOpenField.cx;
    const int y = kOpenField.cy;
    world_->StandAt(x, y, 0);
    ASSERT_NE(FindPathTo(x - 3, y, 0, x + 3, y, 0, 500, 0), nullptr);
    CStaticItem* wall = AllocStaticItem(1001);
    wall->PlaceAt(x + 3, y, 0);
    int z = 0;
    EXPECT_FALSE(CanStepTo(x + 3, y, 0, 2, &z));
    EXPECT_EQ(FindPathTo(x - 3, y, 0, x + 3, y, 0, 500, 0), nullptr);
    wall->Destroy();
    EXPECT_TRUE(CanStepTo(x + 3, y, 0, 2, &z));
    EXPECT_NE(FindPathTo(x - 3, y, 0, x + 3, y, 0, 500, 0), nullptr);
}

TEST_F(PathSearchTest, TheListsOfEverySearchAreFreedBeforeTheNext)
{
    world_->StandAt(kWalledIn.cx, kWalledIn.cy, 0);
    int first = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(FindPathTo(kWalledIn.cx - 10, kWalledIn.cy, 0, kWalledIn.cx, kWalledIn.cy, 0, 500, 0), nullptr);
        if (i == 0)
            first = GetPathNodeCount();
        EXPECT_EQ(GetPathNodeCount(), first);
    }
    EXPECT_GT(first, 500);
    ClearPathLists();
    EXPECT_EQ(GetPathNodeCount(), 0);
}

TEST_F(PathSearchTest, AClosedNodeReachedMoreCheaplyPassesTheSavingOn)
{
    PathNode root, a, b, c;
    root.g = 0;
    a.g = 6;
    a.h = 1;
    b.g = 7;
    b.h = 0.5f;
    c.g = 8;
    a.successors[a.successorCount++] = &b;
    b.successors[b.successorCount++] = &c;
    // c is also reached from elsewhere at 3: it keeps that.
    c.g = 3;
    a.g = 1;
    a.parent = &root;
    PropagatePathImprovement(&a);
    EXPECT_EQ(b.g, 2);
    EXPECT_EQ(b.f, 2.5f);
    EXPECT_EQ(b.parent, &a);
    EXPECT_EQ(c.g, 3);
    EXPECT_EQ(c.parent, nullptr);
    // Only improved nodes pass the saving on: with b improved again, so is c.
    b.g = 7;
    c.g = 8;
    PropagatePathImprovement(&a);
    EXPECT_EQ(c.g, 3);
    EXPECT_EQ(c.parent, &b);
}

TEST_F(PathSearchTest, TheDiagonalNeighbourStandsAtItsOwnHeight)
{
    const int x = kOpenField.cx;
    const int y = kOpenField.cy;
    world_->StandAt(x, y, 0);
    // A floor 2 up on the diagonal cell only.
    CDynamicItem* floor = CreateServerObject(0x40000800, worldkit::kPathFloor, 0);
    floor->PlaceAt(x + 1, y + 1, 2);
    const PathNode* goal = FindPathTo(x, y, 0, x + 1, y + 1, 2, 10, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(PathLength(goal), 1);
    EXPECT_EQ(goal->z, 2);
    floor->Destroy();
}

TEST_F(PathSearchTest, AFoundPathIsWalkedOneRequestPerTick)
{
    const int x = kOpenField.cx;
    const int y = kOpenField.cy;
    world_->StandAt(x, y, 0, 0);
    std::vector<std::vector<uint8_t>> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    // The server's request is acted upon at the 19th message only.
    for (int i = 0; i < 18; ++i)
        PathfindToPoint(x + 3, y, 0);
    EXPECT_FALSE(GetPathWalkState().active);
    PathfindToPoint(x + 3, y, 0);
    ASSERT_TRUE(GetPathWalkState().active);
    const CBarkGump* bark = world_->Player()->m_firstOverheadText;
    ASSERT_NE(bark, nullptr);
    EXPECT_STREQ(bark->GetText().GetBuffer(), "Pathfinding to 35, 32, 0.");

    // Facing north, the player first turns east, then walks two steps: the search stops within
    // one cell of the goal.
    for (int tick = 0; tick < 40; ++tick) {
        AutoWalkStep();
        AdvancePlayerWalk();
        for (const auto& m : sent)
            if (m[0] == 0x02 && GetWalkState().queue.count > 0)
                AcknowledgeWalkStep(m[2]);
        sent.clear();
    }
    EXPECT_FALSE(GetPathWalkState().active);
    EXPECT_EQ(GetPathNodeCount(), 0);
    EXPECT_EQ(world_->Player()->m_x, x + 2);
    EXPECT_EQ(world_->Player()->m_direction, 2);
    // The next 18 requests are ignored again.
    for (int i = 0; i < 18; ++i)
        PathfindToPoint(x + 3, y, 0);
    EXPECT_FALSE(GetPathWalkState().active);
}

TEST_F(PathSearchTest, APathWalkAdvancesOnlyOnAMoveTowardItsNextCell)
{
    const int x = kOpenField.cx;
    const int y = kOpenField.cy;
    constexpr uint32_t kWallSerial = 0x40000100;
    struct Case {
        const char* name;
        int facing;
        int goalX, goalY; // from the start; the path stops one cell short of the goal
        int blockedTick; // a tick at which the walk waits for the server, or -1
        int wallX, wallY; // a wall put up once the path is found, or 0, 0 for none
        int endX, endY; // where the player ends, from the start
    } cases[] = {
        // The first request only turns the player: the move toward the first cell comes next.
        { "facing away from the first step", 4, 0, -4, -1, 0, 0, 0, -3 },
        { "the walk waiting for the server one tick", 0, 0, -4, 2, 0, 0, 0, -3 },
        // A cell shut meanwhile ends the walk where the player stands.
        { "a wall across the path", 0, 0, -4, -1, 0, -2, 0, -1 },
        // The diagonal slides past a wall beside it: the player has left the path, which ends.
        { "a wall beside a diagonal step", 3, 4, 4, -1, 1, 0, 0, 1 },
    };
    std::vector<std::vector<uint8_t>> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_->StandAt(x, y, 0, c.facing);
        ResetPathSearchForTest();
        for (int i = 0; i < 19; ++i)
            PathfindToPoint(x + c.goalX, y + c.goalY, 0);
        ASSERT_TRUE(GetPathWalkState().active);
        CDynamicItem* wall = nullptr;
        if (c.wallX != 0 || c.wallY != 0) {
            wall = CreateServerObject(kWallSerial, 1001, 0);
            wall->PlaceAt(x + c.wallX, y + c.wallY, 0);
        }
        for (int tick = 0; tick < 40; ++tick) {
            const bool waiting = tick == c.blockedTick;
            if (waiting)
                GetWalkState().blocked = true;
            AutoWalkStep();
            if (waiting)
                GetWalkState().blocked = false;
            AdvancePlayerWalk();
            for (const auto& m : sent)
                if (m[0] == 0x02 && GetWalkState().queue.count > 0)
                    AcknowledgeWalkStep(m[2]);
            sent.clear();
        }
        EXPECT_FALSE(GetPathWalkState().active);
        EXPECT_EQ(world_->Player()->m_x, x + c.endX);
        EXPECT_EQ(world_->Player()->m_y, y + c.endY);
        if (wall)
            wall->Destroy();
        DeleteOverheadTexts(world_->Player());
    }
}

} // namespace
