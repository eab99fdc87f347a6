/*
 * Passes each call's name to TraceHook and does nothing more.
 */
#include "net/network_pump_stand_in.h"

#include "app/hook_trace.h"

void PumpNetwork() { TraceHook("PumpNetwork"); }
void SendKeepAlivePing() { TraceHook("SendKeepAlivePing"); }
