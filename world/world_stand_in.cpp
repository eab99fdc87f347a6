#include "world/world_stand_in.h"

#include "render/world_object.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

uint32_t g_selectedSerial = 0;
bool g_previewExists = false;
bool g_previewActive = false;

} // namespace

void SetSelectedTarget(const CDynamicItem* object) { g_selectedSerial = object ? object->GetSerial() : 0; }
void ClearSelectedTarget() { g_selectedSerial = 0; }
void ClearTargetLists() { g_selectedSerial = 0; }
uint32_t GetSelectedTargetSerial() { return g_selectedSerial; }

bool CMultiTargetPreview::Clear()
{
    if (g_previewExists && !g_previewActive)
        return true;
    g_previewExists = false;
    g_previewActive = false;
    return false;
}

void CMultiTargetPreview::SetForTest(bool exists, bool active)
{
    g_previewExists = exists;
    g_previewActive = active;
}

bool CMultiTargetPreview::Exists() { return g_previewExists; }
bool CMultiTargetPreview::ExistsForTest() { return g_previewExists; }

void RemoveMultiPreviewItems()
{
    WorldLists& lists = GetWorldLists();
    while (CMultiPreviewItem* item = lists.previewHead) {
        // The item's neighbour in its cell is drawn over the space the item leaves.
        InvalidateWorldObject(item->m_prev);
        item->Destroy();
        if (lists.previewHead == item) // never loop on an item that failed to leave the list
            break;
    }
}

void ResetWalkState() { }

void ResetUpdateRange()
{
    if (CPlayerMobile* player = GetPlayer())
        player->ResetUpdateRange();
}

// ---- Path search ----

namespace {
PathWalkState g_pathWalk;
PathNode g_pathGoal;
bool g_pathFindsNothing = false;
WalkStandInState g_walk;
CEffectSequence* g_recording = nullptr;
} // namespace

void ClearPathLists() { g_pathGoal = PathNode {}; }

PathNode* FindPathTo(int /*x*/, int /*y*/, int /*z*/, int goalX, int goalY, int goalZ, int /*limit*/, int /*tolerance*/)
{
    ClearPathLists();
    if (g_pathFindsNothing)
        return nullptr;
    g_pathGoal = PathNode { goalX, goalY, goalZ, nullptr };
    return &g_pathGoal;
}

void LinkPathForward(PathNode* /*last*/) { }
PathWalkState& GetPathWalkState() { return g_pathWalk; }
void SetPathSearchFindsNothingForTest(bool nothing) { g_pathFindsNothing = nothing; }

void AddToTargetLists(CDynamicItem* /*object*/) { }
void RemoveFromTargetList(CDynamicItem* /*object*/) { }

bool IsPlayerStepPending() { return g_walk.stepPending; }
uint32_t GetLastWalkRequestTime() { return g_walk.lastRequestTime; }
bool IsPlayerRunning() { return g_walk.running; }
bool IsRunByCursorDistance() { return false; }

void RequestWalkStep(int directionPlusOne, bool /*run*/, int /*flag*/)
{
    ++g_walk.requests;
    g_walk.lastDirectionPlusOne = directionPlusOne;
}

WalkStandInState& WalkStandInForTest() { return g_walk; }

CEffectSequence* GetRecordingSequence() { return g_recording; }
void SetRecordingSequence(CEffectSequence* sequence) { g_recording = sequence; }
