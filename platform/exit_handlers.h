#pragma once
// The teardowns start-up registers, run in reverse order when the process ends, and the one
// way the client ends its process (replaceable in tests, where a test cannot call exit).

#include <functional>

namespace platform {

// Adds a teardown; teardowns run last-registered first.
void RegisterExitHandler(std::function<void()> handler);
// Runs every registered teardown once, newest first, and forgets them.
void RunExitHandlers();
// How many teardowns are waiting.
int PendingExitHandlerCount();

using ProcessExitHook = void (*)(int code);

// Runs the teardowns, then ends the process with the code. With a hook installed (tests), the
// hook is called instead of ending the process; if it returns, the thread is ended by throwing
// ProcessExitRequested so that [[noreturn]] callers keep their promise.
[[noreturn]] void ExitProcess(int code);
void SetProcessExitHook(ProcessExitHook hook);

struct ProcessExitRequested {
    int code;
};

} // namespace platform
