#pragma once
// The target gumps: a small health bar that hangs under a mobile in the world, one for the current
// target and one for the attack target the server confirms. Each keeps its mobile in a status slot
// so that the server goes on sending its hits, follows the mobile every frame and goes with it.

#include <cstdint>

#include "gump/gump.h"

class CMobile;

inline constexpr int kTargetGumpArt = 4200;
inline constexpr int kTargetGumpBarArt = 4201;

class CTargetGump final : public CGump {
public:
    // Sized to its art and drawn once; takes a status slot for the mobile and asks for its status
    // (0x34 type 4). Not linked: the creator adds it and sets its kind.
    explicit CTargetGump(uint32_t mobileSerial);
    // Unless a visible status bar still shows the mobile, the server stops sending its status.
    ~CTargetGump() override;

    void Draw(const GumpRect& clip) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    // Follows the mobile, under its feet and inside the game area; gone once the mobile is.
    void Update() override;
    bool IsTargetGump() const override { return true; }

    // The bar art in the mobile's notoriety hue with its hits, hue 63 when poisoned.
    void Redraw();
    // Moves to (x, y) kept inside the game area.
    void MoveInside(int nx, int ny);

    // 1 the current target, 2 the attack target (set by its creator).
    int kind = 0;
    int32_t hitsMax = 1;
    int32_t hits = 1;
};

// The first target gump showing the serial, or null.
CGump* FindTargetGumpBySerial(uint32_t serial);
