#pragma once
// The demo words: a line the player says that starts with "demo " asks the demo world for a
// feature ("demo effects", "demo weather rain" ...). Each word is a row of one table: the word,
// its usage line for the shard's usage text and README, and what the shard sends for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"

namespace fakeshard {

struct DemoWord {
    const char* word;
    // "demo <word> ..." as the usage text shows it, and what it does.
    const char* usage;
    // The messages for the words after the demo word (may be empty).
    std::function<std::vector<Message>(const std::string& arguments)> action;
};

// Every demo word, in the order the usage text lists them.
const std::vector<DemoWord>& DemoWords();
// The usage lines of every demo word, one a line.
std::string DemoWordsUsage();

// The text of a speech request (0xAD) in 8-bit form (UTF-16 units above 255 become '?', the
// keyword form's UTF-8 is kept as it is); nothing for any other message or a damaged one.
std::optional<std::string> SpokenText(const std::vector<uint8_t>& message);

// What the shard sends for a client message: the demo word's messages when the message is a
// speech line "demo <word> [arguments]" (case-insensitive), else nothing.
std::vector<Message> DemoWordReplies(const std::vector<uint8_t>& message);

} // namespace fakeshard
