/*
 * Draws a fixed track with a draggable thumb and converts between the thumb's x and a value in a
 * range. A drag runs from the thumb's captured moves to the slider's OnValueChanged, which stores
 * the value and calls the listener. Owners go the other way through PlaceThumbForValue, which
 * stores the value and moves the thumb without calling the listener itself. Both directions scale
 * by Travel, so they have to keep sharing it.
 */
#include "gump/slider_gump.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/art.h"

// ---- CSliderGump ----------------------------------------------------------------------------------------

CSliderGump::CSliderGump()
{
    debugName = "slidergump";
    const ArtSize left = GumpArtSize(kLeftArt);
    const ArtSize middle = GumpArtSize(kMiddleArt);
    const ArtSize right = GumpArtSize(kRightArt);
    width = left.width + 3 * middle.width + right.width;
    height = right.height;
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    const platform::SurfaceView view = image->View();
    ::DrawGumpArt(SpanCopy, kLeftArt, 0, 0, view);
    for (int i = 0; i < 3; ++i)
        ::DrawGumpArt(SpanCopy, kMiddleArt, left.width + i * middle.width, 0, view);
    ::DrawGumpArt(SpanCopy, kRightArt, left.width + 3 * middle.width, 0, view);
    thumbWidth = GumpArtSize(kThumbArt).width;
    thumb = new CSliderThumbGump(this);
    thumb->AddToParent(this, 0);
}

int CSliderGump::Travel() const
{
    // A thumb art as wide as the travel base would leave no travel; one pixel keeps the division sound.
    return std::max(kTravelBase - thumbWidth, 1);
}

int CSliderGump::ThumbXForValue(int v) const
{
    // An empty or reversed range puts the thumb at 0, which also keeps the divisor below from
    // being zero.
    if (maximum <= minimum)
        return 0;
    const int64_t clamped = std::clamp(v, minimum, maximum);
    // Multiplying before dividing keeps the precision: with a travel of 80 and a range of 0 to
    // 100, value 50 gives 50 * 80 / 100 = 40.
    const int64_t place = (clamped - minimum) * Travel() / (static_cast<int64_t>(maximum) - minimum);
    return static_cast<int>(std::clamp<int64_t>(place, 0, std::max(width - thumbWidth, 0)));
}

void CSliderGump::PlaceThumbForValue(int v)
{
    // std::clamp needs a low bound no greater than the high one, so a reversed range takes the
    // minimum instead.
    value = maximum >= minimum ? std::clamp(v, minimum, maximum) : minimum;
    if (thumb && IsValidGump(thumb))
        thumb->MoveBy(ThumbXForValue(value) - thumb->x, 0, false);
}

void CSliderGump::OnValueChanged(int32_t thumbX)
{
    const int64_t span = static_cast<int64_t>(maximum) - minimum;
    const int64_t v = minimum + span * thumbX / Travel();
    // A thumb x beyond Travel would give a value past the maximum, so the result is held in the
    // range. Ordering the bounds keeps std::clamp valid for a reversed range.
    value = static_cast<int32_t>(std::clamp<int64_t>(v, std::min(minimum, maximum), std::max(minimum, maximum)));
    if (CValueListener* target = listener)
        target->OnValueChanged(listenerArgument);
}

bool CSliderGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }
void CSliderGump::OnLeftButtonDown(int, int) { SetMouseCapture(nullptr); }
void CSliderGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }

// ---- CSliderThumbGump -------------------------------------------------------------------------------------

CSliderThumbGump::CSliderThumbGump(CSliderGump* owner)
    : slider(owner)
{
    debugName = "slidergump";
    const ArtSize size = GumpArtSize(CSliderGump::kThumbArt);
    width = size.width;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);
    Redraw();
}

void CSliderThumbGump::Redraw()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    ::DrawGumpArt(SpanCopyNonZero, CSliderGump::kThumbArt, 0, 0, image->View());
}

bool CSliderThumbGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CSliderThumbGump::OnLeftButtonDown(int px, int)
{
    dragging = true;
    pressX = px;
    SetMouseCapture(this);
}

void CSliderThumbGump::OnLeftButtonUp(int px, int py)
{
    // Moves that came between two mouse updates with the release are not lost: the thumb goes to
    // the release point first.
    HandleCapturedMouseMove(px, py);
    // Cleared only after the last move, which would otherwise be ignored.
    dragging = false;
    SetMouseCapture(nullptr);
    Redraw();
}

void CSliderThumbGump::HandleCapturedMouseMove(int px, int)
{
    if (!dragging || !slider || !IsValidGump(slider))
        return;
    // A thumb at 20 that was pressed at 5 and now has the pointer at 12 goes to 20 + (12 - 5) =
    // 27.
    const int newX = std::clamp(x + (px - pressX), 0, std::max(slider->width - slider->thumbWidth, 0));
    const int newY = std::clamp(y, 0, slider->height);
    const int oldX = x;
    MoveBy(newX - x, newY - y, false);
    // Pushing against an end of the track changes no x, so the listener is not called again.
    if (x != oldX)
        slider->OnValueChanged(x);
}
