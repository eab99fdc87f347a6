#pragma once
// The demo words of the GM tools: "demo gm" has the GM of the test link service (link_service.h) ask
// the player for a chat over the GM chat and messenger link; the GM then answers every line typed in
// the GM chat window.

#include <atomic>
#include <memory>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class LinkGmDesk;

// The link service's GM desk the shard started beside itself, or null.
std::atomic<LinkGmDesk*>& DemoGmDesk();

std::unique_ptr<DemoFeature> MakeDemoGm();

} // namespace fakeshard
