#include "comms/messenger_stand_in.h"

#include "app/hook_trace.h"
#include "app/session.h"
#include "comms/messenger_store.h"

namespace {
std::vector<std::pair<int, std::u16string>>& Sent()
{
    static std::vector<std::pair<int, std::u16string>> sent;
    return sent;
}
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
} // namespace

void ResetMessengerLink()
{
    TraceHook("ResetMessengerLink");
    ClearMessengerMessages();
    ClearMessengerAddresses();
    MessengerUserId() = -1;
}

int SendGmsCommand(int type, const char16_t* text)
{
    TraceHook("SendGmsCommand");
    if (type == 9)
        MessengerListState() = kMessengerWaiting;
    Sent().emplace_back(type, text ? std::u16string(text) : std::u16string());
    return 0;
}

int SendGmsCommandA(int type, const char* text)
{
    return SendGmsCommand(type, Widen(text ? text : "").c_str());
}

namespace {
bool g_linkOpen = false;
}
bool IsMessengerLinkOpen() { return g_linkOpen; }
void SetMessengerLinkOpenForTest(bool open) { g_linkOpen = open; }

void OpenGmChatGump() { TraceHook("OpenGmChatGump"); }

int32_t& MessengerUserId()
{
    static int32_t id = -1;
    return id;
}

std::u16string MessengerMailDomain() { return u"messenger.varnhold"; }
std::string MessengerStartPage() { return "messenger/start"; }

std::u16string MessengerSenderDisplayName()
{
    const SessionState& session = GetSession();
    return Widen(session.characterName) + u" of " + (session.shardName.empty() ? u"Nowhere" : Widen(session.shardName));
}

std::u16string MessengerAccountName() { return Widen(GetSession().acctId); }

std::vector<std::pair<int, std::u16string>> TakeSentGmsCommandsForTest() { return std::exchange(Sent(), {}); }
