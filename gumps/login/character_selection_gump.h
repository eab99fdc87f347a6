#pragma once
// Character selection: up to six rows with the names of the account's characters, and buttons to
// play the selected one, create a new one, delete one or log in again. Two small dialogs belong to
// it: the password box of a character that has one, and the confirmation of a deletion.

#include <array>
#include <string>
#include <string_view>

#include "gump/gump.h"
#include "gumps/login/login_controls.h"

class CButtonGump;
class CFramedInputControl;
class CInputControl;
class CToggleControl;

class CLoginGump final : public CGump {
public:
    static constexpr int kRows = 6;

    CLoginGump();
    ~CLoginGump() override;

    // Fills the next free row (an empty name is ignored).
    void AddCharacter(std::string_view name, int slot);
    // Removes the row with that slot value; the rows after it move up. The new count.
    int RemoveCharacter(int slot);
    int GetCharacterCount() const { return count_; }

    void OnLogin();
    void OnNewCharacter();
    void OnDelete();
    void OnRelogin();

    int SelectedRow() const { return selected_; }
    int SlotOfRow(int row) const { return row >= 0 && row < kRows ? slots_[static_cast<size_t>(row)] : -1; }
    std::string NameOfRow(int row) const;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnKey(int code) override;
    void OnChildChanged(CGump*) override { }
    void OnTabKey() override { }
    void OnEnterKey() override { OnLogin(); }
    void OnEscapeKey() override;
    void OnChildPressed(CGump* child) override;
    void OnChildReleased(CGump* child) override;
    void OnChildActivated(CGump*) override { }
    bool IsWorldAnchored() const override { return true; }
    bool IsClosable() const override { return false; }

private:
    int RowOf(const CGump* child) const;
    void SelectRow(int row);

    int selected_ = 0;
    std::array<int, kRows> slots_ {};
    std::array<CFramedInputControl*, kRows> rows_ {};
    CButtonGump* login_ = nullptr;
    CButtonGump* relogin_ = nullptr;
    CButtonGump* new_ = nullptr;
    int count_ = 0;
    CToggleControl* configToggle_ = nullptr;
};

// Asks the password of a character that has one.
class CPlayCharGump final : public CDraggableBoxGump {
public:
    explicit CPlayCharGump(std::string_view name);
    ~CPlayCharGump() override;
    void OnOk();
    void OnCancel() { delete this; }

    bool ContainsPoint(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnEnterKey() override { OnOk(); }
    void OnEscapeKey() override { delete this; }
    bool IsClosable() const override { return false; }
    CInputControl* PasswordField() const { return password_; }

private:
    CInputControl* password_ = nullptr;
};

// Asks before a character is deleted.
class CDeleteCharGump final : public CDraggableBoxGump {
public:
    explicit CDeleteCharGump(std::string_view name);
    ~CDeleteCharGump() override;
    void OnCancel() { delete this; }
    void OnConfirm();

    bool ContainsPoint(int, int) override { return true; }
    void OnRightButtonUp(int px, int py) override;
    void OnEnterKey() override { OnConfirm(); }
    void OnEscapeKey() override { delete this; }
    bool IsClosable() const override { return false; }
};

// The deletion confirmed (OK or Enter of the confirmation box).
void OnDeleteCharConfirmed(CDeleteCharGump* box);
