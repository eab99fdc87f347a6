#pragma once
// The race change window: the server asks the player, in the world, for a new look for a given
// gender and race (both fixed). The player picks hair and facial hair styles and the hues of skin,
// hair and facial hair over a live preview; OK answers with the choice, a right click declines. Only
// OK or a right click close it, and one request at a time is open.

#include <array>
#include <cstdint>

#include "gump/gump.h"

class CHueControl;
class CFramedInputControl;
class CInputControl;
class CPanelChoiceGump;

class CRaceChangeGump final : public CGump {
public:
    // gender 0 male, 1 female; race 0 human, 1 elf.
    CRaceChangeGump(int gender, int race);
    ~CRaceChangeGump() override;

    void DrawPreview();
    // OK: sends the chosen hues and styles and closes the window.
    void SendRaceChangeReply();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    // Declines: an empty answer, and the window closes.
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    void OnTabKey() override { }
    void OnEnterKey() override { }
    void OnEscapeKey() override { }
    void OnChildActivated(CGump* child) override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsWorldAnchored() const override { return true; }
    bool IsClosable() const override { return false; }
    bool IsRaceChangeGump() const override { return true; }

    enum HueKind { kHumanHair, kElvenHair, kFacialHair, kHumanSkin, kElvenSkin, kHueControlCount };
    enum ColourRow { kSkinRow, kHairRow, kFacialHairRow, kColourRowCount };

    const int32_t gender;
    const int32_t race;
    // The row in the race's hair rows and in the facial hair rows.
    int32_t hairRow = 1;
    int32_t facialHairRow = 0;
    uint16_t hairItem = 0;
    uint16_t facialHairItem = 0;
    int32_t skinHue = 0;
    int32_t hairHue = 0;
    int32_t facialHairHue = 0;
    int32_t previewX = 183;
    int32_t previewY = 18;
    bool dragging = false;

    std::array<CHueControl*, kHueControlCount> hueControls {};
    std::array<CPanelChoiceGump*, kColourRowCount> colourRows {};
    CFramedInputControl* hairField = nullptr;
    CFramedInputControl* facialHairField = nullptr;

private:
    bool MaleHuman() const { return gender == 0 && race == 0; }
    // The race's rows this gender may wear here (females may wear the receding human style too).
    bool HairAllowed(int row) const;
};

// The open race change window, or null.
CRaceChangeGump* RaceChangeGumpGlobal();
// The server's request (gender byte, race byte: 1 human, 2 elf): closes the open window and opens
// one for the gender and race. A race byte of 128 or more only closes the open one.
void OpenRaceChangeRequest(uint8_t gender, uint8_t race);
