#include "testkit/fakeshard/demo_mail.h"

#include "testkit/fakeshard/link_mailbox.h"

namespace fakeshard {
namespace {

class DemoMail final : public DemoFeature {
public:
    std::vector<Message> Start() override
    {
        LinkMailbox* mailbox = DemoLinkMailbox().load();
        if (mailbox && mailbox->FillDemo() > 0)
            return { DemoSystemLine("Three letters arrive from Elira and Brannoc: double-click the mail icon to read "
                                    "them, and write back.") };
        // The client connects to the link service a few seconds after entering the game, and again at
        // most once a minute after a failure.
        return { DemoSystemLine(mailbox ? "The messenger link is not connected yet; try again in a minute."
                                        : "This shard has no messenger link service.") };
    }
};

} // namespace

std::atomic<LinkMailbox*>& DemoLinkMailbox()
{
    static std::atomic<LinkMailbox*> mailbox { nullptr };
    return mailbox;
}

std::unique_ptr<DemoFeature> MakeDemoMail() { return std::make_unique<DemoMail>(); }

} // namespace fakeshard
