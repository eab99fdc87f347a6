#pragma once
// The party: ten member slots (serial and name) and the player's own paperdoll request.

#include <cstdint>
#include <string>

namespace CPartyMembers {
inline constexpr int kSlots = 10;
struct Slot {
    uint32_t serial = 0;
    std::u16string name;
};
Slot* Slots();
// True when a slot holds the serial (0 matches an empty slot).
bool Contains(uint32_t serial);
// Empties the ten slots.
void Clear();
} // namespace CPartyMembers

// The use request for the player's own serial with bit 0x80000000: the server opens the paperdoll.
void OpenOwnPaperdoll();
