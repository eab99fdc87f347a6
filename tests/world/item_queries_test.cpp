// Item names, distances, pins and contents.

#include <cstring>

#include <gtest/gtest.h>

#include "app/text_utf.h"
#include "data/cliloc.h"
#include "data/tile_data.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/item_queries.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Checks how items are named, measured, listed and classified, using a world environment whose
// tile entries the tests fill in themselves. Names come either from the tile entry, with its
// article flags and plural choices, or from the global cliloc table, which the localised test
// clears before and after use. Distances and contents are taken from objects placed in the world.
// WideText turns a string without a buffer into an empty one, so that wide names can be compared
// as UTF-8.
std::string WideText(const CWideString& text)
{
    const char16_t* buffer = text.GetBuffer();
    return buffer ? Utf16ToUtf8(buffer) : std::string();
}

class ItemQueriesTest : public ::testing::Test {
protected:
    // Writes straight into the fixed-size name field. A text as long as the field leaves no
    // terminator, and a longer one is cut. The flags are replaced as a whole, so leaving them out
    // clears earlier ones.
    void Name(int graphic, const char* text, uint32_t flags = 0)
    {
        StaticTileData& tile = env.Tile(graphic);
        std::memset(tile.name, 0, sizeof(tile.name));
        std::memcpy(tile.name, text, std::min(std::strlen(text), sizeof(tile.name)));
        tile.flags = flags;
    }
    worldkit::WorldEnvironment env;
};

TEST_F(ItemQueriesTest, TileNamesResolveArticlesAndPluralChoices)
{
    // Between the percent signs the plural ending stands before the slash and the singular one
    // after it; without a slash the singular gets no ending. Flag 0x4000 gives "a", 0x8000 "an"
    // and both together "the", and the plural takes no article.
    Name(10, "loa%ves/f%", 0x4000);
    Name(11, "coin%s%");
    Name(12, "apple", 0x8000);
    Name(13, "sword", 0xC000);
    Name(14, "abcdefghijklmnopqrst"); // fills the field without a terminator
    Name(15, "odd%s"); // an unclosed choice ends with the name
    const struct {
        int graphic;
        bool plural;
        const char* text;
    } cases[] = { { 10, true, "loaves" }, { 10, false, "a loaf" }, { 11, true, "coins" }, { 11, false, "coin" },
        { 12, false, "an apple" }, { 13, false, "the sword" }, { 13, true, "sword" },
        { 14, false, "abcdefghijklmnopqrst" }, { 15, true, "odds" }, { 15, false, "odd" }, { -1, false, "" } };
    // For graphic -1 the buffer must be an empty text and not null, since EXPECT_STREQ tells the
    // two apart.
    for (const auto& c : cases)
        EXPECT_STREQ(FormatTileName(c.graphic, c.plural).GetBuffer(), c.text) << c.graphic;
}

TEST_F(ItemQueriesTest, NamesWithArticleArePluralForPilesOfSeveral)
{
    Name(11, "coin%s%", kTileFlagStackable);
    CDynamicItem* coins = AllocDynamicItem(0x40000001, 11, 0);
    coins->m_amount = 1;
    EXPECT_STREQ(coins->GetNameWithArticle().GetBuffer(), "coin");
    coins->m_amount = 5;
    EXPECT_STREQ(coins->GetNameWithArticle().GetBuffer(), "coins");
}

TEST_F(ItemQueriesTest, LocalisedNamesShowTheAmountExceptForSpecialNames)
{
    // An item's name is filed under 1020000 plus its graphic, so graphic 3821 reads entry 1023821.
    const auto file = datakit::BuildClilocFile({ { 1020000 + 3821, "gold coins" }, { 1020000 + 3827, "reagent" } });
    GetClilocTable().Clear();
    GetClilocTable().LoadFromBytes(file.data(), file.size());
    env.Tile(3821).flags = kTileFlagStackable;
    env.Tile(3827).flags = kTileFlagStackable;
    CDynamicItem* gold = AllocDynamicItem(0x40000001, 3821, 0);
    gold->m_amount = 50;
    CDynamicItem* reagent = AllocDynamicItem(0x40000002, 3827, 0);
    reagent->m_amount = 50;
    EXPECT_EQ(WideText(gold->GetName()), "gold coins : 50");
    EXPECT_EQ(WideText(reagent->GetName()), "reagent");
    GetClilocTable().Clear();
}

TEST_F(ItemQueriesTest, DistanceUsesTheLastQueuedMoveAndTheOutermostParent)
{
    auto* mobile = new CMobile(5, 400, 0);
    mobile->PlaceAt(10, 10, 0);
    mobile->m_moveQueue[0] = { 11, 10, 0, 400, 2, 0, 0 };
    mobile->m_moveQueue[1] = { 13, 10, 0, 400, 2, 0, 0 };
    mobile->m_moveCount = 2;
    // The last queued move ends at 13,10, which is 3 from 10,10 and 2 from 15,10. Measured from
    // the placed cell 10,10, both answers would be the other way round.
    EXPECT_FALSE(mobile->IsWithinRange(2, 10, 10));
    EXPECT_TRUE(mobile->IsWithinRange(2, 15, 10));

    auto* bag = new CContainerItem(0x40000001, 3701, 0, true);
    bag->PlaceAt(20, 20, 0);
    CDynamicItem* coin = AllocDynamicItem(0x40000002, 100, 0);
    coin->AddToContainer(bag, 90, 90, 0);
    int dx = 0;
    int dy = 0;
    // The coin's 90,90 is its place inside the bag and plays no part. The bag stands at 20,20, so
    // the point 22,25 is 2 and 5 away.
    GetDistanceToPoint(coin, 22, 25, &dx, &dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 5);
    EXPECT_EQ(CountContents(bag), 1);
    DeleteAllContents(bag);
    EXPECT_EQ(CountContents(bag), 0);
}

TEST_F(ItemQueriesTest, MapPinsEditInPlaceAndIgnoreIndexesOutsideTheList)
{
    auto* map = new CMapItem(0x40000001, 5355, 0, true);
    // Every call returns the number of pins after it. Action 2 inserts at the index, 3 changes a
    // pin in place, 4 removes one and 5 empties the list.
    EXPECT_EQ(map->EditPin(2, 0, 5, 6), 1);
    EXPECT_EQ(map->EditPin(1, 0, 7, 8), 2);
    EXPECT_EQ(map->EditPin(2, 0, 1, 2), 3);
    EXPECT_EQ(map->m_pins[0].x, 1);
    EXPECT_EQ(map->EditPin(2, 9, 0, 0), 3); // beyond the end: nothing
    EXPECT_EQ(map->EditPin(4, 3, 0, 0), 3);
    EXPECT_EQ(map->EditPin(4, -1, 0, 0), 3);
    map->EditPin(3, 1, 50, 60);
    EXPECT_EQ(map->m_pins[1].x, 50);
    EXPECT_EQ(map->EditPin(4, 0, 0, 0), 2);
    EXPECT_EQ(map->EditPin(5, 0, 0, 0), 0);
}

TEST_F(ItemQueriesTest, GraphicClasses)
{
    EXPECT_TRUE(IsArtReplacedGraphicId(7400));
    EXPECT_FALSE(IsArtReplacedGraphicId(7409));
    EXPECT_TRUE(IsOptionBlitGraphicId(4650));
    CDynamicItem* item = AllocDynamicItem(0x40000001, 4650, 0);
    EXPECT_FALSE(IsUntargetableGraphic(item));
    // 4651 with an offset of -1 adds up to 4650, the id accepted above.
    item->SetGraphic(4651);
    item->m_graphicOffset = -1; // tested on graphic + offset
    EXPECT_TRUE(IsOptionBlitGraphic(item));
    EXPECT_TRUE(IsSpecialNameGraphic(11616));
    EXPECT_TRUE(IsSpellbookGraphic(11600));
    EXPECT_FALSE(IsSpellbookGraphic(11601));
}

} // namespace
