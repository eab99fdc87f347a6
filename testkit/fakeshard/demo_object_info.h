#pragma once
// What the demo shard tells about its objects: the items and mobiles of the demo world carry property
// lists (their revisions are announced after the login, and a request, batched or alone, gets the
// lists), and the wanderer offers a context menu with two entries; choosing one makes him say which.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"

namespace fakeshard {

class DemoObjectInfo {
public:
    static constexpr uint32_t kRevision = 1;
    static constexpr uint32_t kWanderer = 0x00000200;
    static constexpr uint16_t kGreetTag = 1;
    static constexpr uint16_t kAskWayTag = 2;

    // The revision notices (0xDC) of every object that has a list.
    std::vector<Message> Opening() const;
    // Answers property requests (0xD6 batches, 0xBF 0x10) and the wanderer's menu (0xBF 0x13, 0x15),
    // and announces the revisions of a container's contents when it is opened (0x06); `notes` gets a
    // line for each menu choice.
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes);

    // The property list message (0xD6) of a demo object; none for an object without one.
    static std::optional<Message> PropertyList(uint32_t serial);
    // What the wanderer says when the entry with the tag is chosen.
    static std::string ChoiceLine(uint16_t tag);
};

// A context menu choice (0xBF 0x15) the client sent: the object and the tag.
struct MenuChoice {
    uint32_t serial = 0;
    uint16_t tag = 0;
};
std::optional<MenuChoice> ReadMenuChoice(const std::vector<uint8_t>& message);

} // namespace fakeshard
