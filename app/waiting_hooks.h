#pragma once
// The one list of what the running client still leaves empty: every hook slot that no owner fills
// yet, every start-up step that does nothing yet, every function whose least form still answers
// for an unbuilt feature, and every message id whose handler is not registered. Each row names the feature that will
// fill it, so the engineer who builds that feature finds its rows by the feature's name.
//
// When a feature is built: install its hooks in app/client_wiring.cpp (or register its handlers,
// or fill its start-up step, or replace the least form with the real code), then delete its rows
// here. The start-up completeness test (tests/wiring/) fails while a row names something that is
// installed or no longer empty, and while an empty hook has no row.

#include <span>
#include <string_view>

struct WaitingHook {
    // What waits. A hook slot as "Table::member" ("CNetworkServices::pollGmChat"), a start-up step
    // or least-form function by its name, or a group of message ids as "messages 0x11 0x3A ...".
    const char* hook;
    // The feature that fills it ("walking", "audio", "rendering: world draw pass", ...).
    const char* feature;
    // Where its empty form lives, relative to the source root ("app/startup.cpp"); empty for a hook slot or message ids that are simply left unset.
    const char* place;
};

std::span<const WaitingHook> GetWaitingHooks();
// The row of a hook ("Table::member" or function name), or null. Message ids are found with
// IsMessageWaiting.
const WaitingHook* FindWaitingHook(std::string_view hook);
// True when a row of message ids names this id.
bool IsMessageWaiting(unsigned id);
