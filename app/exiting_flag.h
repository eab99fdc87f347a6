#pragma once
// The exiting flag: false until the first teardown runs at exit; from then on data lookups answer absent.

// Set as the first exit step, so that code still running among the teardowns finds no data.
void SetExitingFlag();
bool IsExiting();
// Test support: back to the state of a process that has not begun to exit.
void ClearExitingFlagForTest();
