#include "gumps/character/character_gumps_stand_in.h"

#include <algorithm>
#include <array>

#include "gump/gump_manager.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/object_updates.h"
#include "world/world_objects.h"

void EndItemPropertiesHover() { }

CGump* FindTargetGumpBySerial(uint32_t serial)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsTargetGump() && gump->ownerSerial == serial)
            return gump;
    return nullptr;
}

bool CContainerGump::DropItemAt(int px, int py, int w, int h)
{
    const auto* container = dynamic_cast<const CDynamicItem*>(ownerObject);
    if (!container)
        return false;
    const int left = std::max(0, std::min(px - w / 2, width - w));
    const int top = std::max(0, std::min(py - h / 2, height - h));
    std::array<uint8_t, 14> b {};
    if (BuildDropItemMessage(b, GetDragRecord().serial, static_cast<uint16_t>(left), static_cast<uint16_t>(top), 0,
            container->GetSerial()))
        SendGameMessage(b);
    return true;
}
