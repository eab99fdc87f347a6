#pragma once
// What the spellbook and the combat ability book share on top of the book part: the window with its
// minimised picture and minimise button, the open book's corners and page turns, the picture's hit
// test, the drawing of art and text into the pages, and the mouse: the book's click machine, in which
// a press on an entry that is dragged away takes the entry out of the book as its icon.

#include <cstdint>
#include <string_view>

#include "gumps/social/book_gump.h"

class CIconGump;

// The page corners, the left one turning back and the right one on, and where they stand.
inline constexpr int kMagicBookPrevCornerArt = 2235;
inline constexpr int kMagicBookPrevCornerX = 50;
inline constexpr int kMagicBookNextCornerX = 321;

// Makes `book` the open book art `bookArt` (with 20 rows below it) and the minimised picture
// `minimisedArt`, at (x, y) (x = -1 centres it on the game window), on its first pages, with the
// minimise button on its spine.
void SetUpMagicBook(CBookGump& book, int bookArt, int minimisedArt, int x, int y);
// Draws the open book and the corners that can turn a page.
void DrawMagicBookSpread(CBookGump& book, GumpImage& frame, int bookArt);
bool OnMagicBookPrevCorner(int px, int py);
bool OnMagicBookNextCorner(int px, int py);
// Turns to the pair whose left page is `page` made odd, or two pages on or back, and draws it.
void TurnMagicBookTo(CBookGump& book, int page);
void TurnMagicBookForward(CBookGump& book);
void TurnMagicBookBack(CBookGump& book);
// A non-zero pixel of the picture shown (none while the book takes no hits).
bool MagicBookContainsPoint(const CBookGump& book, int px, int py);

// ---- The mouse -----------------------------------------------------------------------------------------------

// A press: the book comes forward and the press counts toward a double click.
void PressMagicBook(CBookGump& book, int px, int py);
// A move with the button held. A press off every entry moves the book; one on an entry, once the
// pointer is more than four pixels away, ends the press: true, and the caller takes the entry out
// (TakeEntryOutOfBook).
bool MagicBookDragLeaves(CBookGump& book, bool onEntry, int px, int py);
// The entry leaves the book as its icon: `open`, the entry's icon already on the desktop, comes
// forward, else `make` makes one under the pointer, linked at the top level. The book's press ends
// (its drag too) and the icon takes the drag over.
void TakeEntryOutOfBook(
    CBookGump& book, int32_t& dragging, CIconGump* open, CIconGump* (*make)(int x, int y, int entry), int entry);
// The release ends a drag, or answers a double click.
void ReleaseMagicBook(CBookGump& book, int32_t& dragging, int px, int py);
// A lone press older than the double-click time: held, it becomes a drag; released, a single click.
void TickMagicBook(CBookGump& book, int32_t& dragging);

// ---- Drawing into the pages ----------------------------------------------------------------------------------

int MakeOddPage(int page);
// The baseline of "Aq" in `baselineFont` and the line height of the list font 9 (never 0: it divides).
struct BookTextMetrics {
    int baseline = 0;
    int lineHeight = 1;
};
BookTextMetrics MeasureBookText(int baselineFont);
bool InsideBookArt(int artId, int left, int top, int px, int py);
// Art drawn into the frame, in the marking hue when `marked`.
void DrawBookArt(GumpImage& frame, int artId, int x, int y, bool marked = false);
void DrawBookText(GumpImage& frame, int font, int hue, int x, int y, std::string_view text);
// Text wrapped at `width` (at least 1); returns the height drawn.
int DrawBookTextWrapped(GumpImage& frame, int font, int hue, int x, int y, int width, std::string_view text);
