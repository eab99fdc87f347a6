#pragma once
// The demo words of the GM tools and the help the demo shard gives:
// - "demo gm": the GM of the test link service (link_service.h) asks the player for a chat over the
//   GM chat and messenger link; the GM then answers every line typed in the GM chat window;
// - "demo page": the player sees the help queue as a GM does: the count of waiting calls (0xCB) and
//   one call's details (0xC3), whose menu (a right click on the page) acts on the caller;
// - the help request (0x9B, the paperdoll's Help button) is answered by the server's help command
//   (0xBF 0x17): the help window opens at the topic about asking for help.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class LinkGmDesk;

// The link service's GM desk the shard started beside itself, or null.
std::atomic<LinkGmDesk*>& DemoGmDesk();

std::unique_ptr<DemoFeature> MakeDemoGm();
std::unique_ptr<DemoFeature> MakeDemoPage();

// The help topic the help request opens.
inline constexpr uint32_t kDemoHelpTopic = 5;
// The demo call of "demo page": its number and its caller (the wanderer).
inline constexpr uint32_t kDemoCallNumber = 1042;
inline constexpr uint32_t kDemoCaller = 0x00000200;
// 0xC3 with the demo call's details.
Message DemoPageDetails();
// The answers to the help request.
std::vector<Message> DemoHelpReplies(const std::vector<uint8_t>& message);

} // namespace fakeshard
