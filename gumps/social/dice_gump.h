#pragma once
// CDiceGump: a row of dice as an icon gump. A double click runs its activate callback, which by
// default rolls every die locally; the mahjong board replaces it with the roll request, so the dice
// on a table show only what the server says.

#include <cstdint>
#include <vector>

#include "gumps/character/icon_gump.h"

class CDiceGump : public CIconGump {
public:
    using ActivateCallback = void (*)(CDiceGump& dice);
    static constexpr int kFirstFaceArt = 11279; // + the value: 11280 to 11285 show 1 to 6

    // `count` dice at (x, y), all showing 1; one die art wide each, side by side.
    CDiceGump(int x, int y, int count);

    // Ignored for an index past the dice; with `redraw` every die is drawn again.
    void SetValue(int index, int value, bool redraw);
    int Value(int index) const;
    void Redraw();

    void Activate() override;
    // Moves with the pointer while pressed, kept inside its parent.
    void HandleCapturedMouseMove(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;

    // Every die to a random value 1 to 6, then redrawn.
    static void RollLocally(CDiceGump& dice);

    std::vector<int32_t> values;
    ActivateCallback onActivate = &CDiceGump::RollLocally;
};
