#pragma once
// The demo words of the shell's periphery: "demo igr" names the test billing service (0xCE), "demo season
// N" changes the season (0xBC), "demo config" lets the shard keep the settings files from the next
// character login on (the character list says so, the shard sends the macros and confirms the logout).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/fake_shard.h"

namespace fakeshard {

// What the words change in the demo shard, shared by its login and game servers and its sessions.
struct DemoShardState {
    std::atomic<uint16_t> billingPort { 0 };
    std::atomic<bool> serverFiles { false };
};
DemoShardState& GetDemoShardState();

std::unique_ptr<DemoFeature> MakeDemoIgr();
std::unique_ptr<DemoFeature> MakeDemoSeason();
std::unique_ptr<DemoFeature> MakeDemoConfig();

// The logout confirmation (0xD1) to the client's logout request while the shard keeps the settings files.
std::vector<Message> DemoServerFilesReplies(const std::vector<uint8_t>& message);
// The game part with the settings files kept by the shard: the character list says so and, after the
// world, the shard sends the player's macros.
std::vector<ScriptStep> DemoGameScriptWithServerFiles();

} // namespace fakeshard
