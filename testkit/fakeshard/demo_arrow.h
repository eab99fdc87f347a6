#pragma once
// "demo arrow": the quest arrow points to the mahjong table in the house; a click on the arrow
// (either button) answers the shard, which then takes the arrow away.

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoArrow final : public DemoFeature {
public:
    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

private:
    bool shown_ = false;
};

} // namespace fakeshard
