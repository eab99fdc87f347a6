#pragma once
// The least of the context pop-up menu that the name labels call before that menu is built. The
// menu replaces this file with the same name.

#include <cstdint>

// Asks the server for the object's context menu.
void RequestPopupMenu(uint32_t serial);
