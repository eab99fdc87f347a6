#include "testkit/fakeshard/demo_gm.h"

#include "testkit/fakeshard/link_service.h"

namespace fakeshard {
namespace {

    class DemoGm final : public DemoFeature {
    public:
        std::vector<Message> Start() override
        {
            LinkGmDesk* desk = DemoGmDesk().load();
            if (desk && desk->RequestChat())
                return { DemoSystemLine("Aldric the GM asks you for a chat: accept the notice to open the GM chat.") };
            // The client connects to the link service a few seconds after entering the game, and again at
            // most once a minute after a failure.
            return { DemoSystemLine(desk ? "The GM chat link is not connected yet; try again in a minute."
                                         : "This shard has no GM chat link service.") };
        }
    };

} // namespace

std::atomic<LinkGmDesk*>& DemoGmDesk()
{
    static std::atomic<LinkGmDesk*> desk { nullptr };
    return desk;
}

std::unique_ptr<DemoFeature> MakeDemoGm() { return std::make_unique<DemoGm>(); }

} // namespace fakeshard
