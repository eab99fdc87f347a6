#pragma once
// CFightingStyleGump: the fighting style window. The player chooses between two fighting modes and,
// in mode 1, sets two values from 0 to 100 with sliders; the choice goes to the server in the
// war-mode message (0x72) and is kept client-wide with what the server last sent. Only one exists at
// a time; the desktop file brings it back.

#include <cstdint>

#include "gump/gump.h"

class CButtonGump;
class CThumbGump;

class CFightingStyleGump : public CGump {
public:
    CFightingStyleGump(int x, int y);
    ~CFightingStyleGump() override;

    // The mode pair: one of the two is always on; the sliders show in mode 1.
    void ChooseFightingModeZero();
    void ApplyFightingStyle();
    void ApplyFightingStyleAndClose();
    void CloseWindow();
    void ThumbALeft();
    void ThumbARight();
    void ThumbBLeft();
    void ThumbBRight();
    // The value 0..100 a thumb's place gives.
    static int ThumbValue(const CThumbGump* thumb);

    CThumbGump* ThumbA() const { return thumbA; }
    CThumbGump* ThumbB() const { return thumbB; }
    CButtonGump* ModeOneButton() const { return modeOne; }
    CButtonGump* ModeZeroButton() const { return modeZero; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnChildChanged(CGump* child) override;
    bool IsFightingStyleGump() const override { return true; }

private:
    void StepThumb(CThumbGump* thumb, int dx);

    CThumbGump* thumbA = nullptr;
    CThumbGump* thumbB = nullptr;
    CButtonGump* modeOne = nullptr;
    CButtonGump* modeZero = nullptr;
    bool pressedFlag = false;
    bool dragging = false;
    int32_t clickState = 0;
    uint32_t pressTime = 0;
};

// The open fighting style window, or null.
CFightingStyleGump* GetFightingStyleGump();
// The stored style: mode 1 or 0, and the two values.
int FightingStyleMode();
int FightingStyleValueA();
int FightingStyleValueB();
// Stores the style and sends it with the player's war-mode byte.
void SendWarModeWithOptions(int mode, int valueA, int valueB);
// The desktop record's window: at (x, y), minimised when it was (an open one is moved instead).
void RestoreFightingStyleGump(int x, int y, bool minimised);
