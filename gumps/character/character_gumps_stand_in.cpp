#include "gumps/character/character_gumps_stand_in.h"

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
