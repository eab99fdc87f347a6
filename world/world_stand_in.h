#pragma once
// The least of the world model's target lists, placement preview and update range that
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

// ---- Target lists (least form): only counted ----
void AddToTargetLists(CDynamicItem* object);
void RemoveFromTargetList(CDynamicItem* object);
// The server's hostile (0xDE) and follower (0x31) serial lists; the on-screen lists drop the
// entries that left them (nothing to drop until those lists exist).
std::vector<uint32_t>& HostileSerialList();
std::vector<uint32_t>& FollowerSerialList();
void SyncHostileList();
void SyncFollowerList();
// The party's list drops the mobiles that left the party.
void SyncPartyList();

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
