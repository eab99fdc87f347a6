// The component catalogues: line formats with their column counts, the page and count queries the
// tool window asks, and which table a piece belongs to.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/report.h"
#include "housing/house_components.h"

namespace {

// Every table text in these tests starts with these two heading lines; a text of nothing else
// loads as an empty list.
const std::string kHeaders = "header one\nheader two\n";

// Feeds the loader from a string, so "test.txt" is only a name handed over and no file of that
// name is needed.
CHouseComponentList Load(int type, const std::string& lines)
{
    CHouseComponentList list;
    LoadHouseComponentText(list, kHeaders + lines, type, "test.txt");
    return list;
}

// Gives "1 2 3" for (1, 3), with no trailing blank or line end, and an empty string for a count of
// 0. Starting at 1 makes each value equal its column number.
std::string Numbers(int first, int count)
{
    std::string line;
    for (int i = 0; i < count; ++i)
        line += (i ? " " : "") + std::to_string(first + i);
    return line;
}

TEST(HouseComponents, EachTableCountsALineOnlyWithItsColumns)
{
    SetReportEcho(false);
    struct Case {
        int type;
        int needs;
        int all;
    };
    // The second number is the shortest line a table takes, the third its full width. The roof may
    // lack two columns, the other tables one.
    const Case cases[] = { { kHouseWalls, 17, 18 }, { kHouseFloors, 17, 18 }, { kHouseDoors, 9, 10 },
        { kHouseMisc, 11, 12 }, { kHouseStairs, 14, 15 }, { kHouseTeleporters, 17, 18 }, { kHouseRoof, 18, 20 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(HouseComponentFileName(c.type));
        EXPECT_EQ(Load(c.type, "").Size(), 0u);
        EXPECT_EQ(Load(c.type, Numbers(1, c.needs - 1) + "\n").Size(), 0u);
        EXPECT_EQ(Load(c.type, Numbers(1, c.needs) + "\n").Size(), 1u);
        EXPECT_EQ(Load(c.type, Numbers(1, c.all) + "\n").Size(), 1u);
        // A word ends the columns where it stands.
        EXPECT_EQ(Load(c.type, Numbers(1, c.needs - 1) + " x 5\n").Size(), 0u);
    }
}

TEST(HouseComponents, AWallLineOfSeventeenColumnsHasNoTrailingValue)
{
    // Values equal column numbers here, so the checks below read as the layout: pieces are columns
    // 4 to 11 and alternates 12 to 17. The absent eighteenth reads as 0.
    const CHouseComponentList walls = Load(kHouseWalls, Numbers(1, 17) + "\n");
    ASSERT_EQ(walls.Size(), 1u);
    const CHouseComponent& r = walls.At(0);
    EXPECT_EQ(r.category, 1);
    EXPECT_EQ(r.style, 2);
    EXPECT_EQ(r.categoryTooltip, 3);
    EXPECT_EQ(r.pieces[0], 4);
    EXPECT_EQ(r.pieces[7], 11);
    EXPECT_EQ(r.alternates[0], 12);
    EXPECT_EQ(r.alternates[5], 17);
    EXPECT_EQ(r.trailingValue, 0);
}

TEST(HouseComponents, TheStairsBlockPieceStandsBeforeTheFlightPieces)
{
    HouseCatalogues c;
    // The first number is the style. The block piece 900 goes to the last place, pieces[8], so 901
    // to 908 fill pieces[0] to pieces[7]; the four multi ids follow.
    LoadHouseComponentText(c.stairs, kHeaders + "5 900 901 902 903 904 905 906 907 908 2000 2001 2002 2003 0\n",
        kHouseStairs, "stairs.txt");
    ASSERT_EQ(c.stairs.Size(), 1u);
    const CHouseComponent& r = c.stairs.At(0);
    EXPECT_EQ(r.style, 5);
    EXPECT_EQ(r.pieces[8], 900);
    EXPECT_EQ(r.pieces[0], 901);
    EXPECT_EQ(r.stairsMultis[3], 2003);
    std::array<int32_t, 16> ids {};
    GetStairsPage(c, 5, ids.data(), false);
    const std::array<int32_t, 16> expected = { 0, 0, 0, 0, 901, 902, 903, 904, 0, 0, 905, 906, 907, 908, 900, 901 };
    EXPECT_EQ(ids, expected);
    // With the flag set, slots 4 to 7 hold the multi ids in place of the pieces, and the slots for
    // single pieces are empty.
    GetStairsPage(c, 5, ids.data(), true);
    EXPECT_EQ(ids[4], 2000);
    EXPECT_EQ(ids[7], 2003);
    EXPECT_EQ(ids[8], 0);
    // The slot comes first, then the style: slot 6 is the third multi, 2000 + 2. Slot 16 lies past
    // the page and gives 0.
    EXPECT_EQ(GetStairsMultiId(c, 6, 5), 2002);
    EXPECT_EQ(GetStairsMultiId(c, 16, 5), 0);
    // The block piece answers 0, so 0 is a real answer and only -1 means that a piece has no
    // direction.
    EXPECT_EQ(GetStairPieceDirection(c, 900), 0);
    EXPECT_EQ(GetStairPieceDirection(c, 902), 2);
    EXPECT_EQ(GetStairPieceDirection(c, 905), -1); // pieces 5 to 8 have no direction
    EXPECT_TRUE(IsStairsPiece(c, 908));
}

TEST(HouseComponents, CategoryPagesHoldSixteenHeadsAndWrapPastTheLast)
{
    HouseCatalogues c;
    std::string lines;
    // 17 heads, each followed by a line of the same category that heads nothing.
    for (int cat = 0; cat < 17; ++cat) {
        lines += std::to_string(cat) + " 0 " + std::to_string(5000 + cat) + " 1 2 3 4 " + std::to_string(100 + cat)
            + " 6 7 8 0 0 0 0 0 0 0\n";
        lines += std::to_string(cat) + " 1 0 " + Numbers(200, 8) + " 0 0 0 0 0 0 0\n";
    }
    LoadHouseComponentText(c.walls, kHeaders + lines, kHouseWalls, "walls.txt");
    // Category -1 asks for the heads: 17 at sixteen to a page make two pages. A real category has
    // a page for each of its lines, here also two.
    EXPECT_EQ(CountWallEntries(c, -1), 2);
    EXPECT_EQ(CountWallEntries(c, 3), 2);
    std::array<int32_t, 16> ids {}, tips {};
    GetWallPage(c, -1, 1, false, ids.data(), tips.data());
    EXPECT_EQ(ids[0], 116); // the seventeenth head's fifth piece
    EXPECT_EQ(tips[0], 5016);
    EXPECT_EQ(ids[1], 0);
    GetWallPage(c, -1, 2, false, ids.data(), tips.data());
    EXPECT_EQ(ids[0], 100); // page 2 does not exist: page 0
    GetWallPage(c, 3, 1, false, ids.data(), tips.data());
    // The array still held a head in all sixteen slots, so the 0 in slot 8 shows that the call
    // clears what an eight-piece page does not fill.
    EXPECT_EQ(ids[0], 200);
    EXPECT_EQ(ids[8], 0);
}

TEST(HouseComponents, AlternateWallPiecesReplaceTheirSlots)
{
    HouseCatalogues c;
    LoadHouseComponentText(c.walls,
        kHeaders + "0 0 1 " + Numbers(10, 8) + " 91 92 93 94 95 96 0\n0 1 0 " + Numbers(10, 8) + " 0 92 93 0 0 0 0\n",
        kHouseWalls, "walls.txt");
    std::array<int32_t, 16> ids {};
    // Alternates 0 to 5 land in slots 0, 1, 4, 5, 2 and 6; slots 3 and 7 keep their own pieces.
    // The tooltip array may be null.
    GetWallPage(c, 0, 0, true, ids.data(), nullptr);
    EXPECT_EQ((std::array<int32_t, 8> { ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7] }),
        (std::array<int32_t, 8> { 91, 92, 95, 13, 93, 94, 96, 17 }));
    // A zero alternate leaves the slot's own piece. With the fourth alternate 0, the third one,
    // 93, stands in slot 5 instead of slot 4, which keeps 14.
    GetWallPage(c, 0, 1, true, ids.data(), nullptr);
    EXPECT_EQ((std::array<int32_t, 8> { ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7] }),
        (std::array<int32_t, 8> { 10, 92, 12, 13, 14, 93, 16, 17 }));
}

TEST(HouseComponents, ThePickToolFindsTheFirstTableThatListsAPiece)
{
    HouseCatalogues c;
    LoadHouseComponentText(c.walls, kHeaders + "4 2 0 500 501 502 503 504 505 506 507 600 0 0 0 0 0 0\n", kHouseWalls, "");
    LoadHouseComponentText(c.floors, kHeaders + "3 " + Numbers(500, 16) + " 0\n", kHouseFloors, "");
    LoadHouseComponentText(c.doors, kHeaders + "1 " + Numbers(700, 8) + " 0\n", kHouseDoors, "");
    LoadHouseComponentText(c.teleporters, kHeaders + "0 " + Numbers(800, 16) + " 0\n", kHouseTeleporters, "");
    HouseComponentMatch m;
    // Piece 500 is in the wall line and the floor line; walls are searched first, so the wall
    // wins.
    ASSERT_TRUE(FindHouseComponentType(c, 500, m));
    EXPECT_EQ(m.type, kHouseWalls);
    EXPECT_EQ(m.category, 4);
    EXPECT_EQ(m.style, 2);
    ASSERT_TRUE(FindHouseComponentType(c, 600, m));
    EXPECT_EQ(m.alternate, 1);
    // The floor line runs from 500 to 515 and the wall pieces stop at 507, so 515 can only match
    // the floors.
    ASSERT_TRUE(FindHouseComponentType(c, 515, m));
    EXPECT_EQ(m.type, kHouseFloors);
    EXPECT_EQ(m.style, 3);
    EXPECT_FALSE(FindHouseComponentType(c, 999, m));
    // Doors and teleporters are the fixtures. 707 and 815 are the last pieces of their lines,
    // which checks the end of each range.
    EXPECT_TRUE(IsHouseFixture(c, 707));
    EXPECT_TRUE(IsHouseFixture(c, 815));
    EXPECT_FALSE(IsHouseFixture(c, 500));
}

TEST(HouseComponents, RoofPieceTooltipsByCategoryAndStyle)
{
    std::array<int32_t, 16> t {};
    GetRoofPieceTooltips(8, 0, t.data());
    EXPECT_EQ(t[5], 1070665);
    EXPECT_EQ(t[6], 1070680);
    EXPECT_EQ(t[15], 1070673);
    // Cleared between calls, so that a slot the next call leaves alone cannot pass with an old
    // value.
    t = {};
    GetRoofPieceTooltips(15, 1, t.data());
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 1070656);
    EXPECT_EQ(t[13], 1070688);
    EXPECT_EQ(t[14], 1070689);
    t = {};
    GetRoofPieceTooltips(18, 0, t.data());
    EXPECT_EQ(t, (std::array<int32_t, 16> {}));
    GetRoofPieceTooltips(2, 0, t.data());
    EXPECT_EQ(t[14], 1070654);
    EXPECT_EQ(t[15], 0);
}

} // namespace
