/*
 * Answers StopWeather with a trace call alone, changing no state here.
 */
#include "world/world_messages_stand_in.h"

#include "app/hook_trace.h"

void StopWeather() { TraceHook("StopWeather"); }
