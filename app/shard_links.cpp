#include "app/shard_links.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/igr_reporting.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/report.h"
#include "app/session.h"
#include "comms/outgoing_speech.h"
#include "comms/system_messages.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "platform/path_resolve.h"
#include "world/movement/walk_queue.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

ShardLinksMenuHook g_menuHook;

// The link whose connection is the primary game connection; null when none.
CShardLink* FindPrimaryLink()
{
    CGameConnection* primary = CurrentGameConnection();
    return primary ? FindShardLinkByConnection(primary) : nullptr;
}

// The link whose open connection uses the socket; null when none.
CShardLink* FindLinkBySocket(int socket)
{
    if (socket == -1)
        return nullptr;
    for (const auto& link : GetShardLinks())
        if (link->connection && link->connection->IsOpen() && link->connection->Handle() == socket)
            return link.get();
    return nullptr;
}

// Leaves the current link for another: its state is parked first, so that a switch back puts the
// player where it was rather than where the link last recorded it.
void SwitchFromCurrentLink(CShardLink& link)
{
    SaveStateToCurrentShardLink();
    ClearWorldExceptPlayer();
    SwitchToShardLink(link);
}

} // namespace

void SetShardLinksMenuHook(ShardLinksMenuHook hook) { g_menuHook = std::move(hook); }

bool HasShardLinksMenuHook() { return static_cast<bool>(g_menuHook); }

void SaveStateToCurrentShardLink()
{
    CShardLink* link = FindPrimaryLink();
    if (!link)
        return;
    if (const CPlayerMobile* player = GetPlayer()) {
        link->x = player->m_x;
        link->y = player->m_y;
        link->z = player->m_z;
        link->direction = player->m_direction;
        link->updateRange = static_cast<uint8_t>(player->GetUpdateRange());
        std::copy(std::begin(player->m_walkKeys), std::end(player->m_walkKeys), link->walkKeys.begin());
    }
    link->facet = static_cast<uint16_t>(GetCurrentFacet());
    link->season = static_cast<uint32_t>(GetSeason());
}

int ShowShardLinksMenu(bool disableCurrent)
{
    CGameConnection* primary = CurrentGameConnection();
    const bool primaryReady = primary && primary->ShardReadyFlag();
    std::vector<ShardLinkMenuItem> items;
    for (const auto& link : GetShardLinks()) {
        ShardLinkMenuItem item;
        // The login link has no shard name of its own: it shows the shard the player chose.
        item.text = link->name.empty() && link->connection == primary ? GetSession().shardName : link->name;
        item.id = link->connection ? link->connection->Handle() : -1;
        if (primary && link->connection == primary) {
            SaveStateToCurrentShardLink();
            item.enabled = !disableCurrent;
        }
        // While the primary connection is not ready every link waits. A link whose own login has
        // not completed cannot be switched to either: its shard has not placed the player yet.
        const bool ready = primaryReady && link->connection && link->connection->ShardReadyFlag();
        if (!ready) {
            item.text += " (connecting)";
            item.enabled = false;
        }
        if (item.id == -1)
            item.enabled = false;
        items.push_back(std::move(item));
    }
    if (!g_menuHook)
        return 0;
    const int chosen = g_menuHook(items);
    // Only an item that could be chosen counts; anything else is a dismissed menu.
    for (const ShardLinkMenuItem& item : items)
        if (item.enabled && item.id == chosen && chosen != 0)
            return chosen;
    return 0;
}

int SelectShardLinkBySocket(int socket)
{
    if (socket == -1) {
        socket = ShowShardLinksMenu(true);
        if (socket == 0)
            return 0;
    }
    CShardLink* link = FindLinkBySocket(socket);
    if (link && link->connection != CurrentGameConnection())
        SwitchFromCurrentLink(*link);
    return socket;
}

void ChooseShardLinkToClose()
{
    const int socket = ShowShardLinksMenu(false);
    if (socket == 0)
        return;
    if (CShardLink* link = FindLinkBySocket(socket))
        link->closeRequested = true;
}

void ClearWorldExceptPlayer()
{
    if (CPlayerMobile* player = GetPlayer()) {
        for (int layer = 0; layer <= kMountLayer; ++layer)
            if (CDynamicItem* worn = player->m_layers[layer])
                worn->Destroy();
        player->ResetUpdateRange();
    }
    DestroyPlacedObjectsExceptPlayer();
    ResetMapBlockWindow();
    ResetWalkState();
    ResetUpdateRange();
}

void SwitchToShardLink(CShardLink& link)
{
    ShowSystemMessage(0, 3, "Switching server!");
    if (link.connection)
        SetPrimaryGameConnection(link.connection);

    SessionState& session = GetSession();
    session.playerSerial = link.playerSerial;
    if (CPlayerMobile* player = GetPlayer()) {
        player->SetSerial(link.playerSerial);
        player->SetUpdateRange(link.updateRange);
        std::copy(link.walkKeys.begin(), link.walkKeys.end(), std::begin(player->m_walkKeys));
    }
    SetSeason(static_cast<int>(link.season));
    session.facet = static_cast<uint8_t>(link.facet);
    SetCurrentFacet(link.facet);

    char text[64];
    const int length = std::snprintf(text, sizeof text, "=tp (%d %d %d)", link.x, link.y, link.z);
    SendSpeechMessageA(text, length, 0);

    const std::string title = session.acctId + " (" + link.name + ")";
    SetMainWindowTitle(title.c_str());
}

void ConnectToShardByName(std::string_view name, int32_t menuId)
{
    for (const auto& existing : GetShardLinks()) {
        if (!platform::EqualsNoCase(existing->name, name))
            continue;
        ShowSystemMessage(0, 3, "You are already connected to that shard!");
        if (menuId == -1)
            return;
        existing->menuId = menuId;
        int socket = existing->connection ? existing->connection->Handle() : -1;
        if (socket == -1 && (socket = ShowShardLinksMenu(true)) == 0)
            return;
        CShardLink* chosen = FindLinkBySocket(socket);
        if (chosen && chosen->connection != CurrentGameConnection())
            SwitchFromCurrentLink(*chosen);
        return;
    }

    const uint32_t address = GetNextConnectAddress();
    const uint16_t port = GetNextConnectPort();
    if (address == 0) {
        ReportError("No login server address is known; %.*s is not joined", static_cast<int>(name.size()), name.data());
        return;
    }
    auto link = std::make_unique<CShardLink>();
    link->name = std::string(name);
    link->updateRange = 18;
    link->playerSerial = 0xFFFFFFFFu; // not known until the shard confirms the login
    link->menuId = menuId;
    auto* connection = new CGameConnection;
    connection->SetSeveralShardsFlag(true);
    connection->SetShardReadyFlag(false);
    connection->SetGamePhase(false);
    link->connection = connection;
    // A connection that fails stays closed; the pump then drops the link.
    if (connection->Connect(address, port) != 1)
        ReportError("Could not reach the login server for %.*s", static_cast<int>(name.size()), name.data());
    AddShardLink(std::move(link));
    // The shard list this login brings picks the shard by the link's name.
    const SessionState& session = GetSession();
    SendAccountLoginMessage(*connection, session.acctId, session.acctPassword, session.nextLoginKey);
}

void ConnectToShardByNameDefault(std::string_view name) { ConnectToShardByName(name, -1); }

void AddShardLinkServices(CNetworkServices& services)
{
    services.clearWorldExceptPlayer = ClearWorldExceptPlayer;
    services.switchToShardLink = SwitchToShardLink;
}
