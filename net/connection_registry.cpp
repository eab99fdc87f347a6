#include "net/connection_registry.h"

#include <algorithm>
#include <utility>

#include <poll.h>
#include <time.h>

#include "app/utilities.h"
#include "net/game_connection.h"
#include "net/message_builders.h"

namespace {

// The primary connection's retry counter of the loss report: the first report and every 13th
// after it close the primary connection outside the world.
constexpr int kLossRetryPeriod = 13;
constexpr uint32_t kLossPauseMs = 76;
// A keep-alive goes out once more than this many seconds have passed.
constexpr uint32_t kKeepAliveSeconds = 60;
constexpr int kPollTimeoutMs = 1;

struct CRegistry {
    CGameConnection* primary = nullptr;
    std::vector<std::unique_ptr<CShardLink>> links;
    CShardLink* current = nullptr;
    std::vector<CGameConnection*> deletions;
    uint32_t lastPingSecond = 0;
    bool lossNotice = false;
    int lossRetryCounter = 0;
    CNetworkServices services;

    // The pump's per-pass lists, kept so a pass allocates nothing once they have grown.
    struct Polled {
        CShardLink* link;
        CGameConnection* connection;
    };
    std::vector<Polled> polled;
    std::vector<pollfd> pollFds;
};

CRegistry& Registry()
{
    static CRegistry registry;
    return registry;
}

void RealSleep(uint32_t milliseconds)
{
    timespec pause { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L };
    while (nanosleep(&pause, &pause) != 0) { }
}

bool LinkExists(const CShardLink* link)
{
    for (const auto& l : Registry().links)
        if (l.get() == link)
            return true;
    return false;
}

// Deletes a connection now; nothing may be running inside it. Links that still point at it
// forget it, so none is left holding a freed connection.
void DeleteConnection(CGameConnection* connection)
{
    CRegistry& r = Registry();
    for (auto& link : r.links)
        if (link->connection == connection)
            link->connection = nullptr;
    if (r.primary == connection)
        r.primary = nullptr;
    connection->DestroyAndDelete(1);
}

void RunDeletions()
{
    CRegistry& r = Registry();
    // Swapped out first: a destructor must not see a list it could change.
    std::vector<CGameConnection*> pending;
    pending.swap(r.deletions);
    for (CGameConnection* connection : pending)
        DeleteConnection(connection);
    pending.clear();
    if (r.deletions.empty())
        r.deletions.swap(pending); // keep the capacity
}

} // namespace

CNetworkServices SetNetworkServices(CNetworkServices services)
{
    return std::exchange(Registry().services, std::move(services));
}

const CNetworkServices& GetNetworkServices() { return Registry().services; }

CGameConnection* CurrentGameConnection() { return Registry().primary; }

CGameConnection* CreateGameConnection()
{
    CRegistry& r = Registry();
    if (r.primary)
        ScheduleConnectionDelete(r.primary);
    r.primary = new CGameConnection();
    return r.primary;
}

void SetPrimaryGameConnection(CGameConnection* connection)
{
    CRegistry& r = Registry();
    if (r.primary == connection)
        return;
    if (r.primary && !FindShardLinkByConnection(r.primary))
        ScheduleConnectionDelete(r.primary);
    r.primary = connection;
}

CGameConnection* EnsureGameConnection() { return Registry().primary ? Registry().primary : CreateGameConnection(); }

bool HasOpenGameConnection() { return Registry().primary && Registry().primary->IsOpen(); }

bool IsGameConnectionOpen() { return HasOpenGameConnection(); }

void CloseGameConnection()
{
    if (HasOpenGameConnection())
        Registry().primary->Close();
}

int ConnectGameConnection(uint32_t address, uint16_t port)
{
    return Registry().primary ? Registry().primary->Connect(address, port) : 0;
}

void SetGameServerMode(bool value)
{
    if (Registry().primary)
        Registry().primary->SetGameServerFlag(value);
}

void SetGamePhase(bool value)
{
    if (Registry().primary)
        Registry().primary->SetGamePhase(value);
}

const std::vector<std::unique_ptr<CShardLink>>& GetShardLinks() { return Registry().links; }

CShardLink* AddShardLink(std::unique_ptr<CShardLink> link)
{
    Registry().links.push_back(std::move(link));
    return Registry().links.back().get();
}

void DestroyShardLink(CShardLink* link)
{
    CRegistry& r = Registry();
    if (!link)
        return;
    std::unique_ptr<CShardLink> owned;
    for (auto it = r.links.begin(); it != r.links.end();) {
        if (it->get() == link) {
            if (!owned)
                owned = std::move(*it);
            it = r.links.erase(it);
        } else {
            ++it;
        }
    }
    if (!owned)
        return;
    if (owned->connection) {
        owned->connection->Close();
        ScheduleConnectionDelete(owned->connection);
    }
    if (r.current == link)
        r.current = nullptr;
}

CShardLink* GetCurrentShardLink() { return Registry().current; }

void SetCurrentShardLink(CShardLink* link) { Registry().current = link; }

CShardLink* FindShardLinkByConnection(const CGameConnection* connection)
{
    if (!connection)
        return nullptr;
    for (const auto& link : Registry().links)
        if (link->connection == connection)
            return link.get();
    return nullptr;
}

void RequestServerRedirect(uint32_t address, uint16_t port)
{
    CShardLink* link = Registry().current;
    if (!link)
        return;
    link->redirectPending = true;
    link->redirectAddress = address;
    link->redirectPort = port;
}

bool RedirectKeepsConnection(const CGameConnection& connection, uint32_t address, uint16_t port)
{
    return connection.IsOpen() && connection.PeerPort() == port && address == GetLocalIPv4Address();
}

void ScheduleConnectionDelete(CGameConnection* connection)
{
    if (connection && !IsConnectionScheduledForDelete(connection))
        Registry().deletions.push_back(connection);
}

bool IsConnectionScheduledForDelete(const CGameConnection* connection)
{
    const auto& d = Registry().deletions;
    return std::find(d.begin(), d.end(), connection) != d.end();
}

void SetConnectionLossNotice(bool on) { Registry().lossNotice = on; }

bool ConnectionLossNotice() { return Registry().lossNotice; }

void PumpNetwork()
{
    CRegistry& r = Registry();
    RunDeletions();
    if (!r.primary)
        CreateGameConnection();

    r.polled.clear();
    r.pollFds.clear();
    for (size_t i = 0; i < r.links.size(); ++i) {
        CShardLink* link = r.links[i].get();
        r.current = link;
        if (link->closeRequested && link->connection)
            link->connection->Close();
        if (link->redirectPending) {
            link->redirectPending = false;
            // A redirect belongs to the connection it came on. One the client has closed or deleted
            // since (the player left for the login screen and may be logging in again) is not
            // followed: it would take over the connection of that new login. A peer that ended its
            // side after a redirect elsewhere leaves the connection open, and the redirect is followed.
            const bool cameOnOpenConnection = link->connection && link->connection->IsOpen();
            if (cameOnOpenConnection && r.services.connectToGameServer)
                r.services.connectToGameServer(link->redirectAddress, link->redirectPort);
            // The connect step may have replaced or removed links; what was gathered still polls.
            if (i >= r.links.size() || r.links[i].get() != link)
                break;
        }
        CGameConnection* connection = link->connection;
        if (!connection)
            continue;
        if (!connection->IsOpen()) {
            if (!IsQuittingFlagSet())
                connection->OnConnectionLost();
            break;
        }
        short events = 0;
        // A connection whose peer has ended its side is not read again: it would report the
        // end of the stream on every pass.
        if (connection->WantsToReceive())
            events |= POLLIN;
        if (connection->HasPendingOutput())
            events |= POLLOUT;
        r.polled.push_back({ link, connection });
        r.pollFds.push_back(pollfd { connection->Handle(), events, 0 });
    }

    if (!r.pollFds.empty() && ::poll(r.pollFds.data(), r.pollFds.size(), kPollTimeoutMs) > 0) {
        for (size_t i = 0; i < r.polled.size(); ++i) {
            const short ready = r.pollFds[i].revents;
            if (!ready)
                continue;
            CShardLink* link = r.polled[i].link;
            CGameConnection* connection = r.polled[i].connection;
            // An earlier link's handlers may have removed this link or closed its connection.
            // Connections are only deleted at the start of a pass, so the pointer is still valid.
            if (!LinkExists(link) || link->connection != connection || !connection->IsOpen())
                continue;
            r.current = link;
            if (ready & (POLLERR | POLLNVAL)) {
                if (!connection->OnSocketError())
                    continue;
            }
            if (ready & POLLOUT) {
                // After a send the read waits for the next pass.
                if (!connection->Send())
                    continue;
            }
            if ((ready & (POLLIN | POLLHUP)) && connection->WantsToReceive())
                connection->Receive();
        }
    }

    r.current = nullptr;
    if (r.services.pollGmChat)
        r.services.pollGmChat();
}

void SendKeepAlivePing()
{
    CRegistry& r = Registry();
    const uint32_t now = GetFrameSeconds();
    const bool inWorld = r.services.isInWorld && r.services.isInWorld();
    if (!inWorld && !(r.primary && r.primary->GamePhase())) {
        r.lastPingSecond = now;
        return;
    }
    if (now - r.lastPingSecond <= kKeepAliveSeconds)
        return;
    r.lastPingSecond = now;
    if (!r.primary)
        return;
    std::array<uint8_t, 2> ping {};
    if (BuildPingMessage(ping, 0))
        r.primary->QueueMessage(ping);
}

bool CGameConnection::FollowsRedirectAfterPeerClose() const
{
    const CShardLink* link = FindShardLinkByConnection(this);
    return link && link->redirectPending && !RedirectKeepsConnection(*this, link->redirectAddress, link->redirectPort);
}

void CGameConnection::OnConnectionLost()
{
    CRegistry& r = Registry();
    // The link of this connection: the current link when it is this connection's, otherwise the
    // link that holds it. A loss reported outside the pump (a failed send while a login step
    // runs) must not tear down whichever link happened to be current.
    CShardLink* link = r.current;
    if (!link || link->connection != this)
        link = FindShardLinkByConnection(this);
    const bool hadLink = link != nullptr;
    if (link) {
        DestroyShardLink(link);
        r.current = nullptr;
    }
    if (this != r.primary)
        return;
    if (hadLink && !r.links.empty()) {
        if (r.services.clearWorldExceptPlayer)
            r.services.clearWorldExceptPlayer();
        if (r.services.switchToShardLink)
            r.services.switchToShardLink(*r.links.front());
        return;
    }
    if (!r.lossNotice)
        return;
    if (r.services.showConnectionLostBox)
        r.services.showConnectionLostBox();
    if (--r.lossRetryCounter <= 0) {
        r.lossRetryCounter = kLossRetryPeriod;
        if (!(r.services.isInGame && r.services.isInGame()) && r.primary && r.primary->IsOpen())
            r.primary->Close();
    }
    if (r.services.redrawFrame)
        r.services.redrawFrame();
    if (r.services.sleep)
        r.services.sleep(kLossPauseMs);
    else
        RealSleep(kLossPauseMs);
}

void DestroyAllConnections()
{
    RunDeletions();
    DestroyGameConnectionAtExit();
}

void DestroyGameConnectionAtExit()
{
    CRegistry& r = Registry();
    if (!r.primary)
        return;
    CGameConnection* primary = r.primary;
    if (primary->IsOpen())
        primary->Close();
    // Scheduled or not, it goes now; a later pass must not delete it again.
    std::erase(r.deletions, primary);
    DeleteConnection(primary);
}

void ResetConnectionRegistryForTests()
{
    CRegistry& r = Registry();
    for (auto& link : r.links)
        if (link->connection && link->connection != r.primary)
            ScheduleConnectionDelete(link->connection);
    r.links.clear();
    r.current = nullptr;
    DestroyAllConnections();
    r.lastPingSecond = 0;
    r.lossNotice = false;
    r.lossRetryCounter = 0;
    r.services = CNetworkServices {};
}
