// Writes a complete demo install folder from code: `datakit <folder>`.
#include <cstdio>
#include <exception>

#include "testkit/datakit/datakit.h"

// Hands the folder argument to the datakit library and reports a thrown std::exception as exit
// status 1, distinct from 2 for wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: datakit <folder>\n");
        return 2;
    }
    try {
        datakit::InstallFolder folder(argv[1]);
        datakit::WriteDemoInstall(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datakit: %s\n", e.what());
        return 1;
    }
    // Reached only when neither call in the try block threw.
    std::printf("datakit: wrote a demo install folder to %s\n", argv[1]);
    return 0;
}
