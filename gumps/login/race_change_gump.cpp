/*
 * Builds the window for a fixed gender and race, keeps the picked rows, items and hues in its
 * fields, and answers the server from them. OpenRaceChangeRequest is the way in: it deletes the
 * window held in g_raceChange before it makes another. Child controls report through
 * OnChildActivated, which opens a style list, and OnChildChanged, which redraws once a pick was
 * taken. DrawPreview works from rows and hues while SendRaceChangeReply sends items and hues, so a
 * row and its item must change together. Both answers end in delete this, and the destructor
 * clears the global.
 */
#include "gumps/login/race_change_gump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/report.h"
#include "gump/button_gump.h"
#include "gump/choice_gumps.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gumps/login/appearance_changes.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/hue_control.h"
#include "gumps/login/login_controls.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {

constexpr int kWidth = 594;
constexpr int kHeight = 400;
// The item number of the one human style that HairAllowed lets through whatever the row's own
// gender rule says.
constexpr uint16_t kReceding = 8264;

CRaceChangeGump* g_raceChange = nullptr;

// Widens each char to one 16-bit unit without decoding, which is right for plain ASCII names.
std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

} // namespace

CRaceChangeGump* RaceChangeGumpGlobal() { return g_raceChange; }

CRaceChangeGump::CRaceChangeGump(int genderChoice, int raceChoice)
    : CGump(0, 0, nullptr, nullptr, 1, kWidth, kHeight)
    , gender(genderChoice == 1 ? 1 : 0)
    , race(raceChoice == 1 ? 1 : 0)
{
    debugName = "RaceChange gump";
    artId = 1260;
    rowPitch = width;
    AllocateFrame(0, kWidth, kHeight);
    // Centred on the screen; the window is placed relative to the world view.
    int screenW = 0, screenH = 0, viewX = 0, viewY = 0;
    GetGumpScreenSize(screenW, screenH);
    GetWorldViewOffset(viewX, viewY);
    // The view's offset is taken off because x and y count from the world view, not the screen.
    // With a screen 800 wide and a view at 4, x is (800 - 594) / 2 - 4 = 99.
    x = savedX = iconX = (screenW - kWidth) / 2 - viewX;
    y = savedY = iconY = (screenH - kHeight) / 2 - viewY;

    // Row and item have to name the same style: the preview draws from hairRow, the reply sends
    // hairItem.
    hairRow = race == 0 ? 1 : 2;
    hairItem = HairStyles(race)[static_cast<size_t>(hairRow)].item;

    struct HueSpec {
        int kind;
        int tooltip;
    };
    // The order must follow the HueKind enum, since the loop index becomes the index in
    // hueControls: entry 2 is kFacialHair, entry 4 is kElvenSkin.
    static constexpr std::array<HueSpec, kHueControlCount> kHues
        = { { { 1, 100035 }, { 7, 100035 }, { 2, 100037 }, { 0, 100039 }, { 6, 100039 } } };
    for (size_t i = 0; i < kHues.size(); ++i) {
        auto* control = new CHueControl(434, 58, 125, 280, kHues[i].kind, this, 3604, false);
        control->tooltipCliloc = kHues[i].tooltip;
        control->visible = false;
        control->AddToParent(this, 0);
        hueControls[i] = control;
    }
    // The starting hues are read from the controls just made, so this has to come after the loop.
    // Hair and skin have one control per race, facial hair a single one.
    hairHue = hueControls[race == 0 ? kHumanHair : kElvenHair]->value;
    facialHairHue = hueControls[kFacialHair]->value;
    skinHue = hueControls[race == 0 ? kHumanSkin : kElvenSkin]->value;

    AddLabel(this, "Hair Style", 42, 60, 160, 30, 9, 1153)->tooltipCliloc = 100036;
    hairField = AddStyleField(this, 42, 74, 9, 100036);
    AddLabel(this, "Facial Hair Style", 42, 105, 160, 30, 9, 1153)->tooltipCliloc = 100037;
    facialHairField = AddStyleField(this, 42, 119, 1, 100037);

    colourRows[kSkinRow] = AddColourRow(this, 435, 60, "Skin Tone", 100039);
    colourRows[kHairRow] = AddColourRow(this, 435, 105, "Hair Color", 100035);
    colourRows[kFacialHairRow] = AddColourRow(this, 435, 150, "Facial Hair Color", 100037);
    colourRows[kFacialHairRow]->visible = MaleHuman();

    // The fixed choices are shown, not offered: their buttons do nothing.
    if (gender == 0)
        AddPushButton(this, 425, 360, 1808, 1810, 1809, 1072211, nullptr);
    else
        AddPushButton(this, 425, 360, 1805, 1807, 1806, 1072211, nullptr);
    if (race == 0)
        AddPushButton(this, 95, 360, 1794, 1796, 1795, 1072212, nullptr);
    else
        AddPushButton(this, 95, 360, 1797, 1799, 1798, 1072213, nullptr);
    AddPushButton(this, 550, 360, 5540, 5542, 5541, 100045, GumpAction(&CRaceChangeGump::SendRaceChangeReply));

    DrawPreview();
}

CRaceChangeGump::~CRaceChangeGump()
{
    if (g_raceChange == this)
        g_raceChange = nullptr;
}

bool CRaceChangeGump::HairAllowed(int row) const
{
    // The clamp keeps a row outside 0 to 10 from indexing past the table: row 12 is judged as row
    // 10.
    const HairStyleRow& style = HairStyles(race)[static_cast<size_t>(std::clamp(row, 0, 10))];
    return HairRowAllowed(style, gender) || (race == 0 && style.item == kReceding);
}

void CRaceChangeGump::DrawPreview()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // The whole picture is drawn again each time, back to front: frames, backdrop, body, hair,
    // facial hair. Pieces drawn later cover earlier ones, so the order matters.
    image->Clear();
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrameRect(0, 0, kWidth, kHeight, 3600, view, false);
    DrawGumpArtFrameRect(27, 45, 151, 310, 3600, view, false);
    DrawGumpArtFrameRect(420, 45, 151, 310, 3600, view, false);
    ::DrawGumpArt(SpanCopyNonZero, 1800, previewX, previewY, view);
    ::DrawGumpArt(SpanCopyNonZero, 1897, previewX + 30, previewY, view);

    const int body = race == 0 ? (gender == 0 ? 1889 : 1888) : (gender == 0 ? 1894 : 1893);
    DrawHuedGumpArt(body, skinHue, previewX, previewY, view);
    const HairStyleRow& hair = HairStyles(race)[static_cast<size_t>(std::clamp(hairRow, 0, 10))];
    // An art number of 0 means the style has no picture for this gender, and nothing is drawn for
    // it.
    if (const int art = gender == 0 ? hair.maleArt : hair.femaleArt)
        DrawHuedGumpArt(art, hairHue, previewX, previewY, view);
    const FacialHairRow& facial = FacialHairStyles()[static_cast<size_t>(std::clamp(facialHairRow, 0, 7))];
    if (MaleHuman() && facial.art)
        DrawHuedGumpArt(facial.art, facialHairHue, previewX, previewY, view);

    // Each swatch lies 14 pixels below the top of its colour row from the constructor: 60 gives
    // 74, 105 gives 119, 150 gives 164.
    DrawHueSwatch(435, 74, skinHue, view);
    DrawHueSwatch(435, 119, hairHue, view);
    if (MaleHuman())
        DrawHueSwatch(435, 164, facialHairHue, view);
    FillInputControl(hairField, hair.item, Wide(hair.name));
    FillInputControl(facialHairField, facial.item, Wide(facial.name));
}

bool CRaceChangeGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CRaceChangeGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    dragging = true;
}

void CRaceChangeGump::OnLeftButtonUp(int, int)
{
    dragging = false;
    ReleaseMouseCaptureOf(this);
}

void CRaceChangeGump::HandleCapturedMouseMove(int px, int py)
{
    // The window moves by the distance from the grabbed point: pressed at x 100 and reported at
    // 110, it goes 10 to the right. Without a press on the window itself, dragging is false and a
    // captured move does nothing.
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CRaceChangeGump::OnRightButtonUp(int, int)
{
    // Capture is given up while the object still exists; after delete this no member may be
    // touched.
    ReleaseMouseCaptureOf(this);
    std::array<uint8_t, 5> buffer {};
    if (BeginExtendedMessage(buffer, 0x2A))
        SendGameMessage(buffer);
    delete this;
}

void CRaceChangeGump::SendRaceChangeReply()
{
    // Five bytes of header, the same that make up the whole declining answer, and five 16-bit
    // fields: 5 + 5 * 2 = 15. The fields go in the order of the chain, and each hue is sent one
    // higher than it is held, so 1001 goes out as 1002. If a step fails nothing is sent, but the
    // window closes all the same.
    std::array<uint8_t, 15> buffer {};
    if (BeginExtendedMessage(buffer, 0x2A) && AppendUInt16(buffer, static_cast<uint16_t>(skinHue + 1))
        && AppendUInt16(buffer, hairItem) && AppendUInt16(buffer, static_cast<uint16_t>(hairHue + 1))
        && AppendUInt16(buffer, facialHairItem) && AppendUInt16(buffer, static_cast<uint16_t>(facialHairHue + 1)))
        SendGameMessage(buffer);
    delete this;
}

void CRaceChangeGump::OnChildChanged(CGump* child)
{
    if (TakeAppearanceChange(*this, child, MaleHuman(), [this](int row) { return HairAllowed(row); }))
        DrawPreview();
}

void CRaceChangeGump::OnChildActivated(CGump* child)
{
    OpenAppearanceStyleList(
        *this, child, MaleHuman(), [this](int row) { return HairAllowed(row); }, 0, 130);
}

CWideString& CRaceChangeGump::GetToolTipString(CWideString& out, int, int)
{
    out = CWideString();
    return out;
}

void OpenRaceChangeRequest(uint8_t gender, uint8_t race)
{
    // The old window goes before the bytes are checked, so a request that is dropped below has
    // still closed it.
    delete g_raceChange;
    g_raceChange = nullptr;
    if (race >= 128)
        return;
    // Turns the race byte into the index used by the window: 1 becomes 0, 2 becomes 1, and 0 also
    // counts as 0. A byte of 3 gives 2 and is reported and dropped.
    const int raceIndex = race == 0 ? 0 : race - 1;
    if (gender > 1 || raceIndex > 1) {
        ReportError("Race change (0xBF 0x2A): gender %u, race %u unknown; dropped\n", gender, race);
        return;
    }
    g_raceChange = new CRaceChangeGump(gender, raceIndex);
    g_raceChange->AddToParent(nullptr, 0);
}
