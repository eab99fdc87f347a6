/*
 * Opening the messenger's message page only passes the function's name to TraceHook.
 */
#include "gump/macro_windows_stand_in.h"

#include "app/hook_trace.h"

void OpenMessengerMessages() { TraceHook("OpenMessengerMessages"); }
