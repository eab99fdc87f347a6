#pragma once
// Name labels: while the player holds Ctrl and Shift, every selectable object on screen gets a small
// framed label with its name above it. A label follows its object and acts like it: a click asks
// for the context menu or answers the target cursor, a double click uses it, a drag tears off a
// status bar or picks the item up, and items may be dropped on it.

#include <cstdint>
#include <string_view>

#include "gump/gump.h"

class CDynamicItem;

inline constexpr int kNameLabelWidth = 142;
inline constexpr int kNameLabelHeight = 20;
inline constexpr int kMaxNameLabels = 100;

class CNameLabelGump final : public CGump {
public:
    explicit CNameLabelGump(CDynamicItem* object);
    ~CNameLabelGump() override;

    void Draw(const GumpRect& clip) override;
    // The whole label takes the pointer, frame or not.
    bool ContainsPoint(int px, int py) override;
    // Gone with its object, or when the object left the screen.
    void Update() override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool AcceptsDrop() override { return true; }
    bool IsNameLabelGump() const override { return true; }
    // Placed over its object in the world view.
    bool IsWorldAnchored() const override { return true; }

    void SetText8(std::string_view text);
    void SetTextW(std::u16string_view text);
    // Over its object while it is on screen; gone when the object left the screen.
    void UpdatePosition();

    // The object, or null once it is gone.
    CDynamicItem* Object() const;

    uint32_t serial = 0;
    bool leftHeld = false;
    int32_t clickState = 0;
    uint32_t firstPressTime = 0;
    bool dragging = false;
    bool pressHandled = false;

private:
    void DrawFrame(int hue);
    void SingleClick();
};

// Switches the all-names view: on, it labels at most 100 objects on screen (mobiles only when asked);
// off, it removes every label. Nothing when the view already is as asked.
void SetAllNamesShown(bool shown, bool mobilesOnly);
bool AreAllNamesShown();
CNameLabelGump* FindAllNamesLabel(uint32_t serial);
// Forgets the entry when it maps the serial to that label.
void RemoveAllNamesLabel(uint32_t serial, const CGump* label);
// Re-places every label over its object (after a walk step or a world tick).
void UpdateAllNamesLabels();
// The frame's per-frame step: on while names are wanted and both Ctrl and Shift are held.
void UpdateAllNamesFromKeys();
