#pragma once
// The least of the gump framework's later parts that the main window, the frame tick and the
// session call before those parts are built: the macro keys and engine step, the buff icons'
// rebuild and the target callback. The framework replaces this file with the same names, part by
// part.

#include <cstdint>
#include <string>
#include <vector>

#include "gump/gump.h"

class CWorldObject;

// One entry of the macro key list; its position is its macro index.
struct MacroKey {
    uint32_t virtualKey = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};
std::vector<MacroKey>& MacroKeyList();
void StartMacro(int index);
// The index StartMacro last got, -1 before any.
int LastStartedMacro();
void MacroTick();
// The macro engine's wait for the server's target cursor: 0 while not waiting, else counted up by
// each macro tick from 1.
int& MacroWaitCounter();
void WaitForTargetCursor();
// Reads the key names and macros files again; the macro engine is not on this branch yet.
void LoadMacros();


// The one callback the world view calls when a target is chosen in target mode.
using TargetCallbackFunction = void (*)(CWorldObject* object);
TargetCallbackFunction& TargetCallback();
