// The mahjong board's placement rules as tables: which region a point lies in, which seat a point
// picks, snapping, the stack level, the touch, place and move rules, and the drop rule's push out of
// another seat's hand strip.

#include <vector>

#include <gtest/gtest.h>

#include "gumps/social/mahjong_rules.h"

namespace {

constexpr int kOwn = 1;
constexpr int kUpright = 1;
constexpr int kLying = 0;

TEST(MahjongRules, APointLiesInTheFirstRegionOfTheTable)
{
    struct Case {
        int x, y, region;
    };
    // Hand strips come before the side areas that contain them, the inner strips before the centre.
    const Case cases[] = { { 10, 200, 0 }, { 200, 650, 1 }, { 660, 200, 2 }, { 300, 10, 3 }, { 150, 300, 4 },
        { 300, 500, 5 }, { 500, 300, 6 }, { 300, 150, 7 }, { 100, 200, 8 }, { 300, 600, 9 }, { 600, 300, 10 },
        { 300, 100, 11 }, { 300, 300, 12 }, { 5, 5, 13 }, { 669, 669, 13 }, { 670, 0, kMahjongNoRegion },
        { -1, 5, kMahjongNoRegion } };
    for (const Case& c : cases)
        EXPECT_EQ(GetMahjongRegionAt(c.x, c.y), c.region) << c.x << "," << c.y;
}

TEST(MahjongRules, OnlyTheOtherSeatsSidesPickASeat)
{
    struct Case {
        int x, y, seat;
    };
    const Case cases[]
        = { { 150, 300, 0 }, { 100, 300, 0 }, { 500, 300, 2 }, { 600, 300, 2 }, { 300, 150, 3 }, { 300, 100, 3 },
              // The own side, a hand strip, the centre and outside pick nobody.
              { 300, 500, -1 }, { 300, 600, -1 }, { 10, 300, -1 }, { 300, 300, -1 }, { 5, 5, -1 }, { 700, 300, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(PickMahjongSeatAt(c.x, c.y), c.seat) << c.x << "," << c.y;
}

TEST(MahjongRules, SnappingRoundsTowardZeroAndKeepsTheFootprintOnTheBoard)
{
    struct Case {
        int direction, width, height, grid, x, y, wantX, wantY;
    };
    const Case cases[] = {
        { kUpright, 20, 30, 5, 103, 207, 100, 205 },
        { kUpright, 20, 30, 5, -3, -7, 0, 0 },
        { kUpright, 20, 30, 5, 660, 600, 650, 600 },
        { kLying, 20, 30, 5, 660, 660, 640, 650 },
        // Markers snap to single units: the dealer marker is 40 x 20 upright.
        { kUpright, 40, 20, 1, -5, 665, 0, 650 },
        { kUpright, 25, 25, 1, 333, 647, 333, 645 },
    };
    for (const Case& c : cases) {
        const MahjongPlace p = MahjongSnapToBoard(c.direction, c.width, c.height, c.grid, c.grid, { c.x, c.y, 3 });
        EXPECT_EQ(p, (MahjongPlace { c.wantX, c.wantY, 0 })) << c.x << "," << c.y;
    }
}

TEST(MahjongRules, ATileLiesOnTheHighestTileUnderIt)
{
    const std::vector<MahjongTileState> tiles { { 0, 300, 300, 0, kUpright }, { 1, 320, 300, 1, kUpright },
        { 2, 400, 400, 0, kUpright } };
    // Across both: level 2. Beside them: 0. Its own place does not count.
    EXPECT_EQ(GetMahjongStackLevel(tiles, 9, kUpright, { 310, 300, 0 }), 2);
    EXPECT_EQ(GetMahjongStackLevel(tiles, 9, kUpright, { 335, 300, 0 }), 2);
    EXPECT_EQ(GetMahjongStackLevel(tiles, 9, kUpright, { 340, 300, 0 }), 0);
    EXPECT_EQ(GetMahjongStackLevel(tiles, 2, kUpright, { 400, 400, 0 }), 0);
    // Lying, a tile is 30 wide: from 270 it reaches 299, just short of tile 0.
    EXPECT_EQ(GetMahjongStackLevel(tiles, 9, kLying, { 270, 300, 0 }), 0);
    EXPECT_EQ(GetMahjongStackLevel(tiles, 9, kLying, { 275, 300, 0 }), 1);
}

TEST(MahjongRules, OnlyATileWithNothingOnItOutsideOtherStripsMayBeTouched)
{
    const std::vector<MahjongTileState> tiles { { 0, 300, 300, 0, kUpright }, { 1, 300, 300, 1, kUpright },
        { 2, 0, 300, 0, kLying }, { 3, 300, 640, 0, kUpright } };
    EXPECT_FALSE(MahjongMayTouchTile(tiles, kOwn, kUpright, { 300, 300, 0 }, 0)) << "under tile 1";
    EXPECT_TRUE(MahjongMayTouchTile(tiles, kOwn, kUpright, { 300, 300, 1 }, 1)) << "on top";
    EXPECT_FALSE(MahjongMayTouchTile(tiles, kOwn, kLying, { 0, 300, 0 }, 2)) << "in the left seat's strip";
    EXPECT_TRUE(MahjongMayTouchTile(tiles, kOwn, kUpright, { 300, 640, 0 }, 3)) << "in the own strip";
    EXPECT_FALSE(MahjongMayTouchTile(tiles, kOwn, kUpright, { 300, 300, 0 }, 1)) << "a level it does not lie at";
}

TEST(MahjongRules, APlaceIsOnTheGridOnTheBoardAndOutOfOtherStrips)
{
    struct Case {
        int direction, x, y;
        bool valid;
    };
    const Case cases[] = { { kUpright, 300, 300, true }, { kUpright, 303, 300, false }, { kUpright, 300, -5, false },
        { kUpright, -5, 300, false }, { kUpright, 650, 640, true }, { kUpright, 655, 640, false },
        { kLying, 640, 300, false }, { kUpright, 300, 20, false }, { kUpright, 300, 640, true },
        { kUpright, 300, 35, true }, { kLying, 5, 300, false } };
    for (const Case& c : cases)
        EXPECT_EQ(MahjongIsValidTilePlace(kOwn, c.direction, { c.x, c.y, 0 }), c.valid) << c.x << "," << c.y;
}

TEST(MahjongRules, AMoveNeedsATouchableTileAndAValidPlaceAtItsStackLevel)
{
    const std::vector<MahjongTileState> tiles { { 0, 300, 300, 0, kUpright }, { 1, 300, 300, 1, kUpright },
        { 2, 400, 300, 0, kUpright } };
    EXPECT_TRUE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 300, 300, 1 }, kUpright, { 400, 300, 1 }, 1));
    EXPECT_FALSE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 300, 300, 1 }, kUpright, { 400, 300, 0 }, 1))
        << "the level where it lands is 1";
    EXPECT_FALSE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 300, 300, 0 }, kUpright, { 200, 200, 0 }, 0))
        << "tile 1 lies on it";
    EXPECT_FALSE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 400, 300, 0 }, kUpright, { 201, 200, 0 }, 2));
    EXPECT_FALSE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 400, 300, 0 }, kUpright, { 300, 10, 0 }, 2))
        << "the top seat's strip";
    EXPECT_TRUE(MahjongMayMoveTile(tiles, kOwn, kUpright, { 400, 300, 0 }, kLying, { 300, 640, 0 }, 2));
}

TEST(MahjongRules, ADropInAnotherSeatsStripIsPushedToTheNearestSide)
{
    struct Case {
        int direction, x, y, wantX, wantY, wantLevel;
    };
    const Case cases[] = {
        // Into the top strip at (300, 20): down to 35 (14 away), not up to -30 (49) nor sideways.
        { kUpright, 300, 20, 300, 35, 0 },
        // Lying into the left strip: right to 35 (14 away).
        { kLying, 20, 300, 35, 300, 0 },
        // Into the right strip: left, beside it.
        { kUpright, 650, 300, 615, 300, 0 },
        // The own strip keeps it; the board's edge takes it back inside.
        { kUpright, 300, 640, 300, 640, 0 },
        { kUpright, 660, 600, 650, 600, 0 },
        // Snapped first: 103 becomes 100; pushed onto the tile at (400, 35) it lies on it.
        { kUpright, 103, 300, 100, 300, 0 },
        { kUpright, 402, 12, 400, 35, 1 },
    };
    const std::vector<MahjongTileState> tiles { { 50, 400, 35, 0, kUpright } };
    for (const Case& c : cases) {
        MahjongPlace place { -1, -1, -1 };
        ASSERT_TRUE(MahjongDropTile(tiles, kOwn, c.direction, { 0, 0, 0 }, { c.x, c.y, 0 }, 7, place));
        EXPECT_EQ(place, (MahjongPlace { c.wantX, c.wantY, c.wantLevel })) << c.x << "," << c.y;
    }
}

TEST(MahjongRules, PushingOutLeavesPlacesOutsideOtherStripsAlone)
{
    MahjongPlace inCentre { 300, 300, 4 };
    EXPECT_TRUE(MahjongPushOutOfHand({}, kOwn, kUpright, inCentre, 1));
    EXPECT_EQ(inCentre, (MahjongPlace { 300, 300, 4 }));
    // The nearest side that is allowed: up (24 away) is off the board, so down (29 away).
    MahjongPlace middle { 300, 5, 0 };
    EXPECT_TRUE(MahjongPushOutOfHand({}, kOwn, kLying, middle, 1));
    EXPECT_EQ(middle, (MahjongPlace { 300, 35, 0 }));
}

} // namespace
