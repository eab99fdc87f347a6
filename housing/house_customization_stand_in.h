#pragma once
// The least of the house designer that the session uses before it is built: its tool window and
// the reset to the no-tool state. The house designer replaces this file with the same names.

#include "gump/gump.h"

class CHouseCustomizationGump final : public CGump {
public:
    CHouseCustomizationGump();
    ~CHouseCustomizationGump() override;
    // Puts the house designer back to its no-tool state.
    void ResetTool() { toolMode = -1; }

    int toolMode = -1;
};

// The designer's tool window while it is open, else null.
CHouseCustomizationGump* GetHouseCustomizationGump();
