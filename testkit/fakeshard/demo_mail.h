#pragma once
// The demo word of the messenger: "demo mail" puts three letters from two correspondents and an
// address book of both into the link service's mailbox (link_mailbox.h) and tells the client to ask
// for its list; a mail written to either correspondent is answered at once.

#include <atomic>
#include <memory>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class LinkMailbox;

// The link service's mailbox the shard started beside itself, or null.
std::atomic<LinkMailbox*>& DemoLinkMailbox();

std::unique_ptr<DemoFeature> MakeDemoMail();

} // namespace fakeshard
