/*
 * Holds the single hook set; replacing it hands back the old one, so a caller can restore it.
 */
#include "world/world_window_hooks.h"

#include <utility>

namespace {
WorldWindowHooks g_hooks;
}

WorldWindowHooks& GetWorldWindowHooks() { return g_hooks; }

WorldWindowHooks SetWorldWindowHooks(WorldWindowHooks hooks) { return std::exchange(g_hooks, std::move(hooks)); }
