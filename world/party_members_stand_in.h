#pragma once
// The least of the party table that the status bars and the status message use before the party
// is built: ten member slots, empty until the party messages fill them. The party part replaces
// this file with the same names.

#include <cstdint>

struct CPartyMember {
    uint32_t serial = 0;
    char name[32] = {};
};

class CPartyMembers {
public:
    static constexpr int kSlots = 10;
    // True when one of the slots holds the serial; serial 0 (an empty slot) is no member here.
    static bool Contains(uint32_t serial);
    // The slot holding the serial, or null.
    static CPartyMember* Find(uint32_t serial);
    static void Clear();
    static CPartyMember members[kSlots];
};
