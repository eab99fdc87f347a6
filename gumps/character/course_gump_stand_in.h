#pragma once
// The least of the character windows' course map window: the window a map item shows with its pins.
// Until it is built no window opens, so a map item never has one and the pin edits that need it do
// nothing. The character windows replace this file with the same names.

#include <array>

class CGump;
class CMapItem;

// Creates the course map window of a map item at top level at (0, 0): the gump art, then left x,
// top y, right x, bottom y, width and height as the server sent them.
void OpenCourseGump(CMapItem* map, int art, const std::array<int, 6>& area);
// Redraws the window after its map's pins changed.
void RenderCourseGump(CGump* gump);
// The window's edit toggle and pin controls follow the edit mode.
void SetCourseGumpEditMode(CGump* gump, bool on);
