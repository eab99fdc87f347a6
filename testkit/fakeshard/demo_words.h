#pragma once
// The demo words: a line the player speaks that starts with "demo " asks the demo world for a
// feature ("demo buffs" ...). Each word has an action that answers at once and may leave messages
// to be sent later; the shard sends those when they fall due.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "testkit/fakeshard/walk_referee.h"

namespace fakeshard {

class DemoWords {
public:
    using Clock = std::chrono::steady_clock;

    struct Word {
        const char* word;
        const char* what;
        void (DemoWords::*action)(Clock::time_point now, std::vector<Message>& out);
    };
    // Every word the demo world knows, in the order the usage text lists them.
    static std::span<const Word> Words();
    // One line per word: "demo <word>: <what it does>".
    static std::string UsageText();
    // The text of a speech message (0xAD, plain or keyword-coded), or none.
    static bool SpeechText(std::span<const uint8_t> message, std::string& text);

    // The answers to a client message; a spoken demo word runs its action.
    std::vector<Message> OnClientMessage(std::span<const uint8_t> message, Clock::time_point now);
    // The messages due by now, taken out.
    std::vector<Message> TakeDue(Clock::time_point now);
    // Milliseconds until the next message falls due; -1 when none waits.
    int MillisecondsUntilDue(Clock::time_point now) const;

    // The buffs "demo buffs" puts on the player: two timed and one lasting; the shorter timed one
    // is taken off after 10 seconds.
    static constexpr uint16_t kLongBuff = 1010;
    static constexpr uint16_t kShortBuff = 1020;
    static constexpr uint16_t kLastingBuff = 1030;
    static constexpr int kLongBuffSeconds = 60;
    static constexpr int kShortBuffSeconds = 10;

    // The words' actions.
    void Buffs(Clock::time_point now, std::vector<Message>& out);

private:
    struct Later {
        Clock::time_point due;
        Message message;
    };
    std::vector<Later> m_later;
};

// A buff update (0xDF) for the demo player: one entry of the type, or its removal with no entries.
Message DemoBuffMessage(uint16_t type, uint32_t titleCliloc, uint32_t descriptionCliloc, uint16_t seconds,
    const std::u16string& arguments);
Message DemoBuffRemoval(uint16_t type);

} // namespace fakeshard
