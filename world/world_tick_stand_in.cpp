#include "world/world_tick_stand_in.h"

#include "app/hook_trace.h"

void UpdateWeather() { TraceHook("UpdateWeather"); }
void ShiftWeatherParticles(int, int) { }
void ProcessAutoCastTarget() { TraceHook("ProcessAutoCastTarget"); }
void UpdateCurrentWeapon() { TraceHook("UpdateCurrentWeapon"); }

bool& AutoTargetPending()
{
    static bool pending = false;
    return pending;
}

int& ActionDelay()
{
    static int delay = 0;
    return delay;
}
