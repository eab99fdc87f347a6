/*
 * Only traces each call; nothing is sent, and SendGmsCommand returns 0.
 */
#include "comms/messenger_stand_in.h"

#include "app/hook_trace.h"

void ResetMessengerLink() { TraceHook("ResetMessengerLink"); }

int SendGmsCommand(int, const char16_t*)
{
    TraceHook("SendGmsCommand");
    return 0;
}
