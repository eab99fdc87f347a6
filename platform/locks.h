#pragma once
// Critical sections: recursive locks, so a thread that holds one may enter it again.

#include <mutex>

namespace platform {

class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

    // The standard lock interface, so std::lock_guard and std::unique_lock work.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for the life of a scope.
using CriticalSectionLock = std::lock_guard<CriticalSection>;

} // namespace platform
