#pragma once
// A worker thread with a stop flag and a bounded wait for its end.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// What a thread body sees: the stop flag, and a wait that ends early when a stop is asked for.
class StopToken {
public:
    bool StopRequested() const;
    // Waits up to `ms` real milliseconds; true when a stop was asked for (at once or meanwhile).
    bool WaitForStop(uint32_t ms) const;

private:
    friend class WorkerThread;
    struct State;
    explicit StopToken(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    std::shared_ptr<State> state_;
};

class WorkerThread {
public:
    static constexpr uint32_t kDefaultWaitMs = 5000;

    WorkerThread() = default;
    // Asks the body to stop and waits up to kDefaultWaitMs; a body that does not end by then is
    // left to finish on its own (its state stays alive until it returns).
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread; false when one is already running or the start fails.
    bool Start(std::function<void(const StopToken&)> body);
    void RequestStop();
    bool Running() const;
    // Waits up to `ms` for the body to return; true when it has (the thread is then joined).
    bool Wait(uint32_t ms = kDefaultWaitMs);
    // Sets the stop flag, then waits as Wait does.
    bool StopAndWait(uint32_t ms = kDefaultWaitMs);

private:
    std::shared_ptr<StopToken::State> state_;
};

} // namespace platform
