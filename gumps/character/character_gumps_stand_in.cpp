/*
 * Finds a target gump by its serial, walking the top-level list from its head, so one nested
 * inside another gump is not found.
 */
#include "gumps/character/character_gumps_stand_in.h"

#include <algorithm>
#include <array>

#include "gump/gump_manager.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/object_updates.h"
#include "world/world_objects.h"

CGump* FindTargetGumpBySerial(uint32_t serial)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsTargetGump() && gump->ownerSerial == serial)
            return gump;
    return nullptr;
}
