#pragma once
// The mouse dispatch: presses, releases and the wheel from the window procedure reach the captured
// gump or the gump under the pointer; the hover update tells gumps the pointer entered, moved over
// or left them and runs the popup help over world objects. The cursor itself is gump/cursor.h.

#include <cstdint>

class CGump;

// Client x and y as the window procedure hands them over (the hot spot of the pointer).
void HandleLeftButtonDown(int x, int y);
void HandleLeftButtonUp(int x, int y);
void HandleRightButtonDown(int x, int y);
void HandleRightButtonUp(int x, int y);
// Notches: the wheel delta / 120, signed.
void HandleMouseWheel(int notches);
// Once per 33 ms step of the frame tick: popup help, the captured gump's move, hover enter and
// leave, the mouse ticks.
void UpdateMouseHover();

// The gump that receives the buttons, the wheel and the moves until released; a gump that is not
// alive is never stored.
void SetMouseCapture(CGump* gump);
CGump* GetMouseCapture();
// Clears the capture when the gump holds it (a dying gump's share).
void ReleaseMouseCaptureOf(const CGump* gump);
// The gump under the pointer at the last hover update, or null.
CGump* GetHoveredGump();
void ForgetHoveredGump(const CGump* gump);

void GetLastPressPosition(int& x, int& y);
// The serial of the object under the last left press (0 when none).
uint32_t GetPressedObjectSerial();
bool IsLeftButtonDown();
bool IsRightButtonDown();
// Whether Shift was held at the last left release (the drag and drop reads it).
bool WasShiftHeldAtLeftRelease();
// The map cell of the world object under the screen point; -1, -1 when none. False when none.
bool GetTileAtScreenPoint(int x, int y, int& cellX, int& cellY);

// The mouse state back to its start (start-up, and tests).
void ResetMouseInputState();
