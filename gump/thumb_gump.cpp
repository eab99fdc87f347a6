/*
 * Moves a small image along one axis and turns its place into a position and range for the parent.
 * Both axes carry limits, and those of the cross axis are equal, so one clamp serves both track
 * directions. SetPosition and UpdateFromLineList place the thumb without telling the parent; a
 * drag reports each captured move and then the release.
 */
#include "gump/thumb_gump.h"

#include <algorithm>
#include <cstdint>

#include "app/main_window.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/ascii_fonts.h"

CThumbGump::CThumbGump(int px, int py, bool isVertical, int trackEnd, CGump* owner, int art)
{
    debugName = "Thumb gump";
    const ArtSize size = GumpArtSize(art);
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    width = size.width;
    height = size.height;
    rowPitch = width;
    artId = art;
    frames.resize(1);
    vertical = isVertical;
    parent = owner;
    // Both axes start locked, then the track's axis is opened. A vertical thumb 16 high at y 20
    // with trackEnd 200 gets maxY 184, a range of 164.
    minX = maxX = px;
    minY = maxY = py;
    if (vertical)
        maxY = trackEnd - height;
    else
        maxX = trackEnd - width;
}

namespace {

// minimum + (maximum - minimum + 1) * pos / range in 64 bits, clamped to the track.
int PlaceOnTrack(int minimum, int maximum, int64_t pos, int64_t range)
{
    int64_t place = minimum;
    // From 20 to 184, pos 50 of 100 gives 20 + 165 * 50 / 100 = 102. Pos 100 gives 185, which the
    // clamp brings back to 184.
    if (range != 0)
        place = minimum + (static_cast<int64_t>(maximum) - minimum + 1) * pos / range;
    // A thumb longer than its track has maximum below minimum; std::max keeps the clamp's bounds
    // in order and the thumb at the start.
    return static_cast<int>(std::clamp<int64_t>(place, minimum, std::max(minimum, maximum)));
}

} // namespace

void CThumbGump::SetPosition(int pos, int range)
{
    if (vertical)
        y = PlaceOnTrack(minY, maxY, pos, range);
    else
        x = PlaceOnTrack(minX, maxX, pos, range);
}

void CThumbGump::UpdateFromLineList(const ThumbLineListView& view)
{
    // Both edges belong to the column: 10 to 109 is 100 pixels.
    const int column = view.right - view.left + 1;
    int64_t before = 0, total = 0;
    for (size_t i = 0; i < view.lines.size(); ++i) {
        int widest = 0, lineHeight = 0, baseline = 0;
        MeasureWrappedAsciiText(0, view.lines[i], column, widest, lineHeight, baseline, 2);
        if (static_cast<int64_t>(i) < view.firstVisible)
            before += lineHeight;
        total += lineHeight;
    }
    before += view.offset;
    // No lines, or lines without height, leave the thumb where it is and avoid a division by zero.
    if (total == 0)
        return;
    // No clamp: the view never scrolls past its last line.
    y = static_cast<int>(minY + (static_cast<int64_t>(maxY) - minY + 1) * before / total);
}

int CThumbGump::Position() const { return vertical ? y - minY : x - minX; }
int CThumbGump::Range() const { return vertical ? maxY - minY : maxX - minX; }

void CThumbGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpRect rect = ScreenRect();
    // A hoverArt of 0 means there is no hover form, so the normal art stays.
    DrawGumpArtOnScreen(SpanCopyNonZero, hovered && hoverArt != 0 ? hoverArt : artId, rect.left + 1, rect.top, clip);
}

bool CThumbGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CThumbGump::OnLeftButtonDown(int px, int py)
{
    dragging = true;
    pressX = px;
    pressY = py;
}

void CThumbGump::OnLeftButtonUp(int, int)
{
    // The drag and the capture end before the parent hears of the release.
    dragging = false;
    SetMouseCapture(nullptr);
    if (parent && IsValidGump(parent))
        parent->OnThumbReleased(Position(), Range(), this);
}

void CThumbGump::OnRightButtonDown(int px, int py)
{
    if (parent && IsValidGump(parent))
        parent->OnRightButtonDown(px, py);
}

void CThumbGump::OnRightButtonUp(int px, int py)
{
    if (parent && IsValidGump(parent))
        parent->OnRightButtonUp(px, py);
}

void CThumbGump::OnMouseMove(int, int)
{
    hovered = true;
    SetCursorForKind(0);
}

void CThumbGump::OnMouseLeave() { hovered = false; }

void CThumbGump::HandleCapturedMouseMove(int px, int py)
{
    if (!dragging)
        return;
    // px is local to the thumb, so the offset from the press point is the distance still to move.
    // On a vertical track minX equals maxX and newX never changes.
    const int newX = std::clamp(x + (px - pressX), minX, std::max(minX, maxX));
    const int newY = std::clamp(y + (py - pressY), minY, std::max(minY, maxY));
    // The track keeps the thumb inside its window; the screen clamp has nothing to add.
    MoveBy(newX - x, newY - y, false);
    // Sent for each captured move of a drag, even when the thumb is already stopped at an end.
    if (parent && IsValidGump(parent))
        parent->OnThumbMoved(Position(), Range(), this);
}
