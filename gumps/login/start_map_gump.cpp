/*
 * Lets the player choose a starting place on a map drawn into the window's own picture. The
 * location number ties everything together: it indexes kPlaces, decides in IsOffered whether the
 * place is shown, and selects the description. Mouse handlers turn a point into a location with
 * LocationAt, change chosenLocation or hoveredLocation, and call Redraw, as the picture does not
 * follow those fields by itself. OK and a double click both go on to
 * CollectCharacterCreationChoices, while Back shows the creation window again and deletes this
 * one.
 */
#include "gumps/login/start_map_gump.h"

#include <algorithm>

#include "app/main_window.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/login_controls.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/profession_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"

namespace {

// The order is the location number, which IsOffered and the description numbers depend on, so rows
// must not be moved.
constexpr std::array<StartLocationPlace, kStartLocationCount> kPlaces = { {
    { 101, 143, "Greyhaven" },
    { 247, 96, "Caldora" },
    { 173, 203, "Brightwater" },
    { 335, 160, "Harrowgate" },
    { 200, 307, "Stonebridge" },
    { 335, 252, "Mirelake" },
    { 161, 396, "Thornwick" },
    { 99, 247, "Ashford" },
    { 277, 133, "Westmarch" },
} };
constexpr int kNameFont = 3;

} // namespace

const std::array<StartLocationPlace, kStartLocationCount>& StartLocationPlaces() { return kPlaces; }

bool CStartMapGump::IsOffered(int location)
{
    if (location < 0 || location >= kStartLocationCount)
        return false;
    // Custom templates open all the places; otherwise only locations 1 to 4 are drawn and can be
    // hit.
    return CustomTemplateMode() || (location >= 1 && location <= 4);
}

CStartMapGump::CStartMapGump(CGump*, int art)
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "map gump";
    artId = art;
    LoginFlowGumps().startMap = this;
    AllocateFrame(0, 640, 480);
    const CCharCreationGump* creation = CharCreationGumpGlobal();
    // The race comes from the creation window while there is one, else from bit 2 of the collected
    // flags.
    const bool elf = creation ? creation->race == 1 : (GetCharacterCreationChoices().flags & 2) != 0;
    chosenLocation = hoveredLocation = elf ? 0 : 2;
    okButton = AddPushButton(this, 610, 435, 5540, 5542, 5541, 0, GumpAction(&CStartMapGump::OnOk));
    backButton = AddPushButton(this, 586, 435, 5537, 5539, 5538, 0, GumpAction(&CStartMapGump::OnBack));
    ShowDescription();
    Redraw();
}

CStartMapGump::~CStartMapGump()
{
    if (LoginFlowGumps().startMap == this)
        LoginFlowGumps().startMap = nullptr;
}

void CStartMapGump::Redraw()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    ::DrawGumpArt(SpanCopyNonZero, artId, 57, 49, view);
    ::DrawGumpArt(SpanCopyNonZero, 5536, 0, 4, view);
    for (int i = 0; i < kStartLocationCount; ++i) {
        if (!IsOffered(i))
            continue;
        const StartLocationPlace& place = kPlaces[static_cast<size_t>(i)];
        // Location 3 has its marker 60 pixels right of its name, which stays at 335; elsewhere
        // both start at the same x.
        const int markerX = i == 3 ? 395 : place.x;
        ::DrawGumpArt(SpanCopyNonZero, i == chosenLocation ? 1210 : 1209, markerX, place.y, view);
        // Being chosen wins over being hovered, so pointing at the chosen place does not change
        // its colour.
        const int hue = i == chosenLocation ? 1153 : i == hoveredLocation ? 153 : 88;
        platform::SurfaceRect clip = view.Clip();
        IntersectRects(clip, textClip, clip);
        DrawAsciiTextEllipsis(place.x, place.y, kNameFont, hue, place.name, view, clip);
    }
}

int CStartMapGump::LocationAt(int px, int py) const
{
    for (int i = 0; i < kStartLocationCount; ++i) {
        if (!IsOffered(i))
            continue;
        const StartLocationPlace& place = kPlaces[static_cast<size_t>(i)];
        int w = 0, h = 0, baseline = 0;
        MeasureAsciiText(kNameFont, place.name, w, h, baseline);
        // The name is the target, not the marker, with one text height allowed above and below y.
        // If a name at 247, 96 measures 60 x 12, it is hit from 247 to 307 and from 84 to 108.
        // Where boxes overlap, the lowest location wins.
        if (px >= place.x && px <= place.x + w && py >= place.y - h && py <= place.y + h)
            return i;
    }
    return -1;
}

void CStartMapGump::ShowDescription()
{
    if (chosenLocation < 0)
        return;
    // The pointer is checked first because the old text gump may already be gone; each change of
    // place makes a new one.
    if (description && IsValidGump(description))
        delete description;
    description = new CRichTextGump(this, 0, 0x2 | 0x80);
    // Descriptions are numbered in location order, so location 2 reads 1075074.
    const uint32_t cliloc
        = chosenLocation < kStartLocationCount ? 1075072u + static_cast<uint32_t>(chosenLocation) : 1074235u;
    CWideString text;
    GetClilocString(text, cliloc);
    description->SetRect(452, 60, 173, 367);
    description->SetText(
        text.GetBuffer() ? std::u16string_view(text.GetBuffer()) : std::u16string_view(), TextHueColour(902));
    description->AddToParent(this, 0);
}

void CStartMapGump::Draw(const GumpRect& clip)
{
    if (visible)
        CGump::Draw(clip);
}

bool CStartMapGump::ContainsPoint(int px, int py)
{
    return px >= 0 && py >= 0 && px < width + 200 && py < height + 150;
}

void CStartMapGump::ChooseAt(int px, int py)
{
    const int location = LocationAt(px, py);
    // A miss keeps the current choice, so clicking bare map cannot leave the player without one.
    // The caller has to redraw.
    if (location < 0 || location == chosenLocation)
        return;
    chosenLocation = location;
    ShowDescription();
}

void CStartMapGump::OnLeftButtonDown(int px, int py)
{
    ChooseAt(px, py);
    Redraw();
    BringToFront(0);
    pressX = px;
    pressY = py;
    pressed = true;
    pressedMoves = 0;
    // Keeps the count of presses that tells a double click from a single one when the button is
    // released.
    CountPress(clickState, pressTime);
}

void CStartMapGump::OnMouseTick()
{
    // A first press older than the double-click time no longer counts towards a double click. If
    // the button is still down it becomes a long press, whose release only resets the state.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (pressed)
            longPress = 1.0f;
    }
    // While the button is held, every second tick picks at the press point again: at counts 2, 4,
    // 6 and so on.
    if (pressed && ++pressedMoves % 2 == 0) {
        ChooseAt(pressX, pressY);
        Redraw();
    }
}

void CStartMapGump::OnLeftButtonUp(int, int)
{
    pressed = false;
    SetMouseCapture(nullptr);
    // A quick single click matches neither branch and leaves clickState alone, so that a second
    // press can still complete the double click.
    if (longPress != 0.0f) {
        longPress = 0.0f;
        clickState = 0;
    } else if (clickState == 2) {
        // The state is reset before the call, and no member is used after it.
        clickState = 0;
        CollectCharacterCreationChoices();
    }
}

void CStartMapGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    const int now = LocationAt(px, py);
    // Redraws only when the hovered place changes, not on every move; leaving a name gives -1 and
    // removes its highlight.
    if (now != hoveredLocation) {
        hoveredLocation = now;
        Redraw();
    }
}

void CStartMapGump::OnOk() { CollectCharacterCreationChoices(); }

void CStartMapGump::OnBack()
{
    if (CCharCreationGump* creation = CharCreationGumpGlobal())
        creation->visible = true;
    visible = false;
    delete this;
}
