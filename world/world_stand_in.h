#pragma once
// The least of the world model's placement preview and effect sequences that
// the session calls before those are built: each function below keeps its owner's name and
// signature and only what the session needs of it, so the owner replaces it without callers
// changing.

#include <cstdint>
#include <vector>

// The multi placement preview: only whether a set exists and is active.
namespace CMultiTargetPreview {
// Drops an active set (false); true when a set exists that is not active (nothing is dropped).
bool Clear();
// True while a preview set exists (the frame removes its items after the world pass).
bool Exists();
// Test support: a set exists, active or not.
void SetForTest(bool exists, bool active);
} // namespace CMultiTargetPreview
// Deletes every preview item of the world model's preview list.
void RemoveMultiPreviewItems();

// Casts a spell by its number; nothing is cast yet.
void CastSpell(int spell);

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
