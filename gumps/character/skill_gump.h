#pragma once
// CSkillGump: the skills window. It lists the skills in the player's groups (gumps/character/
// skill_groups.h): a header row per group that expands or collapses it, then its skills in
// alphabetical order with their values, a lock button that cycles the skill's lock and tells the
// server, and a use button for the usable ones. Skills are dragged between groups (a usable skill
// dragged out of the window becomes a skill icon), groups are added, renamed inline and deleted.
// The separate window of another's skills shows its own copy of their values.

#include <array>
#include <cstdint>
#include <vector>

#include "gump/button_gump.h"
#include "gump/gump.h"
#include "net/skill_messages.h"

class CInputControl;
class CThumbGump;
class CToggleControl;

class CSkillGump : public CGump {
public:
    // At (x, y), or where the desktop's pending skills record says (its size and minimised state too).
    CSkillGump(int x, int y);
    ~CSkillGump() override;

    // Draws the list into the window's picture and makes the row buttons again; -1 is every row.
    void RedrawList(int row);
    // The window shows the values it is given instead of the player's.
    void SetOwnCopy();
    bool ShowsOwnCopy() const { return ownCopy != 0; }
    // One skill of the own copy: value, real value, lock and cap.
    void SetSkillValues(int skill, const SkillEntry& entry);

    void ScrollUp();
    void ScrollDown();
    void OnNewGroup();
    void OnUseSkillButton();
    void OnResizeButton();
    void StartRename(int group, int headerTop);
    void EndRename();
    // A click whose double-click time ran out (or a press on a header, at once).
    void OnSingleClick(int px, int py);
    void OnDoubleClick();

    // A row of the list: a group's header or a skill.
    struct Row {
        bool header = false;
        int id = 0;
        bool operator==(const Row&) const = default;
    };
    // Every row in order (headers, and the skills of expanded groups); the dragged skill is in the
    // drop group.
    std::vector<Row> Rows() const;
    // The row at a local point, and the top of that row; false for none.
    bool RowAt(int px, int py, Row& row, int& rowTop) const;
    int TopRowIndex() const;
    bool IsExpanded(int group) const { return group >= 0 && group < 12 && expanded[static_cast<size_t>(group)] != 0; }
    int SelectedGroup() const { return selectedGroup; }
    int DraggedSkill() const { return draggedSkill; }
    int DropGroup() const { return dropGroup; }
    CInputControl* RenameInput() const { return renameInput; }
    CThumbGump* Thumb() const { return thumb; }
    CToggleControl* ShowRealToggle() const { return showRealToggle; }
    CToggleControl* ShowCapsToggle() const { return showCapsToggle; }
    int ListLeft() const { return listLeft; }
    int ListTop() const { return listTop; }
    int ListRight() const { return listRight; }
    int ListBottom() const { return listBottom; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void OnKey(int code) override;
    void OnChildChanged(CGump* child) override;
    void OnEnterKey() override;
    bool AcceptsDrop() override { return true; }
    bool IsSkillGump() const override { return true; }

private:
    void SetTopRow(int index);
    void UpdateThumb();
    void RebuildRowControls(const std::vector<std::pair<Row, int>>& visible);
    void StartDrag(int px, int py);
    void UpdateDropGroup(int px, int py);
    void DropDraggedSkill();
    void ClearSelection();
    void Rebuild();
    int SkillValue(int skill) const;
    int LockOf(int skill) const;

    CThumbGump* thumb = nullptr;
    CInputControl* renameInput = nullptr;
    CToggleControl* showRealToggle = nullptr;
    CToggleControl* showCapsToggle = nullptr;
    int32_t listLeft = 28, listTop = 74, listRight = 255, listBottom = 0;
    std::array<int32_t, 12> expanded {};
    bool pressedHeader = false;
    bool pressedSkill = false;
    bool renaming = false;
    int32_t renamedGroup = -1;
    // The top row by what it shows, so that it stays put when rows above it open or close.
    Row topRow { true, 0 };
    Row pressedRow {};
    int32_t pressedRowTop = 0;
    int32_t draggedSkill = -1;
    int32_t dropGroup = -2;
    int32_t rowCount = 0;
    int32_t selectedGroup = -1;
    bool dragging = false;
    bool buttonDown = false;
    uint32_t pressTime = 0;
    int32_t clickState = 0;
    int32_t pointerX = 0, pointerY = 0;
    uint8_t showReal = 0, showCaps = 0, ownCopy = 0;
    std::array<SkillEntry, kSkillCount> ownValues {};
    std::vector<CGump*> rowControls;
    int32_t minimumWidth = 0, maximumWidth = 0;
};

// The lock button of a skill row: its art follows the skill's lock (2436 up, 2438 down, 2092
// locked); a click cycles the lock and sends it. In a window showing its own copy of a list
// (another's skills) the lock is that list's: drawn and sent as the list gives it, never cycled.
class CSkillLockButton : public CSimpleButton {
public:
    CSkillLockButton(int x, int y, int skill, int lock, bool sendUnchanged);
    // The art from the skill's lock now.
    void RefreshArt();
    void Draw(const GumpRect& clip) override;
    void OnLeftButtonUp(int px, int py) override;
    bool IsClosable() const override { return false; }
    bool IsSkillLockButtonGump() const override { return true; }

    int32_t skillId = 0;
    bool sendUnchanged = false;
    // The lock of the window's own copy (with send-unchanged).
    uint8_t listLock = 0;

private:
    uint8_t Lock() const;
};

// The open skills window (the player's own), or null.
CSkillGump* GetSkillGump();
// While set, the next whole skill list opens the skills window.
void SetSkillGumpPending(bool pending);
bool IsSkillGumpPending();

// The skill list's windows: the player's own, or the separate one of another's skills.
enum class SkillWindowKind { kOwn, kOther };
// Shows the open skills window (restored when minimised, kept on screen) or creates it at (100, 100).
void ShowSkillGump();
// Creates the separate window of another's skills at (100, 100), its values cleared.
void CreateOtherSkillGump();
// Sets line 0-54 of the window when it is open (the own window reads the skill table itself).
void SetSkillGumpLine(SkillWindowKind kind, int line, const SkillEntry& entry);
// Redraws the window when it is open.
void RefreshSkillGump(SkillWindowKind kind);
// Every open skills window draws its groups again (after the groups were loaded anew).
void RefreshSkillGumpsAfterGroupChange();
