#include "world/quick_actions.h"

#include <array>
#include <cstdint>

#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

void SendPlayerCommand(uint16_t command)
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 16> buffer {};
    if (BuildEncodedCommandMessage(buffer, player->GetSerial(), command, {}))
        SendGameMessage(buffer);
}

} // namespace

void SendGuildButtonRequest() { SendPlayerCommand(40); }

void SendQuestLogButtonRequest() { SendPlayerCommand(50); }
