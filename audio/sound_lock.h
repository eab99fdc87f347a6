#pragma once
// The sound lock: the critical section that guards the voices between the main thread and the
// sound callbacks. The session set-up creates it and its teardown deletes it. (The audio part
// proper is not on this branch yet; it takes this file over.)

void InitSoundLock();
void DeleteSoundLock();
bool IsSoundLockReady();
void LockSound();
void UnlockSound();
