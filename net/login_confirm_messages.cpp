/*
 * Turns four server messages into client state: the redirect, the confirmed character, the entry
 * into the game and an internet-game-room report. The confirmation does most of the work. It
 * records the player's place on the current shard link and, only if that link's connection is the
 * primary one, goes on to create or reuse the player, reset the world, remove the login gumps, set
 * the in-world flag and send the client's notices. Fields are read in wire order, so an unused one
 * must still be read past. RegisterLoginConfirmHandlers ties each handler to its message number.
 */
#include "net/login_confirm_messages.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/igr_reporting.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/shard_links.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/language.h"
#include "data/map_view.h"
#include "gump/gump.h"
#include "gump/property_cache.h"
#include "gumps/character/skill_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_seed.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/world_pass.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

bool g_inWorld = false;

// A fixed text field cut at its first NUL.
std::string Field(CMessageReader& reader, size_t size)
{
    std::span<const uint8_t> bytes = reader.ReadBytes(size);
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

// A NUL-ended string of at most limit characters; empty when it does not end inside the message.
std::string BoundedString(CMessageReader& reader, size_t limit)
{
    std::string_view text;
    if (!reader.ReadBoundedCString(text))
        return {};
    return std::string(text.substr(0, limit));
}

// The client's notices to the game server after its login is confirmed.
void SendLoginNotices(uint32_t serial)
{
    // One buffer serves all the messages, so it is zeroed again before each later one is built; a
    // message whose builder fails is left out while the others still go.
    std::array<uint8_t, 64> buffer {};
    if (BuildStatusRequestMessage(buffer, 5, serial))
        SendGameMessage(buffer);
    SetSkillGumpPending(false);

    buffer.fill(0);
    if (BuildClientVersionMessage(buffer, GetClientVersionString()))
        SendGameMessage(buffer);

    // A setting of "800x600" gives 800 and 600; text without that form leaves 0 for a number not
    // read, and the 0 is sent.
    int width = 0, height = 0;
    std::sscanf(GetOptions().gamePlayWindowSize.c_str(), "%dx%d", &width, &height);
    buffer.fill(0);
    if (BeginExtendedMessage(buffer, 0x05) && AppendUInt32(buffer, static_cast<uint32_t>(width))
        && AppendUInt32(buffer, static_cast<uint32_t>(height)))
        SendGameMessage(buffer);

    // At most three letters are copied, so the fourth byte stays 0; a null code sends four zeros.
    std::array<char, 4> language {};
    const char* code = GetLanguageCode();
    for (size_t i = 0; i < 3 && code && code[i]; ++i)
        language[i] = code[i];
    buffer.fill(0);
    if (BeginExtendedMessage(buffer, 0x0B) && AppendBytes(buffer, language.data(), language.size()))
        SendGameMessage(buffer);

    buffer.fill(0);
    if (BeginExtendedMessage(buffer, 0x0F) && AppendByte(buffer, 0x0A)
        && AppendUInt32(buffer, static_cast<uint32_t>(GetMapFilesMask() & 0xFF))) {
        // Queued on the primary connection directly, cut to the bytes written so far; without such
        // a connection the message is dropped.
        if (CGameConnection* primary = CurrentGameConnection())
            primary->QueueMessage(std::span(buffer.data(), GetMessageWritePosition(buffer)));
    }
}

} // namespace

bool IsInWorld() { return g_inWorld; }
void SetInWorldFlag(bool inWorld) { g_inWorld = inWorld; }

void HandleLoginConfirmMessage(std::span<const uint8_t> message)
{
    // Done before the link is looked up, so the title changes even for a secondary link or none.
    SessionState& session = GetSession();
    const std::string title = session.characterName + " (" + session.shardName + ")";
    SetMainWindowTitle(title.c_str());

    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    reader.UInt32();
    const uint16_t body = reader.UInt16();
    // The reader returns unsigned values; the cast restores the sign, so 0xFFFB becomes -5.
    const int16_t x = static_cast<int16_t>(reader.UInt16());
    const int16_t y = static_cast<int16_t>(reader.UInt16());
    const int16_t z = static_cast<int16_t>(reader.UInt16());
    const uint8_t direction = reader.Byte();
    const uint8_t region = reader.Byte();
    reader.UInt32();
    const uint16_t areaLeft = reader.UInt16();
    const uint16_t areaTop = reader.UInt16();
    const uint16_t areaWidth = reader.UInt16();
    const uint16_t areaHeight = reader.UInt16();

    CShardLink* link = GetCurrentShardLink();
    char line[96];
    std::snprintf(line, sizeof line, "Login confirm on %s", link ? link->name.c_str() : "");
    ShowSystemMessage(55, 3, line);
    if (!link)
        return;

    link->playerSerial = serial;
    link->x = x;
    link->y = y;
    link->z = z;
    link->direction = direction;
    link->region = region;
    if (link->connection)
        link->connection->SetShardReadyFlag(true);
    // A link opened with a menu id becomes the player's link now that its shard has placed the
    // player; the rest of the confirmation then runs for it as for the primary connection.
    if (link->menuId != -1 && link->connection && link->connection->IsOpen())
        SelectShardLinkBySocket(link->connection->Handle());
    // Compared only after the selection above, which can make this link's connection the current
    // one.
    if (!link->connection || link->connection != CurrentGameConnection())
        return; // a secondary link only records the player's place

    MapViewState& view = GetMapViewState();
    view.mapAreaLeft = areaLeft;
    view.mapAreaTop = areaTop;
    view.mapAreaWidth = areaWidth;
    view.mapAreaHeight = areaHeight;
    session.playerSerial = serial;
    // A player left from before is reused; otherwise one is made, and if that gives null the steps
    // below go on without it.
    CPlayerMobile* player = GetPlayer();
    if (!player)
        player = CreatePlayerMobile();
    if (player) {
        player->SetSerial(serial);
        player->m_lastStrength = -1;
        player->m_lastDexterity = -1;
        player->m_lastIntelligence = -1;
        player->m_movementMode = 0;
        // Keeps the low 14 bits: 0xC190 becomes 0x0190.
        player->SetGraphic(body & 0x3FFF);
    }

    // Comes before the placing, so that the confirmed position stands whatever the reset does to
    // the player.
    ResetWorldForFacetChange();
    if (player) {
        player->m_direction = direction;
        player->m_drawZ = z;
        player->MoveTo(x, y, z);
    }
    SetViewCenter(x, y, z, region);

    DeleteLoginWaitBox();
    DeleteLoginGump();
    DeleteCharCreationGump();
    DeleteStartMapGump();

    ShowSystemMessage(0, 3, "Welcome to Varnhold Online!");
    ClearBackBuffer();
    // Set before the calls below, so code they reach already sees IsInWorld() as true.
    g_inWorld = true;
    UpdateRoofCut();

    SendLoginNotices(serial);
    ClearPropertyCaches();
}

void HandleLoginCompleteMessage(std::span<const uint8_t>) { EnterGame(); }

void HandleServerRedirectMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t address = reader.UInt32();
    const uint16_t port = reader.UInt16();
    const uint32_t key = reader.UInt32();
    // Stored before the redirect is requested, so that a connection made for it finds this key as
    // its seed. TakeSeedForConnect would replace a stored 0 by the local address.
    SetConnectionSeed(key);
    RequestServerRedirect(address, port);
}

void HandleIgrStatusMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    IgrReportRecord record;
    // The name comes from the session, not from the message.
    record.userName = GetSession().acctId.empty() ? "default" : GetSession().acctId;
    record.port = reader.UInt32();
    record.interval = reader.UInt32();
    // Fixed fields are read at their full width even if a NUL comes early, so the fields after
    // them stay aligned.
    record.roomId = Field(reader, 16);
    record.contextId = Field(reader, 36);
    record.serviceId = reader.UInt32();
    record.host = BoundedString(reader, 256);
    record.path = BoundedString(reader, 256);
    StoreIgrIdAndStart(record);
}

void RegisterLoginConfirmHandlers()
{
    RegisterMessageHandler(0x1B, HandleLoginConfirmMessage);
    RegisterMessageHandler(0x55, HandleLoginCompleteMessage);
    RegisterMessageHandler(0x8C, HandleServerRedirectMessage);
    RegisterMessageHandler(0xCE, HandleIgrStatusMessage);
}
