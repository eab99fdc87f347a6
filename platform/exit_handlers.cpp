/*
 * Keeps the teardowns in a mutex-guarded vector used as a stack, which ExitProcess empties before
 * ending the process.
 */
#include "platform/exit_handlers.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {
    std::mutex g_lock;
    std::vector<std::function<void()>>& Handlers()
    {
        // Built on the first call, so a static initialiser elsewhere can register whatever the
        // initialisation order.
        static std::vector<std::function<void()>> handlers;
        return handlers;
    }
    ProcessExitHook g_hook = nullptr;
}

void RegisterExitHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Handlers().push_back(std::move(handler));
}

void RunExitHandlers()
{
    // Looks at the list afresh each round, so a teardown registered by a running one goes next,
    // before older ones.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (Handlers().empty())
                return;
            next = std::move(Handlers().back());
            Handlers().pop_back();
        }
        // A teardown may register or report; the lock is not held while it runs.
        if (next)
            next();
    }
}

int PendingExitHandlerCount()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int>(Handlers().size());
}

void SetProcessExitHook(ProcessExitHook hook) { g_hook = hook; }

void ExitProcess(int code)
{
    RunExitHandlers();
    if (g_hook) {
        g_hook(code);
        throw ProcessExitRequested { code };
    }
    // Static objects are destroyed in here, after the teardowns that may still use them.
    std::exit(code);
}

} // namespace platform
