#include "gump/gump_services_stand_in.h"

#include <string>

#include "app/hook_trace.h"
#include "app/settings_file.h"
#include "gump/gump_manager.h"

namespace {
int g_lastMacro = -1;
TargetCallbackFunction g_targetCallback = nullptr;
} // namespace

std::vector<MacroKey>& MacroKeyList()
{
    static std::vector<MacroKey> list;
    return list;
}

void StartMacro(int index)
{
    g_lastMacro = index;
    TraceHook("StartMacro " + std::to_string(index));
}

int LastStartedMacro() { return g_lastMacro; }
void MacroTick()
{
    TraceHook("MacroTick");
    if (int& wait = MacroWaitCounter(); wait > 0)
        ++wait;
}

int& MacroWaitCounter()
{
    static int counter = 0;
    return counter;
}

void WaitForTargetCursor() { MacroWaitCounter() = 1; }
void LoadMacros() { }


// ---- Target callback --------------------------------------------------------------------------------

TargetCallbackFunction& TargetCallback() { return g_targetCallback; }
