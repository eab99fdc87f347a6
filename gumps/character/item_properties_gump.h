#pragma once
// The item property pop-up: one window that shows the property list of the object under the
// pointer (or of the object last clicked) as a title and a body of lines, both markup from the
// property cache. It is open (the window) or collapsed (a small art on the desktop), and the setting
// ItemPropsMode chooses how it follows the objects: 0 "At Icon" (opens at its own place after a
// 400 ms hover), 1 "Always Up" (stays open at its own place), 2 "Follow Mouse" (opens beside the
// pointer after a 400 ms hover) or 3 "Single Click" (opens beside the last click for a while).
// Double-clicking the collapsed pop-up, or its icon, steps to the next mode.

#include <cstdint>

#include "app/wide_string.h"
#include "gump/gump.h"
#include "gumps/character/icon_gump.h"

class CButtonGump;
class CItemPropertiesIconGump;
class CRichTextGump;

inline constexpr int kItemPropsHoverMs = 400;
inline constexpr int kItemPropsCollapsedArt = 227;

class CNewItemPropGump final : public CGump {
public:
    // At (x, y) kept on screen, or at the home position when either is -1; collapsed unless the mode
    // is Always Up. Linked at top level.
    CNewItemPropGump(int x, int y);
    ~CNewItemPropGump() override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void Collapse() override;
    bool IsPropertyGump() const override { return true; }

    // Draws the current look: the collapsed art, or the open frame with the texts.
    void Render();
    // The title and the body of the shown object as markup.
    CWideString GetTitleText(bool centred) const;
    CWideString GetBodyText(bool centred);
    // Lays the texts out (uncentred, 640 pixels wide): the wider one's width + 20, and the body's height.
    void MeasureTexts(int& w, int& h);
    // What the desktop file keeps: the icon's place while the pop-up stands beside the pointer, else
    // its own.
    void GetDesktopPosition(int& px, int& py) const;
    // The two views, or null once they are gone.
    CRichTextGump* TitleView() const;
    CRichTextGump* BodyView() const;

    CItemPropertiesIconGump* icon = nullptr;
    bool buttonDown = false;
    bool dragged = false;
    bool hasBody = true;
    uint32_t pressTime = 0;
    int clickState = 0;
    CButtonGump* closeButton = nullptr;
    CWideString titleText;
    CWideString bodyText;

private:
    void ShowLook();
};

// The pop-up's mark at its home position while it is open beside the pointer (Follow Mouse and
// Single Click with ItemPropsIcon on); double-clicking it steps the mode, dragging it moves it. It
// keeps its own press state (the members below), so the icon family's mouse tick never acts on it.
class CItemPropertiesIconGump final : public CIconGump {
public:
    CItemPropertiesIconGump(int x, int y, CNewItemPropGump* popup);
    ~CItemPropertiesIconGump() override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    // The icon's action: the next mode, saved.
    void Activate() override;

    CNewItemPropGump* popup = nullptr;
    bool buttonDown = false;
    bool dragged = false;
    uint32_t pressTime = 0;
    int clickState = 0;
};

// The one pop-up, or null.
CNewItemPropGump* FindItemPropsGump();
// Makes the pop-up at its home position unless one exists (entering the world).
void EnsureItemPropertiesGump();

// The pointer rests on an object (the hovering windows), or the object was single-clicked.
void ShowItemProperties(uint32_t serial, uint8_t fromSingleClick, uint8_t rawTitle);
// The pointer left the object (or the Single Click time ran out).
void HideItemProperties();
// Once per frame (the gump manager's update).
void ItemPropsTick();
// Refreshes the texts, the size and (unless onlyWhenOpen) the place of the pop-up.
void UpdateItemPropsGump(uint8_t onlyWhenOpen);
// A new list for the serial arrived: an open pop-up that shows it takes the new lines.
void RefreshItemPropertiesOf(uint32_t serial);
// The mode (4 and above become 0); with save the setting is written too.
void SetItemPropsMode(int mode, uint8_t save);
int GetItemPropsMode();

// The object shown and the one whose hover is pending (0 when none).
uint32_t ItemPropsShownSerial();
uint32_t ItemPropsHoveredSerial();
// The pop-up's home position; the desktop restore sets it when no pop-up exists.
void GetItemPropsHome(int& x, int& y);
void SetItemPropsHome(int x, int y);

// Test support: the shared state back to its start (the pop-up itself goes with the gumps).
void ResetItemPropsForTest();
