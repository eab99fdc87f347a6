#pragma once
// The least of the character windows that war mode and the gump factory use before they are
// built: the target gumps of the target lists and the world view gump with the object under the
// pointer. The character windows replace this file with the same names;
// the world view itself is world_view_gump.h.

#include <cstdint>

#include "gump/gump.h"
#include "gumps/character/world_view_gump.h"

class CWorldObject;

// A target gump (a mobile kept by the target lists): its serial, its kind (1 the current target, 2
// the last attacker, set by its creator) and the hits it shows.
class CTargetGump final : public CGump {
public:
    explicit CTargetGump(uint32_t mobileSerial) { ownerSerial = mobileSerial; }
    bool IsTargetGump() const override { return true; }
    int kind = 0;
    uint16_t hits = 0;
    uint16_t hitsMax = 0;
};

// The first top-level target gump of the serial, or null.
CGump* FindTargetGumpBySerial(uint32_t serial);
