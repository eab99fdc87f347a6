#pragma once
// The one place that wires the client: every service, handler, source and sink whose owner exists
// is installed here. Start-up calls InstallClientWiring before its first step; test fixtures call
// the same function, so a wire missing here fails a test.
//
// What still waits for an unbuilt feature is a row of the waiting table (app/waiting_hooks.h). To
// fill a hook: install it in the matching Install... function of client_wiring.cpp, delete its row
// there, and the start-up completeness test checks both.

#include <string>
#include <vector>

// Installs every hook slot, message handler, source and sink of the client. Cheap and repeatable;
// each call replaces what is installed (a test's fake included) with the program's own.
void InstallClientWiring();

// One hook slot and whether it is filled now.
struct HookSlotState {
    std::string name; // "Table::member", as the waiting table names it
    bool installed;
};
// Every hook slot the wiring knows, in a fixed order. The completeness test checks each against
// the waiting table: filled, or waiting, never both.
std::vector<HookSlotState> DescribeHookSlots();
