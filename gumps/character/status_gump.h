#pragma once
// Status bars: a mobile's name with its hits, mana and stamina, compact or (for the player) as the
// expanded status window; bars snap together into groups. The status record the status message
// fills, the twenty status slots, and the one target status bar.

#include <cstdint>

#include "gump/gump.h"

class CMobile;
class CWorldObject;

// What the status message last said about a mobile; copied whole into every open bar of it.
struct StatusRecord {
    CMobile* dragMobile = nullptr;
    CGump* dragBar = nullptr;
    char name[30] = {};
    uint8_t female = 0;
    uint16_t strength = 0, dexterity = 0, intelligence = 0;
    uint16_t hits = 0, hitsMax = 0;
    uint16_t stamina = 0, staminaMax = 0;
    uint16_t mana = 0, manaMax = 0;
    uint32_t gold = 0;
    uint16_t weight = 0, weightMax = 0;
    uint16_t armour = 0;
    uint16_t statCap = 0;
    uint8_t followers = 0, followersMax = 0;
    int16_t fire = 0, cold = 0, poison = 0, energy = 0;
    int16_t luck = 0;
    uint16_t damageMax = 0, damageMin = 0;
    uint32_t tithing = 0;
};

// The one record the status message writes.
StatusRecord& GetStatusRecord();

// Slots 0-9 hold party members' serials, 10-19 other mobiles'; 0 is a free slot.
inline constexpr int kStatusSlotCount = 20;
inline constexpr int kFirstOtherSlot = 10;
uint32_t* StatusSlots();
// Every slot free, and no party cast waiting for its cursor.
void ClearStatusSlots();

inline constexpr int kExpandedStatusArt = 10860;
inline constexpr int kPlayerBarArt = 2051;
inline constexpr int kOtherBarArt = 2052;
inline constexpr int kWarBarArt = 2055;

class CStatusGump : public CGump {
public:
    // A bar of the mobile (or of the serial alone, until the mobile is known).
    CStatusGump(CMobile* mobile, uint32_t serial, bool startCompact);
    ~CStatusGump() override;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnEnterKey() override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    // The expanded window's cliloc for the value under a local point, else the bar's own.
    int ToolTipClilocAt(int px, int py) const;
    void OnCommand(int command) override;
    bool IsStatusGump() const override { return true; }

    // Draws both forms again from the record; the arguments are kept for the callers' sake.
    void Redraw(int = 1, int = 1, int = 1, int = 1);
    void DrawBars();
    // value / maximum of width (all of it when the maximum is 0 or below the value), over the
    // background at (x, y).
    void DrawBar(
        int x, int y, int barWidth, int barHeight, int value, int maximum, GumpImage& pixels, int barArt, int hue);
    bool PromoteToPartySlot();
    // Leaves its group; the others keep theirs.
    void Undock();
    void CycleStatLock(int stat);
    void OnStrengthLock() { CycleStatLock(0); }
    void OnDexterityLock() { CycleStatLock(1); }
    void OnIntelligenceLock() { CycleStatLock(2); }
    // The expanded window's minimise corner: back to the compact bar.
    void ShrinkToBar();
    void OnBuffButton();
    // A name field over the compact bar holding the current name; Enter sends the new one.
    void StartRename();

    CMobile* Mobile() const;
    bool IsPlayerBar() const;
    bool IsCompact() const { return minimised != 0; }
    int CompactWidth() const { return minimisedWidth; }
    int CompactHeight() const { return minimisedHeight; }
    CStatusGump* GroupHead() const { return groupHead; }
    CStatusGump* NextInGroup() const { return nextInGroup; }

    StatusRecord record;
    // The art the compact form shows (0 for a party member's bar, which draws no art of its own).
    int compactArt = 0;
    CGump* lockButtons[3] = {};
    int32_t lockStates[3] = {};
    int32_t heldLeft = 0;
    int32_t dragging = 0;
    uint32_t firstPressTime = 0;
    int32_t clickState = 0;
    CStatusGump* groupHead = nullptr;
    CStatusGump* nextInGroup = nullptr;
    CStatusGump* snapTarget = nullptr;
    CStatusGump* neighbours[4] = {}; // left, right, above, below
    // 1 right of, 2 left of, 4 below, 8 above the snap target.
    int32_t snapSide = 0;
    CGump* partyButtons[2] = {};
    class CInputControl* renameControl = nullptr;
    // The status message said the mobile may be given a new name.
    bool renamable = false;

private:
    void TakeSlot();
    void DrawExpanded(GumpImage& frame);
    void DrawCompactName(GumpImage& frame);
    CStatusGump* FindSnapTarget(int& side, int& nx, int& ny);
    void JoinGroup(CStatusGump* target, int side);
    void DoubleClickAction();
    void MoveGroupBy(int dx, int dy);
    void UpdatePartyButtons(const CMobile* mobile);
};

// A party spell button's cast answers the cursor it brings with the member: called when the server
// opens a target cursor. Only the first cursor after the cast counts, within a short wait, with no
// other cast in between, while the member is in the party; any cursor ends the wait, and any other
// change of target mode before it drops the cast.
void AnswerPendingPartyCast();

// The first open bar whose owner serial is the serial, or null.
CStatusGump* FindStatusGumpBySerial(uint32_t serial);
// The server's stat locks (0 up, 1 down, 2 locked) for the mobile: stored in the status gump that
// shows it, whose lock buttons take their arts again; nothing when no status gump shows it.
void SetStatusGumpLocks(uint32_t serial, int strength, int dexterity, int intelligence);
// A target gump keeps its mobile in a status slot so that the server goes on sending its hits: party
// members in 0-9, others in 10-19; a full range gives up the first serial no target gump shows (its
// bars close and the server is told), and when every one is shown the mobile gets no slot.
void TakeStatusSlotForTarget(uint32_t serial);
// A target gump went: unless a visible bar still shows the mobile, the server stops sending its
// status and its slots are freed.
void ReleaseStatusSlotOfTarget(uint32_t serial);
// Creates the bar of a mobile (or brings its open bar forward) and adds it at top level.
CStatusGump* OpenStatusGump(CMobile* mobile, bool startCompact);

// The target status bar: one, at a remembered place.
class CTargetStatusGump : public CGump {
public:
    explicit CTargetStatusGump(uint32_t serial);
    ~CTargetStatusGump() override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    bool IsTargetStatusGump() const override { return true; }
    void Redraw();
    void SetTarget(uint32_t newSerial);
    // An item's name: its property list's first line when it has one, else its own name.
    void SetItemName();

    uint32_t serial = 0;
    uint16_t hits = 0, hitsMax = 0;
    char name[30] = {};
    int32_t heldLeft = 0;
    int32_t clickState = 0;
    uint32_t firstPressTime = 0;
};

CTargetStatusGump* GetTargetStatusGump();
