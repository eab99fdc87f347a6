/*
 * Runs one function on its own thread and lets the owner ask it to stop and wait a bounded time
 * for its end. Owner and thread share one state: a mutex guards the stop and finished flags, and
 * one condition variable announces a change of either. Start makes a fresh state for each run, the
 * body polls the stop flag or sleeps on it, and the thread sets finished once the body has
 * returned.
 */
#include "platform/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

struct StopToken::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool finished = false;
    std::thread thread;
};

bool StopToken::StopRequested() const
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->stop;
}

bool StopToken::WaitForStop(uint32_t ms) const
{
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate is tested before sleeping and after each wake-up, so an earlier stop request
    // returns at once and a spurious wake-up does not end the wait.
    return state_->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state_->stop; });
}

WorkerThread::~WorkerThread()
{
    if (state_ && !StopAndWait(kDefaultWaitMs) && state_->thread.joinable()) {
        // A hung body must not hang the caller's exit; it owns a share of the state.
        state_->thread.detach();
    }
}

bool WorkerThread::Start(std::function<void(const StopToken&)> body)
{
    if (Running() || !body)
        return false;
    // The last body has finished but its thread may not be joined yet; destroying a std::thread
    // that is still joinable would terminate the program.
    if (state_ && state_->thread.joinable())
        state_->thread.join();
    auto state = std::make_shared<StopToken::State>();
    try {
        state->thread = std::thread([state, body = std::move(body)] {
            body(StopToken(state));
            std::lock_guard<std::mutex> guard(state->mutex);
            state->finished = true;
            state->changed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

void WorkerThread::RequestStop()
{
    if (!state_)
        return;
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
}

bool WorkerThread::Running() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->thread.joinable() && !state_->finished;
}

bool WorkerThread::Wait(uint32_t ms)
{
    if (!state_)
        return true;
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (!state_->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state_->finished; }))
            return false;
    }
    if (state_->thread.joinable())
        state_->thread.join();
    return true;
}

bool WorkerThread::StopAndWait(uint32_t ms)
{
    RequestStop();
    return Wait(ms);
}

} // namespace platform
