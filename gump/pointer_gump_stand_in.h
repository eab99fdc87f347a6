#pragma once
// The least of the gump framework's quest arrow: the single arrow gump that points to a world
// position. Until the framework builds it, showing and hiding are only recorded. The framework
// replaces this file with the same names.

// Shows (creating it on first use) or hides the arrow that points to (x, y).
void ShowPointerGump(int x, int y, bool show);
