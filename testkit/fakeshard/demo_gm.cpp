/*
 * Builds what the GM demo words send and the reply to the help request. The chat word asks the
 * desk whose pointer DemoGmDesk() shares, and the player is told how that went; the page word
 * sends a count of two calls and the details from DemoPageDetails(). Neither feature keeps state,
 * so a word can be said again. DemoHelpReplies() works from the client's message alone.
 */
#include "testkit/fakeshard/demo_gm.h"

#include <string>

#include "testkit/fakeshard/link_service.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {
namespace {

    class DemoGm final : public DemoFeature {
    public:
        std::vector<Message> Start() override
        {
            // Loaded once, so that the null test, the request and the choice of failure line all
            // see the same desk even if the shared pointer changes meanwhile.
            LinkGmDesk* desk = DemoGmDesk().load();
            if (desk && desk->RequestChat())
                return { DemoSystemLine("Elowen the GM asks you for a chat: accept the notice to open the GM chat.") };
            // The client connects to the link service soon after entering the game, and again at most
            // once a minute after a failure.
            return { DemoSystemLine(desk ? "The GM chat link is not connected yet; try again in a minute."
                                         : "This shard has no GM chat link service.") };
        }
    };

    class DemoPage final : public DemoFeature {
    public:
        std::vector<Message> Start() override
        {
            return { Wire(0xCB).U8(0).U8(0).U32(2).Fixed(), DemoPageDetails(),
                DemoSystemLine("A call from the help queue: right-click its page for the GM's menu.") };
        }
    };

    Wire& ShortString(Wire& w, const std::string& text)
    {
        // One byte holds the length, so a text must stay within 255 characters for the count to
        // match what follows.
        w.U8(static_cast<uint8_t>(text.size()));
        return w.Text(text, text.size());
    }

} // namespace

std::atomic<LinkGmDesk*>& DemoGmDesk()
{
    static std::atomic<LinkGmDesk*> desk { nullptr };
    return desk;
}

std::unique_ptr<DemoFeature> MakeDemoGm() { return std::make_unique<DemoGm>(); }
std::unique_ptr<DemoFeature> MakeDemoPage() { return std::make_unique<DemoPage>(); }

Message DemoPageDetails()
{
    Wire w(0xC3, true);
    w.U32(0).U32(kDemoCallNumber).U32(12).U32(7).U32(kDemoCaller);
    ShortString(w, "Wanderer");
    w.U16(0);
    ShortString(w, "Caldora");
    // Asked 1 h 2 min 5 s ago, on facet 0 beside the start point; the shard check is off.
    w.U32(3725).U16(0).U32(1467).U32(1652).U32(0).U32(3).U32(2).U32(0).U32(0).U8(1);
    w.Text("ENU", 3);
    const std::u16string text = u"I am stuck between the rocks by the fountain. Can you help?";
    w.U16(static_cast<uint16_t>(text.size()));
    // The count above is in UTF-16 units, and each unit goes low byte first: 'I' (0x0049) is sent
    // as 49 00.
    for (char16_t c : text)
        w.U8(static_cast<uint8_t>(c & 0xFF)).U8(static_cast<uint8_t>(c >> 8));
    return w.Var();
}

std::vector<Message> DemoHelpReplies(const std::vector<uint8_t>& message)
{
    if (message.empty() || message[0] != 0x9B)
        return {};
    return { Wire(0xBF, true).U16(0x17).U8(1).U32(kDemoHelpTopic).U8(1).Var() };
}

} // namespace fakeshard
