/*
 * Collects call names under a mutex, with an atomic flag in front so that TraceHook and
 * IsHookTracing cost one relaxed load while tracing is off. TakeHookTrace swaps the list out
 * whole, and switching tracing off discards it.
 */
#include "app/hook_trace.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_tracing { false };
std::mutex g_lock;
std::vector<std::string> g_trace;
} // namespace

void TraceHook(std::string_view name)
{
    if (!g_tracing.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_trace.emplace_back(name);
}

bool IsHookTracing() { return g_tracing.load(std::memory_order_relaxed); }

void SetHookTracing(bool on)
{
    g_tracing.store(on, std::memory_order_relaxed);
    if (!on) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_trace.clear();
    }
}

std::vector<std::string> TakeHookTrace()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::string> out;
    out.swap(g_trace);
    return out;
}
