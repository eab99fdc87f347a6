#pragma once
// The parts the journal's parchment windows (the journal, the tips window and the profile) build
// alike: the minimised picture, the thumb with the minimise button and the height handle, the step
// buttons, and the parchment with its two rules drawn behind the text.

#include "gump/gump.h"
#include "platform/back_buffer.h"

class CThumbGump;

// The parchment's art (its width makes the window's) and the height handle's (its height sets
// where the controls along the foot stand).
inline constexpr int kParchmentArt = 2080;
inline constexpr int kParchmentHandleArt = 2094;
int ParchmentHandleHeight();

// Frame 1 holds `art`, the minimised picture, in a frame the size of `sizeArt`.
void MakeParchmentIcon(CGump& window, int sizeArt, int art);
// Adds the thumb (returned), the minimise button and the height handle that calls `resize`.
CThumbGump* AddParchmentControls(CGump& window, GumpCallback resize, int resizePressedArt, int resizeHoverArt);
// Adds the repeating step buttons (a null action leaves a button without one).
void AddParchmentSteps(CGump& window, GumpCallback up, GumpCallback down);
// The parchment for a window of `height`, alone, and with a title art `titleDown` pixels below the
// minimise button and the rules above and below the text.
void DrawParchment(const platform::SurfaceView& image);
void DrawParchment(const platform::SurfaceView& image, int height, int titleArt, int titleX, int titleDown);
