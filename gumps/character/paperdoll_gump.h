#pragma once
// The paperdoll: a mobile drawn as a large figure dressed in its worn items, with its title under
// it. The player's own doll carries the column of command buttons and five small boxes for the
// jewellery layers. Worn items are clicked, used and lifted off the doll; a dragged wearable item
// shows translucent on the figure over the free layer it would take.

#include <cstdint>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CDynamicItem;
class CMobile;

inline constexpr int kOwnPaperdollArt = 2000;
inline constexpr int kOtherPaperdollArt = 2001;
inline constexpr int kMinimisedPaperdollArt = 2030;
// The art whose width places a new doll at the right edge: the player's own, another mobile's.
inline constexpr int kOwnPaperdollPlaceArt = 10;
inline constexpr int kOtherPaperdollPlaceArt = 11;

class CPaperdollGump final : public CGump {
public:
    static constexpr int kTitleLength = 60;

    // The doll of the mobile at (x, y) (a saved desktop place of the player's doll wins), linked
    // back from the mobile. `title` is the open message's 60-byte field; `war` the war-mode look
    // of the war button.
    CPaperdollGump(int x, int y, CGump* parent, CMobile* mobile, std::string_view title, bool war);
    ~CPaperdollGump() override;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    // Closes the doll once its mobile has left the world.
    void Update() override;
    bool AcceptsDrop() override { return true; }
    bool IsPaperdollGump() const override { return true; }

    void SetNeedsRedraw() { needsRedraw = 1; }
    void SetMayLift(bool flag) { mayLift = flag ? 1 : 0; }
    // The war button's look: war (2024-2026) or peace (2021-2023).
    void SetWarLook(bool war);
    // The worn layer under a local point, or -1.
    int LayerAt(int px, int py, bool includeBackpack);
    // The worn item under a local point (backpack included), or null.
    CDynamicItem* WornItemAt(int px, int py);
    // Draws the figure into frame 0.
    void Compose();
    void DrawSlotBox(int bx, int by, const CDynamicItem* item);

    // The mobile, found again by serial when the pointer no longer names a live object.
    CMobile* Mobile() const;
    bool IsOwn() const { return own != 0; }
    const char* Title() const { return title; }

    // Button actions.
    void OnHelp();
    void OnOptions();
    void OnQuit();
    void OnQuestLog();
    void OnSkills();
    void OnGuild();
    void OnWarMode();
    void OnStatus();
    void OnMinimise();

    CButtonGump* warButton = nullptr;
    int32_t pressedLayer = -1;
    int32_t previewOff = 0;
    int32_t own = 0;
    char title[kTitleLength + 1] = {};
    int32_t dragging = 0;
    int32_t leftButtonHeld = 0;
    uint32_t firstPressTime = 0;
    int32_t clickState = 0;
    int32_t needsRedraw = 1;
    uint8_t mayLift = 0;
    // The free layer the drag gump marks for a dragged wearable item (-1 none).
    int markedLayer = -1;

private:
    void LiftItem();
    void SingleClickAction(int px, int py);
    void DoubleClickAction(int px, int py);
    // Settles a pending first click: lifts while held, else the single-click action.
    void SettlePendingClick();
    // The body, base body and figure the doll draws for the mobile.
    void AddButtons();
};

// The open doll of the mobile, or null.
CPaperdollGump* FindPaperdollOf(const CMobile* mobile);
// The open doll brought forward (restored, kept on screen) or a new one at the right edge of the
// screen; then bit 1 of the flags allows lifting. Nothing for a serial that names no mobile.
CPaperdollGump* OpenPaperdoll(uint32_t serial, std::string_view title, uint8_t flags);
// Every open doll of the wearer composes its figure again.
void RedrawPaperdollsOf(const CMobile* wearer);
// The paperdoll gump of a worn item's tile-data animation on a base body (the gump .def table
// stands in for a gump the files lack).
int PaperdollItemGump(int baseBody, int animation);
