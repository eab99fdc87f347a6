#pragma once
// The sound busy lock: a critical section guarding a busy flag, which keeps the main thread's
// voice and music work apart from the pointer timer's step. The session set-up creates it and
// its teardown deletes it; before and after that every operation here does nothing.

void InitSoundLock();
void DeleteSoundLock();
bool IsSoundLockReady();

// Waits (1 ms at a time) until the flag is clear, then sets it. Not re-entrant: a thread that
// holds it must not take it again.
void LockSound();
void UnlockSound();

// The pointer timer's side: sets the flag and answers true when it was clear; false (skip this
// step) while the main thread holds it. A true answer is ended by EndSoundTimerStep.
bool TryBeginSoundTimerStep();
void EndSoundTimerStep();
