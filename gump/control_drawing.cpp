/*
 * Draws arts and images through the back buffer, gives controls and windows their frames, and
 * pairs drawing with hit tests for windows that can shrink to an icon. Screen drawing asks
 * ScreenViews for the pieces of the back buffer under the clip and repeats the same draw into each
 * one. The frame helpers set size and row pitch together and allocate a frame to match. Container
 * windows leave both drawing and hit testing to their linked children.
 */
#include "gump/control_drawing.h"

#include <algorithm>

#include "gump/gump_redraw.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"

void DrawGumpArtOnScreen(SpanRoutine span, int artId, int x, int y, const GumpRect& clip)
{
    if (artId == 0)
        return;
    for (const platform::SurfaceView& screen : ScreenViews(clip))
        DrawGumpArt(span, artId, x, y, screen);
}

void BlitImageOnScreen(const GumpImage& image, int x, int y, const GumpRect& clip, SpanRoutine span)
{
    if (image.pixels.empty())
        return;
    for (const platform::SurfaceView& screen : ScreenViews(clip))
        BlitImageInto(span, image.pixels.data(), image.width, image.height, x, y, MakeRenderTarget(screen));
}

GumpImage* PlaceWithFrame(CGump& control, int x, int y, int width, int height)
{
    control.x = control.savedX = control.iconX = x;
    control.y = control.savedY = control.iconY = y;
    control.width = std::max(width, 0);
    control.height = std::max(height, 0);
    control.rowPitch = control.width;
    return control.AllocateFrame(0, control.width, control.height);
}

// An art with no record measures 0 by 0, so the window still gets a 1 by 1 frame.
GumpImage* SizeToArtFrame(CGump& window, int artId)
{
    const ArtSize size = GumpArtSize(artId);
    window.width = std::max(size.width, 1);
    window.height = std::max(size.height, 1);
    window.rowPitch = window.width;
    return window.AllocateFrame(0, window.width, window.height);
}

GumpImage* SizeToArtPicture(CGump& window, int artId)
{
    GumpImage* frame = SizeToArtFrame(window, artId);
    ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, frame->View());
    return frame;
}

// Unlike PlaceWithFrame, this leaves the saved and icon places of the part untouched.
GumpImage* MoveAndSizeWithFrame(CGump& part, int x, int y, int width, int height)
{
    part.x = x;
    part.y = y;
    part.width = std::max(width, 1);
    part.height = std::max(height, 1);
    part.rowPitch = part.width;
    return part.AllocateFrame(0, part.width, part.height);
}

void CountPress(int32_t& clickState, uint32_t& pressTime)
{
    // The unsigned subtraction stays right when the tick counter wraps. With a double-click time
    // of 500, presses at 1000 and 1200 give states 1 and 2; a third at 1300 finds state 2, not 1,
    // and so starts over at 1.
    const uint32_t now = platform::GetTickCount32();
    // A second press counts only within the double-click time, even when no tick has come between.
    if (clickState == 1 && now - pressTime <= platform::GetDoubleClickTime()) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTime = now;
    }
}

void StepByWheel(CGump& window, int notches, GumpCallback up, GumpCallback down)
{
    if (notches > 0)
        (window.*up)();
    else if (notches < 0)
        (window.*down)();
}

void DrawWindowOrIcon(CGump& window, const GumpRect& clip)
{
    if (!window.minimised) {
        window.currentFrame = 0;
        // The qualified name skips virtual dispatch, so a window's own Draw can call this helper
        // without calling itself again.
        window.CGump::Draw(clip);
        return;
    }
    const GumpImage* icon = window.GetFrame(1);
    if (!window.visible || !icon || icon->width == 0)
        return;
    const GumpRect rect = window.ScreenRect();
    BlitImageOnScreen(*icon, rect.left, rect.top, clip);
}

bool ShownFrameContainsPoint(const CGump& window, int px, int py)
{
    const GumpImage* frame = window.GetFrame(window.minimised ? 1 : 0);
    return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height;
}

void DrawChildren(CGump& window, const GumpRect& clip)
{
    // Going from the last child back leaves the first child on top where they overlap.
    for (CGump* child = window.lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        child->Draw(clip);
    }
}

bool ChildContainsPoint(const CGump& window, int px, int py)
{
    for (CGump* child = window.firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            return false;
        // Children take points relative to their own corner: with a child at (10, 20), window
        // point (15, 22) is tested as (5, 2).
        if (child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    }
    return false;
}

void DrawChildrenOrIcon(CGump& window, const GumpRect& clip, int iconFrame)
{
    if (!window.visible)
        return;
    if (window.minimised) {
        if (const GumpImage* icon = window.GetFrame(iconFrame)) {
            const GumpRect rect = window.ScreenRect();
            BlitImageOnScreen(*icon, rect.left, rect.top, clip);
        }
        return;
    }
    DrawChildren(window, clip);
}

bool ChildrenOrIconContainPoint(const CGump& window, int px, int py, int iconFrame)
{
    if (window.minimised) {
        const GumpImage* icon = window.GetFrame(iconFrame);
        // The bounds are tested before the pixel is read. Pixels lie row by row: in an icon 20
        // wide, point (3, 2) is pixel 43.
        return icon && px >= 0 && py >= 0 && px < icon->width && py < icon->height
            && icon->pixels[static_cast<size_t>(py) * icon->width + static_cast<size_t>(px)] != 0;
    }
    return ChildContainsPoint(window, px, py);
}

ArtSize GumpArtSize(int artId)
{
    ArtSize size;
    GetGumpArtSize(artId, size.width, size.height);
    return size;
}

// Hue numbers start at 1 and the table index at 0, so hue 902 reads index 901; hue 0 and negative
// hues share index 0 with hue 1.
uint16_t TextHueColour(int hue) { return HueColour(hue > 0 ? hue - 1 : 0, 1); }

uint16_t ScreenColour(uint16_t colour555) { return IsBackBuffer565() ? Convert555To565(colour555) : colour555; }
uint16_t ScreenWhite() { return IsBackBuffer565() ? 0xFFFF : 0x7FFF; }

UnicodeTextStateScope::UnicodeTextStateScope()
    : font_(GetUnicodeFontIndex())
    , spaceWidth_(GetUnicodeSpaceWidth())
    , shading_(GetUnicodeEdgeShading())
{
}

UnicodeTextStateScope::~UnicodeTextStateScope()
{
    // The font goes back first, so the space width is compared and set with the saved font
    // selected.
    SelectUnicodeFont(font_);
    if (GetUnicodeSpaceWidth() != spaceWidth_)
        SetUnicodeSpaceWidth(spaceWidth_);
    SetUnicodeEdgeShading(shading_);
}
