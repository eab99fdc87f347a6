#include "data/anim_data.h"

#include <algorithm>
#include <memory>

#include "data/install_dir.h"
#include "data/le_bytes.h"

namespace {

constexpr size_t kAnimDataEntrySize = 68;

struct AnimDataState {
    std::unique_ptr<AnimDataEntry[]> entries;
    // Entries from here on still hold the reset value: neither a file nor a caller has touched them since
    // the last reset. A load then resets only what changed, not all 16,384 entries every time.
    int touchedEnd = kAnimDataCount;
    uint32_t tick = 0;
};

AnimDataEntry ResetEntry()
{
    AnimDataEntry entry {};
    entry.frameInterval = 8;
    return entry;
}

AnimDataState& State()
{
    static AnimDataState state;
    return state;
}

// The frame count the offsets table can back: the file gives a byte, the table holds 64.
int UsableFrameCount(const AnimDataEntry& entry) { return std::min<int>(entry.frameCount, 64); }

}

void LoadAnimData() { LoadAnimDataFromBytes(data::MapInstallFile("animdata.mul").Bytes()); }

void LoadAnimDataFromBytes(std::span<const uint8_t> file)
{
    AnimDataState& state = State();
    if (!state.entries) {
        // Every entry is written below, read from the file or reset, so the array is not cleared first.
        state.entries = std::make_unique_for_overwrite<AnimDataEntry[]>(kAnimDataCount);
        state.touchedEnd = kAnimDataCount;
    }
    size_t at = 0;
    int loaded = 0;
    for (; loaded < kAnimDataCount; ++loaded) {
        if (loaded % 8 == 0)
            at += 4;
        if (at + kAnimDataEntrySize > file.size())
            break;
        AnimDataEntry& entry = state.entries[loaded];
        entry = ResetEntry();
        for (int f = 0; f < 64; ++f)
            entry.frameOffsets[f] = static_cast<int8_t>(file[at + static_cast<size_t>(f)]);
        entry.startFrame = file[at + 64];
        entry.frameCount = file[at + 65];
        entry.frameInterval = file[at + 66];
        entry.startDelay = file[at + 67];
        // A starting frame the entry cannot show starts at frame 0 instead.
        entry.currentFrame = entry.startFrame < UsableFrameCount(entry) ? entry.startFrame : 0;
        at += kAnimDataEntrySize;
    }
    // The entries the file does not reach show no animation.
    for (int i = loaded; i < state.touchedEnd; ++i)
        state.entries[i] = ResetEntry();
    state.touchedEnd = loaded;
}

void FreeAnimData() { State().entries.reset(); }

AnimDataEntry* GetAnimDataEntry(int graphic)
{
    AnimDataState& state = State();
    if (graphic < 0 || graphic >= kAnimDataCount || !state.entries)
        return nullptr;
    // The caller may change the entry, so the next load resets it.
    state.touchedEnd = std::max(state.touchedEnd, graphic + 1);
    return &state.entries[graphic];
}

uint32_t GetStaticAnimationTick() { return State().tick; }

void AdvanceStaticAnimations(const AnimatedTileCursor& next)
{
    AnimDataState& state = State();
    ++state.tick;
    if (!state.entries || !next)
        return;
    while (IAnimatedTile* object = next()) {
        if (object->IsHidden())
            continue;
        AnimDataEntry* entry = GetAnimDataEntry(object->GetGraphic());
        if (!entry || entry->frameInterval == 0 || (state.tick + entry->startDelay) % entry->frameInterval != 0)
            continue;
        object->RemoveFromGrid();
        int count = UsableFrameCount(*entry);
        if (entry->lastAdvanceTick != state.tick) {
            // Counted with >= so that a frame index beyond a shrunken count wraps instead of running on.
            int frame = entry->currentFrame + 1;
            entry->currentFrame = static_cast<uint8_t>(frame >= count ? 0 : frame);
            entry->lastAdvanceTick = state.tick;
        }
        object->SetGraphicOffset(entry->frameOffsets[entry->currentFrame < 64 ? entry->currentFrame : 0]);
        object->PlaceInGrid();
    }
}
