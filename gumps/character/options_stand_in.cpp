/*
 * Recognises the options window's key field by its runtime type and parent, and traces hue picks.
 */
#include "gumps/character/options_stand_in.h"

#include "app/hook_trace.h"

bool IsOptionsKeyField(const CGump* gump)
{
    return gump && dynamic_cast<const CKeyInputControl*>(gump) && gump->parent && gump->parent->IsOptionsGump();
}

void OnOptionHuePicked(int) { TraceHook("OnOptionHuePicked"); }
