#pragma once
// The login and server-switch steps: the login server choice and its connection attempts, the
// account login, the connection to the game server a redirect names, the play and create requests
// with their client block, and entering the world once the server says the login is complete.

#include <cstdint>
#include <functional>
#include <string_view>

#include "net/message_builders.h"

// Set by EnterGame once the player is in the game; cleared on the way back to the login screen.
bool IsInGame();
void SetInGameFlag(bool inGame);

// Sets the address and port of the next connection from EditServer or the login-server list (the
// backup list when asked). Sets the quitting flag when no login server is known. False when no
// address was chosen (no login server, or a host entry that does not resolve: address and port
// are then 0).
bool ResolveLoginServerAddress(bool useBackupList);
// The address and port chosen for the next connection (host order).
uint32_t GetNextConnectAddress();
uint16_t GetNextConnectPort();
// The current index into the main login-server list; -1 before any login server is known.
int GetLoginServerIndex();

// Connects to a login server: a random entry first, then the following ones in turn (n + 1
// attempts in all). False when every attempt failed.
bool ConnectToLoginServer();
// The account login itself (0x80, or 0xCF in an internet game room) is sent by app/igr_reporting.h.

// Shows the "Verifying Account..." wait box (owned by waitOwner, else the account login panel) and
// sends the account login. The result of the send.
class CGump;
bool LoginToAccount(std::string_view name, std::string_view password, uint8_t flag, CGump* waitOwner = nullptr);
// Follows a redirect (called by the network pump for a pending redirect on the current link).
void ConnectToGameServer(uint32_t address, uint16_t port);
// The two character requests.
void PlayCharacter(std::string_view name, int slot);
void CreateCharacter();
// Enters the world once the server has confirmed the login.
void EnterGame();

// The 30-byte block of the play and create requests: map-files mask at 5 and 6, the server-config
// flag at 9, ClientLogin big-endian at 10, the profession (create only) at 14.
ClientBlock BuildClientBlock(uint16_t mapFilesMask, uint8_t serverConfigFlag, uint32_t clientLogin, uint8_t profession);

// The wait box of the login steps (at most one): a message box owned by a login window.
class CWaitingGump;
CWaitingGump* CurrentWaitBox();
void DeleteLoginWaitBox();
// A dying box's share: the slot forgets it when it holds it.
void ForgetLoginWaitBox(const CWaitingGump* box);
// Deletes any wait box and shows a new one; without okShown its button is hidden.
CWaitingGump* ShowLoginWaitBox(const char* text, class CGump* owner, bool okShown);
// The lost-connection notice: "Connection lost" in the current-box slot, in place of any wait box
// there (which would wait for good), unless the notice itself holds it, so that however often the
// loss is reported the player sees one box.
void ShowConnectionLostBox();

// The login-server connect attempts in order (address, port) for tests; an empty function stops.
using ConnectAttemptObserver = std::function<void(uint32_t address, uint16_t port, bool connected)>;
void SetConnectAttemptObserver(ConnectAttemptObserver observer);
// The game server connect timeout; tests shorten it.
void SetGameConnectTimeoutForTest(uint32_t milliseconds);

// Fills the login steps' entries of the network services (the redirect's game-server connect and
// the in-game flag).
struct CNetworkServices;
void AddLoginStepServices(CNetworkServices& services);

// Test support: every value of these steps back to its start.
void ResetLoginStepsForTest();
