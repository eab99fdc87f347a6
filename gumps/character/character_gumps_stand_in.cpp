#include "gumps/character/character_gumps_stand_in.h"

#include "gump/gump_manager.h"

namespace {
CMapGump* g_worldView = nullptr;
} // namespace

CMapGump* GetWorldViewGump() { return g_worldView; }
void SetWorldViewGump(CMapGump* gump) { g_worldView = gump; }

CMapGump::~CMapGump()
{
    if (g_worldView == this)
        g_worldView = nullptr;
}

void EndItemPropertiesHover() { }

CGump* FindTargetGumpBySerial(uint32_t serial)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsTargetGump() && gump->ownerSerial == serial)
            return gump;
    return nullptr;
}
