#include "app/spam_limiter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "app/options.h"
#include "app/utilities.h"
#include "comms/outgoing_speech.h"
#include "comms/system_messages.h"
#include "platform/clock.h"

namespace {

struct QueuedLine {
    bool wide = false;
    std::u16string wideText;
    std::string text;
    int length = 0;
    int mode = 0;
};

int g_counter = 0;
uint32_t g_lastDecay = 0;
std::deque<QueuedLine> g_queue;

} // namespace

int GetEffectiveSpamLimit() { return std::max(GetOptions().spamLimit, 1); }

bool IsUnderSpamLimit() { return g_counter < GetEffectiveSpamLimit(); }

void AddSpamCount(int n)
{
    // A counter that saturates instead of wrapping keeps the limiter closed, never open.
    const int64_t sum = static_cast<int64_t>(g_counter) + std::max(n, 0);
    g_counter = static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}

void QueueSpeechForSpam(const char* text, int length, int mode)
{
    QueuedLine line;
    if (text && length > 0)
        line.text.assign(text, strnlen(text, static_cast<size_t>(length)));
    line.length = static_cast<int>(line.text.size());
    line.mode = mode;
    g_queue.push_back(std::move(line));
}

void QueueSpeechForSpamW(const char16_t* text, int length, int mode)
{
    QueuedLine line;
    line.wide = true;
    if (text) {
        for (int i = 0; i < length && text[i] != 0; ++i)
            line.wideText.push_back(text[i]);
    }
    line.length = static_cast<int>(line.wideText.size());
    line.mode = mode;
    g_queue.push_back(std::move(line));
}

void DecaySpamCounter()
{
    const uint32_t now = platform::GetTickCount32();
    const uint64_t limit = static_cast<uint64_t>(GetEffectiveSpamLimit());
    // 64-bit so that a long pause (a suspended machine) cannot wrap the product.
    const uint64_t drop = static_cast<uint64_t>(TickDelta(now, g_lastDecay)) * limit / 1000;
    if (drop >= static_cast<uint64_t>(std::max(g_counter, 0))) {
        g_counter = 0;
        g_lastDecay = now;
        return;
    }
    g_counter -= static_cast<int>(drop);
    // Only the time that bought whole units is used up. Taking all of it would lose the
    // remainder at every tick, and with a small limit (below about 13 at one tick per 76 ms)
    // the counter would never fall and every later line would wait for ever.
    g_lastDecay += static_cast<uint32_t>(drop * 1000 / limit);
}

void DrainSpamQueue()
{
    while (!g_queue.empty() && IsUnderSpamLimit()) {
        QueuedLine line = std::move(g_queue.front());
        g_queue.pop_front();
        // Both kinds count: an uncounted 16-bit line would let a whole burst out in one tick.
        if (line.wide)
            SendSpeechMessage(line.wideText.c_str(), line.length, line.mode);
        else
            SendSpeechMessageA(line.text.c_str(), line.length, line.mode);
        AddSpamCount(line.length);
    }
}

void ShowSpamQueuedMessage()
{
    int64_t queued = 0;
    for (const QueuedLine& line : g_queue)
        queued += line.length;
    const int64_t limit = GetEffectiveSpamLimit();
    const int64_t seconds = (g_counter + queued - limit) / limit;
    const std::string text = "[Spam detected, speech queued for " + std::to_string(seconds) + " seconds]";
    ShowSystemMessage(0, 3, text.c_str());
}

void ResetSpamCounter()
{
    g_counter = 0;
    g_lastDecay = platform::GetTickCount32();
}

int GetSpamCounter() { return g_counter; }
size_t GetSpamQueueCount() { return g_queue.size(); }

void ResetSpamLimiterForTest()
{
    ResetSpamCounter();
    g_queue.clear();
}
