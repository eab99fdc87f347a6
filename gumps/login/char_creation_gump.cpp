/*
 * Builds the window where a new character's look and name are picked, and holds the style tables
 * and drop-down helpers it uses. A pressed colour row shows a hidden hue grid and an activated
 * style field opens a list; both picks come back through OnChildChanged, which stores them and
 * redraws. Gender, race and the hair row are shared state: changing gender or race first moves the
 * hair to a style the new pair may wear. DrawPreview also refills the style fields, so it can run
 * only once the constructor has made them. CopyAppearanceChoices turns the same state into the
 * creation values.
 */
#include "gumps/login/char_creation_gump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/character_names.h"
#include "app/session.h"
#include "gump/button_gump.h"
#include "gump/choice_gumps.h"
#include "gump/control_drawing.h"
#include "gump/input_control.h"
#include "gump/list_box.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gumps/login/appearance_changes.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/hue_control.h"
#include "gumps/login/login_controls.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/start_map_gump.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/spans.h"

namespace {

// Each row holds the name, item, male art, female art, then whether a man and a woman may wear it.
// The row number is kept when the race changes, so the order matters too: row 3 is Pony Tail here
// and Short for an elf.
constexpr std::array<HairStyleRow, 11> kHumanHairRows = { {
    { "NONE", 0, 0, 0, true, true },
    { "Short", 8251, 1875, 1847, true, true },
    { "Long", 8252, 1876, 1842, true, true },
    { "Pony Tail", 8253, 1879, 1845, true, true },
    { "Mohawk", 8260, 1877, 1843, true, true },
    { "Pageboy", 8261, 1871, 1844, true, true },
    { "Topknot", 8266, 1874, 1840, true, true },
    { "Curly", 8263, 1873, 1839, true, true },
    { "Receding", 8264, 1880, 1846, true, false },
    { "2 Tails", 8265, 1870, 1836, true, true },
    { "Buns", 8262, 0, 1841, false, true },
} };
// Row 1 is closed to women here, so an elf falls back to row 3, which both genders may wear, while
// a human falls back to row 1.
constexpr std::array<HairStyleRow, 11> kElvenHairRows = { {
    { "NONE", 0, 0, 0, true, true },
    { "Mid Long", 12223, 1784, 1774, true, false },
    { "Long Feather", 12224, 1785, 1775, true, true },
    { "Short", 12225, 1786, 1776, true, true },
    { "Mullet", 12226, 1787, 1777, true, true },
    { "Flower", 12236, 1788, 1778, false, true },
    { "Long", 12237, 1789, 1779, true, false },
    { "Topknot", 12238, 1790, 1780, true, true },
    { "Long Braid", 12239, 1791, 1781, true, true },
    { "Buns", 12240, 1792, 1782, false, true },
    { "Spiked", 12241, 1793, 1783, true, true },
} };
// Picks are matched by item, so an item may stand in one row only; with a duplicate the later row
// would win.
constexpr std::array<FacialHairRow, 8> kFacialHairRows = { {
    { "NONE", 0, 0 },
    { "Goatee", 8256, 1881 },
    { "Long beard", 8254, 1883 },
    { "Short beard", 8255, 1885 },
    { "Moustache", 8257, 1884 },
    { "Short beard/moustache", 8267, 1886 },
    { "Long beard/moustache", 8268, 1882 },
    { "Vandyke", 8269, 1887 },
} };

bool Allowed(const HairStyleRow& row, int gender) { return HairRowAllowed(row, gender); }

// Each char becomes one UTF-16 unit, which is right only for ASCII text such as the style names
// above.
std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// One art fills all three art slots, where the other buttons of the window pass three different
// ones.
CButtonGump* AddMarker(CGump* owner, int x, int y, int art, GumpCallback callback)
{
    CButtonGump* marker = AddPushButton(owner, x, y, art, art, art, 1072211, callback);
    return marker;
}

} // namespace

// The entries carry items, not row numbers, because skipped rows shift the places in the list. For
// a human woman Receding (row 8) is left out, so 2 Tails is row 9 but entry 8, counting from 0.
void OpenHairStyleList(CGump* field, int race, const std::function<bool(int row)>& allowed)
{
    std::vector<StyleEntry> entries;
    const auto& rows = HairStyles(race);
    for (size_t i = 0; i < rows.size(); ++i)
        if (allowed(static_cast<int>(i)))
            entries.push_back({ rows[i].item, rows[i].name });
    OpenStyleList(field, 0, 130, entries);
}

// Nothing is filtered here: the caller must already know that the character is a male human.
void OpenFacialHairStyleList(CGump* field, int xOffset, int width)
{
    std::vector<StyleEntry> entries;
    for (const FacialHairRow& row : kFacialHairRows)
        entries.push_back({ row.item, row.name });
    OpenStyleList(field, xOffset, width, entries);
}

void TakeHairStyle(
    const CGump* field, int race, const std::function<bool(int row)>& allowed, int32_t& row, uint16_t& item)
{
    // The list's ids are the rows' items (one row per item in a race's rows).
    const uint32_t picked = InputControlValue(field);
    const auto& rows = HairStyles(race);
    // The search asks `allowed` again, so an item that the current gender may not wear is not
    // taken even if the field holds it. A value of 0 matches NONE in row 0 and so removes the
    // hair.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == picked && allowed(static_cast<int>(i))) {
            row = static_cast<int32_t>(i);
            item = rows[i].item;
        }
}

void TakeFacialHairStyle(const CGump* field, int32_t& row, uint16_t& item)
{
    const uint32_t picked = InputControlValue(field);
    for (size_t i = 0; i < kFacialHairRows.size(); ++i)
        if (kFacialHairRows[i].item == picked) {
            row = static_cast<int32_t>(i);
            item = kFacialHairRows[i].item;
        }
}

// Any race other than 1 gets the human rows. Both tables have 11 rows, so an index of 0 to 10 is
// valid for either.
const std::array<HairStyleRow, 11>& HairStyles(int race) { return race == 1 ? kElvenHairRows : kHumanHairRows; }
const std::array<FacialHairRow, 8>& FacialHairStyles() { return kFacialHairRows; }

CPanelChoiceGump* AddColourRow(CGump* owner, int x, int y, std::string_view label, int tooltip)
{
    auto* row = new CPanelChoiceGump(x, y, 130, 40, owner, nullptr, 3500, false);
    row->AddEntry(0, label);
    row->tooltipCliloc = tooltip;
    row->DrawEntries();
    row->AddToParent(owner, 0);
    return row;
}

CFramedInputControl* AddStyleField(CGump* owner, int x, int y, int font, int tooltip)
{
    auto* field = new CFramedInputControl(x, y, 121, 24, 2, 10, font, 902, false, false, false);
    field->iconArt = 253;
    field->tooltipCliloc = tooltip;
    field->Render();
    field->AddToParent(owner, 0);
    return field;
}

// The window's grids all lie at the same place, so the one just asked for must come to the front
// or another open grid could cover it.
void ShowHueControl(CHueControl* control)
{
    control->visible = true;
    control->Refresh();
    control->BringToFront(0);
}

void DrawHuedGumpArt(int art, int hue, int x, int y, const platform::SurfaceView& view)
{
    // Hues count from 1 here and from 0 in SetCurrentHue: hue 5 selects index 4, and 0 takes the
    // unhued copy below.
    if (hue > 0) {
        SetCurrentHue(hue - 1);
        ::DrawGumpArt(SpanHueNonZero, art, x, y, view);
    } else {
        ::DrawGumpArt(SpanCopyNonZero, art, x, y, view);
    }
}

void DrawHueSwatch(int x, int y, int hue, const platform::SurfaceView& view)
{
    view.FillRect({ x, y, x + 121, y + 24 }, ScreenColour(HueColour(hue - 1, 0)));
}

void OpenStyleList(CGump* field, int xOffset, int width, std::span<const StyleEntry> entries)
{
    // The list is a top-level gump at the field's place on the screen.
    int sx = xOffset, sy = 0;
    // LocalToScreen changes sx and sy in place, so the offset goes in as a point of the field:
    // with an offset of 3 the list starts 3 pixels right of the field's left edge.
    field->LocalToScreen(sx, sy);
    auto* list = new CListBoxControlEx(sx, sy, 3000, width, 30, 1, 902, 0);
    for (const StyleEntry& entry : entries)
        list->AddItem(entry.item, entry.name);
    // The link to the field is how the pick gets back: the Take functions read the value from the
    // field, not from the list.
    list->linkedInput = field;
    list->AddToParent(nullptr, 0);
    list->visible = true;
    list->Render(-1);
    // The list captures the mouse at once, and the current pointer position is then fed to it by
    // hand, so it does not have to wait for the next mouse move.
    SetMouseCapture(list);
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    list->ScreenToLocal(hx, hy);
    list->HandleCapturedMouseMove(hx, hy);
}

CCharCreationGump::CCharCreationGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "CharCreation gump";
    artId = 1260;
    // Registers the window for the rest of the login flow; the destructor takes the entry out
    // again.
    LoginFlowGumps().charCreation = this;
    AllocateFrame(0, 640, 480);

    struct HueSpec {
        int kind;
        int tooltip;
        bool random;
    };
    // The entries must stand in the order of HueKind, because the loop index becomes the index in
    // hueControls. The second entry, for example, is kElvenHair and the last one kPants.
    static constexpr std::array<HueSpec, kHueControlCount> kHues = { { { 1, 100035, false }, { 7, 100035, false },
        { 2, 100037, false }, { 0, 100039, false }, { 6, 100039, false }, { 3, 100040, true }, { 4, 100041, true } } };
    for (size_t i = 0; i < kHues.size(); ++i) {
        auto* control = new CHueControl(489, 138, 125, 280, kHues[i].kind, this, 3604, kHues[i].random);
        control->tooltipCliloc = kHues[i].tooltip;
        control->visible = false;
        control->AddToParent(this, 0);
        hueControls[i] = control;
    }
    // The grid must exist before its value is read, so this has to stay after the loop.
    pantsHue = hueControls[kPants]->value;
    shirtHue = 0;

    nameField = CInputControl::CInputControlSized(250, 63, 210, 30, 0, 16, 5, 902, true, false, false);
    nameField->leftMargin = 7;
    nameField->topMargin = 2;
    nameField->nameCharactersOnly = true;
    nameField->tooltipCliloc = 100043;
    nameField->Render();
    nameField->AddToParent(this, 0);

    AddLabel(this, "Hair Style", 97, 140, 160, 30, 9, 1153)->tooltipCliloc = 100036;
    hairField = AddStyleField(this, 97, 154, 9, 100036);
    facialHairLabel = AddLabel(this, "Facial Hair Style", 97, 185, 160, 30, 9, 1153);
    facialHairLabel->tooltipCliloc = 100037;
    facialHairField = AddStyleField(this, 97, 199, 1, 100037);

    colourRows[kSkinRow] = AddColourRow(this, 490, 140, "Skin Tone", 100039);
    colourRows[kShirtRow] = AddColourRow(this, 490, 185, "Shirt Color", 100040);
    colourRows[kPantsRow] = AddColourRow(this, 490, 230, "Pants Color", 100041);
    // The skirt row shares its place with the pants row, and ChooseGender shows one of the two.
    // Both open the same grid and set pantsHue.
    colourRows[kSkirtRow] = AddColourRow(this, 490, 230, "Skirt Color", 100042);
    colourRows[kSkirtRow]->visible = false;
    colourRows[kHairRow] = AddColourRow(this, 490, 275, "Hair Color", 100035);
    colourRows[kFacialHairRow] = AddColourRow(this, 490, 320, "Facial Hair Color", 100037);

    AddPushButton(this, 445, 435, 1808, 1810, 1809, 1072211, GumpAction(&CCharCreationGump::OnMale));
    AddPushButton(this, 445, 455, 1805, 1807, 1806, 1072211, GumpAction(&CCharCreationGump::OnFemale));
    AddPushButton(this, 200, 435, 1794, 1796, 1795, 1072212, GumpAction(&CCharCreationGump::OnHuman));
    AddPushButton(this, 200, 455, 1797, 1799, 1798, 1072213, GumpAction(&CCharCreationGump::OnElf));
    // The order is male, female, human, elf, the same as in kMarkerActions and in ShowMarkers.
    // Each marker sits 20 pixels left of its button, such as 425 beside 445.
    static constexpr std::array<std::pair<int, int>, 4> kMarkerPlaces
        = { { { 425, 435 }, { 425, 455 }, { 180, 435 }, { 180, 455 } } };
    static constexpr std::array<void (CCharCreationGump::*)(), 4> kMarkerActions = { &CCharCreationGump::OnMale,
        &CCharCreationGump::OnFemale, &CCharCreationGump::OnHuman, &CCharCreationGump::OnElf };
    // A selected and an unselected marker lie on the same spot with the same action, so a press
    // works whichever of them is visible.
    for (size_t i = 0; i < 4; ++i) {
        const auto [mx, my] = kMarkerPlaces[i];
        selectedMarkers[i] = AddMarker(this, mx, my, 1895, GumpAction(kMarkerActions[i]));
        unselectedMarkers[i] = AddMarker(this, mx, my, 1896, GumpAction(kMarkerActions[i]));
    }
    AddPushButton(this, 610, 435, 5540, 5542, 5541, 100045, GumpAction(&CCharCreationGump::OnNameEntered));
    AddPushButton(this, 586, 435, 5537, 5539, 5538, 100044, GumpAction(&CCharCreationGump::OnBack));
    AddLoginScreenButtons(this);

    // The item has to be set along with the row: it starts at 0, which DrawPreview takes as no
    // hair. Row 1 gives Short, item 8251.
    hairRow = 1;
    hairItem = kHumanHairRows[1].item;
    ShowMarkers();
    ShowFacialHairControls(true);
    DrawPreview();
}

// The entry is cleared only if it still points here, so that destroying an old window does not
// drop a newer one that has registered since.
CCharCreationGump::~CCharCreationGump()
{
    if (LoginFlowGumps().charCreation == this)
        LoginFlowGumps().charCreation = nullptr;
}

// The whole rectangle counts as the window, with the right and bottom edges outside: at a width of
// 640, px 639 is in and 640 is not.
bool CCharCreationGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

bool CCharCreationGump::HairAllowed(int row) const
{
    return Allowed(HairStyles(race)[static_cast<size_t>(std::clamp(row, 0, 10))], gender);
}

// Steps forward to the first row the gender may wear and wraps to 1, not 0, so a search never ends
// in NONE. A human woman on row 8 (Receding) gets row 9, and a human man on row 10 (Buns) gets row
// 1. The 11 tries bound the loop.
int CCharCreationGump::ValidHairRow(int row) const
{
    const auto& rows = HairStyles(race);
    row = std::clamp(row, 0, 10);
    for (int tries = 0; tries < 11 && !Allowed(rows[static_cast<size_t>(row)], gender); ++tries)
        row = row + 1 > 10 ? 1 : row + 1;
    return row;
}

// Redraws everything from the current fields, so each change of state must be followed by a call.
// Without a frame image it returns before the style fields are refilled.
void CCharCreationGump::DrawPreview()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    const int body = race == 0 ? (gender == 0 ? 1889 : 1888) : (gender == 0 ? 1894 : 1893);
    // If the body art has no width, all drawing is skipped, but the style fields below still get
    // their text.
    if (GumpArtSize(body).width > 0) {
        DrawGumpArtFrameRect(82, 125, 151, 310, 3600, view, false);
        DrawGumpArtFrameRect(475, 125, 151, 310, 3600, view, false);
        ::DrawGumpArt(SpanCopyNonZero, 1800, previewX, previewY, view);
        ::DrawGumpArt(SpanCopyNonZero, 1801, 280, 53, view);
        ::DrawGumpArt(SpanCopyNonZero, 1802, 240, 73, view);
        ::DrawGumpArt(SpanCopyNonZero, 1803, 247, 73, view);
        ::DrawGumpArt(SpanCopyNonZero, 1804, 463, 73, view);

        // The order is the layering: body, the overlay for the gender, pants, shirt, hair, facial
        // hair, each over the one before at the same position. Overlay and clothes depend on the
        // gender alone, so both races share them.
        DrawHuedGumpArt(body, skinHue, previewX, previewY, view);
        ::DrawGumpArt(SpanCopyNonZero, gender == 0 ? 1890 : 1891, previewX, previewY, view);
        DrawHuedGumpArt(gender == 0 ? 1848 : 1892, pantsHue, previewX, previewY, view);
        DrawHuedGumpArt(gender == 0 ? 1849 : 1812, shirtHue, previewX, previewY, view);
        if (hairItem != 0) {
            // This normally leaves the row as it is, since ChooseGender and ChooseRace have
            // already moved a row the gender may not wear.
            hairRow = ValidHairRow(hairRow);
            const HairStyleRow& row = HairStyles(race)[static_cast<size_t>(hairRow)];
            const int art = gender == 0 ? row.maleArt : row.femaleArt;
            if (art)
                DrawHuedGumpArt(art, hairHue, previewX, previewY, view);
        }
        if (MaleHuman() && facialHairItem != 0) {
            const int art = kFacialHairRows[static_cast<size_t>(std::clamp(facialHairRow, 0, 7))].art;
            if (art)
                DrawHuedGumpArt(art, facialHairHue, previewX, previewY, view);
        }
        // Each swatch starts 14 pixels below the top of its colour row: skin 140 and 154, shirt
        // 185 and 199. Moving a row in the constructor means moving its swatch here.
        DrawHueSwatch(490, 154, skinHue, view);
        DrawHueSwatch(490, 199, shirtHue, view);
        DrawHueSwatch(490, 244, pantsHue, view);
        DrawHueSwatch(490, 289, hairHue, view);
        if (MaleHuman())
            DrawHueSwatch(490, 334, facialHairHue, view);
    }
    const HairStyleRow& row = HairStyles(race)[static_cast<size_t>(std::clamp(hairRow, 0, 10))];
    FillInputControl(hairField, row.item, Wide(row.name));
    const FacialHairRow& facial = kFacialHairRows[static_cast<size_t>(std::clamp(facialHairRow, 0, 7))];
    FillInputControl(facialHairField, facial.item, Wide(facial.name));
}

void CCharCreationGump::ShowFacialHairControls(bool shown)
{
    facialHairField->visible = shown;
    facialHairLabel->visible = shown;
    colourRows[kFacialHairRow]->visible = shown;
}

void CCharCreationGump::ShowMarkers()
{
    const std::array<bool, 4> chosen = { gender == 0, gender == 1, race == 0, race == 1 };
    for (size_t i = 0; i < 4; ++i) {
        selectedMarkers[i]->visible = chosen[i];
        unselectedMarkers[i]->visible = !chosen[i];
    }
}

// The facial hair choice is hidden, not cleared, for a woman, so it is still there when the player
// goes back to a male human.
void CCharCreationGump::ChooseGender(int newGender)
{
    gender = newGender;
    ShowMarkers();
    ShowFacialHairControls(MaleHuman());
    colourRows[kPantsRow]->visible = gender == 0;
    colourRows[kSkirtRow]->visible = gender == 1;
    const auto& rows = HairStyles(race);
    // A style that the new gender may wear is kept. Otherwise row and item change together: a
    // human man with Receding who becomes a woman gets row 1, Short.
    if (!Allowed(rows[static_cast<size_t>(std::clamp(hairRow, 0, 10))], gender)) {
        hairRow = race == 0 ? 1 : 3;
        hairItem = rows[static_cast<size_t>(hairRow)].item;
    }
    DrawPreview();
}

void CCharCreationGump::ChooseRace(int newRace)
{
    // Choosing the current race again must change nothing; going on would reload the skin and hair
    // hues from the grids.
    if (newRace == race)
        return;
    race = newRace;
    ShowMarkers();
    if (race == 0) {
        ShowFacialHairControls(gender == 0);
        hueControls[kElvenHair]->visible = false;
        hueControls[kElvenSkin]->visible = false;
        // Each race has its own skin and hair grids, and a grid keeps its value while hidden, so
        // changing back restores the hues last picked for that race.
        skinHue = hueControls[kHumanSkin]->value;
        hairHue = hueControls[kHumanHair]->value;
    } else {
        ShowFacialHairControls(false);
        hueControls[kHumanHair]->visible = false;
        hueControls[kHumanSkin]->visible = false;
        hueControls[kFacialHair]->visible = false;
        skinHue = hueControls[kElvenSkin]->value;
        hairHue = hueControls[kElvenHair]->value;
    }
    const auto& rows = HairStyles(race);
    if (!Allowed(rows[static_cast<size_t>(std::clamp(hairRow, 0, 10))], gender))
        hairRow = race == 0 ? 1 : 3;
    // The item is read again even if the row stays, because the same row holds another item in
    // each race: row 2 is 8252 for a human and 12224 for an elf.
    hairItem = rows[static_cast<size_t>(hairRow)].item;
    DrawPreview();
}

void CCharCreationGump::OnMale() { ChooseGender(0); }
void CCharCreationGump::OnFemale() { ChooseGender(1); }
void CCharCreationGump::OnHuman() { ChooseRace(0); }
void CCharCreationGump::OnElf() { ChooseRace(1); }

void CCharCreationGump::OnLeftButtonDown(int px, int py)
{
    // The window stays where it is: the press is only remembered.
    pressX = px;
    pressY = py;
}

// Called twice for one colour change: first for the pressed row, which only shows its grid, then
// for the grid, whose value is stored. A child that neither part knows causes no redraw.
void CCharCreationGump::OnChildChanged(CGump* child)
{
    // The clothes are this window's own; the rest the race change window takes alike.
    if (!TakeAppearanceChange(*this, child, MaleHuman(), [this](int row) { return HairAllowed(row); })) {
        if (child == colourRows[kShirtRow])
            ShowHueControl(hueControls[kShirt]);
        else if (child == colourRows[kPantsRow] || child == colourRows[kSkirtRow])
            ShowHueControl(hueControls[kPants]);
        else if (child == hueControls[kShirt])
            shirtHue = hueControls[kShirt]->value;
        else if (child == hueControls[kPants])
            pantsHue = hueControls[kPants]->value;
        else
            return;
    }
    DrawPreview();
}

void CCharCreationGump::OnChildActivated(CGump* child)
{
    OpenAppearanceStyleList(
        *this, child, MaleHuman(), [this](int row) { return HairAllowed(row); }, 3, 170);
}

CWideString& CCharCreationGump::GetToolTipString(CWideString& out, int, int)
{
    out = CWideString();
    return out;
}

void CCharCreationGump::OnEnterKey() { OnNameEntered(); }
void CCharCreationGump::OnEscapeKey() { OnBack(); }

// The checks run on the trimmed name and the first failure wins: "A " becomes "A" and is too
// short. Leading spaces are kept. The length check comes first, so the later name.back() always
// has a character to read.
void CCharCreationGump::OnNameEntered()
{
    std::string name = nameField->GetText();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    const char* refusal = nullptr;
    if (name.size() < 2)
        refusal = "Your character name is too short.";
    else if (IsCharacterNameRejected(name))
        refusal = "Unacceptable name.";
    else if (name.back() == '.')
        refusal = "Your character name may not end with a period('.').";
    visible = false;
    if (refusal) {
        ShowMessageBox(refusal, this);
        return;
    }
    GetSession().characterName = name;
    // A start map that already exists ends the step here, so a second one is never made.
    if (StartMapGumpGlobal())
        return;
    auto* map = new CStartMapGump(this, 5528);
    if (CustomTemplateMode()) {
        map->AddToParent(nullptr, 0);
    } else {
        // Without a custom template the player sees no map: the window is made hidden, just to
        // hold the drawn location, and the choices are collected at once.
        const int location = RandomBelow(9);
        map->chosenLocation = location;
        map->visible = false;
        map->AddToParent(nullptr, 0);
        AddLoginScreenButtons(map);
        CollectCharacterCreationChoices();
        return;
    }
    AddLoginScreenButtons(map);
}

void CCharCreationGump::OnBack()
{
    CProfessionGump* profession = LoginFlowGumps().profession;
    // Only a custom template brings the old profession window back as it was. Otherwise it is
    // replaced by a new one; deleting a null pointer does nothing, so no check is needed.
    if (profession && CustomTemplateMode()) {
        profession->visible = true;
    } else {
        delete profession;
        auto* made = new CProfessionGump();
        made->AddToParent(nullptr, 0);
    }
    visible = false;
    // This has to be the last statement, as no member may be touched once the window is gone.
    delete this;
}

void CopyAppearanceChoices(const CCharCreationGump& creation, CharacterCreationChoices& choices)
{
    // Bit 0 stands for female and bit 1 for elf: a male human gives 0, a female human 1, a male
    // elf 2 and a female elf 3.
    choices.flags = static_cast<uint8_t>((creation.gender == 1 ? 1 : 0) | (creation.race == 1 ? 2 : 0));
    choices.skinHue = static_cast<uint16_t>(creation.skinHue + 1);
    choices.hairStyle = creation.hairItem;
    choices.hairHue = static_cast<uint16_t>(creation.hairHue + 1);
    // The window may still hold a beard picked earlier as a male human, so style and hue are
    // forced to 0 here.
    const bool noFacialHair = creation.gender == 1 || creation.race == 1;
    choices.beardStyle = noFacialHair ? 0 : creation.facialHairItem;
    choices.beardHue = noFacialHair ? 0 : static_cast<uint16_t>(creation.facialHairHue + 1);
    choices.shirtHue = static_cast<uint16_t>(creation.shirtHue + 1);
    choices.pantsHue = static_cast<uint16_t>(creation.pantsHue + 1);
}
