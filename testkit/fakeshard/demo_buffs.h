#pragma once
// The demo word "demo buffs" (testkit/fakeshard/demo_words.h): two timed buffs and a lasting one
// put on the demo player with buff updates (0xDF); the shorter timed one is taken off again after
// its 10 seconds, as a server ends a buff.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoBuffs : public DemoFeature {
public:
    static constexpr uint16_t kLongBuff = 1010;
    static constexpr uint16_t kShortBuff = 1020;
    static constexpr uint16_t kLastingBuff = 1030;
    static constexpr int kLongBuffSeconds = 60;
    static constexpr int kShortBuffSeconds = 10;

    std::vector<Message> Start() override;
    std::vector<Message> TakeDue(std::chrono::steady_clock::time_point now) override;
    int MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const override;

private:
    struct Later {
        std::chrono::steady_clock::time_point due;
        Message message;
    };
    std::vector<Later> later_;
};

// A buff update (0xDF) for the demo player: one entry of the type (its own master id, the seconds, 0
// for no time limit, and the description's arguments), or the type's removal with no entries.
Message DemoBuffMessage(
    uint16_t type, uint32_t titleCliloc, uint32_t descriptionCliloc, uint16_t seconds, const std::u16string& arguments);
Message DemoBuffRemoval(uint16_t type);

} // namespace fakeshard
