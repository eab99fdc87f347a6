#pragma once
// Container windows: the items inside a bag, box, corpse, bank box or game board drawn on the
// container's gump art, clicked, double-clicked and dragged out, and dropped items taken in. Three
// tables give the window art of a container graphic, the area its items may lie in, and the sounds
// of opening and closing it.

#include <cstdint>

#include "gump/gump.h"

class CContainerItem;
class CStaticItem;
class CWorldObject;

// The window art of a container item graphic; 9 for a graphic the table does not name.
int ContainerGumpForGraphic(int graphic);
// The area {left, top, right, bottom} items may lie in on a window art; (0, 0, 200, 200) for an art
// the table does not name.
void ContainerItemArea(int artId, GumpRect& area);
// The sound of opening (or closing) a window of the art; 0 for none.
int ContainerSoundForArt(int artId, bool opening);

class CContainerGump final : public CGump {
public:
    // The window of `container` at (x, y) under `parent`; width and height are the art's size. With
    // `solid` the whole rectangle takes clicks, not only the art's pixels.
    CContainerGump(int x, int y, CGump* parent, CWorldObject* container, int frameCount, int width, int height,
        int artId, bool solid);
    ~CContainerGump() override;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void Update() override;
    bool AcceptsDrop() override { return true; }
    bool IsContainerGump() const override { return true; }

    // The item under a local point (the newest on top), or null.
    CStaticItem* ItemAt(int px, int py);
    // Drops the dragged item, whose picture is w x h, at a local point; false when the window does
    // not take it (the caller then plays the refusal sound).
    bool DropItemAt(int px, int py, int w, int h);
    // Moves the item inside the item area and draws it again.
    void RedrawItem(CStaticItem* item);
    // Draws the background and the items inside a rectangle of the window's bitmap again.
    void RedrawRect(const GumpRect& rect);
    // The container shown, or null once it has gone.
    CContainerItem* Container() const;

    int32_t closing = 0;
    int32_t extraHeight = 0;
    // The item under the last press or hover, by serial (the item may go at any time); 0 for none.
    uint32_t itemUnderPointer = 0;
    // Set by a trade window for its offer areas; `ownOfferArea` tells the player's own from the
    // partner's.
    CGump* tradeWindow = nullptr;
    bool ownOfferArea = false;
    int32_t dragging = 0;
    int32_t leftHeld = 0;
    int32_t pressHandled = 0;
    uint32_t firstPressTime = 0;
    int32_t clickState = 0;
    int32_t animationCounter = 0;
    int32_t animationFrame = 0;
    uint8_t solid = 0;

private:
    // The item's rectangle in the window: its picture at (x, y).
    GumpRect ItemRect(const CStaticItem* item) const;
    void DrawItems(const GumpRect& clip);
    void StartPickUp();
    void SingleClick();
    // A first press with no second one in time: a pick-up while the button is held, else a click.
    void SettleFirstPress();
    // The pressed item: the one the mouse dispatch recorded, else the one under the pointer.
    CStaticItem* PressedItem() const;
    void SetItemUnderPointer(CStaticItem* item);
    // The parent when the window lies inside one (a trade window), else the window itself.
    CGump* Outermost();
    bool IsGameBoard() const { return artId == 2330 || artId == 2350; }
    bool IsPartnerOfferArea() const { return tradeWindow && !ownOfferArea; }
};

// The bank box window, or null.
CContainerGump* BankBoxWindow();
// Closes the bank box window when it is open.
void CloseBankBoxWindow();
// Closes the bank box window, then every container window whose container is out of the player's
// reach.
void CloseContainersOutOfReach();
// Draws the open window of a container again, whole.
void RedrawContainerWindow(CContainerItem* container);
// The item's share of a change of its container: the open window of the container redraws it.
void RedrawItemInContainerWindow(CContainerItem* container, CStaticItem* item);
// An item left the container: every window of the container (top level or an offer area of a trade
// window) draws the place the item took again.
void RedrawItemPlaceInContainerWindows(const CContainerItem* container, const CStaticItem* item);
