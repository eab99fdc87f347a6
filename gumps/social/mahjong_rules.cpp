/*
 * Decides where a tile may lie, how high it stacks and who may touch it, using a constant table of
 * regions and the tiles passed in. Footprints are treated as inclusive unit ranges, and region
 * lookups return the first match in table order, so that order is part of the rules. A drop runs
 * through the pieces in sequence: snap to the grid and board, push out of a foreign hand strip,
 * then take the stack level at the final place. No state is kept between calls.
 */
#include "gumps/social/mahjong_rules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

// Rectangles overlap, so narrow ones must come before those that contain them. Point (20, 200)
// lies in regions 0, 8 and 13 and counts as 0; (175, 200) lies in 4, 12 and 13 and counts as 4.
// The whole board comes last and catches what is left, such as the corners.
const MahjongRect kMahjongRegions[kMahjongRegionCount] = {
    { 0, 150, 34, 519 }, // hand strip, left (seat 0)
    { 150, 635, 519, 669 }, // hand strip, bottom (seat 1, the local player)
    { 635, 150, 669, 519 }, // hand strip, right (seat 2)
    { 150, 0, 519, 34 }, // hand strip, top (seat 3)
    { 145, 180, 179, 489 }, // inner strip, left
    { 180, 490, 489, 524 }, // inner strip, bottom
    { 490, 180, 524, 489 }, // inner strip, right
    { 180, 145, 489, 179 }, // inner strip, top
    { 0, 150, 144, 519 }, // side area, left
    { 150, 525, 519, 669 }, // side area, bottom
    { 525, 150, 669, 519 }, // side area, right
    { 150, 0, 519, 144 }, // side area, top
    { 170, 170, 499, 499 }, // centre
    { 0, 0, 669, 669 }, // the whole board
};

namespace {

// MahjongHandCodeForbids tests the bit of value 4, which 6 has and 1 lacks.
constexpr int kHandOwn = 1;
constexpr int kHandOther = 6;

// A strip's index equals its seat number, which lets callers compare a region directly with
// ownSeat.
bool IsHandStrip(int region) { return region >= 0 && region <= 3; }

// Inclusive intervals [a1, a2] and [b1, b2] share a unit.
bool Overlap(int a1, int a2, int b1, int b2) { return a1 <= b2 && b1 <= a2; }

MahjongSize TileFootprint(int direction)
{
    return GetMahjongFootprint(direction, kMahjongTileWidth, kMahjongTileHeight);
}

// The first region in table order the tile's footprint overlaps, or kMahjongNoRegion.
int FirstOverlappedRegion(MahjongPlace place, int direction)
{
    // Touching a hand strip by one unit is enough. An upright tile at (30, 200) covers x 30 to 49
    // and strip 0 ends at 34, so the answer is 0 although most of the tile lies outside.
    for (int region = 0; region < kMahjongRegionCount; ++region)
        if (MahjongTileOverlapsRegion(place, direction, region))
            return region;
    return kMahjongNoRegion;
}

// Negative multiples such as -5 pass as well; the whole-board test in MahjongIsValidTilePlace
// rejects them.
bool OnGrid(int value) { return value % kMahjongTileGrid == 0; }

} // namespace

int GetMahjongRegionAt(int x, int y)
{
    for (int region = 0; region < kMahjongRegionCount; ++region) {
        const MahjongRect& r = kMahjongRegions[region];
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2)
            return region;
    }
    return kMahjongNoRegion;
}

MahjongSize GetMahjongFootprint(int direction, int width, int height)
{
    if (direction == 0 || direction == 2)
        return { height, width };
    return { width, height };
}

bool MahjongTileOverlapsRegion(MahjongPlace place, int direction, int region)
{
    if (region < 0 || region >= kMahjongRegionCount)
        return false;
    const MahjongRect& r = kMahjongRegions[region];
    const MahjongSize size = TileFootprint(direction);
    // The - 1 turns a size into an inclusive end: 20 wide at x 35 covers 35 to 54 and just clears
    // a strip ending at 34.
    return Overlap(place.x, place.x + size.width - 1, r.x1, r.x2)
        && Overlap(place.y, place.y + size.height - 1, r.y1, r.y2);
}

bool MahjongTileInsideRect(MahjongPlace place, int direction, const MahjongRect& rect)
{
    const MahjongSize size = TileFootprint(direction);
    const int right = place.x + size.width - 1;
    const int bottom = place.y + size.height - 1;
    return place.x >= rect.x1 && place.x <= rect.x2 && place.y >= rect.y1 && place.y <= rect.y2 && right >= rect.x1
        && right <= rect.x2 && bottom >= rect.y1 && bottom <= rect.y2;
}

int GetMahjongStackLevel(MahjongTiles tiles, int number, int direction, MahjongPlace place)
{
    const MahjongSize size = TileFootprint(direction);
    int level = 0;
    for (const MahjongTileState& other : tiles) {
        // The tile itself is skipped, or it would count as lying on top of its own old place.
        if (other.number == number)
            continue;
        const MahjongSize theirs = TileFootprint(other.direction);
        if (Overlap(place.x, place.x + size.width - 1, other.x, other.x + theirs.width - 1)
            && Overlap(place.y, place.y + size.height - 1, other.y, other.y + theirs.height - 1))
            level = std::max(level, other.level + 1);
    }
    return level;
}

int GetMahjongHandCode(int ownSeat, int direction, MahjongPlace place)
{
    const int region = FirstOverlappedRegion(place, direction);
    if (!IsHandStrip(region))
        return 0;
    return region == ownSeat ? kHandOwn : kHandOther;
}

bool MahjongMayTouchTile(MahjongTiles tiles, int ownSeat, int direction, MahjongPlace place, int number)
{
    if (MahjongHandCodeForbids(GetMahjongHandCode(ownSeat, direction, place)))
        return false;
    // A tile at level 0 with another at level 1 over it would get level 2, so the test fails; the
    // top tile at level 1 over one at 0 gets 1 and passes.
    return place.level == GetMahjongStackLevel(tiles, number, direction, place);
}

bool MahjongIsValidTilePlace(int ownSeat, int direction, MahjongPlace place)
{
    if (!OnGrid(place.x) || !OnGrid(place.y))
        return false;
    if (!MahjongTileInsideRect(place, direction, kMahjongRegions[kMahjongWholeBoard]))
        return false;
    return !MahjongHandCodeForbids(GetMahjongHandCode(ownSeat, direction, place));
}

bool MahjongMayMoveTile(MahjongTiles tiles, int ownSeat, int oldDirection, MahjongPlace oldPlace, int newDirection,
    MahjongPlace newPlace, int number)
{
    if (!MahjongMayTouchTile(tiles, ownSeat, oldDirection, oldPlace, number))
        return false;
    if (!MahjongIsValidTilePlace(ownSeat, newDirection, newPlace))
        return false;
    // The level is worked out with the new direction, since a turn changes which tiles the
    // footprint covers.
    return newPlace.level == GetMahjongStackLevel(tiles, number, newDirection, newPlace);
}

MahjongPlace MahjongSnapToBoard(int direction, int width, int height, int gridX, int gridY, MahjongPlace wanted)
{
    const MahjongSize size = GetMahjongFootprint(direction, width, height);
    gridX = std::max(gridX, 1);
    gridY = std::max(gridY, 1);
    // C++'s remainder takes the sign of the value, so -3 on a grid of 5 becomes 0, not -5.
    MahjongPlace place { wanted.x - wanted.x % gridX, wanted.y - wanted.y % gridY, 0 };
    place.x = std::max(place.x, 0);
    // Clamping happens after rounding. For tiles this stays on the grid, because 670, 20 and 30
    // are multiples of 5: an upright tile wanted at x 668 rounds to 665, then moves back to 650.
    if (place.x + size.width > kMahjongBoardSize)
        place.x = kMahjongBoardSize - size.width;
    place.y = std::max(place.y, 0);
    if (place.y + size.height > kMahjongBoardSize)
        place.y = kMahjongBoardSize - size.height;
    return place;
}

bool MahjongPushOutOfHand(MahjongTiles tiles, int ownSeat, int direction, MahjongPlace& place, int number)
{
    const int region = FirstOverlappedRegion(place, direction);
    if (!IsHandStrip(region) || region == ownSeat)
        return true;
    const MahjongRect& s = kMahjongRegions[region];
    const MahjongSize size = TileFootprint(direction);
    struct Candidate {
        MahjongPlace place;
        uint16_t distance;
    };
    // Left, down, right, up; a stable sort keeps that order among equal distances.
    std::array<Candidate, 4> candidates { {
        { { s.x1 - size.width, place.y, 0 }, uint16_t(std::abs(place.x + size.width - s.x1 - 1)) },
        { { place.x, s.y2 + 1, 0 }, uint16_t(std::abs(place.y - s.y2)) },
        { { s.x2 + 1, place.y, 0 }, uint16_t(std::abs(s.x2 - place.x)) },
        { { place.x, s.y1 - size.height, 0 }, uint16_t(std::abs(place.y + size.height - s.y1 - 1)) },
    } };
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (Candidate& c : candidates) {
        // The nearest side can be off the board or in another foreign strip, so candidates are
        // tried in order until one is valid.
        if (!MahjongIsValidTilePlace(ownSeat, direction, c.place))
            continue;
        c.place.level = GetMahjongStackLevel(tiles, number, direction, c.place);
        place = c.place;
        return true;
    }
    return false;
}

bool MahjongDropTile(
    MahjongTiles tiles, int ownSeat, int direction, MahjongPlace, MahjongPlace wanted, int number, MahjongPlace& place)
{
    MahjongPlace snapped = MahjongSnapToBoard(
        direction, kMahjongTileWidth, kMahjongTileHeight, kMahjongTileGrid, kMahjongTileGrid, wanted);
    // The push is tried only from a forbidden place. It works on the local copy, so a failure
    // leaves the caller's place as it was.
    if (MahjongHandCodeForbids(GetMahjongHandCode(ownSeat, direction, snapped))
        && !MahjongPushOutOfHand(tiles, ownSeat, direction, snapped, number))
        return false;
    snapped.level = GetMahjongStackLevel(tiles, number, direction, snapped);
    place = snapped;
    return true;
}

int PickMahjongSeatAt(int x, int y)
{
    // Regions 5 and 9 fall to the default, so the own seat is never picked. Hand strips win over
    // the side areas around them: (100, 200) gives seat 0, but (20, 200) gives -1.
    switch (GetMahjongRegionAt(x, y)) {
    case 4:
    case 8:
        return 0;
    case 6:
    case 10:
        return 2;
    case 7:
    case 11:
        return 3;
    default:
        return -1;
    }
}
