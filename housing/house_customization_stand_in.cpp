#include "housing/house_customization_stand_in.h"

namespace {
CHouseCustomizationGump* g_open = nullptr;
}

CHouseCustomizationGump::CHouseCustomizationGump() { g_open = this; }

CHouseCustomizationGump::~CHouseCustomizationGump()
{
    if (g_open == this)
        g_open = nullptr;
}

CHouseCustomizationGump* GetHouseCustomizationGump() { return g_open; }
