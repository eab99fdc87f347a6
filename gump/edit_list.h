#pragma once
// The editable line lists: CEditListGump (rows of 8-bit input controls, 136 x 17) and
// CUnicodeEditListGump (rows of 16-bit ones, 136 x 29). Filling the last row adds a new empty one
// (or "(new)" in a player-target list, whose rows are filled by picking a player); emptying another
// row removes it and moves the focus up. Two hidden arrow buttons scroll the rows; Tab moves to the
// next row; dragging the list's own background drags its window.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gump/gump.h"

class CButtonGump;
class CInputControl;
class CUnicodeInputControl;

template <typename Input, typename Char> class CEditListBase : public CGump {
public:
    int LineCount() const { return static_cast<int>(rows_.size()); }
    Input* Row(int index) const { return rows_[static_cast<size_t>(index)]; }
    int IndexOf(const CGump* row) const;
    Input* Selected() const { return selected_; }
    int FirstShown() const { return firstShown_; }
    CButtonGump* UpButton() const { return upButton_; }
    CButtonGump* DownButton() const { return downButton_; }

    // Deletes the row; the rows below it move up.
    void RemoveLine(Input* row);
    void ScrollUp();
    void ScrollDown();
    // The background art, then its overlay over the rows in use.
    virtual void DrawLines() = 0;
    // The keyboard focus left the list: the selected row goes back to its look.
    void OnFocusLost();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnRightButtonUp(int px, int py) override;
    void OnKey(int code) override;
    void OnChildChanged(CGump* child) override;
    void OnTabKey() override;
    void OnChildPressed(CGump* child) override;

    // Rows are filled by picking a player (they are not typed in) and a new row reads "(new)".
    bool playerTargetList = false;
    int32_t maxLines = 0;
    int32_t maxCharacters = 29;
    int32_t rowX = 10;
    // The window drag and its double-click bookkeeping.
    bool pressed = false;
    bool dragging = false;
    int32_t clickState = 0;
    uint32_t pressTime = 0;

protected:
    CEditListBase(int x, int y, int art, int maxLines, bool playerTargetList);
    // Adds a row with the text; ignored at the maximum.
    void AddRow(std::basic_string_view<Char> text, uint32_t value);
    // The row's place, size and kind.
    virtual int RowY(int rowIndex) const = 0;
    virtual int RowHeight() const = 0;
    virtual int TopLimit() const = 0;
    virtual int ScrollStep() const = 0;
    virtual Input* MakeRow(int rowY) = 0;
    virtual void AddNewRow() = 0;
    // A row becomes the selected one, stops being it, or is edited while not selected.
    virtual void MarkSelected(Input* row) = 0;
    virtual void UnmarkSelected(Input* row) = 0;
    virtual void ResetRowLook(Input*) { }
    bool RowFits(int rowY) const { return rowY >= TopLimit() && rowY + RowHeight() <= height; }
    void UpdateButtons();

    std::vector<Input*> rows_;
    Input* selected_ = nullptr;
    int firstShown_ = 0;
    CButtonGump* upButton_ = nullptr;
    CButtonGump* downButton_ = nullptr;
};

class CEditListGump : public CEditListBase<CInputControl, char> {
public:
    CEditListGump(int x, int y, int art, int maxLines);

    void AddLine(std::string_view text, uint32_t value);
    void DrawLines() override;
    void OnMouseWheel(int px, int py, int notches) override;
    bool IsEditListGump() const override { return true; }

    // The selected row's hue before it was marked.
    uint16_t savedHue = 0;

protected:
    int RowY(int rowIndex) const override;
    int RowHeight() const override { return 17; }
    int TopLimit() const override { return 3; }
    int ScrollStep() const override;
    CInputControl* MakeRow(int rowY) override;
    void AddNewRow() override;
    void MarkSelected(CInputControl* row) override;
    void UnmarkSelected(CInputControl* row) override;
    void ResetRowLook(CInputControl* row) override;
};

class CUnicodeEditListGump : public CEditListBase<CUnicodeInputControl, char16_t> {
public:
    CUnicodeEditListGump(int x, int y, int art, int maxLines, int maxCharacters);

    void AddLine(std::u16string_view text, uint32_t value);
    // Widens the 8-bit text character by character.
    void AddLineA(std::string_view text, uint32_t value);
    void DrawLines() override;
    bool IsUnicodeEditListGump() const override { return true; }

protected:
    int RowY(int rowIndex) const override { return 29 * rowIndex + 7; }
    int RowHeight() const override { return 29; }
    int TopLimit() const override { return 7; }
    int ScrollStep() const override { return 29; }
    CUnicodeInputControl* MakeRow(int rowY) override;
    void AddNewRow() override;
    void MarkSelected(CUnicodeInputControl* row) override;
    void UnmarkSelected(CUnicodeInputControl* row) override;
};
