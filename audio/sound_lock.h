#pragma once
// The sound busy lock: a critical section guarding a busy flag, which keeps the main thread's
// voice and music work apart from the pointer timer's step. The session set-up makes it ready and
// its teardown retires it; before and after that LockSound and UnlockSound do nothing. The section
// and flag themselves live for the whole run, so the timer's thread never meets a freed lock.

void InitSoundLock();
void DeleteSoundLock();
bool IsSoundLockReady();

// Waits (1 ms at a time) until the flag is clear, then sets it. Not re-entrant: a thread that
// holds it must not take it again.
void LockSound();
void UnlockSound();

// The pointer timer's side: sets the flag and answers true when it was clear; false (skip this
// step) while another holder has it. A true answer is ended by LeaveSoundTimer.
bool TryEnterSoundTimer();
void LeaveSoundTimer();
