#pragma once
// A record of calls the frame tick and the window procedure make into other parts of the client, so
// tests can check that they are called, and in which order. Off unless turned on.

#include <string>
#include <string_view>
#include <vector>

// Appends the name while tracing is on.
void TraceHook(std::string_view name);
void SetHookTracing(bool on);
// Whether names are being recorded (so a caller can skip building one).
bool IsHookTracing();
// The names recorded since the last take, oldest first; the record is emptied.
std::vector<std::string> TakeHookTrace();
