/*
 * Keeps the action delay in one static that callers change through the returned reference.
 */
#include "world/world_tick_stand_in.h"

#include "app/hook_trace.h"

void UpdateCurrentWeapon() { TraceHook("UpdateCurrentWeapon"); }

int& ActionDelay()
{
    static int delay = 0;
    return delay;
}
