#pragma once
// The least of targeting, walking and weather that the world object messages call before those
// parts are built: the remembered target serial and its target gumps, the on-screen target list
// classes, the walk state's two flags with the walk rejection, and the weather stop. Each part
// replaces its piece with the same names.

#include <cstdint>

class CDynamicItem;

// The serial of the object the current target request remembers (0: none).
uint32_t GetRememberedTargetSerial();
void SetRememberedTargetSerialForTest(uint32_t serial);
// Closes the target gump of a kind (1 to 3).
void CloseTargetGumpOfKind(int kind);
// The on-screen target list class of an object (0 to 4), or -1 when it belongs to none.
int ClassifyTargetCandidate(const CDynamicItem* object);
// Rebuilds the five target lists from the world.
void RebuildTargetLists();

// The walk state's blocked and resync-sent flags.
struct WalkFlags {
    bool blocked = false;
    bool resyncSent = false;
};
WalkFlags& GetWalkFlags();
// Rejects the walk queue; (-1, -1, -1, -1) empties it without moving the player.
void RejectWalk(int sequence, int x, int y, int direction);

void StopWeather();
