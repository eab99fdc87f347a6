#include "gumps/login/quit_stand_in.h"

#include "app/hook_trace.h"
#include "app/session_commands.h"
#include "gump/gump_manager.h"
#include "gump/gump_services_stand_in.h"
#include "platform/exit_handlers.h"

void QuitGame()
{
    TraceHook("QuitGame");
    // With the settings kept here: the desktop layout and the settings are saved (SaveDesktop runs
    // SaveConfigFiles), the world is reset and the process ends with code 0 through the ordinary
    // exit, so the registered teardowns run and the release after the main loop is skipped. The
    // logout handshake of server-kept settings comes with the login windows.
    SaveDesktop();
    ResetWorldAfterDisconnect();
    CloseAllGumpsExceptView();
    platform::ExitProcess(0);
}
