#pragma once
// The client's connections: the primary game connection, the server links with the current link,
// deferred deletion, the network pump, redirects, the keep-alive and the handling of a lost
// connection.
//
// A connection is never deleted inside one of its own operations: it is closed and scheduled,
// and the next PumpNetwork deletes it before it touches any link. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CGameConnection;

// One server the client is attached to.
struct CShardLink {
    std::string name; // the shard's name for the title and journal; empty for the login-server link
    CGameConnection* connection = nullptr; // deleted through the deletion list, never by the link
    std::array<char, 32> characterName {}; // NUL-ended
    uint32_t playerSerial = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t facet = 0;
    uint32_t season = 0;
    uint8_t direction = 0;
    uint32_t playerWord = 0;
    uint32_t region = 0;
    std::array<uint32_t, 5> walkKeys {};
    uint8_t updateRange = 18;
    std::set<uint32_t> markedSerials;
    bool closeRequested = false;
    int32_t menuId = -1;
    bool redirectPending = false;
    uint32_t redirectAddress = 0; // host order
    uint16_t redirectPort = 0;
};

// What the pump and the loss handling call in other parts of the client. Start-up installs them;
// an unset entry does nothing (answers false).
struct CNetworkServices {
    // The game-server connect step of the login (run for a pending redirect).
    std::function<void(uint32_t address, uint16_t port)> connectToGameServer;
    std::function<void()> clearWorldExceptPlayer;
    std::function<void(CShardLink& link)> switchToShardLink;
    // The in-world flag (set by the login confirmation and the server change).
    std::function<bool()> isInWorld;
    // The in-game flag of the login steps.
    std::function<bool()> isInGame;
    // Shows "Connection lost" in the current-message-box slot (deleting a drag gump first and
    // replacing a wait box there) unless the notice already holds it.
    std::function<void()> showConnectionLostBox;
    std::function<void()> redrawFrame;
    // The pause after a loss report; the default sleeps for real.
    std::function<void(uint32_t milliseconds)> sleep;
    // The GM chat socket's poll, once per pump pass.
    std::function<void()> pollGmChat;
};
// Replaces the services; returns the previous set.
CNetworkServices SetNetworkServices(CNetworkServices services);
const CNetworkServices& GetNetworkServices();

// The primary connection: the one SendGameMessage uses; null when there is none.
CGameConnection* CurrentGameConnection();
// Allocates a connection (not connected) and makes it the primary one; an existing primary
// connection is scheduled for deletion first.
CGameConnection* CreateGameConnection();
// Makes a link's connection the primary one; the old primary is scheduled for deletion unless a
// link still holds it.
void SetPrimaryGameConnection(CGameConnection* connection);
// Creates a primary connection only when there is none.
CGameConnection* EnsureGameConnection();
// True when the primary connection exists and is open.
bool HasOpenGameConnection();
bool IsGameConnectionOpen();
// Closes the primary connection when it exists and is open.
void CloseGameConnection();
// Connect on the primary connection; 0 when there is none.
int ConnectGameConnection(uint32_t address, uint16_t port);
void SetGameServerMode(bool value);
void SetGamePhase(bool value);

// The server links in the order they were added, and the link being serviced.
const std::vector<std::unique_ptr<CShardLink>>& GetShardLinks();
CShardLink* AddShardLink(std::unique_ptr<CShardLink> link);
// Removes and destroys a link (its connection is closed and scheduled for deletion).
void DestroyShardLink(CShardLink* link);
CShardLink* GetCurrentShardLink();
void SetCurrentShardLink(CShardLink* link);
// The first link whose connection is this one; null when none.
CShardLink* FindShardLinkByConnection(const CGameConnection* connection);

// Records a redirect on the current link for the next pump pass; dropped without a current link.
void RequestServerRedirect(uint32_t address, uint16_t port);
// True when a redirect to the address and port names the very server the connection is attached
// to (this computer's address and the connection's peer port): the game login then goes on over
// that connection instead of a new one.
bool RedirectKeepsConnection(const CGameConnection& connection, uint32_t address, uint16_t port);
// Adds the connection to the deletion list unless it is already there.
void ScheduleConnectionDelete(CGameConnection* connection);
bool IsConnectionScheduledForDelete(const CGameConnection* connection);

// One pass: deletions, a primary connection when missing, link requests, one poll of at most
// 1 ms over every open link, then each ready link's error, send and receive operations.
void PumpNetwork();
// Sends the keep-alive ping once 61 seconds or more have passed (frame clock) while logged in.
void SendKeepAlivePing();

// Set while losing the last connection should be reported to the player.
void SetConnectionLossNotice(bool on);
bool ConnectionLossNotice();

// Shut-down: deletes every scheduled connection, then closes and deletes the primary one.
void DestroyAllConnections();
// The start-up teardown: closes and deletes the primary connection.
void DestroyGameConnectionAtExit();
// Tests: drops every link, connection and counter, as after start-up.
void ResetConnectionRegistryForTests();
