#pragma once
// The update range: the distance in cells (5 to 18) within which the server sends objects. The
// client asks for a range (0xC8) at most every 750 ms, follows the game window's width until the
// player picks a range, and takes the server's answer as the range in force. Objects outside it
// may be drawn in the out-of-range colour.

inline constexpr int kMinUpdateRange = 5;
inline constexpr int kMaxUpdateRange = 18;
inline constexpr unsigned kUpdateRangeRequestGapMs = 750;

struct UpdateRangeState {
    int desired = kMaxUpdateRange;
    bool pending = false;
    int pendingRange = 0;
    int lastSent = -1;
    unsigned lastSendTime = 0;
    bool automatic = true;
    bool colouring = false;
    // The view centre's moves redraw what changed colour since the cell of the last refresh;
    // after a reset the first move redraws everything out of range.
    bool recolourAll = true;
    int refreshX = -1;
    int refreshY = -1;
};
UpdateRangeState& GetUpdateRangeState();

// After a disconnect, a facet change and a server switch.
void ResetUpdateRange();
// The server's range (0xC8).
void ApplyUpdateRange(int range, int fromServer);
// Every world tick: follows the window width while automatic, and sends a pending range when due.
void UpdateRangeTick();
// The range the game window's width asks for.
int RangeForWindowWidth(int width);

// The player's range actions; each clears automatic. They act only while the world view exists.
void SetUpdateRangeAction(int range);
void ModifyUpdateRange(int delta);
void IncreaseUpdateRange();
void DecreaseUpdateRange();
void MinUpdateRange();
void MaxUpdateRange();
// Tells the player the range in force (and the one asked for when they differ).
void UpdateRangeInfo();

// After the view centre moved to (x, y): with range colouring on, redraws the objects whose
// in-range state differs from the last refresh (every out-of-range one after a reset).
void RefreshRangeColouring(int x, int y);

void SetRangeColorEnabled(bool on);
bool IsRangeColorEnabled();
void EnableRangeColor();
void DisableRangeColor();
void ToggleRangeColor();
