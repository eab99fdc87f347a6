#pragma once
// The world draw pass: every visible cell of the draw grid back to front into one dirty rectangle,
// and the cuts that hide objects (the roof over the player with its flood fill, the ground cut,
// foliage in front of the player).

#include "render/dirty_rects.h"

class CWorldObject;
class CStaticItem;

// Draws the world into `clip` (game-area pixels) of the render target: cleared to black first
// while the ground cut is on; hidden foliage is drawn faintly, other hidden objects not at all.
void DrawWorldInRect(const WorldRect& clip);

// Recomputes the roof cut from the player's place, re-evaluates the foliage in front of him and
// asks for a full redraw when the cut changed.
void UpdateRoofCut();
// The lowest z of the roof pieces reachable from (x, y) through neighbours within 6 z of each
// other, starting at `current`; each grid cell is visited once per flood.
int FloodRoofCut(int current, int x, int y, int referenceZ);
// Forgets the remembered cuts (a fresh world).
void ResetRoofCutMemory();

// True while UpdateRoofCut re-evaluates the hidden state of every placed object; the foliage
// rule of the item hidden test works its answer out only then.
bool IsFoliageRecomputing();
// The foliage group (1..9) of a graphic, 0 when it is in none.
int GetFoliageGroup(int graphic);
