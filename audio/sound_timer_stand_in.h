#pragma once
// The least of the sound module's timer lock: a critical section and a busy flag that every
// multimedia-timer callback takes before its work, so two timer callbacks never run their work
// at once. The audio part replaces this file with the same names.

// Sets the busy flag under the lock; false (and nothing set) when it was already set.
bool TryEnterSoundTimer();
// Clears the busy flag under the lock.
void LeaveSoundTimer();
