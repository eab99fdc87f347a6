#pragma once
// The party table: ten member slots (entry 0 the leader), the pending invitation, the loot and
// leader flags. The party messages (net/party_messages.h) fill it.

#include <array>
#include <cstdint>

class CPartyMembers {
public:
    static constexpr int kSlots = 10;
    struct Member {
        uint32_t serial = 0;
        std::array<char, 32> name {};
    };

    // True when one of the ten slots holds the serial (serial 0 matches an empty slot).
    bool Contains(uint32_t serial) const;
    // Empties the ten slots.
    void Clear();

    std::array<Member, kSlots> members {};
    uint32_t inviterSerial = 0;
    uint8_t invitationPending = 0;
    uint8_t canLoot = 0;
    uint8_t leader = 1;
};

CPartyMembers& GetPartyMembers();
