#include "housing/house_customization_stand_in.h"

#include "app/hook_trace.h"

namespace {
CHouseCustomizationGump* g_open = nullptr;
bool g_designActive = false;
} // namespace

CHouseCustomizationGump::CHouseCustomizationGump() { g_open = this; }

CHouseCustomizationGump::~CHouseCustomizationGump()
{
    if (g_open == this)
        g_open = nullptr;
}

CHouseCustomizationGump* GetHouseCustomizationGump() { return g_open; }

bool CHouseDesigner::IsActive() { return g_designActive; }
void CHouseDesigner::HideItemsAbovePlayer() { TraceHook("CHouseDesigner::HideItemsAbovePlayer"); }
void CHouseDesigner::SetActiveForTest(bool active) { g_designActive = active; }
