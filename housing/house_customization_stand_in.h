#pragma once
// The least of the house designer that the session and walking use before it is built: its tool
// window, the reset to the no-tool state and whether design mode is on. The house designer replaces this file with the
// same names.

#include "gump/gump.h"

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
} // namespace CHouseDesigner
