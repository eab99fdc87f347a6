#pragma once
// The display kit: opens the real display (the virtual one `make test` starts) for tests that drive a window from
// outside.

#include <string>

#include "platform/input_messages.h"

namespace displaykit {

// Restarts video on the X display and names this test's markers with `markerNamespace` and the pid (the caller puts
// back the namespace it found). Empty when the display is open; otherwise the reason the test is to be skipped (no
// display, or it cannot be opened).
std::string OpenRealDisplay(const std::string& markerNamespace);

// A window title no other test run shares, so that the window can be found from outside.
std::string UniqueTestTitle(platform::WindowId id);

// Has xdotool focus the window titled `title`, type `key` and click at 25,35 in it; false when xdotool could not.
bool TypeAndClickFromOutside(const std::string& title, char key);

// Starts xdotool in the background on the window titled `title`: it focuses the window, then runs
// `actions` (xdotool commands; "%1" is the window). The caller keeps its loop running meanwhile, so
// the window reads the input as it comes. False when it could not be started.
bool StartActionsFromOutside(const std::string& title, const std::string& actions);

// Starts xdotool in the background to drag with the left button in the window titled `title`: press at
// (x0, y0), a pause, move to (x1, y1), a pause, release; the caller keeps its loop running meanwhile.
// False when it could not be started.
bool StartDragFromOutside(const std::string& title, int x0, int y0, int x1, int y1);

}
