#pragma once
// The least of the gump framework's later parts that the world view calls before those parts are
// built: the target callback. The framework replaces this file with the same names, part by part.

#include "gump/gump.h"

class CWorldObject;

// The one callback the world view calls when a target is chosen in target mode.
using TargetCallbackFunction = void (*)(CWorldObject* object);
TargetCallbackFunction& TargetCallback();
