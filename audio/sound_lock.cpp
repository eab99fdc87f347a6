#include "audio/sound_lock.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/locks.h"

namespace {

struct SoundLock {
    platform::CriticalSection section;
    bool busy = false;
};

std::unique_ptr<SoundLock> g_soundLock;

// Sets the flag when it is clear; true when it did.
bool TrySetBusy(SoundLock& lock)
{
    platform::CriticalSectionLock guard(lock.section);
    if (lock.busy)
        return false;
    lock.busy = true;
    return true;
}

void ClearBusy()
{
    if (!g_soundLock)
        return;
    platform::CriticalSectionLock guard(g_soundLock->section);
    g_soundLock->busy = false;
}

} // namespace

void InitSoundLock()
{
    if (!g_soundLock)
        g_soundLock = std::make_unique<SoundLock>();
}

void DeleteSoundLock() { g_soundLock.reset(); }
bool IsSoundLockReady() { return g_soundLock != nullptr; }

void LockSound()
{
    if (!g_soundLock)
        return;
    while (!TrySetBusy(*g_soundLock))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void UnlockSound() { ClearBusy(); }

bool TryBeginSoundTimerStep() { return g_soundLock && TrySetBusy(*g_soundLock); }

void EndSoundTimerStep() { ClearBusy(); }
