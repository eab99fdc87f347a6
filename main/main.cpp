// The vhclient executable's entry.

#include <cstdio>
#include <cstring>

#include "app/utilities.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", GetClientVersionString());
            return 0;
        }
    }
    std::fprintf(stderr, "vhclient %s: start-up is not built yet\n", GetClientVersionString());
    return 0;
}
