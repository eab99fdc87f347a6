/*
 * Keeps a busy flag under a critical section held just for the test or change, so a second caller
 * gets false instead of waiting.
 */
#include "audio/sound_timer_stand_in.h"

#include <mutex>

#include "platform/locks.h"

namespace {
platform::CriticalSection g_timerLock;
bool g_busy = false;
} // namespace

bool TryEnterSoundTimer()
{
    std::lock_guard<platform::CriticalSection> hold(g_timerLock);
    if (g_busy)
        return false;
    g_busy = true;
    return true;
}

void LeaveSoundTimer()
{
    std::lock_guard<platform::CriticalSection> hold(g_timerLock);
    g_busy = false;
}
