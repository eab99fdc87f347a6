#pragma once
// The cursor's pictures: two sets of the 39 cursor arts (set A tinted with CombatHueColor for the
// war-mode cursors, set B used in peace mode on facets other than 0), their hot spots, and the
// presented picture the cursor moves over between frames.

#include <array>
#include <cstdint>

#include "gump/cursor.h"
#include "gump/gump.h"

// Loads both image sets from the static art and fills the table's hot spots, largest sizes and
// valid flags. Arts that are missing leave their rows invalid.
void BuildCursorImages(std::array<CursorRow, kCursorRows>& table);
void FreeCursorImages();
// True once BuildCursorImages found at least one image.
bool HaveCursorImages();
// Draws the cursor art with its top left at (x, y) into a width x height target, skipping colour 0
// and clipped to the target. Returns the rectangle written (empty when nothing was).
GumpRect DrawCursorImage(int art, int x, int y, uint16_t* target, int width, int height, bool warMode);

// Makes room to keep the picture being presented (without the cursor) and returns where the
// presenter writes its width x height pixels; an empty size keeps nothing and returns null.
uint16_t* KeepPresentedFrame(int width, int height);
// Records where the present put the cursor on the shown picture.
void SetCursorRectOnScreen(const GumpRect& rect);
// Moves the cursor on the shown picture: the old place gets the kept picture back, the new place
// the picture with the cursor; both are sent to the window. Main thread, under the present lock.
void MoveCursorOnPresentedFrame(int art, int x, int y, bool warMode);
