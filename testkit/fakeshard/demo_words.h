#pragma once
// The demo world's words: a player's speech line that starts with "demo " asks the demo world for a
// feature ("demo gump" opens a window of the server's own design, ...). A feature gives the messages
// its word sends and may follow the client's later messages (the answer of its window); the shard
// prints the notes it makes.
//
// A new feature: write a DemoFeature, give it a row in the word table (demo_words.cpp), and list the
// word in the README's demo section; the shard's usage text lists the table by itself.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"
#include "testkit/fakeshard/walk_referee.h"

namespace fakeshard {

class DemoFeature {
public:
    virtual ~DemoFeature() = default;
    // What follows the word ("3" in "demo season 3"), given before each Start; most features take none.
    virtual void TakeArgument(const std::string& argument);
    // Where the player stands now, given before each Start; features that build round him take it.
    virtual void TakePlayerPosition(const WalkPosition& where);
    // What the shard sends when the player says the word.
    virtual std::vector<Message> Start() = 0;
    // What it sends when the client sends `message` (any message, after the word or not); `notes` gets
    // lines for the shard's output.
    virtual std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes);
    // What it sends later: the messages due by `now`, taken out, and the milliseconds until its next
    // one (-1 when none waits). A feature that sends nothing later keeps these.
    virtual std::vector<Message> TakeDue(std::chrono::steady_clock::time_point now);
    virtual int MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const;
};

struct DemoWordEntry {
    const char* word; // what follows "demo "
    const char* help; // one line for the usage text
    std::unique_ptr<DemoFeature> (*make)();
};
std::span<const DemoWordEntry> DemoWordTable();
// The usage text's lines, one per word: "  demo gump    a window ...".
std::string DemoWordsUsage();

// The text of a speech request (0xAD, plain or keyword-coded, or 0x03); none for other messages.
std::optional<std::u16string> ClientSpeechText(const std::vector<uint8_t>& message);

// One client's features: every word's feature, made when the word is first said.
class DemoWords {
public:
    // Where the player stands (the walk referee's position); without it, the demo start.
    void SetPlayerPositionSource(std::function<WalkPosition()> source) { position_ = std::move(source); }
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes);
    // Every feature's messages due by `now`, and the milliseconds until the next one (-1: none).
    std::vector<Message> TakeDue(std::chrono::steady_clock::time_point now);
    int MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const;

private:
    std::vector<std::pair<const DemoWordEntry*, std::unique_ptr<DemoFeature>>> features_;
    std::function<WalkPosition()> position_;
};

// A system line as the demo shard sends it (8-bit speech from nobody).
Message DemoSystemLine(const std::string& text);

} // namespace fakeshard
