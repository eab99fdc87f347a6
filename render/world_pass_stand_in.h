#pragma once
// The least of the world draw pass that the session calls before the pass is built: the roof cut's
// recomputation. The world draw pass replaces this file with the same names.

// Recomputes the roof cut from the player's place.
void UpdateRoofCut();
