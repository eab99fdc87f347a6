#pragma once
// The main thread's message queue: posted messages and translated input in arrival order, with
// the selective removals the window procedure makes (the next message of one window, the next
// character message), and a wait that lets an idle client sleep until input or a deadline.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/input_messages.h"

namespace platform {

// Where input comes from (SDL in the product). Pump and Wait run on the main thread only; Wake may
// be called from any thread.
class MessageSource {
public:
    virtual ~MessageSource() = default;
    // Appends the messages of every pending input event.
    virtual void Pump(std::vector<WindowMessage>& out) = 0;
    // Blocks until an input event may be pending or the time has passed.
    virtual void Wait(uint32_t timeoutMs) = 0;
    // Ends a Wait early (a message was posted from another thread).
    virtual void Wake() = 0;
};

class MessageQueue {
public:
    // Not owned; null means posted messages only.
    void SetSource(MessageSource* source);

    // Thread-safe. A WM_PAINT is dropped while one for the same window is still queued.
    void Post(const WindowMessage& message);
    // Queues WM_QUIT with the exit code in wParam.
    void PostQuit(int exitCode);

    // The first queued message of `window` (0: any window, and thread messages) whose id lies in
    // [first, last] (both 0: any id), after taking in pending input. With `remove` it leaves the
    // queue. Messages ahead of it keep their places.
    bool Peek(WindowMessage& out, WindowId window, uint32_t first, uint32_t last, bool remove);
    // The next message of any window.
    bool Take(WindowMessage& out) { return Peek(out, 0, 0, 0, true); }
    // Removes the next message of this window, whatever it is.
    bool TakeNextOfWindow(WindowMessage& out, WindowId window) { return Peek(out, window, 0, 0, true); }
    // Removes the next character message of this window.
    bool TakeNextCharacter(WindowMessage& out, WindowId window) { return Peek(out, window, WM_CHAR, WM_CHAR, true); }

    // Puts the character a key-down makes without a text event (control characters) in front of
    // the queue, so it is the next message, as a message translation does.
    void Translate(const WindowMessage& keyDown);

    // Returns at once when a message is queued; otherwise waits for input or a post, at most
    // timeoutMs. True when a message is queued afterwards.
    bool WaitForMessage(uint32_t timeoutMs);

    size_t Size();
    void Clear();

private:
    void PumpSource();
    bool PushLocked(const WindowMessage& message);

    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<WindowMessage> messages_;
    MessageSource* source_ = nullptr;
    std::vector<WindowMessage> pumped_;
};

// The queue of the main thread.
MessageQueue& MainMessageQueue();

} // namespace platform
