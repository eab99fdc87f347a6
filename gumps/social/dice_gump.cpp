/*
 * Keeps one number per die and paints the whole row into a single frame. The constructor fixes the
 * size from the number of dice; after that SetValue and RollLocally change the numbers and Redraw
 * paints them all. A value stored without a redraw stays unseen until the next Redraw.
 */
#include "gumps/social/dice_gump.h"

#include <algorithm>

#include "app/session.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/art.h"
#include "render/spans.h"

namespace {

// Adding 7 and clearing the low three bits gives the next multiple of 8: 61 becomes 64, and 64
// stays 64.
int RoundUpTo8(int value) { return (value + 7) & ~7; }

// Every die takes the width of the face art of 1, so the row keeps its size whatever it shows.
ArtSize DieSize() { return GumpArtSize(CDiceGump::kFirstFaceArt + 1); }

} // namespace

// A negative count becomes 0 before the cast, which would otherwise wrap to a huge vector size.
CDiceGump::CDiceGump(int px, int py, int count)
    : CIconGump(px, py)
    , values(static_cast<size_t>(std::max(count, 0)), 1)
{
    debugName = "dice gump";
    const ArtSize die = DieSize();
    width = die.width * static_cast<int>(values.size());
    height = die.height;
    rowPitch = RoundUpTo8(width);
    Redraw();
}

// The value is stored unchecked; Redraw decides whether it has a face.
void CDiceGump::SetValue(int index, int value, bool redraw)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        return;
    values[static_cast<size_t>(index)] = value;
    if (redraw)
        Redraw();
}

// An index outside the row gives 0, which is no die face.
int CDiceGump::Value(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
}

void CDiceGump::Redraw()
{
    GumpImage* frame = AllocateFrame(0, rowPitch, height);
    if (!frame)
        return;
    const int dieWidth = DieSize().width;
    platform::SurfaceView view = frame->View();
    for (size_t i = 0; i < values.size(); ++i) {
        // A value without a face (outside 1 to 6) leaves its place empty rather than borrow an art
        // that is no die.
        const int value = values[i];
        if (value >= 1 && value <= 6)
            ::DrawGumpArt(SpanCopyNonZero, kFirstFaceArt + value, static_cast<int>(i) * dieWidth, 0, view);
    }
}

void CDiceGump::Activate()
{
    BringToFront();
    if (onActivate)
        onActivate(*this);
}

void CDiceGump::HandleCapturedMouseMove(int px, int py)
{
    if (!buttonDown || (px == pressX && py == pressY))
        return;
    MoveBy(px - pressX, py - pressY, false);
    ClampInsideParent();
}

void CDiceGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    BringToFront();
}

void CDiceGump::RollLocally(CDiceGump& dice)
{
    for (int32_t& value : dice.values)
        value = RandomBelow(6) + 1;
    dice.Redraw();
}
