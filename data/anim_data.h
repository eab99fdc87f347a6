#pragma once
// Animation data of animated statics (animdata.mul) and the once-per-world-tick frame step.

#include <cstdint>
#include <functional>
#include <span>

struct AnimDataEntry {
    int8_t frameOffsets[64];
    uint8_t startFrame;
    uint8_t frameCount;
    uint8_t frameInterval; // in world ticks
    uint8_t startDelay;
    uint8_t currentFrame; // starts at the file's starting frame
    uint32_t lastAdvanceTick;
};

constexpr int kAnimDataCount = 16384;

// Allocates the 16,384 entries when needed, resets them (interval 8, no frames) and reads animdata.mul over
// them; a missing file shows no animation. Its teardown is FreeAnimData.
void LoadAnimData();
void LoadAnimDataFromBytes(std::span<const uint8_t> file);
void FreeAnimData();
// The entry of a static graphic, or null outside 0 to 16,383 or before loading.
AnimDataEntry* GetAnimDataEntry(int graphic);

// One object of the world's animated-tile list as the animation step sees it.
class IAnimatedTile {
public:
    virtual ~IAnimatedTile() = default;
    virtual bool IsHidden() const = 0;
    virtual uint16_t GetGraphic() const = 0;
    virtual void RemoveFromGrid() = 0;
    virtual void SetGraphicOffset(int8_t offset) = 0;
    virtual void PlaceInGrid() = 0;
};
// Gives the animated-tile list in order, one object per call; null at the end of the list and for an
// object that fails the liveness test (the walk stops there).
using AnimatedTileCursor = std::function<IAnimatedTile*()>;

// One world tick of static animations: every animated object due this tick shows the next frame of its
// graphic's entry. Entries are shared, so a graphic advances once per tick however many objects use it.
void AdvanceStaticAnimations(const AnimatedTileCursor& next);
uint32_t GetStaticAnimationTick();
