#pragma once
// What the tests share that fork a child to run the client's own start-up in-process: the child's
// surroundings (its folder, stores, markers and headless drivers), pumping until a state is reached,
// and the parent's bounded wait for the child.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "client_process.h"
#include "net/connection_registry.h"
#include "platform/named_marker.h"

namespace client_test {

// In the forked child: its current folder and per-user stores are the scratch folder's, its markers
// a namespace of its own, and it runs without a window or sound device. False when the folder can't
// be entered.
inline bool EnterForkedClientSurroundings(const fs::path& scratch, const char* tag)
{
    if (chdir(scratch.c_str()) != 0)
        return false;
    setenv("CI", "1", 1);
    // The namespace was read when this process started, so the forked child sets it directly too.
    const std::string markers = UniqueMarkerNamespace(tag);
    setenv("VH_TEST_MARKER_NAMESPACE", markers.c_str(), 1);
    platform::SetMarkerNamespace(markers);
    setenv("VH_REGISTRY_FILE", (scratch / "registry.ini").c_str(), 1);
    setenv("VH_PROTECT_KEY_FILE", (scratch / "protect.key").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

// Pumps the network until the condition holds; the bound only stops a broken run.
inline bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && !done(); ++i)
        PumpNetwork();
    return done();
}

// The child's wait status once it ends; a child still running after the limit is killed first.
inline int WaitForForkedChild(pid_t child, std::chrono::seconds limit = std::chrono::seconds(60))
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

} // namespace client_test
