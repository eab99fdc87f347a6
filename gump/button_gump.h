#pragma once
// The clickable leaf controls windows are assembled from: CButtonGump (push, toggle and repeat
// buttons with gump-art states), CTextButtonGump (a button with a centred 16-bit label),
// CSimpleButton (three art states, reporting to a listener) and the CValueListener interface.
//
// A control is a child of its window: the window creates it, links it with AddToParent and the
// control is deleted with the window. A button reports through a callback, an operation of its
// parent window (GumpAction(&CMyWindow::OnOk)), optionally after writing its command id into the
// parent's commandId (then CGump::DispatchButtonCommand hands it to the parent's OnCommand).

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"
#include "render/spans.h"

// Something a slider or simple button reports a value to.
class CValueListener {
public:
    virtual ~CValueListener() = default;
    virtual void OnValueChanged(int32_t value);
};

class CButtonGump : public CGump {
public:
    enum Mode : int32_t { kPush = 0, kToggle = 1, kRepeat = 2 };

    // The size is that of the art (of the pressed art when the art is 0). `state` is the visual
    // state (0 up, 1 down); the callback may be null.
    CButtonGump(int x, int y, int mode, int state, GumpCallback callback, int art, int pressedArt,
        bool drawnWhileParentMinimised);
    // An art-less rectangle button from (left, top) to (right, bottom) inclusive; the width is made
    // even. It keeps the pixel-exact hit test (and so is never hit) until its owner clears
    // pixelExactHit.
    static CButtonGump* CButtonGumpWithSize(int left, int top, int right, int bottom, int mode, int state,
        GumpCallback callback, bool drawnWhileParentMinimised);

    // Sets the command id and turns reporting it on.
    void SetCommand(int id);
    int VisualState() const { return currentFrame; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    void Update() override;
    bool IsButtonGump() const override { return true; }
    int MinimisedViewMarker() const override { return drawnWhileParentMinimised ? 1 : 0; }

    int32_t mode = kPush;
    // Mouse ticks left before the next repeat.
    int32_t repeatCountdown = 0;
    // Written into the parent's commandId before the callback when reportsCommand is set.
    int32_t command = 0;
    int32_t pressedArt = 0;
    int32_t hoverArt = 0;
    int32_t flashOffTicks = 10;
    int32_t flashOnTicks = 1;
    // The art shown in the flash phase (0 = none); a text button flashes while it is non-zero.
    int32_t flashArt = 0;
    bool reportsCommand = false;
    // Presses do nothing and the art is drawn in the disabled hue.
    bool disabled = false;
    bool drawnWhileParentMinimised = false;
    // The owner draws the two frames; they are shown instead of art.
    bool ownFrames = false;
    bool hovered = false;
    bool pixelExactHit = true;
    // The mouse reaches it while a modal box is up (the login screens' quit button).
    bool reachableUnderModal = false;
    GumpCallback callback = nullptr;
    bool held = false;
    bool flashPhase = false;
    int32_t flashCounter = 0;

protected:
    CButtonGump() = default;
    void Init(int mode, int state, GumpCallback callback, int art, int pressedArt, bool drawnWhileParentMinimised);
    // Writes the command id and runs the callback. The parent may delete itself, this button with
    // it: nothing of the button may be used after a call.
    void Fire();
    // The art the state table picks, and the span to draw it with; 0 when nothing is drawn.
    int ArtToDraw(SpanRoutine& span) const;
    bool HiddenWithParent() const;
};

// A button with a centred 16-bit label drawn over its art in Unicode font 1.
class CTextButtonGump : public CButtonGump {
public:
    CTextButtonGump(int x, int y, int mode, int state, GumpCallback callback, int art, int pressedArt,
        bool drawnWhileParentMinimised);

    void SetLabel(std::u16string_view text);
    void SetLabelFromCliloc(uint32_t number);
    const std::u16string& Label() const { return label_; }

    void Draw(const GumpRect& clip) override;
    void Update() override;

    // A 16-bit pixel value.
    int32_t labelColour = 1;
    int32_t labelX = 0;
    int32_t labelY = 0;

private:
    // 0 none yet, 1 normal, 2 hover or flash, 3 pressed.
    uint8_t cachedLook_ = 0;
    std::u16string label_;
};

// A three-state art button that reports a release to a listener. The owner sizes it and gives it
// its bitmap (frame 0).
class CSimpleButton : public CGump {
public:
    CSimpleButton();

    // Clears the bitmap and draws the current state's art at (10, 7) into it.
    void Redraw();
    int CurrentArt() const;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    bool IsClosable() const override { return false; }

    CValueListener* listener = nullptr;
    int32_t listenerArgument = 0;
    bool pressed = false;
    bool hovered = false;
    int32_t pressedArt = 0;
    int32_t hoverArt = 0;
    int32_t normalArt = 0;
};
