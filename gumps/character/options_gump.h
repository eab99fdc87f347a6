#pragma once
// COptionsGump: the options window. Ten tabs; what eight of them show is data: rows read from the
// localised string table "options", each editing one setting by its key (a check box, a colour or
// hue, a font, a slider, a set of radio choices, or only a label). Tab 4 is the macro page (the
// macro list's copy edited with the rows of gump/macro_editor.h) and tab 9 the speech filter page
// (the obscenity filter and its word list, the ignore list, and a password that locks them). Changes
// stay in the window until Apply or OK; Cancel and closing lose them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gump/gump.h"
#include "gump/input_control.h"
#include "gump/macros.h"

class CButtonGump;
class CDumbGump;
class CEditListGump;
class CHueGump;
class CMacroListGump;
class CThumbGump;
class CToggleControl;
class CUnicodeEditListGump;
class COptionsGump;

inline constexpr int kOptionTabCount = 10;
inline constexpr int kOptionsMacroTab = 4;
inline constexpr int kOptionsFilterTab = 9;
inline constexpr int kOptionsPasswordPage = 50;
inline constexpr int kOptionsHiddenPage = 99;

// One row of a tab.
class COptionItem {
public:
    COptionItem(int tab, std::u16string label, std::u16string key, COptionsGump* owner);
    virtual ~COptionItem() = default;
    COptionItem(const COptionItem&) = delete;
    COptionItem& operator=(const COptionItem&) = delete;

    virtual int GetHeight() = 0;
    virtual void Draw(GumpImage& image, int top, const GumpRect& clip) = 0;
    virtual void Apply() = 0;
    // True when the row keeps the press, so that captured moves reach it.
    virtual bool OnClick(int px, int py, int top) = 0;
    virtual void ResetToDefault() { }

    int32_t tab = 0;
    std::u16string label;
    std::u16string key;
    COptionsGump* owner = nullptr;

protected:
    // The label wrapped to the width in the window's text style: its height, and drawing it.
    int LabelHeight(int wrapWidth) const;
    void DrawLabel(GumpImage& image, int px, int py, int wrapWidth, const GumpRect& clip) const;
};

class COptionCheckBox : public COptionItem {
public:
    using COptionItem::COptionItem;
    int GetHeight() override;
    void Draw(GumpImage& image, int top, const GumpRect& clip) override;
    void Apply() override;
    bool OnClick(int px, int py, int top) override;
    void ResetToDefault() override;
    uint8_t on = 0;
};

class COptionColor : public COptionItem {
public:
    using COptionItem::COptionItem;
    int GetHeight() override;
    void Draw(GumpImage& image, int top, const GumpRect& clip) override;
    void Apply() override;
    bool OnClick(int px, int py, int top) override;
    void ResetToDefault() override;
    // The 15-bit colour the swatch shows.
    uint16_t SwatchColour() const;
    int32_t value = 0;
    // 1: the value is a hue number ("#HUE"); 0: an RGB555 colour.
    int32_t hueFlag = 0;
};

class COptionUnifont : public COptionItem {
public:
    using COptionItem::COptionItem;
    int GetHeight() override;
    void Draw(GumpImage& image, int top, const GumpRect& clip) override;
    void Apply() override;
    bool OnClick(int px, int py, int top) override;
    void ResetToDefault() override;
    int LineCount() const;
    int32_t value = 0;
};

class COptionSlider : public COptionItem {
public:
    using COptionItem::COptionItem;
    int GetHeight() override;
    void Draw(GumpImage& image, int top, const GumpRect& clip) override;
    void Apply() override;
    bool OnClick(int px, int py, int top) override;
    void ResetToDefault() override;
    static int TrackLength();
    // Where the thumb is drawn for the value: on the track, at its end for a value outside the range.
    int ThumbX() const;
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class COptionRadio : public COptionItem {
public:
    static constexpr int kMaxChoices = 12;
    using COptionItem::COptionItem;
    int GetHeight() override;
    void Draw(GumpImage& image, int top, const GumpRect& clip) override;
    void Apply() override;
    bool OnClick(int px, int py, int top) override;
    void ResetToDefault() override;
    // The index of the choice the value names (ignoring ASCII case), 0 when none does.
    int ChosenIndex() const;
    std::u16string value;
    std::array<std::u16string, kMaxChoices> choices;
    int32_t choiceCount = 0;
};

class COptionDummy : public COptionItem {
public:
    using COptionItem::COptionItem;
    int GetHeight() override { return 0; }
    void Draw(GumpImage&, int, const GumpRect&) override { }
    void Apply() override { }
    bool OnClick(int, int, int) override { return false; }
};

// The options window's scroll bar: an up and a down button and a thumb on a track of arts 255-257.
class COptionsScrollBarGump : public CGump {
public:
    explicit COptionsScrollBarGump(COptionsGump* window);
    void Layout(int x, int y, int height);
    // Places the thumb for pos out of range (a range of 0 counts as 1).
    void SetThumbPosition(int pos, int range);
    CThumbGump* Thumb() const { return thumb; }

    void OnCommand(int command) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseTick() override;
    bool ContainsPoint(int px, int py) override;

private:
    COptionsGump* window_;
    CButtonGump* up_ = nullptr;
    CButtonGump* down_ = nullptr;
    CThumbGump* thumb = nullptr;
    CButtonGump* held_ = nullptr;
};

// The macro page's key input: the window procedure gives it the next key press while it has the
// keyboard focus.
class CMacroKeyInput : public CInputControl {
public:
    CMacroKeyInput(int x, int y, int art);
    // Typed characters do not edit the key's name.
    void OnKey(int code) override;
    uint32_t lastKey = 0;
    intptr_t lastKeyData = 0;
};

class COptionsGump : public CGump {
public:
    COptionsGump();
    ~COptionsGump() override;

    // Reads the rows and the page texts from the "options" table of the current language.
    void LoadOptionRows();
    void AddRow(std::unique_ptr<COptionItem> row);
    void SelectTab(int tab);
    void ScrollStep(bool down);
    void ScrollFromThumb(int pos, int range);
    void RedrawPage();
    void ApplyAll();
    void ResetTabToDefaults();
    void RefreshMacroPage();
    // A colour row's picker: opens it for the row; the picker's answer.
    void OpenHuePicker(COptionColor* row);
    void TakePickedHue(int hue);
    bool IsPickerOpen() const;

    int CurrentTab() const { return currentTab; }
    int ScrollOffset() const { return scrollOffset; }
    int MaximumOffset() const { return maximumOffset; }
    const std::vector<std::unique_ptr<COptionItem>>& RowList() const { return rows; }
    // The rows of a tab, in table order.
    std::vector<COptionItem*> RowsOfTab(int tab) const;
    const std::u16string& PageText(int index) const { return pageTexts[static_cast<size_t>(index)]; }
    std::vector<Macro>& EditedMacros() { return editedMacros; }
    int CurrentMacro() const { return currentMacro; }
    CMacroListGump* ActionList() const { return actionList; }
    CMacroKeyInput* KeyInput() const { return keyInput; }
    CToggleControl* ModifierToggle(int which) const { return modifierToggles[static_cast<size_t>(which)]; }
    CInputControl* PasswordEntry() const { return passwordEntry; }
    CInputControl* NewPasswordEntry() const { return newPasswordEntry; }
    CInputControl* ConfirmPasswordEntry() const { return confirmPasswordEntry; }
    CButtonGump* ObscenityToggle() const { return obscenityToggle; }
    CButtonGump* LockToggle() const { return lockToggle; }
    CEditListGump* IgnoreListEditor() const { return ignoreEditor; }
    CUnicodeEditListGump* WordListEditor() const { return wordEditor; }
    COptionsScrollBarGump* ScrollBar() const { return scrollBar; }
    bool Changed() const { return changed != 0; }
    void MarkChanged() { changed = 1; }
    // The row area's top and bottom.
    static constexpr int kRowsTop = 104;
    static constexpr int kRowsBottom = 400;

    void Draw(const GumpRect& clip) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void OnCommand(int command) override;
    void OnChildChanged(CGump* child) override;
    bool IsOptionsGump() const override { return true; }

private:
    void CreateMainButtons();
    void CreateFilterPage();
    void CreateMacroPage();
    void AddLabelPictures(int tab, const std::vector<std::pair<int, int>>& places, int pageNumber);
    void UpdateScrollThumb();
    // The tab under a local point, -1 for none.
    int TabAt(int px, int py) const;
    bool PasswordMatches() const;
    // A filter switch flips when `allowed` (and the filter page shows), else the password is
    // refused; its toggle shows the setting either way.
    void FlipFilterSwitch(bool& setting, bool allowed, CButtonGump* toggle);
    void ReleaseKeyInputFocus();
    void StoreActionsOfCurrentMacro();
    void FillWordListEditor(bool withWords);

    std::vector<std::unique_ptr<COptionItem>> rows;
    std::array<std::u16string, 21> pageTexts;
    int32_t currentTab = -1;
    int32_t scrollOffset = 0;
    int32_t maximumOffset = 0;
    int32_t pressed = 0;
    COptionItem* pressedRow = nullptr;
    int32_t pressedRowTop = 0;
    COptionsScrollBarGump* scrollBar = nullptr;
    CInputControl* passwordEntry = nullptr;
    CInputControl* newPasswordEntry = nullptr;
    CInputControl* confirmPasswordEntry = nullptr;
    CButtonGump* unlockArea = nullptr;
    CButtonGump* obscenityToggle = nullptr;
    CButtonGump* lockToggle = nullptr;
    CEditListGump* ignoreEditor = nullptr;
    CUnicodeEditListGump* wordEditor = nullptr;
    CDumbGump* unlockHint = nullptr;
    std::vector<Macro> editedMacros;
    int32_t currentMacro = -1;
    CMacroListGump* actionList = nullptr;
    std::array<CToggleControl*, 3> modifierToggles {};
    CMacroKeyInput* keyInput = nullptr;
    uint8_t changed = 0;
    // The filter password kept while the window is open; it reaches the settings with Apply.
    std::string storedFilterPassword;
    // The colour row that waits for the picker, and the picker.
    COptionColor* waitingRow = nullptr;
    CHueGump* picker = nullptr;
};

// The options window: a new one (the factory brings an open one to the front instead).
COptionsGump* ShowOptionsGump();
// The hue picker a colour row opened has closed with a hue number, or -1 when it was cancelled.
void OnOptionHuePicked(int hue);
// True when the gump is the options window's key input.
bool IsOptionsKeyField(const CGump* gump);
// The window procedure's share: the key input takes the key press and tells its window.
void TakeOptionsKeyPress(CGump* field, uint32_t virtualKey, intptr_t keyData);
