#pragma once
// The target reticle: when the player selects a target, a reticle is drawn around it in the world
// view, an upper half above it tinted by its notoriety and a lower half below it with a small health
// bar for mobiles. The halves follow the target every frame and go with it; there is at most one
// reticle, held in a global.

#include <cstdint>

#include "gump/gump.h"

class CReticle;
class CWorldObject;

inline constexpr int kReticleHealthBarArt = 30078;

class CReticleGump final : public CGump {
public:
    // A half for the serial, placed and drawn on the next update; not linked.
    CReticleGump(uint32_t serial, bool lowerHalf, CReticle* owner);
    // Going with its target or closed with the other windows, a half takes the reticle and the other
    // half along, so nothing is left pointing at it.
    ~CReticleGump() override;

    void Draw(const GumpRect& clip) override;
    // Follows the target; gone (with the whole reticle) once the target is.
    void Update() override;
    bool IsReticleGump() const override { return true; }

    // Takes the serial and works out the size class and (upper half) the offset above the target.
    void AimAt(uint32_t serial);
    // Draws the art, the notoriety overlay (upper) or the health bar (lower, mobiles). False when the
    // target is gone (nothing is drawn then).
    bool Redraw();

    int32_t hits = 0;
    int32_t hitsMax = 0;
    int32_t sizeClass = 0;
    int32_t verticalOffset = 0;
    uint8_t lowerHalf = 0;
    CReticle* reticle = nullptr;
};

class CReticle {
public:
    // Both halves at top level, and the target's status asked for (0x34 type 4).
    explicit CReticle(uint32_t serial);
    virtual ~CReticle();
    CReticle(const CReticle&) = delete;
    CReticle& operator=(const CReticle&) = delete;

    // Another target: both halves aim again, the status is asked for again, both redraw.
    void SetTarget(uint32_t serial);
    // The target's hits, from its status messages.
    void SetHits(int current, int maximum);
    uint32_t GetTarget() const { return serial_; }
    CReticleGump* Upper() const { return upper_; }
    CReticleGump* Lower() const { return lower_; }

private:
    friend class CReticleGump;
    uint32_t serial_ = 0;
    CReticleGump* upper_ = nullptr;
    CReticleGump* lower_ = nullptr;
    bool dying_ = false;
};

// The one reticle, or null.
CReticle* GetReticle();
// The reticle for the serial (an earlier one goes first).
CReticle* CreateReticle(uint32_t serial);
void DeleteReticle();
// The status messages' share: the reticle of this serial takes its hits.
void ShowHitsOnReticle(uint32_t serial, int current, int maximum);
// Size class by the width of the target's screen rectangle: up to 65 pixels 0, up to 100 1, else 2.
int ReticleSizeClass(int screenWidth);
// Whether the object's serial is in the list the server sent with its target list (0x31).
bool IsInServerTargetList(const CWorldObject* object);
