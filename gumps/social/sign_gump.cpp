/*
 * Draws a sign's picture and text once, in the constructor, into frame 0. Hit testing reads that
 * same frame, and the mouse handlers only raise, move or delete the window, so nothing has to be
 * drawn again.
 */
#include "gumps/social/sign_gump.h"

#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/container_gump.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"

namespace {

constexpr int kSignFont = 1;
constexpr int kSignHue = 902;

} // namespace

CSignGump::CSignGump(int px, int py, int art, std::string_view, std::string_view signText, CWorldObject* owner)
    : CGump(px, py, nullptr, owner, 1, GumpArtSize(art).width, GumpArtSize(art).height)
{
    debugName = "sign gump";
    artId = art;
    savedX = iconX = x;
    savedY = iconY = y;
    GumpImage* frame = AllocateFrame(0, width, height);
    // Without a frame the text is skipped too, and ContainsPoint then finds no pixel to hit.
    if (!frame || width <= 0 || height <= 0)
        return;
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, view);
    // The area's right and bottom are inclusive, hence the added 1 in width and clip: 40 to 139 is
    // 100 pixels.
    GumpRect area;
    ContainerItemArea(art, area);
    DrawAsciiTextWrapped(area.left, area.top, kSignFont, kSignHue, signText, area.right - area.left + 1, view,
        { area.left, area.top, area.right + 1, area.bottom + 1 }, 0, 0, false);
}

bool CSignGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

void CSignGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    dragging = 1;
    pressX = px;
    pressY = py;
}

void CSignGump::OnLeftButtonUp(int, int)
{
    dragging = 0;
    ReleaseMouseCaptureOf(this);
}

void CSignGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CSignGump::OnRightButtonUp(int, int)
{
    // Must precede the deletion, or the capture could still refer to the destroyed window.
    SetMouseCapture(nullptr);
    delete this;
}

// A null owner is refused at once, since otherwise it would match signs that have no live owner.
CSignGump* FindSignGump(const CWorldObject* owner)
{
    if (!owner)
        return nullptr;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            break;
        if (gump->IsSignGump() && gump->LiveOwner() == owner)
            return static_cast<CSignGump*>(gump);
    }
    return nullptr;
}
