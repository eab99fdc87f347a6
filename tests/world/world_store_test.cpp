// The object store: lookup by serial, container orders, layers, foliage, light, hues, death links.

#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "testkit/datakit/datakit.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/walk_queue.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Checks how the store files objects: which one a serial finds, where an item stands among a
// container's contents, which lists it joins when placed or worn, and what the world-wide
// operations leave behind. The tests link objects through PlaceAt, AddToContainer and
// AttachToLayer and then read the lists, the parents and the global light level directly. TearDown
// checks the invariants of whatever world a test leaves, so each test must end with consistent
// links even where it has no more to assert. Season, facet, light and walk state are shared
// between tests, and some are put back by hand.
class WorldStoreTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the invariants are checked while the
    // test's objects still exist.
    void TearDown() override
    {
        const char* problem = nullptr;
        EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
        // The season outlives the world environment, so a test that sets winter or desolation must
        // not pass it on.
        SetSeason(kDefaultSeason);
    }
    static std::vector<int> ContentYs(const CContainerItem* container)
    {
        std::vector<int> ys;
        // Contents are chained through the same m_placedNext that links placed objects in the
        // world: an item is in one chain or the other, never in both.
        for (const CStaticItem* item = container->m_contents; item; item = item->m_placedNext)
            ys.push_back(item->m_y);
        return ys;
    }
    static std::vector<int> ContentAmounts(const CContainerItem* container)
    {
        std::vector<int> amounts;
        for (const CStaticItem* item = container->m_contents; item; item = item->m_placedNext)
            amounts.push_back(item->m_amount);
        return amounts;
    }

    worldkit::WorldEnvironment env;
};

TEST_F(WorldStoreTest, ThePlayerIsFoundFirstAndTheNewestOfTwoEqualSerialsWins)
{
    auto* player = new CPlayerMobile(7, 400, 0);
    CDynamicItem* impostor = AllocDynamicItem(7, 100, 0); // newer, same serial
    // The impostor is newer and would win between two ordinary items, so the player is tried
    // before the general lookup.
    EXPECT_EQ(FindObjectBySerial(7), player);
    (void)impostor;

    CDynamicItem* older = AllocDynamicItem(0x40000001, 100, 0);
    CDynamicItem* newer = AllocDynamicItem(0x40000001, 100, 0);
    EXPECT_EQ(FindObjectBySerial(0x40000001), newer);
    // Removing the winner must bring the older object back into view, so the index may not forget
    // duplicates it passes over.
    newer->Destroy();
    EXPECT_EQ(FindObjectBySerial(0x40000001), older);
    EXPECT_EQ(FindObjectBySerial(0x40000099), nullptr);
}

TEST_F(WorldStoreTest, TheIndexFollowsSerialChangesAndKeepsListOrderForDuplicates)
{
    CDynamicItem* older = AllocDynamicItem(0x40000001, 100, 0);
    CDynamicItem* newer = AllocDynamicItem(0x40000002, 100, 0);
    newer->SetSerial(0x40000001);
    EXPECT_EQ(FindObjectBySerial(0x40000002), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000001), newer);
    // The older object taking the same serial later is still behind the newer one in the list.
    older->SetSerial(0x40000003);
    // The older object is now the last to have taken this serial and still loses: creation order
    // decides, not the time of the serial change.
    older->SetSerial(0x40000001);
    EXPECT_EQ(FindObjectBySerial(0x40000001), newer);
    // The dying bit is a serial change like any other.
    auto* mobile = new CMobile(0x00000005, 400, 0);
    // Gives 0x80000005, so a dying mobile is no longer found under the serial it lived with.
    mobile->SetSerial(0x00000005 | kDyingSerialBit);
    EXPECT_EQ(FindObjectBySerial(0x00000005), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x80000005), mobile);
    // An object out of the world list is not found.
    auto* hidden = new CContainerItem(0x40000010, 3701, 0, false);
    EXPECT_EQ(FindObjectBySerial(0x40000010), nullptr);
    hidden->Destroy();
}

TEST_F(WorldStoreTest, ContainerOrdersByGraphic)
{
    // The container's graphic chooses the order. Graphic 4006 sorts by y downwards, so adding 10,
    // 30, 20 reads back as 30, 20, 10.
    auto* board = new CContainerItem(0x40000001, 4006, 0, true);
    for (int y : { 10, 30, 20 })
        AllocDynamicItem(0x40000100 + y, 100, 0)->AddToContainer(board, 0, y, 0);
    EXPECT_EQ(ContentYs(board), (std::vector<int> { 30, 20, 10 }));
    CDynamicItem* equal = AllocDynamicItem(0x40000200, 100, 0);
    equal->AddToContainer(board, 0, 20, 0);
    // After 30 comes the new item with y 20, ahead of the older one with the same y.
    EXPECT_EQ(board->m_contents->m_placedNext, equal); // newer first among equals

    // Graphic 3834 sorts by amount upwards, and the position plays no part: all three items lie at
    // 0, 0.
    auto* book = new CContainerItem(0x40000002, 3834, 0, true);
    for (int amount : { 5, 1, 3 }) {
        CDynamicItem* spell = AllocDynamicItem(0x40000300 + amount, 100, 0);
        spell->m_amount = static_cast<uint16_t>(amount);
        spell->AddToContainer(book, 0, 0, 0);
    }
    EXPECT_EQ(ContentAmounts(book), (std::vector<int> { 1, 3, 5 }));

    // Graphic 11000 sorts by x upwards, so 7, 2, 5 becomes 2, 5, 7.
    auto* vendor = new CContainerItem(0x40000003, 11000, 0, true);
    for (int x : { 7, 2, 5 })
        AllocDynamicItem(0x40000400 + x, 100, 0)->AddToContainer(vendor, x, 0, 0);
    std::vector<int> xs;
    for (const CStaticItem* item = vendor->m_contents; item; item = item->m_placedNext)
        xs.push_back(item->m_x);
    EXPECT_EQ(xs, (std::vector<int> { 2, 5, 7 }));
}

TEST_F(WorldStoreTest, NothingCanContainOrWearItself)
{
    auto* bag = new CContainerItem(0x40000001, 3701, 0, true);
    auto* inner = new CContainerItem(0x40000002, 3701, 0, true);
    inner->AddToContainer(bag, 0, 0, 0);
    // Refused because inner already lies in the bag: the loop would cut both off from the world,
    // and a walk up the parents would never end.
    bag->AddToContainer(inner, 0, 0, 0); // would put the bag inside itself
    bag->AddToContainer(bag, 0, 0, 0);
    EXPECT_EQ(bag->m_parent, nullptr);
    // The refusal happens before anything is unlinked, so the earlier containment is intact.
    EXPECT_TRUE(IsContainedIn(inner, bag));

    auto* mobile = new CMobile(5, 400, 0);
    mobile->AddToContainer(bag, 0, 0, 0); // a mobile carried in the bag
    // The loop check crosses both kinds of link: the mobile is contained in the bag, so the bag
    // cannot be worn by it.
    EXPECT_FALSE(bag->AttachToLayer(mobile, 3)); // the bag would wear its own wearer
    EXPECT_FALSE(mobile->AttachToLayer(mobile, 3));
    EXPECT_EQ(mobile->m_layers[3], nullptr);
}

TEST_F(WorldStoreTest, LayerBytesOutsideTheThirtySlotsAreRefused)
{
    auto* mobile = new CMobile(5, 400, 0);
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, 0);
    // Valid layers are 0 to 29. These values fall just below, just above and at the top of a byte,
    // and a refused item stays where it was.
    for (int layer : { -1, 30, 255 })
        EXPECT_FALSE(item->AttachToLayer(mobile, layer));
    EXPECT_TRUE(item->IsOffWorld());
    EXPECT_TRUE(item->AttachToLayer(mobile, 29));
    EXPECT_TRUE(item->IsWorn());
    EXPECT_TRUE(item->AttachToLayer(mobile, kMountLayer)); // moving slot leaves the old one
    EXPECT_EQ(mobile->m_layers[29], nullptr);
    // Filling the mount layer also sets the rider's mounted state.
    EXPECT_EQ(mobile->m_mounted, 1);
    CDynamicItem* second = AllocDynamicItem(0x40000002, 100, 0);
    EXPECT_TRUE(second->AttachToLayer(mobile, kMountLayer)); // the previous mount leaves the world
    // The displaced mount loses its parent and its place but is not destroyed: the pointer still
    // answers.
    EXPECT_TRUE(item->IsOffWorld());
    EXPECT_EQ(item->m_parent, nullptr);
}

TEST_F(WorldStoreTest, WinterFoliageIsListedButNotDrawnUnlessExempt)
{
    // Both graphics carry the foliage flag, so the difference below comes from the graphic number
    // alone.
    env.Tile(3000).flags = kTileFlagFoliage;
    env.Tile(15935).flags = kTileFlagFoliage;
    GetOptions().treeCanopies = false;
    ASSERT_TRUE(SetSeason(3));
    CStaticItem* tree = AllocStaticItem(3000);
    tree->PlaceAt(5, 5, 0);
    CStaticItem* exempt = AllocStaticItem(15935);
    exempt->PlaceAt(6, 6, 0);
    // PlaceAt succeeded and the tree is in the foliage list, but m_placed stays false because it
    // is not drawn.
    EXPECT_FALSE(tree->m_placed);
    EXPECT_TRUE(exempt->m_placed);
    // New foliage goes to the head of the list, which leaves the tree, placed first, as the tail.
    EXPECT_EQ(GetWorldLists().foliageHead, exempt);
    EXPECT_EQ(GetWorldLists().foliageTail, tree);
    tree->Destroy();
    // Removing the last entry must move the tail back to its neighbour, or later additions would
    // follow a dead link.
    EXPECT_EQ(GetWorldLists().foliageTail, exempt);
}

TEST_F(WorldStoreTest, ThePlayersLightChangeIsAddedWhilePlacedAndClamped)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    player->m_lightChange = 5;
    GlobalLightLevel = 29;
    player->PlaceAt(10, 10, 0);
    // 29 + 5 is 34, which is cut to the maximum of 31.
    EXPECT_EQ(GlobalLightLevel, 31);
    player->RemoveFromWorld();
    // The full 5 is taken off again, 31 - 5 = 26, and not the 2 that were really added. A clamped
    // level therefore does not return to its starting 29.
    EXPECT_EQ(GlobalLightLevel, 26);
}

TEST_F(WorldStoreTest, PersonalLightMovesTheGlobalLevelOnlyWhileThePlayerIsInTheWorld)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    GlobalLightLevel = 10;
    player->SetPersonalLight(3); // off-world: only stored, placing adds it
    EXPECT_EQ(GlobalLightLevel, 10);
    player->PlaceAt(10, 10, 0);
    EXPECT_EQ(GlobalLightLevel, 13);
    ResetDirtyRectState();
    // The old share is replaced and not added to: 13 - 3 + 1 = 11. The change affects the whole
    // picture and so asks for one full redraw.
    player->SetPersonalLight(1);
    EXPECT_EQ(GlobalLightLevel, 11);
    EXPECT_EQ(GetDirtyRectState().fullRedrawCount, 1u);
    player->RemoveFromWorld();
    // Leaving takes off the current share, 11 - 1 = 10, while the stored value stays for the next
    // placing.
    EXPECT_EQ(GlobalLightLevel, 10);
    EXPECT_EQ(player->m_lightChange, 1);
}

TEST_F(WorldStoreTest, LightGivingItemsJoinTheLightListWhenPlacedOrWorn)
{
    // Graphic 900 gives light through its tile flag, whereas 15875 below does so by its number.
    env.Tile(900).flags = kTileFlagGivesLight;
    CDynamicItem* lamp = AllocDynamicItem(0x40000001, 900, 0);
    lamp->PlaceAt(1, 1, 0);
    EXPECT_EQ(GetWorldLists().lightHead, lamp);
    auto* mobile = new CMobile(5, 400, 0);
    CDynamicItem* torch = AllocDynamicItem(0x40000002, 15875, 0); // a lamp graphic without the flag
    torch->AttachToLayer(mobile, 0); // layer 0 gives no light
    EXPECT_EQ(torch->m_inLightList, 0);
    // The mobile itself was never placed: being worn on a lighting layer is enough to join the
    // list.
    torch->AttachToLayer(mobile, 2);
    EXPECT_EQ(torch->m_inLightList, 1);
    lamp->RemoveFromWorld();
    torch->RemoveFromWorld();
    EXPECT_EQ(GetWorldLists().lightHead, nullptr);
}

// The hooks below are the client's own: the world kit installs them as start-up does.

TEST_F(WorldStoreTest, ATileDataBlockWriteRefilesTheLightAndAnimatedLists)
{
    // Graphics 33 and 34 are records 1 and 2 of static block 513.
    CStaticItem* lamp = AllocStaticItem(33);
    // Both objects are placed while their tiles have no flags, so they start outside the two lists
    // and can enter them only through the block write.
    lamp->PlaceAt(1, 1, 0);
    CStaticItem* wheel = AllocStaticItem(34);
    wheel->PlaceAt(2, 2, 0);
    // A reference and not a copy, so the checks after each write see the lists as they are then.
    const WorldLists& lists = GetWorldLists();
    ASSERT_EQ(lists.lightHead, nullptr);
    ASSERT_EQ(lists.animatedHead, nullptr);

    datakit::TileDataBuilder update;
    update.Static(1).flags = kTileFlagLightSource;
    update.Static(2).flags = kTileFlagAnimated;
    // The install has no tiledata.mul to update; the tables and the lists change all the same.
    WriteStaticTileBlock(513, update.BuildBlock(512));
    EXPECT_EQ(lists.lightHead, lamp);
    EXPECT_EQ(lamp->m_inLightList, 1);
    EXPECT_EQ(lists.animatedHead, wheel);
    // The wheel is the only entry, so refiling neither linked it twice nor left an old neighbour
    // behind.
    EXPECT_EQ(wheel->m_animatedNext, nullptr);

    // An empty builder's block has no flags set, so the same refiling must also take objects out.
    WriteStaticTileBlock(513, datakit::TileDataBuilder().BuildBlock(512));
    EXPECT_EQ(lists.lightHead, nullptr);
    EXPECT_EQ(lamp->m_inLightList, 0);
    EXPECT_EQ(lists.animatedHead, nullptr);
}

TEST_F(WorldStoreTest, TheDesolationSeasonFollowsThePlayersX)
{
    SetSeason(4);
    // Without a player there is no x to judge by, and the season set is returned unchanged.
    EXPECT_EQ(GetEffectiveSeason(), 4); // no player yet
    auto* player = new CPlayerMobile(1, 400, 0);
    player->PlaceAt(kDesolationEastEdgeX, 10, 0);
    // The edge itself already counts as outside, where season 1 applies; one cell to the west,
    // season 4 is back.
    EXPECT_EQ(GetEffectiveSeason(), 1);
    player->MoveTo(kDesolationEastEdgeX - 1, 10, 0);
    EXPECT_EQ(GetEffectiveSeason(), 4);
}

TEST_F(WorldStoreTest, AnotherFacetForgetsTheViewWindowAndClearsTheOldFacetsObjects)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    player->PlaceAt(10, 10, 0);
    AllocStaticItem(100)->PlaceAt(11, 11, 0);
    MapViewState& view = GetMapViewState();
    // Values a fresh view would not hold, so that the reset is visible.
    view.windowBlockX = 1;
    view.windowBlockY = 1;
    view.loadedBlocks[0] = 9;

    ASSERT_TRUE(SetCurrentFacet(2));
    EXPECT_EQ(view.windowBlockX, kNoStaticsWindow);
    EXPECT_EQ(view.loadedBlocks[0], -1);
    // The player is taken off the old facet but not destroyed, and can be placed again on the new
    // one.
    EXPECT_TRUE(player->IsOffWorld());
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
    // The facet is shared state, so it is put back for the tests that follow.
    SetCurrentFacet(0);
}

TEST_F(WorldStoreTest, NormalizeHue)
{
    // 2999 is the largest colour kept; 3000 and 3001 both become 1. The two top bits survive
    // beside a colour, so 0xC000 + 3001 gives 0xC001. With no colour beneath them 0x8000 is kept,
    // but 0x4000 alone becomes 0.
    const struct {
        uint16_t in, out;
    } cases[] = { { 0x8000, 0x8000 }, { 0x4000, 0 }, { 3000, 1 }, { 0xC000 + 3001, 0xC001 }, { 2999, 2999 }, { 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeHue(c.in), c.out) << c.in;
}

TEST_F(WorldStoreTest, DeathLinksTurnTheCorpseAndDestroyTheMobileUnlessKept)
{
    auto* corpse = new CCorpseItem(0x40000001, kCorpseGraphic);
    corpse->PlaceAt(3, 3, 0);
    auto* mobile = new CMobile(0x80000005, 400, 0);
    EXPECT_EQ(AddDeathLink(0x40000001, 0x80000005, 3, 0), 1);
    // A corpse has one link at most: the second mobile and its direction 4 are ignored, and the
    // corpse later turns to 3.
    EXPECT_EQ(AddDeathLink(0x40000001, 0x80000006, 4, 0), 0); // same corpse: the existing index
    EXPECT_EQ(FindCorpseOfDyingMobile(0x80000005), corpse);
    // A serial of 0 leaves that side open, so a link can be found or removed by its mobile or by
    // its corpse alone.
    EXPECT_TRUE(IsInDeathLinks(0, 0x80000005));
    RemoveDeathLink(0, 0x80000005, true);
    EXPECT_EQ(corpse->m_direction, 3 | 0x80);
    EXPECT_TRUE(corpse->m_placed);
    EXPECT_EQ(FindObjectBySerial(0x80000005), mobile); // kept

    // The first link is gone, so the same pair can be linked again, now with direction 2.
    AddDeathLink(0x40000001, 0x80000005, 2, 1);
    RemoveDeathLink(0x40000001, 0, false);
    EXPECT_EQ(corpse->m_direction, 2);
    // With the last argument false, removing the link destroys the dying mobile too.
    EXPECT_EQ(FindObjectBySerial(0x80000005), nullptr);
    EXPECT_EQ(GetDeathLinkCount(), 0);
}

TEST_F(WorldStoreTest, SurfaceHeightAndObjectAtHeightReadThePlacedObjects)
{
    env.Tile(800).height = 6;
    // Objects count only while they are drawn, and they are drawn only in a world with a player.
    new CPlayerMobile(1, 400, 0);
    CStaticItem* table = AllocStaticItem(800);
    table->PlaceAt(2, 2, 4);
    // The table stands at z 4 and is 6 high, so its top is 4 + 6 = 10. A cell without objects
    // answers 0.
    EXPECT_EQ(GetSurfaceZAt(2, 2), 10);
    EXPECT_EQ(GetSurfaceZAt(3, 2), 0);
    EXPECT_EQ(FindObjectAtHeight(2, 2, 4), table);
    // The object covers z 4 to 9. Height 10 is its surface and belongs to whatever stands on it.
    EXPECT_EQ(FindObjectAtHeight(2, 2, 9), table);
    EXPECT_EQ(FindObjectAtHeight(2, 2, 10), nullptr);
}

TEST_F(WorldStoreTest, ClearingTheWorldDestroysMapStaticsAndLandButKeepsServerObjects)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    player->PlaceAt(10, 10, 0);
    AllocStaticItem(100)->PlaceAt(10, 11, 0);
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, 0);
    item->PlaceAt(10, 12, 0);
    AllocLandTile(3, 10, 10, 0)->PlaceInGrid();
    // The scroll, dirty and walk fields get non-zero values so that the clearing can be seen in
    // each of them.
    ViewDrawState().scrollStartX = 4;
    ViewDrawState().scrollStartY = 5;
    ViewDrawState().dirtyRectState = 6;
    // Steps of the old world are still waiting for the server.
    WalkState& walk = GetWalkState();
    walk.queue.count = 2;
    walk.queue.nextIndex = 1;
    walk.sequence = 7;
    walk.outstanding = 2;
    walk.blocked = true;
    walk.confirmedOnly = true;
    walk.resyncSent = true;
    ClearWorldObjects();
    EXPECT_EQ(walk.queue.count, 0);
    EXPECT_EQ(walk.queue.nextIndex, 0);
    EXPECT_EQ(walk.sequence, 0);
    EXPECT_EQ(walk.outstanding, 0);
    EXPECT_FALSE(walk.blocked);
    EXPECT_FALSE(walk.confirmedOnly);
    EXPECT_TRUE(walk.resyncSent); // only the player update clears it
    // The walk state is shared, and resyncSent is still set after the clearing, so the test resets
    // it itself.
    walk = WalkState {};
    EXPECT_EQ(ViewDrawState().scrollStartX, 0);
    EXPECT_EQ(ViewDrawState().scrollStartY, 0);
    EXPECT_EQ(ViewDrawState().dirtyRectState, 0u);
    EXPECT_TRUE(player->IsOffWorld());
    // The server item is both head and tail, so it is the one placed object left.
    EXPECT_EQ(GetWorldLists().placedHead, item);
    EXPECT_EQ(GetWorldLists().placedTail, item);
    // This cell held both the player and a land tile, and neither may remain linked there.
    EXPECT_EQ(GetWorldDrawGrid().cells[DrawGridCellIndex(10, 10)], nullptr);
}

} // namespace
