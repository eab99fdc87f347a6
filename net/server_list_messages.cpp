/*
 * Handles the login messages: server lists, character lists, denials and deletion results. What
 * the lists carry is kept in two file-wide tables, one for characters and start places and one for
 * servers. The list handlers read past the entries they drop, because later fields are found only
 * by their position. The result becomes a login window, or, on a link opened for another shard, an
 * immediate reply without one. The login flow's gameServerLogin flag decides which parts of the
 * combined list (0x81) are stored, and a denial resets it.
 */
#include "net/server_list_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include <arpa/inet.h>

#include "app/character_data.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/server_config_sync.h"
#include "app/wide_string.h"
#include "comms/gm_link_protocol.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "gump/choice_gumps.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/shard_pinger.h"

namespace {

LoginTables g_tables;
GameServerTable g_servers;

constexpr const char* kServersDownText
    = "The Varnhold Online servers are currently down.  Please try again in a few moments.";
// A character record is two of these fields, name and password, so 60 bytes.
constexpr size_t kSlotFieldSize = 30;
constexpr size_t kStartNameFieldSize = 31;
constexpr size_t kStartNameLimit = 30;

// A fixed text field: up to its first NUL, at most limit characters. A field that lies past the
// end of the message reads as empty.
std::string ReadField(CMessageReader& reader, size_t size, size_t limit)
{
    // The reader moves past the whole field however short the text is, which keeps the next field
    // aligned: "Ann" in a 30-byte field returns 3 characters and consumes 30 bytes.
    std::span<const uint8_t> bytes = reader.ReadBytes(size);
    size_t length = 0;
    while (length < bytes.size() && length < limit && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

bool InGameServerPhase() { return GetLoginFlowFlags().gameServerLogin; }

// Leaves the chosen slot and the start places alone.
void ClearCharacterSlots()
{
    for (CharacterSlot& slot : g_tables.slots)
        slot = {};
    g_tables.characterCount = 0;
}

void StoreNextLoginKey(uint8_t key)
{
    GetSession().nextLoginKey = key;
    WriteConfigKey(kCfgNextLoginKey, std::to_string(key), 0);
}

void ClearAcctLoginBusy()
{
    if (CAcctLoginGump* acct = GetAcctLoginGump())
        acct->busy = false;
}

// The empty server list: the servers-down box, and the connection is closed here.
void ShowServersDown()
{
    DeleteLoginWaitBox();
    if (CAcctLoginGump* acct = GetAcctLoginGump()) {
        acct->busy = false;
        ShowLoginWaitBox(kServersDownText, acct, true);
    }
    // Turned off before the close, so that a deliberate disconnect is not announced as a lost
    // connection.
    SetConnectionLossNotice(false);
    CloseGameConnection();
}

// Characters past the table's slots are read past and dropped; a list reports them in one line.
void ReportDroppedCharacters(int dropped)
{
    if (dropped > 0)
        ReportError("Character list: %d characters past the table's %d slots are dropped", dropped, kCharacterSlots);
}

void SendEnterToLoginGumpWhenAuto()
{
    // 13 is the carriage return code, so the window reacts as if Enter had been pressed.
    if (GetOptions().autoLogIn && LoginGumpGlobal())
        LoginGumpGlobal()->OnKey(13);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Reads the start-location records; each gives (index byte, city, place). Texts are "%s: %s".
struct StartRecord {
    uint8_t index;
    std::string city;
    std::string place;
};
std::vector<StartRecord> ReadStartRecords(CMessageReader& reader, int count)
{
    std::vector<StartRecord> records;
    // Records with an empty city are kept too, so a record's place in the vector is its place in
    // the message.
    for (int j = 0; j < count; ++j) {
        StartRecord r;
        r.index = reader.Byte();
        r.city = ReadField(reader, kStartNameFieldSize, kStartNameLimit);
        r.place = ReadField(reader, kStartNameFieldSize, kStartNameLimit);
        records.push_back(std::move(r));
    }
    return records;
}

void AllocateStartTable(int count)
{
    g_tables.startCount = static_cast<uint8_t>(count);
    // Both arrays get one element more than the count: for 3 places there are 4, the last with no
    // text and index 0.
    g_tables.startTexts.assign(static_cast<size_t>(count) + 1, std::nullopt);
    g_tables.startIndexes.assign(static_cast<size_t>(count) + 1, 0);
}

std::string StartText(const StartRecord& r) { return r.city + ": " + r.place; }

// Creates the character selection window with the listed pairs; shows and focuses it when it
// lists a character, else starts character creation without showing it.
void OfferCharacters(CLoginGump* gump)
{
    LoginGumpGlobal() = gump;
    gump->AddToParent(nullptr, 0);
    // This counts what was added to the window, so callers add every character before offering it.
    if (gump->GetCharacterCount() > 0)
        SetKeyboardFocus(gump);
    else
        gump->OnNewCharacter();
}

// 0xA9 on a link opened for another shard: play its first character without any window.
void PlayFirstCharacterOnLink(CMessageReader& reader, int slotsToRead)
{
    CShardLink* link = GetCurrentShardLink();
    int first = -1;
    for (int i = 0; i < slotsToRead; ++i) {
        std::string name = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        std::string password = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        // The slot number is kept, not renumbered: with slot 0 empty and names in slots 1 and 2,
        // first becomes 1. Later names are still stored in the table.
        if (name.empty() || i >= kCharacterSlots)
            continue;
        g_tables.slots[static_cast<size_t>(i)] = { i, name, password };
        if (first < 0)
            first = i;
    }
    char line[128];
    SessionState& session = GetSession();
    if (first < 0) {
        std::snprintf(line, sizeof line, "You have no characters on %s!", link->name.c_str());
        ShowSystemMessage(0, 3, line);
        // The link is only flagged for closing here, not destroyed.
        link->closeRequested = true;
        return;
    }
    g_tables.chosenSlot = first;
    session.characterName = g_tables.slots[static_cast<size_t>(first)].name;
    session.speechHue = GetCharacterData().speechHues[first];
    // Zeroing the array and copying at most size - 1 characters leaves the name NUL-terminated,
    // cut if it is too long.
    link->characterName.fill(0);
    std::copy_n(session.characterName.begin(), std::min(session.characterName.size(), link->characterName.size() - 1),
        link->characterName.begin());

    ClientBlock block {};
    const uint16_t mask = GetMapFilesMask();
    // The mask is split low byte first: 0x0123 puts 0x23 in block[5] and 0x01 in block[6]. The
    // rest of the block stays zero.
    block[5] = static_cast<uint8_t>(mask & 0xFF);
    block[6] = static_cast<uint8_t>(mask >> 8);
    std::array<uint8_t, 80> buffer {};
    if (link->connection
        && BuildPlayCharacterMessage(
            buffer, session.acctId, block, static_cast<uint32_t>(first), GetLocalIPv4Address()))
        link->connection->QueueMessage(buffer);
    // The link becomes the primary connection only when none is open, so a running game keeps its
    // own.
    if (!HasOpenGameConnection() && link->connection)
        SetPrimaryGameConnection(link->connection);
    std::snprintf(line, sizeof line, "Connected to %s with %s", link->name.c_str(), session.characterName.c_str());
    ShowSystemMessage(0, 3, line);
}

bool OnSeveralShardsLink()
{
    CShardLink* link = GetCurrentShardLink();
    // Callers use the link and its connection without checking again, so all three conditions must
    // hold for true.
    return link && link->connection && link->connection->SeveralShardsFlag();
}

} // namespace

// Both accessors return references to the live tables, so changes made through them are seen by
// the handlers here.
LoginTables& GetLoginTables() { return g_tables; }
GameServerTable& GetGameServerTable() { return g_servers; }

// Takes the smaller of the plain difference and the way round midnight; the sign of the server's
// zone picks the formula for the latter. Server 9 and local -5 give d = 14 and 24 - 14 = 10, so
// 10; server 2 and local 5 give 3.
uint8_t ComputeHourDistance(int serverZone, int localZone)
{
    const int d = serverZone - localZone;
    const int alternative = serverZone > 0 ? 24 - d : 24 + d;
    return static_cast<uint8_t>(std::min(std::abs(d), alternative));
}

void SetLoginWindowTitle()
{
    const SessionState& session = GetSession();
    std::string title = session.acctId + " " + session.acctLastName;
    if (InGameServerPhase())
        title += " (" + session.shardName + ")";
    SetMainWindowTitle(title.c_str());
}

void HandleGameServerListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    SendHardwareSurveyIfDue();
    SetLoginWindowTitle();
    StoreNextLoginKey(reader.Byte());

    // Only the low byte counts, and it is taken as signed: 0x0105 means 5 servers, while 200
    // becomes -56, is reported as 200 and is then treated like an empty list.
    const int8_t count = static_cast<int8_t>(reader.UInt16() & 0xFF);
    if (count <= 0) {
        if (count < 0)
            ReportError("Server list: %d servers cannot be listed", int(uint8_t(count)));
        ShowServersDown();
        return;
    }

    g_servers.count = count;
    // Entries are filled by message position, so one with an empty name stays in default state at
    // its index. There is one spare entry at the end.
    g_servers.entries.assign(static_cast<size_t>(count) + 1, GameServerEntry {});
    CreateShardPinger();
    for (int i = 0; i < count; ++i) {
        const uint16_t index = reader.UInt16();
        std::string name = ReadField(reader, 32, kServerNameLimit);
        const uint8_t percent = reader.Byte();
        const int8_t zone = static_cast<int8_t>(reader.Byte());
        const uint32_t address = reader.UInt32();
        // Tested only after every field of the record is read, so skipping it does not shift the
        // next one.
        if (name.empty())
            continue;
        GameServerEntry& entry = g_servers.entries[static_cast<size_t>(i)];
        entry.index = index;
        entry.percentFull = percent;
        entry.timeZone = zone;
        entry.hourDistance = 0;
        entry.listValue = 0;
        // The entry keeps the address in network byte order, while the pinger below gets the value
        // as read.
        entry.address = htonl(address);
        entry.name = std::move(name);
        // AddServer's positive result is one above the ping entry: 1 means entry 0. Zero or less
        // leaves pingEntry at its default.
        if (CShardPinger* pinger = GetShardPinger())
            if (const int added = pinger->AddServer(address); added > 0)
                entry.pingEntry = added - 1;
    }

    // A link to another shard already knows which server it wants, so the list is searched by name
    // and answered at once, with no window.
    if (OnSeveralShardsLink()) {
        CShardLink* link = GetCurrentShardLink();
        for (int i = 0; i < count; ++i) {
            const GameServerEntry& entry = g_servers.entries[static_cast<size_t>(i)];
            if (entry.name && EqualsNoCase(*entry.name, link->name)) {
                std::array<uint8_t, 8> buffer {};
                // The reply carries the index the server sent for the entry, not its position in
                // the list.
                if (BuildSelectServerMessage(buffer, entry.index))
                    link->connection->QueueMessage(buffer);
                return;
            }
        }
        char line[96];
        std::snprintf(line, sizeof line, "%s is not in the server list!", link->name.c_str());
        ShowSystemMessage(33, 3, line);
        // The link's name is used in the line above, so the link is destroyed only after that; the
        // current link is then cleared so that it does not point at a deleted object.
        DestroyShardLink(link);
        SetCurrentShardLink(nullptr);
        return;
    }

    DeleteLoginWaitBox();
    DeleteLoginGump();
    ClearAcctLoginBusy();
    const int localZone = GetSurveyTimeZoneBias();
    for (int i = 0; i < count; ++i) {
        GameServerEntry& entry = g_servers.entries[static_cast<size_t>(i)];
        // Worked out only on the path that shows the window; the shard link path returns before
        // it.
        entry.hourDistance = ComputeHourDistance(entry.timeZone, localZone);
    }
    DeleteServerListGump();
    auto* list = new CServerListGump;
    list->AddToParent(nullptr, 0);
    ServerListGumpGlobal() = list;
    AddLoginScreenButtons(list);
    SendEnterToLoginGumpWhenAuto();
}

void HandleCharacterListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    ClearCharacterSlots();
    SetLoginWindowTitle();

    const uint8_t n = reader.Byte();
    // This is the count as announced; empty names and characters past the table are not
    // subtracted.
    g_tables.characterCount = n;
    // The message carries at least five character records, filled or not: a count of 2 still means
    // reading 5, and a count of 6 means 6.
    const int slotsToRead = n > 5 ? n : 5;

    if (OnSeveralShardsLink()) {
        // The start places and flags that follow are left unread, since no window on this path
        // needs them.
        PlayFirstCharacterOnLink(reader, slotsToRead);
        return;
    }

    // Slots past the table's six are read (so every later field stays in place) and dropped, with one
    // error line for all of them.
    std::vector<std::pair<std::string, int>> listed;
    int dropped = 0;
    for (int i = 0; i < slotsToRead; ++i) {
        std::string name = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        std::string password = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        if (name.empty())
            continue;
        if (i >= kCharacterSlots) {
            ++dropped;
            continue;
        }
        g_tables.slots[static_cast<size_t>(i)] = { i, name, password };
        // The name is moved only after the table has its copy. The pair keeps the slot number,
        // because gaps between characters are allowed.
        listed.emplace_back(std::move(name), i);
    }
    ReportDroppedCharacters(dropped);

    const uint8_t m = reader.Byte();
    if (m != 0) {
        AllocateStartTable(m);
        const std::vector<StartRecord> records = ReadStartRecords(reader, m);
        for (size_t j = 0; j < records.size(); ++j) {
            if (records[j].city.empty())
                continue;
            // A place with an empty city keeps no text, but the places after it keep their
            // positions.
            g_tables.startTexts[j] = StartText(records[j]);
            // The index byte is taken as signed, so 255 becomes -1.
            g_tables.startIndexes[j] = static_cast<int8_t>(records[j].index);
        }
    }

    const uint32_t flags = reader.UInt32();
    // Only this one bit of the flags is used here: 6 turns the setting on, 5 turns it off.
    CServerConfigSync::SetUseServerFiles((flags & 0x02) != 0);

    DeleteLoginGump();
    auto* gump = new CLoginGump;
    for (const auto& [name, slot] : listed)
        gump->AddCharacter(name, slot);
    DeleteLoginWaitBox();
    ClearAcctLoginBusy();
    OfferCharacters(gump);
}

void HandleShardCharacterListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    // The phase decides whether the login key, servers and start places are stored; the wider
    // condition, which hasEditServer also turns on, decides whether characters are listed. With
    // hasEditServer outside the phase, both sets are stored and the character window is shown.
    const bool gameServerPhase = InGameServerPhase();
    const bool gameServerBehaviour = GetOptions().hasEditServer || gameServerPhase;
    ClearCharacterSlots();
    SetLoginWindowTitle();
    CLoginGump* gump = nullptr;
    if (gameServerBehaviour) {
        DeleteLoginGump();
        gump = new CLoginGump;
    }

    const uint8_t n = reader.Byte();
    if (gameServerBehaviour)
        g_tables.characterCount = n;
    // Read in either case to keep the position, but stored only outside the game server phase.
    const uint8_t key = reader.Byte();
    if (!gameServerPhase)
        StoreNextLoginKey(key);

    const int slotsToRead = n > 5 ? n : 5;
    // What does not fit the tables is read past and dropped; the message reports it in one line.
    int droppedSlots = 0;
    for (int i = 0; i < slotsToRead; ++i) {
        std::string name = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        std::string password = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        // This also guards the window pointer: it is null exactly when gameServerBehaviour is
        // false, and then no iteration gets past this line.
        if (!gameServerBehaviour || name.empty())
            continue;
        if (i >= kCharacterSlots) {
            ++droppedSlots;
            continue;
        }
        g_tables.slots[static_cast<size_t>(i)] = { i, name, password };
        gump->AddCharacter(name, i);
    }

    const int8_t k = static_cast<int8_t>(reader.Byte());
    // Without characters to offer, an empty server list leaves nothing to choose, so the login
    // ends here.
    if (!gameServerBehaviour && k == 0) {
        ReportDroppedCharacters(droppedSlots);
        delete gump;
        ShowServersDown();
        return;
    }
    // A count above 127 cannot be tabled; its entries are still read past.
    const int serverRecords = static_cast<uint8_t>(k);
    // In the game server phase no servers are stored anyway, so none are reported as dropped.
    const bool serversDropped = !gameServerPhase && k < 0;
    if (!gameServerPhase && k > 0) {
        g_servers.count = k;
        g_servers.entries.assign(static_cast<size_t>(k) + 1, GameServerEntry {});
    }
    if (droppedSlots > 0 || serversDropped)
        ReportError("Character list: %d characters past the table's %d slots and %d servers that cannot be listed "
                    "are dropped",
            droppedSlots, kCharacterSlots, serversDropped ? serverRecords : 0);
    for (int i = 0; i < serverRecords; ++i) {
        // The index is one byte here, against two in the 0xA8 list, and the name field is 16 bytes
        // instead of 32.
        const uint8_t index = reader.Byte();
        std::string name = ReadField(reader, 16, kServerNameLimit);
        if (gameServerPhase || k <= 0 || name.empty())
            continue;
        GameServerEntry& entry = g_servers.entries[static_cast<size_t>(i)];
        // The byte is sign-extended to 16 bits: 5 stays 5, while 0xFF becomes 0xFFFF.
        entry.index = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(index)));
        entry.name = std::move(name);
    }

    const int8_t m = static_cast<int8_t>(reader.Byte());
    // The unsigned count says how many records to read and the signed one whether to store them:
    // 200 places are all read, but as -56 they fail the test below.
    const int startRecords = static_cast<uint8_t>(m);
    const std::vector<StartRecord> records = ReadStartRecords(reader, startRecords);
    if (!gameServerPhase && m > 0) {
        AllocateStartTable(m);
        // City groups: a new group starts wherever the city differs from the previous entry's.
        std::vector<size_t> groupStarts;
        for (size_t j = 0; j < records.size(); ++j) {
            // Only neighbours are compared, so a city that returns later starts another group: A,
            // A, B, A gives starts 0, 2 and 3.
            if (j == 0 || records[j].city != records[j - 1].city)
                groupStarts.push_back(j);
        }
        // The groups in a random order; within a group the message's order.
        const int groups = static_cast<int>(groupStarts.size());
        std::vector<int> pool(static_cast<size_t>(groups));
        std::iota(pool.begin(), pool.end(), 0);
        std::vector<int> order;
        // Draws without repeats: the picked number is replaced by the last one in the shrinking
        // range. From 0, 1, 2, drawing position 0 takes group 0 and leaves 2, 1 for the next draw.
        for (int remaining = groups; remaining > 0; --remaining) {
            const int r = RandomBelow(remaining);
            order.push_back(pool[static_cast<size_t>(r)]);
            pool[static_cast<size_t>(r)] = pool[static_cast<size_t>(remaining - 1)];
        }
        size_t position = 0;
        for (int group : order) {
            const size_t begin = groupStarts[static_cast<size_t>(group)];
            // A group ends where the next one in the message begins, and the last ends with the
            // records. Starts 0, 2, 3 with 4 records give 0-1, 2 and 3.
            const size_t end = static_cast<size_t>(group) + 1 < groupStarts.size()
                ? groupStarts[static_cast<size_t>(group) + 1]
                : records.size();
            for (size_t j = begin; j < end; ++j, ++position) {
                if (!records[j].city.empty())
                    g_tables.startTexts[position] = StartText(records[j]);
                // Stores the record's position in the message, not its index byte as the 0xA9 list
                // does. For cities A, A, B with B drawn first, the indexes become 2, 0, 1. A place
                // without a city gets its index too.
                g_tables.startIndexes[position] = static_cast<int32_t>(j);
            }
        }
    }

    DeleteLoginWaitBox();
    DeleteLoginGump();
    ClearAcctLoginBusy();

    if (!gameServerBehaviour) {
        // Where the server list window puts its list, and as large.
        auto* choice = new CScrollChoiceGump(GetMainMenuGump(), 3500, 100, 100, 400, 316, nullptr, false, false);
        std::vector<const GameServerEntry*> sorted;
        for (int i = 0; i < g_servers.count && static_cast<size_t>(i) < g_servers.entries.size(); ++i)
            sorted.push_back(&g_servers.entries[static_cast<size_t>(i)]);
        // Pointers are sorted, so the table keeps its own order. This message sets neither zone
        // nor distance, so the servers it has just stored compare equal and, the sort being
        // stable, stay in message order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const GameServerEntry* a, const GameServerEntry* b) {
            return a->timeZone != b->timeZone ? a->timeZone < b->timeZone : a->hourDistance < b->hourDistance;
        });
        // An entry whose name was empty is still offered, with an empty text.
        for (const GameServerEntry* entry : sorted)
            choice->AddEntry(entry->index, entry->name.value_or(std::string()));
        choice->DrawEntries();
        choice->AddToParent(nullptr, 0);
        ModalGump() = choice;
    } else {
        OfferCharacters(gump);
    }
    SendEnterToLoginGumpWhenAuto();
}

LoginDenialText GetLoginDenialText(uint8_t reason)
{
    switch (reason) {
    case 0:
        return { 3000033, true };
    case 1:
        return { 3000034, false };
    case 2:
        return { 3000035, false };
    case 3:
        return { 3000036, false };
    case 5:
        return { 1043324, false };
    case 6:
        return { 1043325, false };
    case 7:
        return { 1043326, false };
    case 9:
        return { 1062849, false };
    case 254:
        // Text number 0 is the one case without a message box: the caller returns to the main menu
        // instead.
        return { 0, true };
    default:
        // Reasons without a case of their own, such as 4 or 8, share this general text.
        return { 3000037, true };
    }
}

void HandleLoginDeniedMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t reason = reader.Byte();
    const LoginDenialText denial = GetLoginDenialText(reason);
    DeleteLoginWaitBox();
    if (denial.cliloc != 0) {
        CWideString text;
        GetClilocString(text, denial.cliloc);
        if (reason >= 5 && reason <= 7)
            ReportPlain("VHIGR: IGR acct login fail reason %d.  IsIGREnabled(%d)\n", reason, HasIgrId() ? 1 : 0);
        // A null buffer becomes an empty text, because a string view must not be built from a null
        // pointer.
        const char16_t* wide = text.GetBuffer();
        ShowMessageBox(std::u16string_view(wide ? wide : u""), GetAcctLoginGump(), false, denial.secondFlag);
    } else {
        // This branch leaves no login window behind: the session's shard and character names are
        // cleared before a new main menu is opened.
        CloseAllGumpsExceptView();
        SetMainWindowTitle("");
        GetSession().shardName.clear();
        GetSession().characterName.clear();
        ResetMessengerLink();
        (new CMainMenuGump)->AddToParent(nullptr, 0);
    }
    SetConnectionLossNotice(false);
    // Cleared for both branches, so the next combined list is handled as coming from the login
    // server again.
    GetLoginFlowFlags().gameServerLogin = false;
    CloseGameConnection();
}

const char* DeleteCharacterResultText(uint8_t code)
{
    switch (code) {
    case 0:
        return "That character password is invalid.";
    case 1:
        return "That character does not exist.";
    case 2:
        return "That character is being played right now.";
    case 3:
        return "That character is not old enough to delete. The character must be 7 days old before it can be "
               "deleted.";
    case 4:
        return "That character is currently queued for backup and cannot be deleted.";
    // Codes from 5 up share this general answer.
    default:
        return "Couldn't carry out your request.";
    }
}

void HandleDeleteCharacterResultMessage(std::span<const uint8_t> message)
{
    CLoginGump* gump = LoginGumpGlobal();
    // Without a character window there is nothing to report to, so the message is dropped unread.
    if (!gump)
        return;
    CMessageReader reader(message);
    const uint8_t code = reader.Byte();
    DeleteLoginWaitBox();
    ShowMessageBox(DeleteCharacterResultText(code), gump);
}

void HandleCharacterListUpdateMessage(std::span<const uint8_t> message)
{
    CLoginGump* gump = LoginGumpGlobal();
    if (!gump)
        return;
    CMessageReader reader(message);
    // The open window is reused instead of rebuilt, so its old characters are all removed before
    // the new ones are added under the same slot numbers.
    for (int i = 0; i < kCharacterSlots; ++i)
        gump->RemoveCharacter(i);
    ClearCharacterSlots();
    const uint8_t n = reader.Byte();
    g_tables.characterCount = n;
    const int records = n > 5 ? n : 5;
    int dropped = 0;
    for (int i = 0; i < records; ++i) {
        std::string name = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        std::string password = ReadField(reader, kSlotFieldSize, kCharacterTextLimit);
        if (name.empty())
            continue;
        if (i >= kCharacterSlots) {
            ++dropped;
            continue;
        }
        g_tables.slots[static_cast<size_t>(i)] = { i, name, password };
        gump->AddCharacter(name, i);
    }
    ReportDroppedCharacters(dropped);
    DeleteLoginWaitBox();
    // Shown only once the new list is complete, and even when it is empty; unlike OfferCharacters,
    // this does not start character creation.
    gump->visible = true;
}

void RegisterServerListHandlers()
{
    // Both 0x81 and 0xA9 bring character lists, but only 0x81 can carry servers in the same
    // message.
    RegisterMessageHandler(0x81, HandleShardCharacterListMessage);
    RegisterMessageHandler(0x82, HandleLoginDeniedMessage);
    RegisterMessageHandler(0x85, HandleDeleteCharacterResultMessage);
    RegisterMessageHandler(0x86, HandleCharacterListUpdateMessage);
    RegisterMessageHandler(0xA8, HandleGameServerListMessage);
    RegisterMessageHandler(0xA9, HandleCharacterListMessage);
}

// Empties the characters and start places but keeps the chosen slot and the server table.
void ClearLoginListTexts()
{
    ClearCharacterSlots();
    g_tables.startCount = 0;
    g_tables.startTexts.clear();
    g_tables.startIndexes.clear();
}

void ResetServerListTablesForTest()
{
    // Assigning fresh values also resets the chosen slot and the servers, which
    // ClearLoginListTexts keeps.
    g_tables = {};
    g_servers = {};
}
