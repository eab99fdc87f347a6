#pragma once
// Graphical effects: a missile flying from a place or a mobile to another place or mobile, a
// picture played for a while at a place or on a mobile, and a flickering lightning bolt. Each is a
// CMissileGump in the top-level gump list, so the per-frame gump update moves and animates it; it
// draws nothing itself. Its picture is drawn in the world's draw order by the CEffectAnchor it owns
// (world/effects/effect_anchor.h), or, for an effect fixed on a mobile, by the mobile's drawing.

#include <cstdint>

#include "gump/gump.h"

class CEffectAnchor;
class CEffectSequence;
class CMobile;

// A world cell: x and y 16-bit, z signed.
struct EffectLocation {
    int x = 0;
    int y = 0;
    int z = 0;
};

// The effect kinds of the type byte of the effect messages.
enum EffectType : int {
    kEffectMoving = 0,
    kEffectLightning = 1,
    kEffectFixedAtLocation = 2,
    kEffectFixedOnMobile = 3,
};

// Effects alive at once. A server may start effects faster than they end (a missile at speed 125
// toward a mobile never arrives); past this many the oldest goes to make room for the new one.
inline constexpr int kMaxLiveEffects = 512;

// The pictures of an explosion at the end of a flight: at a mobile and at a place.
inline constexpr uint16_t kMobileExplosionGraphic = 14027;
inline constexpr uint16_t kLocationExplosionGraphic = 14001;
// A lightning bolt is gump art 20000 to 20009.
inline constexpr uint16_t kFirstLightningGump = 20000;
inline constexpr uint16_t kLastLightningGump = 20009;

class CMissileGump final : public CGump {
public:
    // With kMaxLiveEffects alive already, the oldest is deleted first (with the rest of the effect
    // sequence that waits for it).
    CMissileGump();
    // Deletes the anchor, leaves the mobile's chain of fixed effects and lets a waiting effect
    // sequence move on.
    ~CMissileGump() override;

    // The constructors of each kind; the plain forms are unhued (hue and render mode 0). Each is
    // called once on a fresh gump, which the caller then adds to the top-level list. The kinds
    // that need a mobile are given a live one.
    void InitMovingLocToLoc(const EffectLocation& source, const EffectLocation& target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode);
    void InitMovingLocToObj(const EffectLocation& source, CMobile* target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode);
    void InitMovingObjToLoc(CMobile* source, const EffectLocation& target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode);
    void InitMovingObjToObj(
        CMobile* source, CMobile* target, uint16_t graphic, uint8_t speed, uint8_t fixedDirection, uint8_t explode);
    void InitFixedAtLoc(const EffectLocation& location, uint16_t graphic, uint8_t speed, uint8_t duration,
        uint8_t reverse, uint8_t pingPong);
    void InitFixedOnObj(
        CMobile* mobile, uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong);
    void InitLightning(CMobile* mobile);
    void InitHuedMovingLocToLoc(const EffectLocation& source, const EffectLocation& target, uint16_t graphic,
        uint8_t speed, uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode);
    void InitHuedMovingLocToObj(const EffectLocation& source, CMobile* target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode);
    void InitHuedMovingObjToLoc(CMobile* source, const EffectLocation& target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode);
    void InitHuedMovingObjToObj(CMobile* source, CMobile* target, uint16_t graphic, uint8_t speed,
        uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode);
    void InitHuedFixedAtLoc(const EffectLocation& location, uint16_t graphic, uint8_t speed, uint8_t duration,
        uint8_t reverse, uint8_t pingPong, uint32_t hue, uint32_t renderMode);
    void InitHuedFixedOnObj(CMobile* mobile, uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t reverse,
        uint8_t pingPong, uint32_t hue, uint32_t renderMode);
    void InitHuedLightning(CMobile* mobile, uint32_t hue, uint32_t renderMode);
    void InitWeatherLightning(const EffectLocation& location);

    // The gump itself shows nothing and takes no clicks; close-all operations leave it alone.
    void SaveBackground(const GumpRect&) override { }
    void Draw(const GumpRect&) override { }
    bool ContainsPoint(int, int) override { return false; }
    // One step of movement and animation; it may delete the effect.
    void Update() override;
    bool IsClosable() const override { return false; }
    bool IsMissileGump() const override { return true; }

    // The view scrolled: the gump position, the current and the target screen point move with it.
    void ShiftScreenPoints(int dx, int dy);
    // Makes the effect advance the sequence when it ends (null: none).
    void SetSequence(CEffectSequence* sequence) { m_sequence = sequence; }
    CEffectSequence* GetSequence() const { return m_sequence; }
    CMobile* GetTargetMobile() const { return m_targetMobile; }
    CEffectAnchor* GetAnchor() const { return m_anchor; }
    CMissileGump* NextOnMobile() const { return m_nextOnMobile; }
    // The anchor's destructor says it is gone.
    void ForgetAnchor(const CEffectAnchor* anchor);

    EffectLocation m_targetLocation;
    int32_t m_targetScreenX = 0;
    int32_t m_targetScreenY = 0;
    double m_velocityX = 0;
    double m_velocityY = 0;
    double m_screenX = 0;
    double m_screenY = 0;
    uint8_t m_heading = 0;
    uint8_t m_remaining = 0;
    uint8_t m_frameInterval = 1;
    uint8_t m_frameCounter = 0;
    uint8_t m_pixelsPerUpdate = 0;
    uint16_t m_firstGraphic = 0;
    // In animation-data mode the frame index.
    uint16_t m_lastGraphic = 0;
    uint16_t m_currentGraphic = 0;
    bool m_explode = false;
    bool m_aim = false;
    bool m_fixed = false;
    bool m_reverse = false;
    bool m_pingPong = false;
    bool m_animationData = false;
    bool m_lightning = false;
    uint32_t m_hue = 0;
    uint32_t m_renderMode = 0;

private:
    // The shared picture set-up (animation data, or the tile data's picture range).
    void SetUpPictures(uint16_t graphic, uint8_t fixedDirection, bool fixedEffect);
    void StartMovingFrom(const EffectLocation& cell, int screenX, int screenY);
    void AimAtLocation(const EffectLocation& target, uint8_t speed, uint8_t fixedDirection);
    void AimAtMobile(CMobile* target, uint8_t speed, uint8_t fixedDirection);
    void StartFixed(uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong);
    void StartLightning(const EffectLocation& cell);
    void AttachToMobile(CMobile* mobile);
    void DetachFromMobile();
    void MakeAnchor(const EffectLocation& cell);
    void SetHeadingFromVelocity();
    void PlaceAtScreenPoint();
    // Step 6 of the update: the next picture when the interval has passed; true when it changed.
    bool AdvancePicture();
    // A moving effect at its end: the explosion, when asked for, at the target.
    void Explode(int zOffset, uint16_t graphic, uint8_t duration);

    // Deletes the oldest effects until there is room for one more (never the one updating now).
    static void MakeRoom();
    // Leaves the list of live effects by age (first thing in the destructor).
    void LeaveAgeList();

    CMobile* m_targetMobile = nullptr;
    CEffectAnchor* m_anchor = nullptr;
    CMissileGump* m_nextOnMobile = nullptr;
    CEffectSequence* m_sequence = nullptr;
    // The live effects by age, oldest first.
    CMissileGump* m_older = nullptr;
    CMissileGump* m_newer = nullptr;
    bool m_inAgeList = false;
};

// The factory of the hued effect messages (0xC0, 0xC7): while an effect sequence records, the
// request becomes a step of it (types 9 to 15); otherwise the effect of the type is made and
// added at the front of the top-level list. Types other than 0 to 3, and lightning or effects on
// a mobile without one, make nothing. Mobiles are live world mobiles or null.
void CreateHuedEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode);
// The same for 0x70, unhued; recorded steps take types 0 to 6.
void CreateEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode);
// Unhued moving effects made at once, never recorded (the drag message 0x23).
void CreateMovingEffectLocToLoc(uint16_t graphic, const EffectLocation& from, const EffectLocation& to, uint8_t speed,
    uint8_t fixedDirection, uint8_t explode);
void CreateMovingEffectLocToObj(
    uint16_t graphic, const EffectLocation& from, CMobile* to, uint8_t speed, uint8_t fixedDirection, uint8_t explode);
void CreateMovingEffectObjToLoc(
    uint16_t graphic, CMobile* from, const EffectLocation& to, uint8_t speed, uint8_t fixedDirection, uint8_t explode);
void CreateMovingEffectObjToObj(
    uint16_t graphic, CMobile* from, CMobile* to, uint8_t speed, uint8_t fixedDirection, uint8_t explode);

// The gump update pass, held for its length: an effect whose picture on a mobile changes, or that
// leaves a mobile, during the pass has the mobile filed again once when the pass ends rather than
// at each change, so the pass stays linear however many effects a mobile carries.
class EffectUpdatePass {
public:
    EffectUpdatePass();
    ~EffectUpdatePass();
    EffectUpdatePass(const EffectUpdatePass&) = delete;
    EffectUpdatePass& operator=(const EffectUpdatePass&) = delete;
};

// Effects alive now, made and not yet deleted (added to the top-level list or about to be).
int LiveEffectCount();
// A mobile leaves the world: every effect flying to it or sitting on it goes.
void DeleteEffectsOfMobile(const CMobile* mobile);
// The effects in the top-level list now (tests and benchmarks count them).
int CountEffectGumps();
// A mobile that may carry a new effect: live, a mobile and not being torn down; else null.
CMobile* UsableEffectMobile(CMobile* mobile);
