#pragma once
// The connection to a login or game server: a stream connection whose messages go to the
// dispatcher and whose loss the connection registry handles.

#include <span>

#include "net/stream_connection.h"

class CGameConnection : public CStreamConnection {
public:
    CGameConnection() = default;

    // Switches to another server link, or tells the player the connection is lost
    // (connection_registry.cpp).
    void OnConnectionLost() override;
    // PacketManager::HandlePacket (packet_manager.cpp).
    void HandlePacket(std::span<uint8_t> message) override;

protected:
    // A redirect to another server waits on this connection's link (connection_registry.cpp).
    bool FollowsRedirectAfterPeerClose() const override;
};
