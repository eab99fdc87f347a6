#pragma once
// CHouseCustomizationGump: the tool window of design mode, a 640 x 172 strip: the piece category
// and tool buttons on the left, a page of up to sixteen piece pictures in the middle, the floor and
// floor-view buttons on the right, the counters and the cost along the bottom. Deleting it ends
// design mode.

#include <array>
#include <cstdint>

#include "gump/gump.h"

class CButtonGump;
class CTextButtonGump;
class CToggleControl;
class CRichTextGump;

class CHouseCustomizationGump final : public CGump {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 172;

    // Page kinds.
    enum PageKind : int {
        kActions = -1,
        kWallCategories = 0,
        kWallPieces = 1,
        kFloors = 2,
        kDoors = 3,
        kStairs = 4,
        kMiscCategories = 5,
        kMiscPieces = 6,
        kTeleporters = 7,
        kRoofPieces = 8,
        kRoofCategories = 9,
    };

    CHouseCustomizationGump(int x, int y);
    ~CHouseCustomizationGump() override;

    void ShowPage(int kind);
    void ShowActions();
    void SelectPickTool();
    void GoBack();
    void PreviousPage();
    void NextPage();
    void ClickSlot();
    void SelectPickedComponent(int graphic, int type, int category, int style, int alternate);
    void ResetTool();
    void Redraw();
    void FillPage();
    void DrawPagePictures();
    void UpdateFloorButtons();
    void UpdateFloorViewButtons();
    // The slot under a local point, or -1 outside the picture area.
    int SlotAt(int px, int py) const;

    void Draw(const GumpRect& clip) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsHouseCustomizationGump() const override { return true; }

    // The button actions.
    void OnSelectFloor1();
    void OnSelectFloor2();
    void OnSelectFloor3();
    void OnSelectFloor4();
    void OnWallsPage();
    void OnDoorsPage();
    void OnFloorsPage();
    void OnStairsPage();
    void OnRoofPage();
    void OnMiscPage();
    void OnFloorView1();
    void OnFloorView2();
    void OnFloorView3();
    void OnFloorView4();
    void OnHelp();
    void OnBackup();
    void OnRestore();
    void OnSynch();
    void OnClear();
    void OnCommit();
    void OnRevert();
    void OnRoofRaise();
    void OnRoofLower();

    int pageKind = kWallCategories;
    int category = -1;
    std::array<int32_t, 16> slotIds {};
    std::array<int32_t, 16> slotTooltips {};
    // Wall, floor, door, stairs, misc, teleporter, roof.
    std::array<int32_t, 7> pageIndexes {};
    int pageCount = 0;
    bool sixteenSlots = true;
    bool dragging = false;

    std::array<CButtonGump*, 4> floorButtons {};
    std::array<CButtonGump*, 4> floorButtons2 {};
    std::array<CButtonGump*, 4> floorViewButtons {};
    std::array<CTextButtonGump*, 6> textButtons {};
    CToggleControl* eraseToggle = nullptr;
    CToggleControl* alternateToggle = nullptr;
    CButtonGump* previousButton = nullptr;
    CButtonGump* nextButton = nullptr;
    CButtonGump* backButton = nullptr;
    CButtonGump* roofLowerButton = nullptr;
    CButtonGump* roofRaiseButton = nullptr;
    CRichTextGump* label1 = nullptr;
    CRichTextGump* label2 = nullptr;

private:
    int32_t& PageIndex();
    int CountForKind() const;
};

// The designer's tool window while it is open, else null.
CHouseCustomizationGump* GetHouseCustomizationGump();
