#pragma once
// The least of targeting and weather that the world object messages call before those parts are
// built: the remembered target serial and its target gumps, the on-screen target list classes and
// the weather stop. Each part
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

void StopWeather();
