#pragma once
// Picking: the world object drawn last under a point of the game area, found by walking the draw
// grid in reverse draw order and testing what was really drawn there (the land diamond, the art's
// pixels, the runs of an animation frame).

class CWorldObject;

// The topmost object under the game-area point, or null. With `skipLand` land is never answered;
// with `firstHit` the first candidate whose rectangle holds the point is answered without the
// pixel test (land still uses its diamond).
CWorldObject* PickWorldObjectAt(int screenX, int screenY, bool skipLand, bool firstHit);

// The land diamond less its outermost ring of pixels, for a point (dx, dy) from the top-left of
// a 44 x 44 box.
bool IsInLandDiamond(int dx, int dy);
