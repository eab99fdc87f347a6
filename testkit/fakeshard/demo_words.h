#pragma once
// The demo words: a line the player says that starts with "demo " asks the demo world for a feature
// ("demo igr", "demo season 3", "demo config"). One table maps each word to what the shard sends.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"
#include "testkit/fakeshard/fake_shard.h"

namespace fakeshard {

// What the words change in the demo shard; shared by its login and game servers.
struct DemoWordState {
    uint16_t billingPort = 0; // the test billing service "demo igr" names
    // Set by "demo config": the next character list says the shard keeps the settings files.
    std::atomic<bool> serverFiles { false };
};

// The text of a speech request (0xAD, plain or keyword-coded), or nothing for any other message.
std::optional<std::string> SpokenText(const std::vector<uint8_t>& message);
// The shard's answer to a demo word, or to the client's logout request (0xD1) while it keeps the
// settings files; nothing for anything else.
std::vector<Message> DemoWordReplies(const std::vector<uint8_t>& message, DemoWordState& state);
// One line per word, for the shard's usage text.
std::string DemoWordsUsage();

// The game part with the settings files kept by the shard: the character list says so and, after
// the world, the shard sends the player's macros.
std::vector<ScriptStep> DemoGameScriptWithServerFiles();

} // namespace fakeshard
