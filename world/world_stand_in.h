#pragma once
// The least of the world model's target lists, placement preview, walking and update range that
// the session calls before those are built: each function below keeps its owner's name and
// signature and only what the session needs of it, so the owner replaces it without callers
// changing.

#include <cstdint>
#include <vector>

class CDynamicItem;

// Target lists and the selected target. Only the selected serial is kept (0 for none); a serial
// cannot dangle when its object is deleted.
void SetSelectedTarget(const CDynamicItem* object);
void ClearSelectedTarget();
// Ends the selection; the five lists themselves do not exist yet.
void ClearTargetLists();
uint32_t GetSelectedTargetSerial();

// The multi placement preview: only whether a set exists and is active.
namespace CMultiTargetPreview {
// Drops an active set (false); true when a set exists that is not active (nothing is dropped).
bool Clear();
// True while a preview set exists (the frame removes its items after the world pass).
bool Exists();
// Test support: a set exists, active or not.
void SetForTest(bool exists, bool active);
bool ExistsForTest();
} // namespace CMultiTargetPreview
// Deletes every preview item of the world model's preview list.
void RemoveMultiPreviewItems();

// Walking keeps no state yet, so there is nothing to reset.
void ResetWalkState();
// Only the player's range byte: the range requests and their timing do not exist yet.
void ResetUpdateRange();

// ---- Path search and the path walk (least form) ----
// The search itself is not built yet: a search finds the goal as a one-node path unless a test
// has said there is no way through.
struct PathNode {
    int x = 0;
    int y = 0;
    int z = 0;
    PathNode* next = nullptr;
};
void ClearPathLists();
// The last node of the path, or null when there is none.
PathNode* FindPathTo(int x, int y, int z, int goalX, int goalY, int goalZ, int limit, int tolerance);
void LinkPathForward(PathNode* last);
struct PathWalkState {
    bool active = false;
    int goalX = 0;
    int goalY = 0;
    int goalZ = 0;
    int goalDirection = 0;
};
PathWalkState& GetPathWalkState();
void SetPathSearchFindsNothingForTest(bool nothing);

// ---- Target lists (least form): only counted ----
void AddToTargetLists(CDynamicItem* object);
void RemoveFromTargetList(CDynamicItem* object);

// ---- The player's walk (least form) ----
// True while a requested step of the player waits to be shown.
bool IsPlayerStepPending();
// Frame milliseconds of the last walk request.
uint32_t GetLastWalkRequestTime();
// The player's running state as the walk shows it.
bool IsPlayerRunning();
// Asks to step or turn in a direction (1 to 8: direction + 1); recorded until walking exists.
void RequestWalkStep(int directionPlusOne, bool run, int flag);
// Whether the cursor is far enough from the player to run.
bool IsRunByCursorDistance();
struct WalkStandInState {
    bool stepPending = false;
    uint32_t lastRequestTime = 0;
    bool running = false;
    int requests = 0;
    int lastDirectionPlusOne = 0;
};
WalkStandInState& WalkStandInForTest();

// ---- Effect sequences (least form) ----
// While a sequence records, animations become steps of it instead of playing. Mobiles are held
// by serial, never by pointer.
class CEffectSequence {
public:
    struct Step {
        int type = 0;
        uint32_t mobileSerial = 0;
        uint16_t values[6] = {};
    };
    void AddStep(const Step& step) { steps.push_back(step); }
    std::vector<Step> steps;
};
// The sequence being recorded, or null while sequencing mode is off.
CEffectSequence* GetRecordingSequence();
void SetRecordingSequence(CEffectSequence* sequence);
