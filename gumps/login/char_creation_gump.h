#pragma once
// The second step of character creation: gender and race, hair and facial hair styles, the hues of
// skin, hair, facial hair, shirt and pants (or skirt) over a live preview, and the character's name.
// OK checks the name and goes on to the start location map (custom template) or creates the
// character at a random start location at once; Back returns to the profession choice.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CHueControl;
class CInputControl;
class CFramedInputControl;
class CPanelChoiceGump;

// A hair style row: the item sent in the create request, the preview arts and who may wear it.
struct HairStyleRow {
    const char* name;
    uint16_t item;
    int maleArt;
    int femaleArt;
    bool male;
    bool female;
};
struct FacialHairRow {
    const char* name;
    uint16_t item;
    int art;
};
// The 11 rows of a race (0 human, 1 elf) and the 8 facial hair rows.
const std::array<HairStyleRow, 11>& HairStyles(int race);
const std::array<FacialHairRow, 8>& FacialHairStyles();
// Whether a gender (0 male, 1 female) may wear the row.
inline bool HairRowAllowed(const HairStyleRow& row, int gender) { return gender == 0 ? row.male : row.female; }

// ---- Pieces the appearance windows share (character creation and race change) ----

// A colour row (the label on art 3500) that shows its hue grid when pressed.
CPanelChoiceGump* AddColourRow(CGump* owner, int x, int y, std::string_view label, int tooltip);
// A framed style field (hair or facial hair) that opens its drop-down list when pressed.
CFramedInputControl* AddStyleField(CGump* owner, int x, int y, int font, int tooltip);
// Shows a hidden hue grid over its colour column.
void ShowHueControl(CHueControl* control);
// A gump art drawn in a hue (1-based; 0 draws it unhued).
void DrawHuedGumpArt(int art, int hue, int x, int y, const platform::SurfaceView& view);
// The swatch of a hue under its colour row: the first colour of the hue's record.
void DrawHueSwatch(int x, int y, int hue, const platform::SurfaceView& view);
// Opens a style field's drop-down list under the pointer with the (item, name) entries; the pick
// comes back through the field's OnChildChanged.
struct StyleEntry {
    uint16_t item;
    const char* name;
};
void OpenStyleList(CGump* field, int xOffset, int width, std::span<const StyleEntry> entries);
// The hair list of a race's rows that `allowed` lets the window offer, and the facial hair list.
void OpenHairStyleList(CGump* field, int race, const std::function<bool(int row)>& allowed);
void OpenFacialHairStyleList(CGump* field, int xOffset, int width);
// The row of the item a style field holds after a pick; the row and item stay when no offered row
// has it.
void TakeHairStyle(
    const CGump* field, int race, const std::function<bool(int row)>& allowed, int32_t& row, uint16_t& item);
void TakeFacialHairStyle(const CGump* field, int32_t& row, uint16_t& item);

class CCharCreationGump final : public CGump {
public:
    CCharCreationGump();
    ~CCharCreationGump() override;

    void DrawPreview();
    void OnNameEntered();
    void OnBack();
    void OnMale();
    void OnFemale();
    void OnHuman();
    void OnElf();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    void OnEnterKey() override;
    void OnEscapeKey() override;
    void OnChildActivated(CGump* child) override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsCharCreationGump() const override { return true; }
    bool IsClosable() const override { return false; }

    enum HueKind { kHumanHair, kElvenHair, kFacialHair, kHumanSkin, kElvenSkin, kShirt, kPants, kHueControlCount };
    enum ColourRow { kSkinRow, kShirtRow, kPantsRow, kSkirtRow, kHairRow, kFacialHairRow, kColourRowCount };

    int32_t gender = 0; // 0 male, 1 female
    int32_t race = 0; // 0 human, 1 elf
    int32_t hairRow = 1;
    int32_t facialHairRow = 0;
    uint16_t hairItem = 0;
    uint16_t facialHairItem = 0;
    int32_t skinHue = 0;
    int32_t hairHue = 0;
    int32_t facialHairHue = 0;
    int32_t pantsHue = 0;
    int32_t shirtHue = 0;
    int32_t previewX = 238;
    int32_t previewY = 98;

    std::array<CHueControl*, kHueControlCount> hueControls {};
    std::array<CPanelChoiceGump*, kColourRowCount> colourRows {};
    CInputControl* nameField = nullptr;
    CFramedInputControl* hairField = nullptr;
    CFramedInputControl* facialHairField = nullptr;
    CInputControl* facialHairLabel = nullptr;
    // Selected and unselected markers: male, female, human, elf.
    std::array<CButtonGump*, 4> selectedMarkers {};
    std::array<CButtonGump*, 4> unselectedMarkers {};

private:
    bool MaleHuman() const { return gender == 0 && race == 0; }
    void ShowFacialHairControls(bool shown);
    void ShowMarkers();
    void ChooseGender(int newGender);
    void ChooseRace(int newRace);
    bool HairAllowed(int row) const;
    // The hair row made valid for the gender (advancing, wrapping to row 1).
    int ValidHairRow(int row) const;
};

struct CharacterCreationChoices;
// Gender, race, styles and hues of the window into the creation values (hues sent as hue + 1; a
// female or an elf sends no facial hair).
void CopyAppearanceChoices(const CCharCreationGump& creation, CharacterCreationChoices& choices);
