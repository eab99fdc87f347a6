#pragma once
// The gumps' share of a frame: the world pixels under every top-level gump are saved into the
// scene plane, the gumps are drawn back to front, the frame is presented and the world pixels go
// back, so that between frames the back buffer holds the world alone.

#include <vector>

#include "gump/gump.h"

// Most saved rectangles per frame; saves beyond it are copied but not put back.
inline constexpr size_t kMaxSaveEntries = 32768;

// Empties the save list and makes a width x height scene plane (0 x 0 frees it).
void ResetSaveUnderState(int width, int height);
// Enlarges the scene plane to at least width x height.
void GrowSaveUnderPlane(int width, int height);
// Rectangles saved since the last restore.
size_t SavedBackgroundCount();
// Copies back-buffer pixels of `rect` (already inside the buffer) into the scene plane and records it.
void SaveBackBufferRect(const GumpRect& rect);
// Puts every saved rectangle back into the back buffer, newest first, and empties the list.
void RestoreSavedBackgrounds();
// The rectangle of the last present, clipped to the screen.
GumpRect GetPresentedRect();
// The screen (the back buffer, a ring) as views in screen coordinates, one per piece of `clip` on one
// side of the ring's seams, each clipped to its piece: controls that draw their art straight to the
// screen draw the same thing through each.
std::vector<platform::SurfaceView> ScreenViews(const GumpRect& clip);
