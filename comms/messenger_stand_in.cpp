#include "comms/messenger_stand_in.h"

#include "app/hook_trace.h"

void ResetMessengerLink() { TraceHook("ResetMessengerLink"); }
