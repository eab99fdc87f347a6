#pragma once
// The messages that finish the login: the redirect to the game server (0x8C), the confirmation of
// the character's login (0x1B) with the client's own notices, the notice that the world may be
// entered (0x55) and the internet-game-room session notice (0xCE). Also the in-world flag.

#include <cstdint>
#include <span>

// Set by the login confirmation (and the server change); lets the keep-alive ping, desktop saving
// and property requests run.
bool IsInWorld();
void SetInWorldFlag(bool inWorld);

void HandleLoginConfirmMessage(std::span<const uint8_t> message); // 0x1B
void HandleLoginCompleteMessage(std::span<const uint8_t> message); // 0x55
void HandleServerRedirectMessage(std::span<const uint8_t> message); // 0x8C
void HandleIgrStatusMessage(std::span<const uint8_t> message); // 0xCE

// Registers the four handlers with the dispatcher.
void RegisterLoginConfirmHandlers();
