#pragma once
// What the demo words of the effects, the weather, damage and death send (testkit/fakeshard/
// demo_words.h): messages about the demo world's player, the wanderer and the wolf.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"
#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

constexpr uint32_t kDemoWolfSerial = 0x00000201;
constexpr uint32_t kDemoWandererSerial = 0x00000200;
constexpr uint32_t kDemoCorpseSerial = 0x40000500;
// The wolf stands this far from the start point.
constexpr int kDemoWolfDx = -5;
constexpr int kDemoWolfDy = 1;

// A fireball from the north-east to the wolf (exploding there), a fire column beside the player,
// sparkles on the wanderer and a lightning bolt on the wolf; then a sequence (sparkles on the
// player, a chime, the wanderer's gesture and a fireball from him to the player) played twice.
std::vector<Message> DemoEffectsMessages();
// "rain", "snow", "storm" (a fierce one) or "none": the weather message; anything else nothing.
std::vector<Message> DemoWeatherMessages(const std::string& kind);
// A hit on the wolf (message 0x0B) and one on the player (the extended message's damage).
std::vector<Message> DemoDamageMessages();
// The wolf (sent again, in case an earlier death took it) dies: its death, then its corpse.
std::vector<Message> DemoDeathMessages();

// A demo feature that sends the same messages each time its word is said, and follows nothing.
std::unique_ptr<DemoFeature> DemoMessagesFeature(std::function<std::vector<Message>()> messages);

} // namespace fakeshard
