/*
 * Holders own a flag, not the critical section, which is held just long enough to test or change
 * it. LockSound polls until it gets the flag, while TryEnterSoundTimer gives up at once, so a
 * timer step is skipped rather than queued.
 */
#include "audio/sound_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/locks.h"

namespace {

platform::CriticalSection g_section;
bool g_busy = false; // guarded by g_section
std::atomic<bool> g_ready { false };

// Sets the flag when it is clear; true when it did.
bool TrySetBusy()
{
    platform::CriticalSectionLock guard(g_section);
    if (g_busy)
        return false;
    g_busy = true;
    return true;
}

void ClearBusy()
{
    platform::CriticalSectionLock guard(g_section);
    g_busy = false;
}

} // namespace

void InitSoundLock()
{
    // Only the call that turns ready on clears the flag, so a repeated call cannot release a
    // current holder.
    if (!g_ready.exchange(true))
        ClearBusy();
}

void DeleteSoundLock() { g_ready.store(false); }
bool IsSoundLockReady() { return g_ready.load(); }

void LockSound()
{
    if (!g_ready.load())
        return;
    while (!TrySetBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void UnlockSound()
{
    if (g_ready.load())
        ClearBusy();
}

bool TryEnterSoundTimer() { return TrySetBusy(); }

void LeaveSoundTimer() { ClearBusy(); }
