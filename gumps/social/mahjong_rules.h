#pragma once
// Where a tile may lie on the mahjong board. Everything here works in the board frame: a 670 x 670
// square with the local player's seat at the bottom (board seat 1), cut into a fixed table of 14
// rectangles. The rules are pure functions of the tiles given and the table; they send nothing.
// Callers check a move before they send it, snap dragged tiles and markers to the board, and map a
// point to the seat that owns the strip there.

#include <cstdint>
#include <span>

inline constexpr int kMahjongBoardSize = 670;
inline constexpr int kMahjongRegionCount = 14;
// GetMahjongRegionAt for a point outside every region.
inline constexpr int kMahjongNoRegion = 255;
inline constexpr int kMahjongWholeBoard = 13;
// Tiles snap to a 5-unit grid; markers to single units.
inline constexpr int kMahjongTileGrid = 5;
// Sizes as the object stands upright (directions 1 and 3); directions 0 and 2 swap them.
inline constexpr int kMahjongTileWidth = 20;
inline constexpr int kMahjongTileHeight = 30;
inline constexpr int kMahjongDealerWidth = 40;
inline constexpr int kMahjongDealerHeight = 20;
inline constexpr int kMahjongWallBreakSize = 25;

// Two corners, both inclusive.
struct MahjongRect {
    int x1;
    int y1;
    int x2;
    int y2;
};

// The regions in table order: 0-3 the hand strips of board seats 0-3 (left, bottom, right, top),
// 4-7 the inner strips, 8-11 the side areas, 12 the centre, 13 the whole board.
extern const MahjongRect kMahjongRegions[kMahjongRegionCount];

// A top-left corner and the level (how high in a stack; 0 on the table).
struct MahjongPlace {
    int x = 0;
    int y = 0;
    int level = 0;
    bool operator==(const MahjongPlace&) const = default;
};

// What the rules read of a tile.
struct MahjongTileState {
    int number = 0;
    int x = 0;
    int y = 0;
    int level = 0;
    int direction = 0;
};
using MahjongTiles = std::span<const MahjongTileState>;

struct MahjongSize {
    int width = 0;
    int height = 0;
};

// The first region in table order that holds the point, or kMahjongNoRegion.
int GetMahjongRegionAt(int x, int y);
// The size as laid: width and height swapped for directions 0 and 2.
MahjongSize GetMahjongFootprint(int direction, int width, int height);
// The tile's footprint shares at least one unit with the region on both axes.
bool MahjongTileOverlapsRegion(MahjongPlace place, int direction, int region);
// Both corners of the tile's footprint lie inside the rectangle.
bool MahjongTileInsideRect(MahjongPlace place, int direction, const MahjongRect& rect);
// The level a tile would have at a place: one above the highest other tile whose footprint
// overlaps it, 0 with none.
int GetMahjongStackLevel(MahjongTiles tiles, int number, int direction, MahjongPlace place);
// 1 when the first region the footprint overlaps is the own seat's hand strip, 6 when it is another
// seat's (a forbidden place), 0 otherwise.
int GetMahjongHandCode(int ownSeat, int direction, MahjongPlace place);
inline bool MahjongHandCodeForbids(int code) { return (code & 4) != 0; }

// The tile may be pressed, dragged, turned or flipped: its place is not in another seat's strip
// and nothing lies on it (its level is the stack level there).
bool MahjongMayTouchTile(MahjongTiles tiles, int ownSeat, int direction, MahjongPlace place, int number);
// On the 5-unit grid, wholly on the board, and not in another seat's strip.
bool MahjongIsValidTilePlace(int ownSeat, int direction, MahjongPlace place);
// The touch rule at the old place, the place rule at the new one, and the new level is the stack
// level there.
bool MahjongMayMoveTile(MahjongTiles tiles, int ownSeat, int oldDirection, MahjongPlace oldPlace, int newDirection,
    MahjongPlace newPlace, int number);
// Rounds toward zero to the grid, then keeps the footprint on the board; the level becomes 0. A grid
// below 1 counts as 1.
MahjongPlace MahjongSnapToBoard(int direction, int width, int height, int gridX, int gridY, MahjongPlace wanted);
// The place a dragged or dropped tile takes: snapped to the tile grid, pushed out of another seat's
// strip when it lies there, at the stack level of where it ends. False (and `place` unchanged)
// when no place near the wanted one is allowed.
bool MahjongDropTile(MahjongTiles tiles, int ownSeat, int direction, MahjongPlace oldPlace, MahjongPlace wanted,
    int number, MahjongPlace& place);
// Moves a place that lies in another seat's strip to the nearest allowed place beside that strip
// (left, down, right or up), with its stack level. True when the place needed no move or found one.
bool MahjongPushOutOfHand(MahjongTiles tiles, int ownSeat, int direction, MahjongPlace& place, int number);
// The board seat a point picks: the left inner strip and side area give seat 0, the right ones seat 2,
// the top ones seat 3; anywhere else (the own side, a hand strip, the centre, outside) -1.
int PickMahjongSeatAt(int x, int y);
