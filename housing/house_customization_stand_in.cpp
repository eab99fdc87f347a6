/*
 * Keeps two file-wide values, the window that is open and the design-mode switch, and answers the
 * remaining questions with fixed results or a trace call. Constructing a window registers it;
 * design mode is switched separately.
 */
#include "housing/house_customization_stand_in.h"

#include "app/hook_trace.h"

namespace {
CHouseCustomizationGump* g_open = nullptr;
bool g_designActive = false;
} // namespace

CHouseCustomizationGump::CHouseCustomizationGump() { g_open = this; }

CHouseCustomizationGump::~CHouseCustomizationGump()
{
    // A newer window may have taken the pointer already, so the old one's end must not clear it.
    if (g_open == this)
        g_open = nullptr;
}

CHouseCustomizationGump* GetHouseCustomizationGump() { return g_open; }

bool CHouseDesigner::IsActive() { return g_designActive; }
void CHouseDesigner::HideItemsAbovePlayer() { TraceHook("CHouseDesigner::HideItemsAbovePlayer"); }
void CHouseDesigner::SetActiveForTest(bool active) { g_designActive = active; }

int CHouseDesigner::GetComponentCode(const CWorldObject* /*object*/) { return -1; }

bool CHouseDesigner::ShouldHideObject(const CWorldObject* /*object*/) { return false; }

bool CHouseDesigner::HasLoweredRoofOffset(int graphic)
{
    switch (graphic) {
    case 1436:
    case 1454:
    case 1466:
    case 1481:
    case 1527:
    case 9953:
    case 9983:
    case 10425:
    case 10447:
        return true;
    default:
        return false;
    }
}
