/*
 * Builds and draws the parts shared by parchment windows, with positions derived from the art's
 * own sizes. Controls along the foot are measured up from the window's height less the handle's
 * height, so the window's height must be set before they are added. The new controls are handed to
 * the window as children, and the drawing calls paint only into the surface they are given.
 */
#include "gumps/social/parchment_frame.h"

#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {

constexpr int kParchmentStepUpArt = 2084;
constexpr int kParchmentStepDownArt = 2085;
constexpr int kParchmentRuleArt = 2091;
constexpr int kParchmentMinimiseArt = 2093;
constexpr int kParchmentThumbArt = 31;

int MinimiseButtonHeight() { return GumpArtSize(kParchmentMinimiseArt).height; }

} // namespace

int ParchmentHandleHeight() { return GumpArtSize(kParchmentHandleArt).height; }

void MakeParchmentIcon(CGump& window, int sizeArt, int art)
{
    const ArtSize icon = GumpArtSize(sizeArt);
    window.minimisedWidth = icon.width;
    window.minimisedHeight = icon.height;
    // The frame is requested for any size, but drawing is skipped when the size art has no width
    // or height, as there would be no pixels to fill.
    if (GumpImage* frame = window.AllocateFrame(1, icon.width, icon.height); frame && icon.width > 0 && icon.height > 0)
        ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, frame->View());
}

CThumbGump* AddParchmentControls(CGump& window, GumpCallback resize, int resizePressedArt, int resizeHoverArt)
{
    const int h94 = ParchmentHandleHeight();
    auto* thumb = new CThumbGump(256, 72, true, window.height - h94 - 56, &window, kParchmentThumbArt);
    thumb->AddToParent(&window);
    (new CButtonGump(
         137, 0, CButtonGump::kPush, 0, &CGump::Minimise, kParchmentMinimiseArt, kParchmentMinimiseArt, false))
        ->AddToParent(&window);
    // In a window 300 high with a handle 20 high, the handle stands at 300 - 20 - 3 = 277, three
    // pixels clear of the foot.
    auto* handle = new CButtonGump(
        137, window.height - h94 - 3, CButtonGump::kPush, 0, resize, kParchmentHandleArt, resizePressedArt, false);
    handle->hoverArt = resizeHoverArt;
    handle->AddToParent(&window);
    return thumb;
}

void AddParchmentSteps(CGump& window, GumpCallback up, GumpCallback down)
{
    const int h94 = ParchmentHandleHeight();
    (new CButtonGump(249, 56, CButtonGump::kRepeat, 0, up, kParchmentStepUpArt, kParchmentStepUpArt, false))
        ->AddToParent(&window);
    (new CButtonGump(249, window.height - h94 - 52, CButtonGump::kRepeat, 0, down, kParchmentStepDownArt,
         kParchmentStepDownArt, false))
        ->AddToParent(&window);
}

void DrawParchment(const platform::SurfaceView& image)
{
    DrawVerticalGumpArtStrip(kParchmentArt, 2, image, MinimiseButtonHeight() - 1, ParchmentHandleHeight());
}

void DrawParchment(const platform::SurfaceView& image, int height, int titleArt, int titleX, int titleDown)
{
    const int h93 = MinimiseButtonHeight();
    // The parchment goes first because the title and rules are copied over it, leaving it visible
    // where their pixels are zero.
    DrawParchment(image);
    ::DrawGumpArt(SpanCopyNonZero, titleArt, titleX, h93 + titleDown, image);
    ::DrawGumpArt(SpanCopyNonZero, kParchmentRuleArt, 30, h93 + 34, image);
    ::DrawGumpArt(SpanCopyNonZero, kParchmentRuleArt, 31, height - ParchmentHandleHeight() - 48, image);
}
