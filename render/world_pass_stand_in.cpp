/*
 * Passes the call's name to TraceHook and computes no cut.
 */
#include "render/world_pass_stand_in.h"

#include "app/hook_trace.h"

void UpdateRoofCut() { TraceHook("UpdateRoofCut"); }
