#include "gumps/login/quit_stand_in.h"

#include "app/hook_trace.h"
#include "platform/message_queue.h"

void QuitGame()
{
    TraceHook("QuitGame");
    platform::MainMessageQueue().PostQuit(0);
}
