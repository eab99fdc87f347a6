#pragma once
// The amount window of a pile: how many of its items to pick up, chosen with a thumb or typed, and
// taken with OK or Enter.

#include <cstdint>

#include "gump/gump.h"

class CButtonGump;
class CThumbGump;
class CWorldObject;

class CStackGump : public CGump {
public:
    static constexpr int kArt = 2140;

    // The window of a pile at (x, y), holding the keyboard focus; without a pile the amount starts
    // at 0 out of 1.
    CStackGump(int x, int y, CWorldObject* pile);
    ~CStackGump() override;

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void OnKey(int code) override;
    bool IsStackGump() const override { return true; }

    // OK: closes the window and picks up the chosen amount of the pile.
    void Accept();
    // Draws the art, the amount and, with the focus, the caret.
    void Redraw();

    int32_t moving = 0;
    int32_t typed = 0;
    int32_t amount = 0;
    int32_t maximum = 1;
    char amountText[8] = {};
    CThumbGump* thumb = nullptr;
    CButtonGump* okButton = nullptr;

private:
    void SetAmountText(int value);
    void AmountFromText();
};
