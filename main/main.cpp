// The vhclient executable's entry.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/utilities.h"
#include "platform/exit_handlers.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", GetClientVersionString());
            return 0;
        }
    }
    std::vector<std::string> args(argv, argv + argc);
    const int code = WinMain(args);
    // Returning from the entry ends the process the ordinary way: the teardowns the start-up registered
    // run newest first, the report facility's last.
    platform::ExitProcess(code);
}
