#include "world/party.h"

#include <array>

#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
std::array<CPartyMembers::Slot, CPartyMembers::kSlots> g_slots;
} // namespace

namespace CPartyMembers {

Slot* Slots() { return g_slots.data(); }

bool Contains(uint32_t serial)
{
    for (const Slot& slot : g_slots)
        if (slot.serial == serial)
            return true;
    return false;
}

void Clear() { g_slots.fill(Slot {}); }

} // namespace CPartyMembers

void OpenOwnPaperdoll()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 8> buffer {};
    if (BuildUseObjectMessage(buffer, player->GetSerial() | 0x80000000u))
        SendGameMessage(std::span<uint8_t>(buffer.data(), 5));
}
