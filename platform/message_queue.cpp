/*
 * Keeps messages in one deque under a mutex, filled by posts and by an optional source that is
 * polled whenever a caller peeks or waits. Readers scan from the front for the first match, so a
 * filtered read can take a message from the middle without disturbing the rest. The source is
 * called with the mutex released, so other threads can post while it pumps or waits.
 */
#include "platform/message_queue.h"

#include <chrono>

namespace platform {

namespace {
    bool IsInputMessage(uint32_t id)
    {
        return (id >= WM_KEYDOWN && id <= WM_SYSCHAR) || (id >= WM_MOUSEMOVE && id <= WM_MOUSEWHEEL);
    }

    bool Matches(const WindowMessage& m, WindowId window, uint32_t first, uint32_t last)
    {
        if (window != 0 && m.window != window)
            return false;
        if (first == 0 && last == 0)
            return true;
        return m.id >= first && m.id <= last;
    }
}

void MessageQueue::SetSource(MessageSource* source)
{
    std::lock_guard<std::mutex> guard(lock_);
    source_ = source;
}

bool MessageQueue::PushLocked(const WindowMessage& message)
{
    if (message.id == WM_PAINT) {
        for (const WindowMessage& m : messages_)
            if (m.id == WM_PAINT && m.window == message.window)
                return false;
    }
    messages_.push_back(message);
    return true;
}

void MessageQueue::Post(const WindowMessage& message)
{
    MessageSource* source;
    {
        std::lock_guard<std::mutex> guard(lock_);
        PushLocked(message);
        source = source_;
    }
    posted_.notify_all();
    if (source)
        source->Wake();
}

void MessageQueue::PostQuit(int exitCode)
{
    // The message carries window 0, so a Peek for a particular window passes over it. Going
    // through intptr_t sign-extends a negative exit code.
    Post(WindowMessage { 0, WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0, 0 });
}

void MessageQueue::PumpSource()
{
    MessageSource* source;
    {
        std::lock_guard<std::mutex> guard(lock_);
        source = source_;
    }
    if (!source)
        return;
    // This buffer is reused between calls and touched without the mutex, so only one thread may
    // pump.
    pumped_.clear();
    source->Pump(pumped_);
    if (pumped_.empty())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    for (const WindowMessage& m : pumped_)
        PushLocked(m);
}

bool MessageQueue::Peek(WindowMessage& out, WindowId window, uint32_t first, uint32_t last, bool remove)
{
    PumpSource();
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (!Matches(*it, window, first, last))
            continue;
        // Copied before the erase, which invalidates the iterator.
        out = *it;
        if (remove) {
            messages_.erase(it);
            // Key-state queries answer as of the last input message taken.
            if (IsInputMessage(out.id))
                SetCurrentKeyModifiers(out.modifiers);
        }
        return true;
    }
    return false;
}

void MessageQueue::Translate(const WindowMessage& keyDown)
{
    WindowMessage character;
    if (!MakeControlCharacter(keyDown, character))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    messages_.push_front(character);
}

bool MessageQueue::WaitForMessage(uint32_t timeoutMs)
{
    PumpSource();
    MessageSource* source;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!messages_.empty())
            return true;
        source = source_;
        if (!source) {
            // The wait releases the mutex so that Post can add a message, and the predicate keeps
            // a spurious wake-up from ending it early.
            posted_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !messages_.empty(); });
            return !messages_.empty();
        }
    }
    source->Wait(timeoutMs);
    // Wait hands back no messages, so input that ended it has to be pumped before the queue is
    // looked at again.
    PumpSource();
    std::lock_guard<std::mutex> guard(lock_);
    return !messages_.empty();
}

size_t MessageQueue::Size()
{
    std::lock_guard<std::mutex> guard(lock_);
    return messages_.size();
}

void MessageQueue::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    messages_.clear();
}

MessageQueue& MainMessageQueue()
{
    static MessageQueue queue;
    return queue;
}

} // namespace platform
