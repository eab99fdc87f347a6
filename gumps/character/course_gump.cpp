/*
 * Runs an interactive course map window: it composes the picture, turns mouse input into pin
 * edits, and reports those edits to the server. The pins live in the map item, in window
 * coordinates, and the window looks the item up again through Map() because it may go at any time.
 * BuildBase prepares the unchanging background once, and Render copies it and adds legs, pins and
 * preview, so an edit is followed by Render. Presses pass through a click state that separates a
 * click, a double click, a window drag and a pin drag. A pin being dragged is out of the map
 * item's list until EndPinMove puts it back or leaves it out.
 */
#include "gumps/character/course_gump.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/report.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "data/hues.h"
#include "data/mapped_file.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "gumps/character/course_map_land.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr char kMultiMapFile[] = "multimap.rle";
// The land's colours are hue 350's ramp.
constexpr int kLandHue = 350;
constexpr int kPinFont = 3;
// The pointer must pass this distance on one axis, so a drag starts at 5 pixels, not 4.
constexpr int kDragThreshold = 4;
// LegAt compares with a strict less-than, so the farthest whole distance that still matches is 9.
constexpr int kLegReach = 10;
constexpr int kLegBoxMargin = 9;

int Digits(int number) { return static_cast<int>(std::to_string(number).size()); }

} // namespace

// ---- Construction --------------------------------------------------------------------------------

CCourseGump::CCourseGump(
    int px, int py, int art, CMapItem* map, int x1, int y1, int x2, int y2, int mapWidth, int mapHeight)
{
    debugName = "Course gump";
    artId = art;
    ownerObject = map;
    x = savedX = px;
    y = savedY = py;
    m_x1 = static_cast<uint16_t>(x1);
    m_y1 = static_cast<uint16_t>(y1);
    m_x2 = static_cast<uint16_t>(x2);
    m_y2 = static_cast<uint16_t>(y2);
    // The window and its count buffer follow the server's sizes: they are kept to a screen's worth.
    if (mapWidth > kMaxCourseMapSide || mapHeight > kMaxCourseMapSide)
        ReportError("CCourseGump::CCourseGump - a map of %d x %d is cut to %d x %d\n", mapWidth, mapHeight,
            std::min(mapWidth, kMaxCourseMapSide), std::min(mapHeight, kMaxCourseMapSide));
    // Negative sizes become 0 and large ones 1024, so the values fit the 16-bit fields and the
    // sizes computed from them below stay bounded.
    m_mapWidth = static_cast<uint16_t>(std::clamp(mapWidth, 0, kMaxCourseMapSide));
    m_mapHeight = static_cast<uint16_t>(std::clamp(mapHeight, 0, kMaxCourseMapSide));
    if (map) {
        m_mapSerial = map->GetSerial();
        // The back pointer lets the map item reach its window; the destructor takes it back.
        map->m_courseGump = this;
    }
    // For the drawn map the window is the map area plus its border: 24 left and 20 right make 44,
    // 31 above and 30 below make 61. A 200 x 200 map gives a window of 244 x 261. Higher art
    // numbers use the size of their own art.
    if (art < kCourseMapArt + 1) {
        width = m_mapWidth + 44;
        height = m_mapHeight + 61;
    } else {
        const ArtSize size = GumpArtSize(art);
        width = size.width;
        height = size.height;
    }
    minimisedWidth = 40;
    minimisedHeight = 20;
    AllocateFrame(0, width, height);
    AllocateFrame(1, minimisedWidth, minimisedHeight);
    // The base must exist before the first Render, which copies its pixels into frame 0; both have
    // the window's width and height.
    BuildBase();
    Render();

    m_clearButton = new CButtonGump(width / 2 - 55, height - 24, CButtonGump::kPush, 0,
        GumpAction(&CCourseGump::ClearCourse), kCourseClearArt, kCourseClearArt, false);
    // Clearing is offered only while editing is on; SetEditable shows the button.
    m_clearButton->visible = false;
    m_clearButton->AddToParent(this);
    m_editButton = new CButtonGump(width / 2 - 70, 5, CButtonGump::kToggle, 0, GumpAction(&CCourseGump::ToggleEdit),
        kCourseEditOffArt, kCourseEditOnArt, false);
    m_editButton->AddToParent(this);
}

CCourseGump::~CCourseGump()
{
    // Closing an editable map ends the editing on the server's side too.
    if (!BulkDeletionFlag() && m_editable)
        Send(kToggleEdit, 0, kCourseMapLeft, kCourseMapTop);
    // The pointer is cleared only if it still names this window, so a window that has since taken
    // its place stays linked.
    if (CMapItem* map = Map(); map && map->m_courseGump == this)
        map->m_courseGump = nullptr;
}

// The live check comes before the cast because dynamic_cast reads the object, which must not
// happen once it has been deleted. Callers have to handle null.
CMapItem* CCourseGump::Map() const
{
    if (!ownerObject || !IsLiveObject(ownerObject))
        return nullptr;
    return dynamic_cast<CMapItem*>(ownerObject);
}

// Builds the background that Render starts from. The multimap file is read here only, so redrawing
// after an edit costs a pixel copy instead of a new count of the land.
void CCourseGump::BuildBase()
{
    m_base = GumpImage(width, height);
    const platform::SurfaceView view = m_base.View();
    if (artId == kCourseMapArt) {
        DrawGumpArtFrame(kCourseFrameArt, view, true);
        CMappedFile file(MakeInstallPath(kMultiMapFile).c_str());
        std::vector<uint8_t> counts;
        if (!file.Map(false)) {
            ReportError("CCourseGump::CCourseGump - %s is missing; the map shows no land\n", kMultiMapFile);
        } else if (CountMultiMapLand(file.Bytes(), m_x1, m_y1, m_x2, m_y2, m_mapWidth, m_mapHeight, counts)) {
            // The shade of a cell is relative to the densest cell of this map. The floor of 1
            // keeps the maximum above zero when no cell has land.
            const int maximum = std::max(1, static_cast<int>(*std::max_element(counts.begin(), counts.end())));
            const HueEntry& hue = GetHueEntry(kLandHue);
            for (int cy = 0; cy < m_mapHeight; ++cy)
                for (int cx = 0; cx < m_mapWidth; ++cx) {
                    // Counts are stored row by row, m_mapWidth to a row. Cells with a count of 0
                    // are skipped and keep the frame art beneath.
                    const int count = counts[static_cast<size_t>(cy) * m_mapWidth + cx];
                    if (count == 0)
                        continue;
                    const uint16_t colour = hue.colours[MultiMapShadeEntry(count, maximum)];
                    FillImageRect(kCourseMapLeft + cx, kCourseMapTop + cy, kCourseMapLeft + cx, kCourseMapTop + cy,
                        ScreenColour(colour), view);
                }
        }
        file.Close();
    } else {
        ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, view);
    }
    // This art goes on last, over land or window art alike, with its right edge 26 pixels and its
    // bottom edge 34 pixels inside the window.
    const ArtSize rose = GumpArtSize(kCourseMapArt);
    ::DrawGumpArt(SpanCopyNonZero, kCourseMapArt, width - rose.width - 26, height - rose.height - 34, view);
}

// ---- Drawing -------------------------------------------------------------------------------------

void CCourseGump::DrawPin(int px, int py, int number, bool translucent, const platform::SurfaceView& view) const
{
    const ArtSize pin = GumpArtSize(kCoursePinArt);
    // The art is centred on the point. In the last map column, 24 + m_mapWidth - 1, it moves one
    // pixel further left.
    const int left = px - pin.width / 2 - (px == m_mapWidth + 23 ? 1 : 0);
    ::DrawGumpArt(
        translucent ? SpanTranslucentNonZero : SpanCopyNonZero, kCoursePinArt, left, py - pin.height / 2, view);
    if (number <= 0)
        return;
    const int digits = Digits(number);
    // The number stands left of the pin unless there is no room. For pin 12 the limit is 16 * 2 +
    // 15 = 47: at px 100 the text starts at 68, at px 40 it goes to the right, at 45.
    const int tx = px < 16 * digits + 15 ? px + 5 : px - 16 * digits;
    DrawAsciiText(tx, py - 5, kPinFont, 0, std::to_string(number), view, view.Clip());
}

void CCourseGump::Render()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    // Starting from the base wipes old legs, pins, preview and rubber band in one step.
    frame->pixels = m_base.pixels;
    const platform::SurfaceView view = frame->View();
    const CMapItem* map = Map();
    if (map) {
        const std::vector<CoursePin>& pins = map->m_pins;
        // Writing i + 1 < size rather than i < size - 1 keeps an empty list from wrapping the
        // unsigned size.
        for (size_t i = 0; i + 1 < pins.size(); ++i) {
            if (m_hiddenLeg && static_cast<int>(i) == m_hiddenLegStart)
                continue;
            DrawImageLine(pins[i].x, pins[i].y, pins[i + 1].x, pins[i + 1].y, ScreenWhite(), view);
        }
        // Pins are drawn after the legs so that they cover the line ends, and in rising order so
        // that a later pin lies on top.
        for (size_t i = 0; i < pins.size(); ++i)
            DrawPin(pins[i].x, pins[i].y, static_cast<int>(i) + 1, false, view);
    }
    // Number 0 makes DrawPin leave out the label.
    if (m_previewShown)
        DrawPin(m_previewX, m_previewY, 0, true, view);
}

void CCourseGump::Draw(const GumpRect& clip)
{
    currentFrame = minimised ? 1 : 0;
    CGump::Draw(clip);
}

bool CCourseGump::ContainsPoint(int px, int py)
{
    // A pixel of value 0 does not count as part of the window, so clicks there miss it.
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    return frame && frame->At(px, py) != 0;
}

// ---- Hit tests -----------------------------------------------------------------------------------

bool CCourseGump::InMapArea(int px, int py) const
{
    // Both edges are inclusive: x from 24 to m_mapWidth + 23, y from 31 to m_mapHeight + 30.
    return px > kCourseMapLeft - 1 && px < m_mapWidth + kCourseMapLeft && py > kCourseMapTop - 1
        && py < m_mapHeight + kCourseMapTop;
}

int CCourseGump::PinAt(int px, int py) const
{
    const CMapItem* map = Map();
    if (!map)
        return -1;
    const ArtSize pin = GumpArtSize(kCoursePinArt);
    int found = -1;
    for (size_t i = 0; i < map->m_pins.size(); ++i)
        if (std::abs(px - map->m_pins[i].x) <= pin.width / 2 && std::abs(py - map->m_pins[i].y) <= pin.height / 2)
            found = static_cast<int>(i);
    // Keeping the last match picks the pin that Render drew on top where pins overlap.
    return found;
}

int CCourseGump::LegAt(int px, int py, bool forAdd) const
{
    const CMapItem* map = Map();
    if (!map)
        return 0;
    const std::vector<CoursePin>& pins = map->m_pins;
    int best = 0;
    int64_t bestDistance = kLegReach;
    for (size_t i = 0; i + 1 < pins.size(); ++i) {
        // 64-bit: pins come from the server and their products pass 32 bits.
        const int64_t ax = pins[i].x, ay = pins[i].y, bx = pins[i + 1].x, by = pins[i + 1].y;
        // The root is cut to a whole number. Two pins on one spot give 0, which is raised to 1
        // because the length divides below.
        int64_t length = static_cast<int64_t>(std::sqrt(double((bx - ax) * (bx - ax) + (by - ay) * (by - ay))));
        if (length == 0)
            length = 1;
        // The cross product over the length is the distance from the leg's endless line. For a leg
        // from (100, 100) to (200, 100) and the point (150, 104) it is |-400 / 100| = 4.
        const int64_t distance = std::llabs(((ay - py) * (bx - ax) - (ax - px) * (by - ay)) / length);
        // On equal distances the earlier leg stays chosen.
        if (distance >= bestDistance)
            continue;
        // These are the distances along the leg from its start and back from its end, 50 and 50 in
        // the example above. A point past either end makes one of them reach the length or more,
        // and the leg is dropped.
        int64_t fromStart = ((ay - by) * (ay - py) - (bx - ax) * (ax - px)) / length;
        const int64_t fromEnd = ((by - py) * (by - ay) - (ax - bx) * (bx - px)) / length;
        if (forAdd)
            fromStart = std::llabs(fromStart);
        if (fromStart >= length || fromEnd >= length)
            continue;
        if (!forAdd
            && (px < std::min(ax, bx) - kLegBoxMargin || px > std::max(ax, bx) + kLegBoxMargin
                || py < std::min(ay, by) - kLegBoxMargin || py > std::max(ay, by) + kLegBoxMargin))
            continue;
        bestDistance = distance;
        best = static_cast<int>(i) + 1;
    }
    return best;
}

// ---- Edits ---------------------------------------------------------------------------------------

void CCourseGump::Send(int action, int pin, int px, int py) const
{
    // px and py are window coordinates. Actions that need no place pass the map area's corner,
    // which is the origin of the wire coordinates.
    std::array<uint8_t, 16> buffer {};
    if (BuildCourseMapPlotMessage(buffer, m_mapSerial, static_cast<uint8_t>(action), static_cast<uint8_t>(pin), px, py))
        SendGameMessage(buffer);
}

void CCourseGump::AddPin(int px, int py)
{
    CMapItem* map = Map();
    if (!map || !m_editable || map->GetPinCount() >= kMaxCoursePins || !InMapArea(px, py))
        return;
    // A result of n means the leg between m_pins[n - 1] and m_pins[n], so n is also the index the
    // inserted pin takes.
    const int leg = map->m_pins.empty() ? 0 : LegAt(px, py, true);
    if (leg > 0) {
        // Near a leg the new pin goes into it, at its middle.
        const CoursePin& a = map->m_pins[static_cast<size_t>(leg - 1)];
        const CoursePin& b = map->m_pins[static_cast<size_t>(leg)];
        // The middle is worked out before EditPin changes the list that a and b refer into. Pins
        // at (100, 100) and (200, 100) give (150, 100), wherever near the leg the click was.
        const int mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        Send(kInsert, leg, mx, my);
        map->EditPin(kInsert, leg, mx, my);
    } else {
        // The count before the append is the index the new pin will have, so the message must be
        // built before EditPin.
        Send(kAppend, map->GetPinCount(), px, py);
        map->EditPin(kAppend, 0, px, py);
    }
    m_previewShown = false;
    Render();
}

void CCourseGump::StartPinMove(int px, int py)
{
    CMapItem* map = Map();
    // The server may have taken pins away since the press.
    if (!map || m_grabbedPin < 0 || m_grabbedPin >= map->GetPinCount())
        return;
    const int index = m_grabbedPin;
    m_movingPin = true;
    m_movedIndex = index;
    // The pin leaves the local list only; the server hears nothing until EndPinMove sends a move
    // or a removal.
    map->EditPin(kRemove, index, 0, 0);
    m_neighbourCount = 0;
    if (index > 0) {
        const CoursePin& before = map->m_pins[static_cast<size_t>(index - 1)];
        m_neighbours[m_neighbourCount] = { before.x, before.y };
        // Neighbours keep the numbers they had before the removal. Moving index 2, shown as pin 3,
        // gives 2 for the one before and 4 for the one after, which has slid down to index 2.
        m_neighbourNumbers[m_neighbourCount++] = static_cast<uint8_t>(index);
    }
    if (index < map->GetPinCount()) {
        const CoursePin& after = map->m_pins[static_cast<size_t>(index)];
        m_neighbours[m_neighbourCount] = { after.x, after.y };
        m_neighbourNumbers[m_neighbourCount++] = static_cast<uint8_t>(index + 2);
    }
    // With the pin gone, the list joins its two neighbours directly. Render must skip that leg,
    // which starts at index - 1, since the rubber band stands in for it.
    m_hiddenLeg = index > 0;
    m_hiddenLegStart = index - 1;
    m_previewShown = false;
    Render();
    // The copy is taken after Render and before the first band is drawn, so it holds clean pixels
    // for EraseRubberBand.
    m_saved = *GetFrame(0);
    m_rubberBandDrawn = false;
    DrawRubberBand(px, py);
}

void CCourseGump::EraseRubberBand()
{
    GumpImage* frame = GetFrame(0);
    if (!m_rubberBandDrawn || !frame || m_saved.pixels.size() != frame->pixels.size())
        return;
    // The lines come back from the picture saved without them; the pins at their ends were in it.
    const platform::SurfaceView saved = m_saved.View();
    const platform::SurfaceView view = frame->View();
    // The same end points as in the last drawing are needed here, or parts of the old lines would
    // remain.
    for (int i = 0; i < m_neighbourCount; ++i)
        CopyImageLine(m_neighbours[i][0], m_neighbours[i][1], m_rubberX, m_rubberY, saved, view);
    m_rubberBandDrawn = false;
}

void CCourseGump::DrawRubberBand(int px, int py)
{
    // The old band goes first, even when the new point is off the map and nothing replaces it.
    EraseRubberBand();
    GumpImage* frame = GetFrame(0);
    if (!frame || !InMapArea(px, py))
        return;
    const platform::SurfaceView view = frame->View();
    for (int i = 0; i < m_neighbourCount; ++i) {
        DrawImageLineBlended(m_neighbours[i][0], m_neighbours[i][1], px, py, view);
        // The neighbour pins are drawn again because the band's lines run into their centres.
        DrawPin(m_neighbours[i][0], m_neighbours[i][1], m_neighbourNumbers[i], false, view);
    }
    m_rubberX = px;
    m_rubberY = py;
    m_rubberBandDrawn = true;
}

void CCourseGump::EndPinMove(int px, int py)
{
    CMapItem* map = Map();
    // The index is kept before the reset below. The reset itself must come before Render, or the
    // leg beside the pin would stay hidden.
    const int index = m_movedIndex;
    // The drag that moved the pin is over: the next press starts afresh.
    m_dragging = false;
    m_movingPin = false;
    m_movedIndex = -1;
    m_grabbedPin = -1;
    m_hiddenLeg = false;
    m_hiddenLegStart = -1;
    m_rubberBandDrawn = false;
    m_neighbourCount = 0;
    if (map && index >= 0) {
        if (InMapArea(px, py)) {
            Send(kMove, index, px, py);
            // The server sees a move, but locally it is an insert, because StartPinMove took the
            // pin out. The index is capped at the count since the list may have become shorter
            // during the drag.
            map->EditPin(kInsert, std::min(index, map->GetPinCount()), px, py);
        } else {
            // Dropped off the map, the pin is already out of the local list, so only the server
            // has to be told.
            Send(kRemove, index, kCourseMapLeft, kCourseMapTop);
        }
    }
    Render();
}

void CCourseGump::ClearCourse()
{
    Send(kClear, 0, kCourseMapLeft, kCourseMapTop);
    if (CMapItem* map = Map())
        map->EditPin(kClear, 0, 0, 0);
    Render();
}

void CCourseGump::ToggleEdit()
{
    // The toggle flipped itself; the server answers with the edit state (or a refusal).
    Send(kToggleEdit, 0, kCourseMapLeft, kCourseMapTop);
}

void CCourseGump::SetEditable(bool on)
{
    m_editable = on;
    if (m_editButton && IsValidGump(m_editButton)) {
        m_editButton->currentFrame = on ? 1 : 0;
        const ArtSize art = GumpArtSize(on ? kCourseEditOnArt : kCourseEditOffArt);
        // The two arts may differ in width, so the button is centred again for the one now shown.
        m_editButton->x = width / 2 - art.width / 2;
    }
    if (m_clearButton && IsValidGump(m_clearButton))
        m_clearButton->visible = on;
    if (!on && m_previewShown) {
        m_previewShown = false;
        Render();
    }
}

// ---- The mouse -----------------------------------------------------------------------------------

void CCourseGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    m_pressed = true;
    m_leftHeld = true;
    BringToFront();
    CountPress(m_clickState, m_firstPressTime);
    // With editing off no pin is grabbed, so a drag that begins on a pin moves the window instead.
    m_grabbedPin = m_editable ? PinAt(px, py) : -1;
}

void CCourseGump::OnMouseMove(int px, int py)
{
    CGump::OnMouseMove(px, py);
    const CMapItem* map = Map();
    if (!map || !m_editable || map->GetPinCount() >= kMaxCoursePins || m_movingPin)
        return;
    if (PinAt(px, py) >= 0)
        return;
    if (const int leg = LegAt(px, py, false); leg > 0) {
        const CoursePin& a = map->m_pins[static_cast<size_t>(leg - 1)];
        const CoursePin& b = map->m_pins[static_cast<size_t>(leg)];
        // This is the same middle AddPin uses, so the preview shows where an inserted pin would
        // land.
        const int16_t mx = static_cast<int16_t>((a.x + b.x) / 2), my = static_cast<int16_t>((a.y + b.y) / 2);
        // OnMouseMove redraws only when the preview appears, changes place or goes, not on every
        // pointer step.
        if (!m_previewShown || mx != m_previewX || my != m_previewY) {
            m_previewShown = true;
            m_previewX = mx;
            m_previewY = my;
            Render();
        }
    } else if (m_previewShown) {
        m_previewShown = false;
        Render();
    }
}

void CCourseGump::HandleCapturedMouseMove(int px, int py)
{
    // With no pin grabbed, the drag belongs to the window. Clearing the click state stops
    // OnMouseTick from later taking the press for a click.
    if (m_grabbedPin < 0 && !m_movingPin) {
        if (m_pressed && m_leftHeld && !m_dragging
            && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold)) {
            m_dragging = true;
            m_clickState = 0;
        }
        if (m_dragging && m_leftHeld && (px != pressX || py != pressY))
            MoveBy(px - pressX, py - pressY, true);
        return;
    }
    if (m_movingPin) {
        if (InMapArea(px, py)) {
            DrawRubberBand(px, py);
        } else {
            // Outside the map area no band is shown; a release there removes the pin.
            EraseRubberBand();
        }
        return;
    }
    if (m_pressed && m_leftHeld && m_clickState == 1
        && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold)) {
        // A drag, even when the pin has gone meanwhile: its release adds no pin.
        m_clickState = 0;
        m_dragging = true;
        StartPinMove(px, py);
    }
}

void CCourseGump::OnMouseTick()
{
    // State 1 is a press still waiting for a possible second one. The unsigned subtraction stays
    // right when the 32-bit tick counter wraps.
    if (m_clickState != 1 || platform::GetTickCount32() - m_firstPressTime <= platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    if (m_leftHeld) {
        // Holding a pin still for the double-click time picks it up without any movement.
        if (m_grabbedPin >= 0 && !m_movingPin)
            StartPinMove(pressX, pressY);
    } else {
        // The button is already up, so this is a completed single click, placed where the press
        // was.
        AddPin(pressX, pressY);
    }
}

void CCourseGump::OnLeftButtonUp(int px, int py)
{
    m_leftHeld = false;
    m_pressed = false;
    if (m_movingPin) {
        m_clickState = 0;
        EndPinMove(px, py);
    } else if (m_dragging) {
        m_dragging = false;
        m_clickState = 0;
    } else if (m_clickState == 2) {
        // A second press in time ends here without adding a pin.
        m_clickState = 0;
    } else if (m_clickState == 0) {
        // State 0 without a drag means the tick already settled the press while the button was
        // held, so the pin is added on release. In state 1 nothing happens yet and OnMouseTick
        // adds it later.
        AddPin(px, py);
    }
    if (m_clickState == 0)
        m_grabbedPin = -1;
    ReleaseMouseCaptureOf(this);
}

void CCourseGump::OnRightButtonUp(int, int)
{
    // The capture is given up while the window still exists; after the delete no member may be
    // touched. The destructor ends any editing on the server.
    ReleaseMouseCaptureOf(this);
    delete this;
}

// ---- The handlers' share -------------------------------------------------------------------------

void OpenCourseGump(CMapItem* map, int art, const std::array<int, 6>& area)
{
    if (!map || art < kCourseMapArt)
        return;
    // The old window is deleted first, so its destructor unlinks it from the map item before the
    // new constructor links itself.
    if (CGump* open = map->m_courseGump; open && IsValidGump(open))
        delete open;
    auto* gump = new CCourseGump(0, 0, art, map, area[0], area[1], area[2], area[3], area[4], area[5]);
    gump->AddToParent(nullptr);
}

void RenderCourseGump(CGump* gump)
{
    // The pointer may outlast its window, so validity is tested before the virtual call, and the
    // kind before the static_cast.
    if (gump && IsValidGump(gump) && gump->IsCourseGump())
        static_cast<CCourseGump*>(gump)->Render();
}

void SetCourseGumpEditMode(CGump* gump, bool on)
{
    if (gump && IsValidGump(gump) && gump->IsCourseGump())
        static_cast<CCourseGump*>(gump)->SetEditable(on);
}
