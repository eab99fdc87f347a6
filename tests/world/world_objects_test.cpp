// World object classes and pools: art and stack answers, tile lookups by offset, movability,
// notoriety, class choice, pool blocks and reuse, and destruction of whole subtrees.

#include <gtest/gtest.h>

#include "app/report.h"
#include "app/utilities.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "testkit/worldkit/world_env.h"
#include "world/item_queries.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Builds single objects, pooled or made with new, in a world environment that the fixture holds,
// and checks what they answer about themselves and what they leave behind when destroyed. Graphics
// such as 600 or 3821 get their meaning from the tile flags, height and weight a test writes
// through env.Tile before it asks. Objects register themselves as they are made, so
// FindObjectBySerial, the world lists and the draw grid show afterwards whether they were linked
// and unlinked properly. The pool tests also count on a returned object being the next one handed
// out.
class WorldObjectsTest : public ::testing::Test {
protected:
    worldkit::WorldEnvironment env;
};

// The amount picks one of three neighbouring graphics: 0 and 1 keep the base 3821, 2 to 5 give
// 3822, and 6 gives 3823. The cases sit on both sides of each step.
TEST_F(WorldObjectsTest, PileArtFollowsTheAmountAndStacksOfSeveralAreStackableNonPiles)
{
    CDynamicItem* pile = AllocDynamicItem(0x40000001, 3821, 0);
    const struct {
        uint16_t amount;
        int art;
    } cases[] = { { 0, 3821 }, { 1, 3821 }, { 2, 3822 }, { 4, 3822 }, { 5, 3822 }, { 6, 3823 } };
    for (const auto& c : cases) {
        pile->m_amount = c.amount;
        EXPECT_EQ(pile->GetArtImageId(), c.art) << c.amount;
    }
    // The pile still has amount 6 from the last case and is now stackable too, so the graphic
    // alone makes the answer false.
    env.Tile(3821).flags = kTileFlagStackable;
    EXPECT_FALSE(pile->IsStackOfSeveral()); // a pile graphic never is

    env.Tile(500).flags = kTileFlagStackable;
    CDynamicItem* stack = AllocDynamicItem(0x40000002, 500, 0);
    stack->m_amount = 2;
    EXPECT_TRUE(stack->IsStackOfSeveral());
    stack->m_amount = 1;
    EXPECT_FALSE(stack->IsStackOfSeveral());
}

TEST_F(WorldObjectsTest, AGraphicOffsetShiftsEveryTileLookupAndStaysInsideTheTable)
{
    // The record is emptied first, so that the three values set here are all the item can read
    // from it. Graphic 100 with offset -1 looks up 99; a lookup that forgot the offset would read
    // record 100 instead.
    env.Tile(99) = StaticTileData {};
    env.Tile(99).flags = kTileFlagStackable;
    env.Tile(99).height = 7;
    env.Tile(99).weight = 91;
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, -1);
    EXPECT_EQ(item->GetTileHeight(), 7);
    EXPECT_EQ(item->GetTileFlags(), kTileFlagStackable);
    EXPECT_FALSE(item->IsMovable());

    // Offsets that leave the table read an empty record instead of memory outside it.
    CDynamicItem* low = AllocDynamicItem(0x40000002, 0, -1);
    // 0x3FFF + 100 is 16483, past the end of the table, while the item above gives 0 - 1 = -1,
    // before its start.
    CDynamicItem* high = AllocDynamicItem(0x40000003, 0x3FFF, 100);
    EXPECT_EQ(low->GetTileFlags(), 0u);
    EXPECT_EQ(high->GetTileHeight(), 0);
    // The art number is the plain sum of graphic and offset. Unlike the tile lookups it is not
    // replaced when it leaves the table, so callers can get a negative number.
    EXPECT_EQ(low->GetArtImageId(), -1);
}

TEST_F(WorldObjectsTest, MovableByFlagOrWeightButNeverAMobile)
{
    // 90 is the heaviest weight that still moves and 91 the first that does not, so the two tiles
    // stand on either side of the limit.
    env.Tile(600).weight = 91;
    env.Tile(601).weight = 90;
    CDynamicItem* heavy = AllocDynamicItem(0x40000001, 600, 0);
    CDynamicItem* light = AllocDynamicItem(0x40000002, 601, 0);
    EXPECT_FALSE(heavy->IsMovable());
    EXPECT_TRUE(light->IsMovable());
    // Flag 0x20 makes an item movable whatever its tile weighs.
    heavy->m_flags = 0x20;
    EXPECT_TRUE(heavy->IsMovable());
    // This mobile would pass both ways, with a tile of weight 90 and flag 0x20, and is still
    // refused: the class decides before flag and weight.
    auto* mobile = new CMobile(5, 601, 0);
    mobile->m_flags = 0x20;
    EXPECT_FALSE(mobile->IsMovable());
}

TEST_F(WorldObjectsTest, NotorietyIsTakenModulo100)
{
    auto* mobile = new CMobile(5, 400, 0);
    // 101 % 100 is 1, so both values must give the same answers.
    for (int notoriety : { 1, 101 }) {
        mobile->SetNotoriety(notoriety);
        EXPECT_FALSE(mobile->IsNotInnocent());
        EXPECT_TRUE(mobile->CanBeHelpedFreely());
    }
    mobile->SetNotoriety(5);
    EXPECT_TRUE(mobile->IsNotInnocent());
    EXPECT_FALSE(mobile->CanBeHelpedFreely());
}

TEST_F(WorldObjectsTest, NewServerObjectsGetTheirClassInOrder)
{
    // Graphic 700 is both map and container, which shows which class wins when the flags allow
    // two.
    env.Tile(700).flags = kTileFlagMap | kTileFlagContainer;
    env.Tile(701).flags = kTileFlagContainer;
    struct Case {
        uint32_t serial;
        int graphic;
        bool worn;
        bool mobile, corpse, map, spellbook, container;
    } cases[] = {
        { 0x00000010, 700, false, true, false, false, false, true },
        { 0x40000011, 8198, false, false, true, false, false, true },
        { 0x40000012, 700, false, false, false, true, false, false },
        { 0x40000013, 3834, false, false, false, false, true, true },
        { 0x40000014, 701, false, false, false, false, false, true },
        { 0x40000015, 100, false, false, false, false, false, false },
        { 0x00000016, 701, true, false, false, false, false, true }, // worn: never a mobile
    };
    // The rows follow the precedence. A serial without the item bit gives a mobile even for map
    // graphic 700, unless the object is worn; with the item bit, 700 becomes a map and not a
    // container. Graphics 8198 and 3834 give a corpse and a spellbook without any tile flag set
    // here.
    for (const Case& c : cases) {
        CDynamicItem* object = CreateServerObject(c.serial, c.graphic, 0, c.worn);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsMobile(), c.mobile) << c.serial;
        EXPECT_EQ(object->IsCorpse(), c.corpse) << c.serial;
        EXPECT_EQ(object->IsMapItem(), c.map) << c.serial;
        EXPECT_EQ(object->IsSpellbook(), c.spellbook) << c.serial;
        // HasCellShift is true for mobiles, corpses and spellbooks as well as plain containers, so
        // the last column means more than the container flag: the map of graphic 700 has that flag
        // and answers false.
        EXPECT_EQ(object->HasCellShift(), c.container) << c.serial;
        EXPECT_EQ(FindObjectBySerial(c.serial), object);
    }
}

TEST_F(WorldObjectsTest, DestroyingAContainerTakesItsWholeSubtree)
{
    auto* outer = new CContainerItem(0x40000001, 3701, 0, true);
    auto* inner = new CContainerItem(0x40000002, 3701, 0, true);
    CDynamicItem* deep = AllocDynamicItem(0x40000003, 100, 0);
    CDynamicItem* beside = AllocDynamicItem(0x40000004, 100, 0);
    inner->AddToContainer(outer, 1, 1, 0);
    deep->AddToContainer(inner, 2, 2, 0);
    beside->AddToContainer(outer, 3, 3, 0);
    // Placing the outer container puts it in the placed list, so that its destruction has a link
    // to undo there too.
    outer->PlaceAt(10, 10, 0);
    outer->Destroy();
    for (uint32_t serial : { 0x40000001u, 0x40000002u, 0x40000003u, 0x40000004u })
        EXPECT_EQ(FindObjectBySerial(serial), nullptr);
    // Empty list heads show that nothing was merely unregistered from the serial lookup while
    // still linked in the world.
    EXPECT_EQ(GetWorldLists().worldHead, nullptr);
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
}

// An item whose destruction leaves it at the head of its container's contents, as no well-formed
// item does. Its memory is still there, so the test can see how often it was destroyed.
class StuckItem final : public CDynamicItem {
public:
    // Counts the call and leaves the parent and the sibling links alone, so the container still
    // finds this item at its head afterwards.
    void Destroy() override { ++destroyCalls; }
    // Takes it out of the container by hand, as its destruction should have.
    void Release()
    {
        // The links are cleared before the delete because the container may already be gone, as at
        // the end of the test below, and m_parent would then point to freed memory.
        m_parent = nullptr;
        m_placedNext = m_placedPrev = nullptr;
        delete this;
    }
    int destroyCalls = 0;
};

TEST_F(WorldObjectsTest, ContentsThatStayAfterTheirDestructionStopTheWalkWithAnErrorLine)
{
    // Emptying a container: the walk stops at the item that stayed and touches nothing behind it.
    auto* bag = new CContainerItem(0x40000001, 3701, 0, true);
    CDynamicItem* behind = AllocDynamicItem(0x40000002, 100, 0);
    behind->AddToContainer(bag, 1, 1, 0);
    auto* stuck = new StuckItem;
    stuck->AddToContainer(bag, 2, 2, 0);
    // The item added last stands first, so the stuck item is met before the one behind it.
    ASSERT_EQ(bag->m_contents, stuck);
    DeleteAllContents(bag);
    // One call proves the stop: a walk that keeps taking the head would meet the same item for
    // ever.
    EXPECT_EQ(stuck->destroyCalls, 1);
    // The container lets go of its contents even though two items still name it as their parent.
    EXPECT_EQ(bag->m_contents, nullptr);
    EXPECT_NE(GetLastReportText().find("stayed in its contents"), std::string::npos) << GetLastReportText();
    EXPECT_EQ(FindObjectBySerial(0x40000002), behind);
    stuck->Release();
    // The bag no longer lists this item, so its links are taken off by hand before it is destroyed
    // in the ordinary way.
    behind->m_parent = nullptr;
    behind->m_placedNext = behind->m_placedPrev = nullptr;
    behind->Destroy();

    // Destroying the container: the same stop.
    bag->Destroy();
    bag = new CContainerItem(0x40000001, 3701, 0, true);
    stuck = new StuckItem;
    stuck->AddToContainer(bag, 2, 2, 0);
    bag->Destroy();
    EXPECT_EQ(stuck->destroyCalls, 1);
    EXPECT_NE(GetLastReportText().find("stayed in its contents"), std::string::npos);
    stuck->Release();
}

TEST_F(WorldObjectsTest, DestroyingAMobileDestroysWornItemsAndTheFollowLink)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    auto* mobile = new CMobile(2, 400, 0);
    CDynamicItem* sword = AllocDynamicItem(0x40000001, 100, 0);
    ASSERT_TRUE(sword->AttachToLayer(mobile, 1));
    player->m_following = 1;
    player->m_followedSerial = 2;
    // The player counts as a mobile, hence 2 and not 1.
    EXPECT_EQ(GetMobileCount(), 2);
    mobile->Destroy();
    EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);
    // The link is dropped because the destroyed mobile's serial 2 is the one the player follows.
    EXPECT_EQ(player->m_following, 0);
    EXPECT_EQ(GetMobileCount(), 1);
    player->Destroy();
    EXPECT_EQ(GetPlayer(), nullptr);
    EXPECT_EQ(GetMobileCount(), 0);
}

// With n objects free, n allocations empty the list and one more makes a block, which leaves the
// block's size less one free.
TEST_F(WorldObjectsTest, StaticPoolGrowsByBlocksAndHandsOutTheLastReturnedFirst)
{
    const PoolStats before = GetStaticItemPoolStats();
    std::vector<CStaticItem*> items;
    const size_t toFill = before.free + 1; // empties the free list and makes one new block
    for (size_t i = 0; i < toFill; ++i)
        items.push_back(AllocStaticItem(100));
    PoolStats after = GetStaticItemPoolStats();
    EXPECT_EQ(after.blocks, before.blocks + 1);
    EXPECT_EQ(after.free, static_cast<size_t>(kStaticItemBlock - 1));
    // The new block handed out its object 0 and has object 1 on top of its free list.
    items.push_back(AllocStaticItem(100));
    // Objects 0 and 1 of a block lie next to each other, so their addresses differ by exactly one
    // object size.
    EXPECT_EQ(reinterpret_cast<char*>(items.back()) - reinterpret_cast<char*>(items[items.size() - 2]),
        static_cast<std::ptrdiff_t>(sizeof(CStaticItem)));

    CStaticItem* returned = items.back();
    returned->PlaceAt(3, 3, 0);
    returned->Destroy(); // a placed static leaves the grid and the lists first
    // Taken out of the vector while it is back in the pool and put in again once reallocated, so
    // that the final loop destroys it once.
    items.pop_back();
    EXPECT_EQ(GetWorldDrawGrid().cells[DrawGridCellIndex(3, 3)], nullptr);
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
    EXPECT_FALSE(IsLiveObject(static_cast<CWorldObject*>(returned)));
    EXPECT_EQ(AllocStaticItem(100), returned);
    items.push_back(returned);
    for (CStaticItem* item : items)
        item->Destroy();
}

TEST_F(WorldObjectsTest, AReusedDynamicItemCarriesNothingOfItsPreviousLife)
{
    auto* wearer = new CMobile(2, 400, 0);
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, 0);
    // Fills fields that a plain item would leave empty or zero, so that anything surviving the
    // reuse shows up below.
    item->m_statusFlags[3] = 1;
    item->m_flags = 0x80;
    item->m_lightChange = 4;
    item->m_hue = 33;
    ASSERT_TRUE(item->AttachToLayer(wearer, 5));
    item->Destroy();
    EXPECT_EQ(wearer->m_layers[5], nullptr);
    CDynamicItem* reused = AllocDynamicItem(0x40000009, 101, 0);
    // The pool hands back the same memory, without which the checks below would say nothing about
    // leftovers.
    ASSERT_EQ(reused, item);
    EXPECT_TRUE(reused->m_statusFlags.empty());
    EXPECT_EQ(reused->m_layer, 0);
    EXPECT_EQ(reused->m_flags, 0);
    EXPECT_EQ(reused->m_lightChange, 0);
    EXPECT_EQ(reused->m_hue, 0);
    EXPECT_EQ(reused->m_parent, nullptr);
    EXPECT_TRUE(reused->IsOffWorld());
    EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000009), reused);
}

TEST_F(WorldObjectsTest, LandTilesComeFromTheirPoolsAndFileBelowItems)
{
    CLandTile* land = AllocLandTile(3, 4, 4, 0);
    const int8_t corners[4] = { 0, 4, 8, 4 };
    CStretchedLandTile* stretched = AllocStretchedLandTile(3, 5, 5, 4, corners);
    land->PlaceInGrid();
    stretched->PlaceInGrid();
    // The sort key is one less than the height passed in, 0 giving -1 and 4 giving 3, which files
    // land before an item at the same height.
    EXPECT_EQ(land->m_sortKey, -1);
    EXPECT_EQ(stretched->m_sortKey, 3);
    ClearGridCellObjects(4, 4);
    ClearGridCellObjects(5, 5);
    // Clearing a cell does more than unlink the tile: the land object itself is given up.
    EXPECT_FALSE(IsLiveObject(static_cast<CWorldObject*>(land)));
    EXPECT_EQ(GetWorldDrawGrid().cells[DrawGridCellIndex(5, 5)], nullptr);
}

} // namespace
