#pragma once
// The world view: the gump that stands for the game area in the gump tree. It has no pixels of its
// own; it turns the mouse over the game area into world actions (world/world_view_actions.h):
// single and double clicks, dragging off the world, the hover highlight, walking toward the pointer
// while the right button is held and walking a searched path after a right double click.

#include <cstdint>

#include "gump/gump.h"

class CWorldObject;

class CMapGump final : public CGump {
public:
    // Pixels a held press may move and still count as a click.
    static constexpr int kDragSlop = 4;

    CMapGump();
    ~CMapGump() override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool AcceptsDrop() override { return true; }
    // The world view's own position is the view offset, so its local points are already relative
    // to it.
    bool IsWorldAnchored() const override { return false; }
    bool IsWorldViewGump() const override { return true; }
    bool IsClosable() const override { return false; }

    // The highlighted objects are weak: every use checks them first.
    CWorldObject* HighlightedMobile();
    CWorldObject* HighlightedItem();
    // Picking an item up or deleting a mobile forgets it without a redraw.
    void ForgetHighlight(const CWorldObject* object);
    // Highlights the object (as the mobile or the item) and redraws the old and the new one: the
    // context menu shows whose it is.
    void HighlightObject(CWorldObject* object);
    // A drag that starts on an object (here or on a name label): a mobile's status bar is torn off
    // at the pointer, a movable item is picked up. A dead player drags only party members' bars.
    static void DragStatusBarOff(CWorldObject* object);

    bool dragging = false;
    bool leftHeld = false;
    bool pressConsumed = false;
    uint32_t firstLeftPressTime = 0;
    int leftClickState = 0;
    bool rightHeld = false;
    bool rightStepPending = false;
    uint32_t firstRightPressTime = 0;
    int rightClickState = 0;
    int rightPressX = 0;
    int rightPressY = 0;
    int pointerX = 0;
    int pointerY = 0;
    CWorldObject* highlightedMobile = nullptr;
    CWorldObject* highlightedItem = nullptr;

private:
    void StartDrag();
    void SettlePendingPress();
    void PublishHighlight();
};

// The world view gump, or null before it is made.
CMapGump* GetWorldViewGump();
void SetWorldViewGump(CMapGump* gump);
// Entering the world shows the world view; until then no world action can start.
void ShowWorldViewGump();
