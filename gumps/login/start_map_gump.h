#pragma once
// The last step of character creation with the custom template: a full-screen map with nine start
// locations. A click on a name highlights the location and shows its description; OK or a double
// click sends the create request with it. With a profession template the map is made hidden and a
// random location is used.

#include <array>
#include <cstdint>
#include <string>

#include "gump/gump.h"

class CButtonGump;
class CRichTextGump;

struct StartLocationPlace {
    int x;
    int y;
    const char* name;
};
constexpr int kStartLocationCount = 9;
const std::array<StartLocationPlace, kStartLocationCount>& StartLocationPlaces();

class CStartMapGump final : public CGump {
public:
    CStartMapGump(CGump* owner, int art);
    ~CStartMapGump() override;

    void Redraw();
    void ShowDescription();
    // The first offered location whose name box holds the local point; -1 when none.
    int LocationAt(int px, int py) const;
    // All nine in custom-template mode, else only 1 to 4.
    static bool IsOffered(int location);
    void OnOk();
    void OnBack();

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override { }
    void OnMouseTick() override;
    bool IsClosable() const override { return false; }

    float longPress = 0.0f;
    uint32_t pressTime = 0;
    int32_t clickState = 0;
    int32_t pressedMoves = 0;
    int32_t chosenLocation = 2;
    CRichTextGump* description = nullptr;
    GumpRect textClip { 0, 0, 640, 480 };
    int32_t hoveredLocation = -1;
    CButtonGump* backButton = nullptr;
    CButtonGump* okButton = nullptr;
    bool pressed = false;

private:
    // A press on a location other than the chosen one chooses it.
    void ChooseAt(int px, int py);
};
