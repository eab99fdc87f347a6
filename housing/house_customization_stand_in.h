#pragma once
// The least of the house designer that the session, walking and the world draw use before it is
// built: its tool window, the reset to the no-tool state, whether design mode is on and what the
// draw asks of it. The house designer replaces this file with the same names.

#include "gump/gump.h"

class CWorldObject;

class CHouseCustomizationGump final : public CGump {
public:
    CHouseCustomizationGump();
    ~CHouseCustomizationGump() override;
    // Puts the house designer back to its no-tool state.
    void ResetTool() { toolMode = -1; }
    // Draws the tool window again.
    void Redraw() { ++redrawCount; }

    int toolMode = -1;
    int redrawCount = 0;
};

// The designer's tool window while it is open, else null.
CHouseCustomizationGump* GetHouseCustomizationGump();

namespace CHouseDesigner {
// True while design mode is on (the player stands in the house being designed).
bool IsActive();
// After a step in design mode: hides the designed items above the player's floor again.
void HideItemsAbovePlayer();
// Test support: design mode on or off.
void SetActiveForTest(bool active);
// While designing, the colour code of a house component at the object's place, else -1.
int GetComponentCode(const CWorldObject* object);
// While designing, true for a non-component object more than 5 z above the player.
bool ShouldHideObject(const CWorldObject* object);
// The roof pieces cut 6 (not 3) below the roof cut while designing.
bool HasLoweredRoofOffset(int graphic);
} // namespace CHouseDesigner
