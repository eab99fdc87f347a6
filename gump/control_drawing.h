#pragma once
// Small helpers the controls share: placing a control with its one frame, counting presses into
// double clicks, art straight to the screen, text hue colours and a scope that keeps the shared
// Unicode text state as it was.

#include <cstdint>

#include "gump/gump.h"
#include "render/spans.h"

// Text hues of the controls.
inline constexpr int kDefaultTextHue = 902;
inline constexpr int kHighlightTextHue = 33;
inline constexpr int kDisabledArtHue = 960;

// Puts a control at (x, y) (its saved and icon places too), sizes it (sides below 0 taken as 0)
// and gives it one empty frame of that size, which it returns.
GumpImage* PlaceWithFrame(CGump& control, int x, int y, int width, int height);
// Sizes a window to a gump art (sides below 1 taken as 1) with a new empty frame 0, which it
// returns; SizeToArtPicture draws the art into that frame too.
GumpImage* SizeToArtFrame(CGump& window, int artId);
GumpImage* SizeToArtPicture(CGump& window, int artId);
// Moves a part of a window to (x, y) and sizes it (sides below 1 taken as 1) with a new empty frame,
// which it returns.
GumpImage* MoveAndSizeWithFrame(CGump& part, int x, int y, int width, int height);
// A press in a control's double-click bookkeeping: a second press within the double-click time of
// the first makes the state 2 (a double click), any other press starts over at 1 with its time.
void CountPress(int32_t& clickState, uint32_t& pressTime);
// The wheel on a window that scrolls a step at a time: turned away from the user (notches above 0)
// it steps up, toward them down.
void StepByWheel(CGump& window, int notches, GumpCallback up, GumpCallback down);
// A window that shows its picture (frame 0) with its children, and only its icon (frame 1) while
// minimised: the drawing, and the hit test that takes the whole frame it shows.
void DrawWindowOrIcon(CGump& window, const GumpRect& clip);
bool ShownFrameContainsPoint(const CGump& window, int px, int py);
// A window made of its children: they are drawn last first, and it holds a point where a visible
// child does; either walk stops at a child that is no longer valid.
void DrawChildren(CGump& window, const GumpRect& clip);
bool ChildContainsPoint(const CGump& window, int px, int py);
// Such a window that shows only its icon (frame `iconFrame`) while minimised, and then holds a
// point on the icon's non-zero pixels. Nothing is drawn while the window is hidden.
void DrawChildrenOrIcon(CGump& window, const GumpRect& clip, int iconFrame);
bool ChildrenOrIconContainPoint(const CGump& window, int px, int py, int iconFrame);

// Draws a gump art at a screen point through the back buffer, clipped to `clip`; art id 0 draws
// nothing.
void DrawGumpArtOnScreen(SpanRoutine span, int artId, int x, int y, const GumpRect& clip);
// Copies an image's non-zero pixels to a screen point, clipped to `clip`, through the span given
// (a plain copy unless told otherwise).
void BlitImageOnScreen(const GumpImage& image, int x, int y, const GumpRect& clip, SpanRoutine span = SpanCopyNonZero);
// The width and height of a gump art (0, 0 when it has no record).
struct ArtSize {
    int width = 0;
    int height = 0;
};
ArtSize GumpArtSize(int artId);
// Colour 1 of a hue's colour table: the text colour a hue number gives 16-bit text.
uint16_t TextHueColour(int hue);
// A pixel value of the 5-5-5 files in the back buffer's format.
uint16_t ScreenColour(uint16_t colour555);
// Full white in the back buffer's format (0x7FFF, or 0xFFFF in 5-6-5).
uint16_t ScreenWhite();

// Keeps the Unicode font, its space width and its edge shading, and restores them when it ends.
class UnicodeTextStateScope {
public:
    UnicodeTextStateScope();
    ~UnicodeTextStateScope();
    UnicodeTextStateScope(const UnicodeTextStateScope&) = delete;
    UnicodeTextStateScope& operator=(const UnicodeTextStateScope&) = delete;

private:
    int font_;
    int spaceWidth_;
    bool shading_;
};
