/*
 * Receives help calls from the queue, shows the current one in a details view and turns menu picks
 * into spoken commands or closing messages. A 0xC3 message is parsed into a local PageQueueCall,
 * rendered by BuildPage, shown by ShowPage and only then stored in g_call, which the menu commands
 * act on. g_view tracks the single details view and g_highlight the customer to mark in the world.
 * RegisterPageQueueHandlers must run before messages can arrive here, and SetPageQueueMenuPump
 * before the menu can open.
 */
#include "comms/page_queue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "app/report.h"
#include "app/session.h"
#include "app/shard_links.h"
#include "app/shared_random.h"
#include "comms/escalate_gump.h"
#include "comms/outgoing_speech.h"
#include "comms/system_messages.h"
#include "data/facets.h"
#include "gump/gump_manager.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "net/connection_registry.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/world_object.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The last call accepted for display. Closing the view does not reset it, so RunPageQueueCommand
// can still act on it.
PageQueueCall g_call;
// The page details view: it clears this when it goes, however it goes (its menu, the call's end, or
// a close-all), so a later window at its address is never taken for it.
CRichTextGump* g_view = nullptr;
// Serial of the marked customer, 0xFFFFFFFF for none. An offline customer has that same serial, so
// such a call marks nobody.
uint32_t g_highlight = 0xFFFFFFFF;
// Handed to the popup menus while they run; while it is empty ShowPageQueueMenu opens nothing.
std::function<bool()> g_menuPump;

constexpr int kLineHue = 33;
constexpr int kLineFont = 3;
// These limits say how much of each short string is kept, not how much is read.
constexpr size_t kIdentifierBytes = 28;
constexpr size_t kTypeBytes = 100;
constexpr size_t kNameBytes = 28;
constexpr size_t kShardBytes = 62;

// The resolutions of the "Done" submenu: menu command, label, resolution code.
struct Resolution {
    int command;
    const char16_t* label;
    int code;
};
// Row order matters: PageQueueMenuItems lists the rows as they stand and ShowPageQueueMenu maps a
// pick back by position. Escalate has to stay last, since a separator is placed before the last
// row.
constexpr Resolution kResolutions[] = {
    { 23, u"General Game Play", 22 },
    { 24, u"Harassment - Verbal", 17 },
    { 25, u"Harassment - Physical", 18 },
    { 26, u"Harassment - Invalid", 19 },
    { 27, u"AFK Pager", 36 },
    { 28, u"Ancillary Service", 28 },
    { 29, u"Bug Report", 24 },
    { 30, u"Exploiting", 34 },
    { 31, u"Hacked Account", 32 },
    { 32, u"Hot Issue 1", 29 },
    { 33, u"Hot Issue 2", 30 },
    { 34, u"Illegal Name", 23 },
    { 35, u"Known Issue", 37 },
    { 36, u"Lost Item", 27 },
    { 37, u"Lost Pet", 35 },
    { 38, u"Other", 31 },
    { 39, u"Scam via Exploit", 33 },
    { 40, u"Stuck - Invalid", 21 },
    { 41, u"Stuck - Valid", 20 },
    { 42, u"Third Party Program Use", 26 },
    { 43, u"Unattended Macroing", 25 },
    { 45, u"Escalate", 14 },
};
// The "Player" submenu: command and label.
struct PlayerAction {
    int command;
    const char16_t* label;
};
// This submenu has no separators, so a picked position is directly an index into the table.
constexpr PlayerAction kPlayerActions[] = {
    { 20, u"Find Player" },
    { 21, u"Goto Scene" },
    { 5, u"Transfer" },
    { 3, u"Jail" },
    { 46, u"See Skills" },
    { 47, u"Follow" },
    { 48, u"Stop Follow" },
};
constexpr int kCloseViewCommand = 1;
constexpr int kEscalateCode = 14;

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Text from the caller or the server put into the page's markup: the markup's escape character and
// tag opener are escaped, so a call cannot plant links or tags in the GM's view.
std::u16string Escaped(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\\' || c == u'<')
            out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}
std::u16string Escaped(std::string_view text) { return Escaped(std::u16string_view(Widen(text))); }

template <typename... Args> std::string Format(const char* format, Args... args)
{
    // A result longer than 511 characters is cut to fit, with its terminator.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A short string: a signed byte n and n bytes; `keep` of them are kept. False when n is negative
// (the rest of the message cannot be read).
bool ReadShortString(CMessageReader& reader, size_t keep, std::string& out)
{
    // The sign matters: a length byte of 0x80 to 0xFF reads as -128 to -1 and is refused.
    const auto n = static_cast<int8_t>(reader.Byte());
    if (n < 0)
        return false;
    const std::span<const uint8_t> bytes = reader.ReadBytes(static_cast<size_t>(n));
    // All n bytes have been consumed even when fewer are kept, so the next field is read from its
    // right place.
    out.assign(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), keep)));
    // Text up to a NUL is the text.
    out.resize(std::min(out.find('\0'), out.size()));
    return true;
}

void Speak(const std::string& command)
{
    // Goes straight to SendSpeechMessage instead of SpeakText, so these commands are neither held
    // back by the spam limiter nor counted by it.
    const std::u16string wide = Widen(command);
    SendSpeechMessage(wide.c_str(), static_cast<int>(wide.size()), 0);
}

uint32_t OwnSerial()
{
    // Falls back to the session's serial while there is no player object.
    const CPlayerMobile* player = GetPlayer();
    return player ? player->GetSerial() : GetSession().playerSerial;
}

void SendTextCommand(uint8_t type, const std::string& text)
{
    std::array<uint8_t, 512> buffer {};
    if (BuildTextCommandMessage(buffer, type, text))
        SendGameMessage(buffer);
}

// Compares at most count characters, and a text that ends early counts as a NUL there. "Cat" and
// "Cats" are equal for count 3 and differ for count 4; for count 0 the answer is true.
bool EqualsNoCase(std::string_view a, std::string_view b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const char ca = i < a.size() ? a[i] : '\0';
        const char cb = i < b.size() ? b[i] : '\0';
        if (std::tolower(static_cast<unsigned char>(ca)) != std::tolower(static_cast<unsigned char>(cb)))
            return false;
        if (ca == '\0')
            return true;
    }
    return true;
}

std::u16string BuildPage(const PageQueueCall& call)
{
    // Free text from the message goes through Escaped, while the page's own <BR> tags go through
    // Widen or literals so that they keep working as markup.
    std::u16string page;
    page += u"Customer: " + Escaped(call.name)
        + Widen(Format(" %u (%u) %s<BR>", call.firstCustomer, call.secondCustomer,
            call.customerSerial == 0xFFFFFFFF ? "Offline" : ""));
    page += u"Coords: " + Escaped(call.shard)
        + Widen(Format(" (%u,%u,%d) map %s<BR>", call.x, call.y, call.z, GetFacetName(call.facet)));
    page += u"ID: " + Escaped(call.identifier) + Widen(Format("<BR>Rank: %u  Volume: %u<BR>", call.rank, call.volume));
    page += u"Type: ";
    if (call.number == PageQueueCall::kTextIdentified) {
        page += Escaped(call.type) + u"<BR>";
    } else {
        // Types 0 to 4 index this table; 8 is HELPME and other values show as UNKNOWN, so the
        // index stays inside the array.
        static const char* const kTypes[] = { "STUCK", "OTHER", "HARASSMENT", "ADVICE", "TRANSFER" };
        const char* type = call.callType < 5 ? kTypes[call.callType] : call.callType == 8 ? "HELPME" : "UNKNOWN";
        page += Widen(type) + u"<BR>";
    }
    std::string time;
    uint32_t seconds = call.callSeconds;
    // Hours and minutes appear only when their test passes: 3725 seconds gives "1h 2m 5s" and 45
    // gives "45s". The tests are strict, so 3600 shows as "60m 0s".
    if (seconds > 3600) {
        time += Format("%dh ", static_cast<int>(seconds / 3600));
        seconds %= 3600;
    }
    if (seconds > 60) {
        time += Format("%dm ", static_cast<int>(seconds / 60));
        seconds %= 60;
    }
    time += Format("%ds", static_cast<int>(seconds));
    page += Widen("Call Time: " + time + "<BR>");
    page += u"<BR>[" + Escaped(call.language) + u"] " + Escaped(call.text);
    return page;
}

class CPageDetailsGump final : public CRichTextGump {
public:
    CPageDetailsGump()
        : CRichTextGump(nullptr, 0, CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame)
    {
    }
    ~CPageDetailsGump() override
    {
        if (g_view == this)
            g_view = nullptr;
        // An escalate window opened from this view no longer has it to close.
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [this](CGump* gump) {
            // The cast below is valid only for gumps that pass this test.
            if (gump->IsEscalateGump())
                static_cast<CEscalateGump*>(gump)->ForgetOwnerView(this);
        });
    }
};

void ShowPage(const std::u16string& page)
{
    // An open view is reused and keeps its place and size; only a new one takes the last rich-text
    // place.
    if (g_view) {
        g_view->SetText(page, 1);
        return;
    }
    auto* view = new CPageDetailsGump();
    g_view = view;
    view->debugName = "page details gump";
    view->SetText(page, 1);
    const RichTextPlace& place = LastRichTextPlace();
    view->SetRect(place.x, place.y, place.width, place.height);
    view->movable = true;
    view->resizable = true;
    view->pageQueueMenu = true;
}

// No reset is needed here, as the view's destructor clears g_view. Without a view this does
// nothing.
void DeleteView() { delete g_view; }

void ClearHighlight()
{
    // The serial is still needed to find the customer, so it is reset last. A customer who is not
    // in the world is simply not redrawn.
    if (g_highlight == 0xFFFFFFFF)
        return;
    if (CDynamicItem* customer = FindObjectBySerial(g_highlight))
        InvalidateWorldObject(customer);
    g_highlight = 0xFFFFFFFF;
}

} // namespace

const PageQueueCall& GetCurrentPageCall() { return g_call; }

void HandlePageQueueCountMessage(std::span<const uint8_t> message)
{
    // Has to pass first, since bytes 3 to 6 are read by index below.
    if (!HasWholeFixedLength(message, "HandlePageQueueCountMessage"))
        return;
    // The count is big-endian: bytes 00 00 01 02 give 258.
    const uint32_t count = (uint32_t { message[3] } << 24) | (uint32_t { message[4] } << 16)
        | (uint32_t { message[5] } << 8) | message[6];
    if (count == 0)
        ShowSystemMessage(kLineHue, kLineFont, "There are currently 0 calls in the global queue that you can answer.");
    else if (count == 1)
        ShowSystemMessage(kLineHue, kLineFont, "There is currently 1 call in the global queue that you can answer.");
    else
        ShowSystemMessage(kLineHue, kLineFont,
            Format("There are currently %u calls in the global queue that you can answer.", count).c_str());
}

// 0xC3: 4 bytes not read; i32 call number (-1 nothing available, -16 text-identified); u32 second and
// first customer numbers; u32 customer serial (-1 offline); for kind -16: short string identifier,
// byte details flag, short string type; short string name; u16 not used; short string shard; u32 call
// seconds; u16 facet; u32 x, y, z (signed), volume, rank; u32 not used; u32 call type; byte shard
// check; 3 bytes language; u16 n and n little-endian UTF-16 units of call text. A short string is a
// signed byte n and n bytes of 8-bit text.
void HandlePageDetailsMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.ReadBytes(4);
    PageQueueCall call;
    call.number = static_cast<int32_t>(reader.UInt32());
    // Answered before the other fields are read, so this message may end after its number. The
    // view and the current call stay as they were.
    if (!reader.HasOverrun() && call.number == PageQueueCall::kNothingAvailable) {
        ShowSystemMessage(kLineHue, kLineFont, "There is nothing in the queue available to you at this time.");
        return;
    }
    call.secondCustomer = reader.UInt32();
    call.firstCustomer = reader.UInt32();
    call.customerSerial = reader.UInt32();
    // Once a short string fails, the later ones are skipped, because their start is unknown. The
    // fixed fields are still read, but the values are dropped by the check after the last field.
    bool readable = true;
    if (call.number == PageQueueCall::kTextIdentified) {
        readable = ReadShortString(reader, kIdentifierBytes, call.identifier);
        call.details = reader.Byte();
        readable = readable && ReadShortString(reader, kTypeBytes, call.type);
    } else {
        // A numbered call carries no identifier string, so its number in decimal stands in for it
        // on the page.
        call.identifier = Format("%u", static_cast<uint32_t>(call.number));
    }
    readable = readable && ReadShortString(reader, kNameBytes, call.name);
    reader.UInt16();
    readable = readable && ReadShortString(reader, kShardBytes, call.shard);
    call.callSeconds = reader.UInt32();
    call.facet = reader.UInt16();
    call.x = reader.UInt32();
    call.y = reader.UInt32();
    call.z = static_cast<int32_t>(reader.UInt32());
    call.volume = reader.UInt32();
    call.rank = reader.UInt32();
    reader.UInt32();
    call.callType = reader.UInt32();
    call.shardCheck = reader.Byte();
    const std::span<const uint8_t> language = reader.ReadBytes(3);
    call.language.assign(language.begin(), language.end());
    call.language.resize(std::min(call.language.find('\0'), call.language.size()));
    const uint16_t units = reader.UInt16();
    call.text = LittleEndianUnits(reader.ReadBytes(2 * size_t { units }), units);
    call.text.resize(std::min(call.text.find(u'\0'), call.text.size()));
    // One check covers all the fields. Only the local call has been filled so far, so a bad
    // message leaves g_call, the view and the highlight untouched.
    if (!readable || reader.HasOverrun()) {
        ReportError("HandlePageDetailsMessage - a call of %zu bytes does not hold its fields; dropped", message.size());
        return;
    }

    // A text-identified call without details is only a notice: its text goes to the system
    // messages, and the call on display stays current.
    if (call.number == PageQueueCall::kTextIdentified && call.details == 0) {
        ShowSystemMessageW(kLineHue, kLineFont, call.text.c_str(), call.language.c_str());
        return;
    }
    // The page is built before the move below, which may leave the local call's strings empty.
    ShowPage(BuildPage(call));
    g_call = std::move(call);

    const std::string& ownShard = GetSession().shardName;
    // Compared only over the length of the call's shard name, so a call for "North" is accepted on
    // "North Two", and so is one with an empty shard name. A shard check other than 0 skips the
    // comparison.
    if (g_call.shardCheck == 0 && !EqualsNoCase(g_call.shard, ownShard, g_call.shard.size())) {
        SaveStateToCurrentShardLink();
        bool known = false;
        // Here the longer of the two lengths is used, so a link counts only when the whole names
        // agree apart from case.
        for (const auto& link : GetShardLinks())
            known = known
                || (link && EqualsNoCase(link->name, g_call.shard, std::max(link->name.size(), g_call.shard.size())));
        if (known) {
            // Each offset stays below 15, so the destination varies within a small square around
            // the fixed point.
            const int dx = NextSharedRandom() % 15;
            const int dy = NextSharedRandom() % 15;
            Speak(Format("=tp (%u %u) f", 6000u + static_cast<unsigned>(dx), 2000u + static_cast<unsigned>(dy)));
        } else {
            ShowSystemMessage(
                kLineHue, kLineFont, Format("You are not connected to %s!", g_call.shard.c_str()).c_str());
        }
        // The call is shown and current by now, but the highlight is not moved, since its customer
        // belongs to another shard.
        return;
    }
    // The previous customer is redrawn before the serial changes and the new one after it, so both
    // pick up their new state.
    ClearHighlight();
    g_highlight = g_call.customerSerial;
    if (CDynamicItem* customer = FindObjectBySerial(g_highlight))
        InvalidateWorldObject(customer);
}

void RegisterPageQueueHandlers()
{
    RegisterMessageHandler(0xCB, HandlePageQueueCountMessage);
    RegisterMessageHandler(0xC3, HandlePageDetailsMessage);
}

CRichTextGump* GetPageDetailsView() { return g_view; }

// Translates the "none" value to 0 for callers; GetPageCallCustomerSerial below returns the call's
// serial as received, which may be 0xFFFFFFFF.
uint32_t GetPageCustomerSerial() { return g_highlight == 0xFFFFFFFF ? 0 : g_highlight; }
uint32_t GetPageCallCustomerSerial() { return g_call.customerSerial; }

std::vector<PopupMenuText> PageQueueMenuItems(int submenu)
{
    std::vector<PopupMenuText> items;
    // Positions count the disabled separators too, so the choices are 0, 2 and 4, the numbers
    // ShowPageQueueMenu tests for.
    if (submenu == 0) {
        items = { { u"Player", true }, { u" ", false }, { u"Done", true }, { u" ", false }, { u"Close", true } };
    } else if (submenu == 1) {
        for (const PlayerAction& action : kPlayerActions)
            items.push_back({ action.label, true });
    } else {
        for (size_t i = 0; i < std::size(kResolutions); ++i) {
            items.push_back({ kResolutions[i].label, true });
            // Separators after the fourth item and before the last.
            if (i == 3 || i == std::size(kResolutions) - 2)
                items.push_back({ u" ", false });
        }
    }
    return items;
}

void ShowPageQueueMenu(CGump* view, int, int)
{
    SetMouseCapture(nullptr);
    // Without a pump the popup could not be run, and a window other than the current details view
    // has no call to act on.
    if (!g_menuPump || view != GetPageDetailsView())
        return;
    const int top = RunTextPopupMenu(PageQueueMenuItems(0), g_menuPump);
    if (top == 4) {
        // This deletes the view the menu was opened from, so nothing may use it afterwards.
        RunPageQueueCommand(kCloseViewCommand);
        return;
    }
    // Ends here when nothing was chosen, as only Player (0) and Done (2) have a submenu.
    if (top != 0 && top != 2)
        return;
    const std::vector<PopupMenuText> items = PageQueueMenuItems(top == 0 ? 1 : 2);
    const int chosen = RunTextPopupMenu(items, g_menuPump);
    if (chosen < 0)
        return;
    if (top == 0) {
        RunPageQueueCommand(kPlayerActions[chosen].command);
        return;
    }
    // Skip the separators to find the resolution.
    int index = 0;
    // Counts the enabled rows before the pick. Row 4 is a separator, so picking row 5 counts rows
    // 0 to 3 and gives index 4, "AFK Pager".
    for (int i = 0; i < chosen; ++i)
        if (items[static_cast<size_t>(i)].enabled)
            ++index;
    RunPageQueueCommand(kResolutions[index].command);
}

void RunPageQueueCommand(int command)
{
    // A reference to the stored call, so the commands use the newest accepted call even when its
    // view has been closed.
    const PageQueueCall& call = g_call;
    switch (command) {
    case kCloseViewCommand:
        DeleteView();
        return;
    case 20:
        Speak(Format("=go #%u", call.customerSerial));
        return;
    case 21: {
        // The command takes the facet as one lower-case letter, the first of its name; "u" is used
        // when there is no name.
        const char* facet = GetFacetName(call.facet);
        const char letter
            = static_cast<char>(std::tolower(static_cast<unsigned char>(facet && *facet ? facet[0] : 'u')));
        Speak(Format("=tp (%u %u %u) %c", call.x, call.y, static_cast<uint32_t>(call.z), letter));
        return;
    }
    case 5:
        Speak(Format("=tr #%u", call.customerSerial));
        return;
    case 3:
        Speak(Format("=ip #%u", call.customerSerial));
        return;
    case 46:
        Speak(Format("=ss %u", call.customerSerial));
        return;
    case 47:
        // A zero serial falls back to the player's own, which makes this the same command as "Stop
        // Follow" below.
        Speak(Format("=fl #%u", call.customerSerial != 0 ? call.customerSerial : OwnSerial()));
        return;
    case 48:
        Speak(Format("=fl #%u", OwnSerial()));
        return;
    default:
        break;
    }
    // Menu commands and resolution codes are different numbers: command 27 closes the call with
    // code 36. A command found in neither place does nothing.
    for (const Resolution& resolution : kResolutions)
        if (resolution.command == command) {
            ClosePageCall(resolution.code);
            return;
        }
}

void ClosePageCall(int code)
{
    // Following oneself is how "Stop Follow" works too; it is sent first, so it also happens when
    // the call is escalated.
    Speak(Format("=fl #%u", OwnSerial()));
    // Escalating leaves the call, its highlight and its view in place. The new window gets the
    // view to close later, and the view's destructor makes it forget that pointer if the view goes
    // first.
    if (code == kEscalateCode) {
        new CEscalateGump(kEscalateCode, GetPageDetailsView());
        return;
    }
    SendTextCommand(0x6B, "vislist 0");
    ClearHighlight();
    // A text-identified call is closed by its identifier string, with the code sent as text; for a
    // numbered call only the code is sent.
    if (g_call.number == PageQueueCall::kTextIdentified) {
        std::array<uint8_t, 512> buffer {};
        const std::u16string codeText = Widen(std::to_string(code));
        if (BuildHelpPageCommandMessage(buffer, g_call.identifier, "CLOSE", codeText, u"No Details"))
            SendGameMessage(buffer);
    } else {
        SendTextCommand(0xDB, Format("%d", code));
    }
    // Closes the view last and leaves g_call as it was, since only the next accepted call or a
    // reset replaces it.
    DeleteView();
}

void SetPageQueueMenuPump(std::function<bool()> pump) { g_menuPump = std::move(pump); }
bool HasPageQueueMenuPump() { return static_cast<bool>(g_menuPump); }

void ResetPageQueueForTest()
{
    // The highlight is dropped below without redrawing its customer, and the menu pump stays set.
    DeleteView();
    g_call = PageQueueCall {};
    g_highlight = 0xFFFFFFFF;
}
