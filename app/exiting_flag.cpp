/*
 * Holds one process-wide exit flag, which the test function alone clears.
 */
#include "app/exiting_flag.h"

namespace {
bool g_exiting = false;
}

void SetExitingFlag() { g_exiting = true; }
bool IsExiting() { return g_exiting; }
void ClearExitingFlagForTest() { g_exiting = false; }
