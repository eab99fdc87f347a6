#pragma once
// The quest arrow: one arrow at the edge of the game area pointing toward a world position the
// server marks. It flashes every eleventh frame; a left click answers the server with 0, a right
// click with 1. Close-all operations leave it alone.

#include <cstdint>

#include "gump/gump.h"

inline constexpr int kPointerArtBase = 4500;

class CPointerGump final : public CGump {
public:
    CPointerGump(int targetX, int targetY, int artSet);
    ~CPointerGump() override;

    // Only while visible and while the player is in the game.
    void Draw(const GumpRect& clip) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    // Turns toward the target point and stands at the game area's edge nearest to it.
    void Update() override;
    bool IsClosable() const override { return false; }
    bool IsPointerGump() const override { return true; }

    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t artSet = 0;
    int32_t flashCounter = 0;
};

// Shows the arrow toward (x, y), creating it on first use, or hides it (the target point stays).
void ShowPointerGump(int x, int y, bool show);
// The arrow, or null before the first quest arrow message.
CPointerGump* GetPointerGump();
