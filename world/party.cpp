#include "world/party.h"

#include <array>

#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

bool CPartyMembers::Contains(uint32_t serial) const
{
    for (const Member& m : members)
        if (m.serial == serial)
            return true;
    return false;
}

void CPartyMembers::Clear() { members = {}; }

CPartyMembers& GetPartyMembers()
{
    static CPartyMembers party;
    return party;
}

void OpenOwnPaperdoll()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 8> buffer {};
    if (BuildUseObjectMessage(buffer, player->GetSerial() | 0x80000000u))
        SendGameMessage(std::span<uint8_t>(buffer.data(), 5));
}
