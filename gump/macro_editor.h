#pragma once
// The macro editor's rows: CMacroListGump, a short scrolling list of at most ten rows, and
// CMacroCmdGump, one row per step of a macro: an action field and, when the action takes one, an
// argument field (a choice from the action's vocabulary, or a text). Both fields of choice open a
// drop-down list when pressed. The options window's macro page hosts the list and turns its rows
// into the macro's steps (gumps/character/options_gump.h).

#include <cstdint>
#include <string>
#include <vector>

#include "gump/gump.h"

class CButtonGump;
class CInputControl;
class CUnicodeInputControl;

class CMacroCmdGump : public CGump {
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 26;
    // The action to choose that removes the row.
    static constexpr int kNoneChoice = 99;

    CMacroCmdGump(int x, int y, int width, int height, int action, int argument, const std::u16string* text);

    // Deletes the argument fields and makes the ones the action takes.
    void RebuildArgumentFields();
    int Action() const;
    // The choice's value, 0 without a choice field.
    int Argument() const;
    bool HasText() const { return textField != nullptr; }
    // The text field's text; for a choice still holding an argument this install does not know
    // (kMacroUnknownArgument), the words it was read with.
    std::u16string Text() const;
    CInputControl* ActionField() const { return actionField; }
    CInputControl* ChoiceField() const { return choiceField; }
    CUnicodeInputControl* TextField() const { return textField; }

    // The whole row, so that its fields are reached through it.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    void OnChildActivated(CGump* child) override;
    bool IsMacroCmdGump() const override { return true; }

    bool pressed = false;

private:
    void ShowArgument(int argument, const std::u16string* text);

    CInputControl* actionField = nullptr;
    CInputControl* choiceField = nullptr;
    CUnicodeInputControl* textField = nullptr;
    std::u16string unknownWords;
};

class CMacroListGump : public CGump {
public:
    static constexpr int kRowStep = 26;
    static constexpr int kFirstRowY = 14;
    static constexpr int kMaxRows = 10;

    CMacroListGump(int x, int y, int width, int height, int artId, int value);

    CMacroCmdGump* AddRow(int action, int argument, const std::u16string* text, int startY);
    // Deletes the row; the rows below move up and an empty row is added where the list needs one.
    void RemoveRow(CMacroCmdGump* row);
    // Deletes every row.
    void Clear();
    // The rows from the top down.
    std::vector<CMacroCmdGump*> Rows() const;
    void ScrollUp();
    void ScrollDown();
    CButtonGump* UpButton() const { return upButton; }
    CButtonGump* DownButton() const { return downButton; }

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    // A row changed (null: a row was removed).
    void OnChildChanged(CGump* child) override;

private:
    CMacroCmdGump* LowestRow() const;
    void ShowWhenFitting(CGump* row);

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    bool dragging = false;
    bool pressedFlag = false;
    int32_t clickState = 0;
    uint32_t pressTime = 0;
    // Kept as the caller gave it; nothing reads it yet.
    [[maybe_unused]] int32_t callerValue = 0;
};
