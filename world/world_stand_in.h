#pragma once
// The least of the world model's target lists, placement preview, walking and update range that
// the session calls before those are built: each function below keeps its owner's name and
// signature and only what the session needs of it, so the owner replaces it without callers
// changing.

#include <cstdint>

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
