/*
 * The guild and quest log requests share one helper that builds an encoded command in a small
 * stack buffer and sends it if the build succeeds; the paperdoll goes out as a use request.
 */
#include "world/quick_actions.h"

#include <array>
#include <cstdint>

#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kGuildCommand = 40;
constexpr uint16_t kQuestLogCommand = 50;

void SendEncodedCommand(uint16_t command)
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 16> buffer {};
    if (BuildEncodedCommandMessage(buffer, player->GetSerial(), command, {}))
        SendGameMessage(buffer);
}

} // namespace

void OpenOwnPaperdoll()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    // Setting the top bit keeps the lower 31 bits of the serial: 0x00000123 goes out as
    // 0x80000123.
    SendUseRequest(player->GetSerial() | 0x80000000u);
}

void SendGuildButtonRequest() { SendEncodedCommand(kGuildCommand); }
void SendQuestLogButtonRequest() { SendEncodedCommand(kQuestLogCommand); }
