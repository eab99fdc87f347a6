/*
 * Records each profile request in the hook trace and sends nothing.
 */
#include "gumps/social/social_windows_stand_in.h"

#include <string>

#include "app/hook_trace.h"

void SendProfileRequest(uint32_t serial)
{
    if (IsHookTracing())
        TraceHook("SendProfileRequest " + std::to_string(serial));
}
