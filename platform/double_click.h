#pragma once
// The double-click time: a second press within it makes a double click. Read anew at every use, so
// a change (a test's, or the desktop's) applies at once.

#include <cstdint>

namespace platform {

// Milliseconds; SDL's double-click hint when it is set to a positive number, else 500.
uint32_t GetDoubleClickTime();
// Replaces the time for tests; 0 goes back to the desktop's.
void SetDoubleClickTimeForTest(uint32_t milliseconds);

} // namespace platform
