#pragma once
// Presentation: once per frame the whole back buffer is copied, ring undone, to the main window's
// picture (windowed) or to the full-screen surface, under the present lock with the software
// cursor composed in for the copy; and the switch into and out of full screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/present_surface.h"
#include "render/back_buffer.h"

// Copies the frame: windowed (and full screen with GDIFullScreen) as one rectangle upload, or up to
// four when the ring does not start at the buffer's first pixel; full screen otherwise as two linear
// copies into the locked surface, converted to 5-6-5 when the surface is. A lost surface is
// restored and that frame skipped.
void PresentFrame();

// The part of the back buffer the screen shows, from its top-left pixel: the window's client area
// (the display mode in full screen), never more than the buffer. The buffer is larger when the game
// view is (before login, a game view larger than the 640 x 480 login window or mode). Without a
// window, the whole buffer.
std::pair<int, int> ShownPictureSize();

// Full screen in the FullScreenRes mode while the player is in the world (640 x 480 before, and when
// the display refuses the mode); the back buffer is re-created at the mode's size.
void EnterFullScreen();
void LeaveFullScreen();

// The display mode to use: FullScreenRes ("%dx%d"; fields that do not parse keep 640 and 480) while
// logged in, else 640 x 480, each tried with setMode and falling back to 640 x 480; nothing when
// setMode refuses both.
std::optional<std::pair<int, int>> ChooseFullScreenMode(
    bool loggedIn, std::string_view fullScreenRes, const std::function<bool(int width, int height)>& setMode);

// Copies `count` pixels of the ring from `firstRingIndex` to the surface from `firstScreenIndex`
// (index = row x back-buffer width + column), row piece by row piece at `pitch` pixels per surface
// row; the 565 form converts each 5-5-5 pixel.
void CopyRingToSurface(uint16_t* surface, const uint16_t* backBuffer, int32_t firstScreenIndex, int32_t firstRingIndex,
    int pitch, int32_t count);
void CopyRingToSurface565(uint16_t* surface, const uint16_t* backBuffer, int32_t firstScreenIndex,
    int32_t firstRingIndex, int pitch, int32_t count);

// Uploads a width x height piece of a bitmap from (sourceX, sourceY) to (x, y) of the surface.
void BlitBitmapToDC(platform::PresentSurface& target, int x, int y, int width, int height,
    const BackBufferBitmap* bitmap, int sourceX, int sourceY);

// The surface frames go to: the main window's presenter, or one a test put in its place.
platform::PresentSurface& CurrentPresentSurface();
// Test support: frames go to `surface` (null: back to the main window's).
void SetPresentSurfaceForTest(platform::PresentSurface* surface);
