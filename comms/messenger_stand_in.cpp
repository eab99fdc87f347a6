#include "comms/messenger_stand_in.h"

#include "app/hook_trace.h"

namespace {
MessengerListState g_listState = kMessengerListUnavailable;
}

MessengerListState GetMessengerListState() { return g_listState; }
void SetMessengerListState(MessengerListState state) { g_listState = state; }

void ClearMessengerMessages() { TraceHook("ClearMessengerMessages"); }
void ClearMessengerAddresses() { TraceHook("ClearMessengerAddresses"); }
void ForgetMessengerMessages()
{
    TraceHook("ForgetMessengerMessages");
    g_listState = kMessengerListProcessing;
}
void ForgetMessengerAddresses() { TraceHook("ForgetMessengerAddresses"); }
void ParseMessengerMessageList(const char16_t*) { TraceHook("ParseMessengerMessageList"); }
void ParseMessengerAddressList(const char16_t*) { TraceHook("ParseMessengerAddressList"); }
int StoreMessengerMessageBody(const char16_t*)
{
    TraceHook("StoreMessengerMessageBody");
    return -1;
}
int CountUnreadMessengerMessages() { return 0; }
void RefreshMessengerWindows() { TraceHook("RefreshMessengerWindows"); }

CGump* GetMessengerWebPageGump() { return nullptr; }
CGump* GetMessengerMessagesGump() { return nullptr; }
CGump* GetMessengerReadGump() { return nullptr; }
void SetMessengerWebPage(CGump*, const char16_t*) { TraceHook("SetMessengerWebPage"); }
void OpenMessengerComposeGump(CGump*, int, bool) { TraceHook("OpenMessengerComposeGump"); }
void OpenMessengerReadGump(CGump*, int) { TraceHook("OpenMessengerReadGump"); }
void OpenMessengerMailFormGump(bool, const char16_t*, const char16_t*, bool, bool, const char16_t*, bool,
    const char16_t*, const char16_t*, const char16_t*)
{
    TraceHook("OpenMessengerMailFormGump");
}
