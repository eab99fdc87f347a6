/*
 * Turns both party window notifications into hook trace lines, converting chat text to UTF-8 only
 * while tracing is on.
 */
#include "gumps/social/party_gump_stand_in.h"

#include "app/hook_trace.h"
#include "app/text_utf.h"

void RefreshPartyGump(bool leaderForm)
{
    TraceHook(leaderForm ? "RefreshPartyGump leader" : "RefreshPartyGump member");
}

void AppendPartyChatLine(std::u16string_view line)
{
    if (IsHookTracing())
        TraceHook("AppendPartyChatLine " + Utf16ToUtf8(line));
}
