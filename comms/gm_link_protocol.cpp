#include "comms/gm_link_protocol.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "app/report.h"
#include "app/session.h"
#include "app/wide_chars.h"
#include "comms/gm_chat_gump.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_compose.h"
#include "comms/messenger_messages.h"
#include "comms/messenger_notices.h"
#include "comms/messenger_store.h"
#include "comms/messenger_web_page.h"
#include "comms/system_messages.h"
#include "gump/gump_manager.h"
#include "net/message_reader.h"
#include "net/server_list_messages.h"

namespace {

PendingBodyActionState g_pendingBody;
GmChatSession g_gmSession;
int32_t g_messengerUserId = -1;

// The notices the link shows for the GM chat.
constexpr int kNoticeWidth = 150;
constexpr int kNoticeHeight = 100;
constexpr int kGmChatRequestCode = 51;

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string DecimalText(int32_t value)
{
    char16_t digits[kIntToWideUnits] = {};
    IntToWide(value, digits, 10);
    return digits;
}

// The command letter of a line, lower-cased; 0 when the line has no "/x" command.
char16_t CommandLetter(const std::u16string& line)
{
    if (line.size() < 2 || line[0] != u'/')
        return 0;
    const char16_t c = line[1];
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The payload: from the fifth character on (the third and fourth are not read).
std::u16string PayloadOf(const std::u16string& line, size_t first = 4)
{
    return line.size() > first ? line.substr(first) : std::u16string();
}

// "/i <id> <name>": the GM asks for a chat. Only while no GM chat window is open; the stored
// session is then replaced and the player is asked.
void OnChatRequest(const std::u16string& payload)
{
    if (GetGmChatGump())
        return;
    g_gmSession.gmId = WideToInt(payload.c_str());
    const size_t blank = payload.find(u' ');
    g_gmSession.gmName = blank == std::u16string::npos ? std::u16string() : payload.substr(blank + 1);
    if (g_gmSession.gmName.size() > kGmNameLimit)
        g_gmSession.gmName.resize(kGmNameLimit);
    // Centred on the game window; OK opens the chat window (which accepts), Cancel sends nothing.
    int screenWidth = 0;
    int screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    new CMessengerNoticeGump(nullptr, screenWidth / 2 - kNoticeWidth / 2, screenHeight / 2 - kNoticeHeight / 2,
        kNoticeWidth, kNoticeHeight, kGmChatRequestCode, u"A GM is requesting a chat session.", 0);
}

// "/e": the GM ended the chat. A notice centred on the window says so, then the window closes (its
// destructor tells the service).
void OnChatEnded()
{
    CGmChatGump* window = GetGmChatGump();
    if (!window)
        return;
    const int x = window->GetX() + window->width / 2 - kNoticeWidth / 2;
    const int y = window->GetY() + window->height / 2 - kNoticeHeight / 2;
    new CMessengerInfoGump(nullptr, x, y, kNoticeWidth, kNoticeHeight, 0, u"The GM has ended this chat session.");
    delete window;
}

// "/m <id> <name> <text>": the GM's line. The window shows the GM's text: what follows the number
// and the name when the name is the one the chat request gave (a name may hold blanks, so the
// window's own name is what tells where it ends). A line that names another GM cannot be cut at
// its name's end: it is shown from the name on, so the name reads whole.
void OnChatText(const std::u16string& payload)
{
    CGmChatGump* window = GetGmChatGump();
    if (!window)
        return;
    const size_t at = payload.find(u' ');
    std::u16string text;
    if (at != std::u16string::npos) {
        text = payload.substr(at + 1);
        const std::u16string& name = window->GmName();
        if (!name.empty() && text.starts_with(name) && (text.size() == name.size() || text[name.size()] == u' '))
            text.erase(0, std::min(text.size(), name.size() + 1));
    }
    window->AddTypedLine(text.c_str(), 0, -1, -1, nullptr);
}

// "/r": a message body. The body request's pending action decides what opens over the window that
// asked for it. The action is used up: a body that comes again (or another one) only updates the
// store, and never opens a window over the compose window the first one opened, with its draft.
void OnMessageBody(const std::u16string& payload)
{
    CGump* messages = GetMessengerMessagesGump();
    if (!messages)
        return;
    const int index = StoreMessengerMessageBody(payload.c_str());
    if (index < 0)
        return;
    const PendingBodyActionState pending = std::exchange(g_pendingBody, PendingBodyActionState {});
    switch (pending.action) {
    case kBodyActionReply:
    case kBodyActionForward: {
        const bool forward = pending.action == kBodyActionForward;
        if (pending.askedByMessages)
            OpenMessengerComposeGump(messages, index, forward);
        else if (pending.askedByRead)
            if (CGump* read = GetMessengerReadGump())
                OpenMessengerComposeGump(read, index, forward);
        break;
    }
    case kBodyActionRead:
        if (pending.askedByMessages)
            OpenMessengerReadGump(messages, index);
        break;
    default:
        break;
    }
}

} // namespace

PendingBodyActionState& PendingBodyAction() { return g_pendingBody; }
GmChatSession& GetGmChatSession() { return g_gmSession; }
int32_t& MessengerUserId() { return g_messengerUserId; }

void AssignMessengerUserId(uint32_t playerSerial)
{
    g_messengerUserId = playerSerial == 0 ? -1 : static_cast<int32_t>(playerSerial & 0x7FFFFFFF);
}

const char16_t* MessengerMailDomain() { return u"messenger.varnhold.net"; }
const char16_t* MessengerStartPage() { return u"http://messenger.varnhold.net/start.html"; }

std::u16string FormatOwnMessengerAddress()
{
    return u"<" + DecimalText(g_messengerUserId) + u"@" + MessengerMailDomain() + u"> ";
}

std::u16string MessengerSenderDisplayName()
{
    const SessionState& session = GetSession();
    const LoginTables& tables = GetLoginTables();
    std::string name;
    if (tables.chosenSlot >= 0 && tables.chosenSlot < kCharacterSlots)
        name = tables.slots[static_cast<size_t>(tables.chosenSlot)].name;
    if (name.empty())
        name = session.characterName;
    return Widen(name) + u" of " + (session.shardName.empty() ? u"Nowhere" : Widen(session.shardName));
}

void HandleGmsLine(const uint8_t* bytes, size_t length)
{
    if (!bytes)
        return;
    std::u16string line;
    bool overlong = false;
    for (size_t at = 0; at + 1 < length; at += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        if (unit == 0)
            break;
        if (line.size() == kGmsMaxLineUnits) {
            overlong = true;
            break;
        }
        line.push_back(unit);
    }
    if (overlong) {
        ReportError("HandleGmsLine - a line of more than %d units is ignored", static_cast<int>(kGmsMaxLineUnits));
        return;
    }
    switch (CommandLetter(line)) {
    case u'h':
        if (CGump* page = GetMessengerWebPageGump())
            SetMessengerWebPage(page, PayloadOf(line).c_str());
        break;
    case u'f':
        if (CGump* page = GetMessengerWebPageGump())
            SetMessengerWebPage(page, u"Cannot load the requested page.");
        break;
    case u'e':
        OnChatEnded();
        break;
    case u'i':
        OnChatRequest(PayloadOf(line));
        break;
    case u'm':
        OnChatText(PayloadOf(line));
        break;
    case u'p':
        SetMessengerListState(kMessengerListWaiting);
        if (GetGmLink())
            SendGmsCommand(kGmsRequestList, u"");
        break;
    case u'b':
        ForgetMessengerAddresses();
        ParseMessengerAddressList(PayloadOf(line).c_str());
        break;
    case u's':
        ForgetMessengerMessages();
        ParseMessengerMessageList(PayloadOf(line).c_str());
        SetMessengerListState(kMessengerListReceived);
        RefreshMessengerWindows();
        if (CountUnreadMessengerMessages() > 0)
            ShowSystemMessage(0, 3, "You have a new message.");
        break;
    case u'k': {
        // The text runs from the fourth character to the first line end after the first character.
        const size_t end = line.find_first_of(u"\r\n", 1);
        if (end != std::u16string::npos)
            line.resize(end);
        ShowSystemMessageW(43, 3, PayloadOf(line, 3).c_str(), nullptr);
        break;
    }
    case u'r':
        OnMessageBody(PayloadOf(line));
        break;
    default:
        break;
    }
}

void FormatGmsCommand(std::u16string* out, int type, const char16_t* payload)
{
    if (!out)
        return;
    const std::u16string_view given = payload ? std::u16string_view(payload) : std::u16string_view();
    static constexpr const char16_t* kPrefixes[] = { u"ECHO: ", u"/g ", u"/b ", u"/a ", u"/d ", u"/v ", u"/r ",
        u"/x\r\n", u"/o ", u"/s ", u"/i ", u"/e ", u"/m ", u"/y ", u"/j ", u"/q " };
    const int index = type >= 0 && type <= kGmsQuery ? type : kGmsEcho;
    out->append(kPrefixes[index]);
    // The list and address requests and the Messages window's close carry no payload.
    const bool ignored = index == kGmsRequestAddresses || index == kGmsRequestList || index == kGmsMessagesClosed;
    if (!ignored)
        out->append(given);
    out->append(u"\r\n");
}

int SendGmsCommand(int type, const char16_t* text)
{
    CGMSSock* link = GetGmLink();
    if (!link)
        return 0;
    std::u16string line;
    FormatGmsCommand(&line, type, text);
    if (line.size() >= kGmsCommandUnits) {
        ReportError("SendGmsCommand - a command of %zu units is longer than %zu and is not sent", line.size(),
            kGmsCommandUnits - 1);
        return 0;
    }
    // A zero unit inside the text would end the line early on the wire.
    std::replace(line.begin(), line.end(), u'\0', u' ');
    if (type == kGmsRequestList)
        SetMessengerListState(kMessengerListWaiting);
    return link->QueueLine(line.c_str());
}

int SendGmsCommandA(int type, const char* text)
{
    if (!GetGmLink())
        return 0;
    std::u16string wide;
    for (const char* p = text; p && *p; ++p)
        wide.push_back(static_cast<unsigned char>(*p));
    return SendGmsCommand(type, wide.c_str());
}

int SendMessengerMail(bool askRecipient, const char16_t* toId, const char16_t* toName, bool useAccountName,
    bool editSubject, const char16_t* subject, bool editBody, const char16_t* body, const char16_t* title,
    const char16_t* senderId)
{
    if (askRecipient || editSubject || editBody) {
        OpenMessengerMailFormGump(
            askRecipient, toId, toName, useAccountName, editSubject, subject, editBody, body, title, senderId);
        return 0;
    }
    auto text = [](const char16_t* t) { return t ? std::u16string(t) : std::u16string(); };
    const std::u16string sender = senderId ? std::u16string(senderId) : DecimalText(g_messengerUserId);
    const std::u16string fromName = useAccountName ? Widen(GetSession().acctId) : MessengerSenderDisplayName();
    const std::u16string mail = u"To: <" + text(toId) + u"> \"" + text(toName) + u"\" (dummy)\r\nFrom: <" + sender
        + u"@" + MessengerMailDomain() + u"> \"" + fromName + u"\"\r\nSubject: " + text(subject) + u"\r\n\r\n"
        + text(body);
    if (!GetGmLink())
        return 0;
    return SendGmsCommand(kGmsSendMail, mail.c_str());
}

void SendHelpMail(CMessageReader& reader)
{
    auto field = [&reader](size_t size) {
        const std::span<const uint8_t> bytes = reader.ReadBytes(size);
        std::u16string text;
        for (uint8_t b : bytes) {
            if (b == 0)
                break;
            text.push_back(b);
        }
        return text;
    };
    const std::u16string toId = field(32);
    const std::u16string toName = field(32);
    const std::u16string subject = field(32);
    const std::u16string body = field(128);
    SendMessengerMail(false, toId.c_str(), toName.c_str(), false, false, subject.c_str(), false, body.c_str(),
        u"Help Email", toId.c_str());
}

void ResetMessengerLink()
{
    DeleteGmChatLink();
    ClearMessengerMessages();
    ClearMessengerAddresses();
    CreateGmChatLink();
    g_messengerUserId = -1;
}
