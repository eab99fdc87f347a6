#include "audio/sound_lock.h"

#include <memory>

#include "platform/locks.h"

namespace {
std::unique_ptr<platform::CriticalSection> g_soundLock;
}

void InitSoundLock()
{
    if (!g_soundLock)
        g_soundLock = std::make_unique<platform::CriticalSection>();
}

void DeleteSoundLock() { g_soundLock.reset(); }
bool IsSoundLockReady() { return g_soundLock != nullptr; }

void LockSound()
{
    if (g_soundLock)
        g_soundLock->Enter();
}

void UnlockSound()
{
    if (g_soundLock)
        g_soundLock->Leave();
}
