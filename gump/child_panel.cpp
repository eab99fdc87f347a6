/*
 * Gives panels nested in a window their shared behaviour: presses, releases and captured moves
 * they don't handle go up to the parent in the parent's coordinates, and notifications climb for
 * as long as the parent belongs to the same family. The scroll bar builds on this by turning
 * button commands and thumb moves into calls on the panel holding it, which answers with
 * ScrollBarSetThumbPosition. A new bar needs SetRect before it has a track and a usable thumb.
 */
#include "gump/child_panel.h"

#include <algorithm>

#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gump/tooltip_gump.h"
#include "render/art.h"

// ---- CChildPanelGump ----------------------------------------------------------------------------------

CChildPanelGump::CChildPanelGump(CGump* owner, bool link)
{
    width = height = 1;
    rowPitch = 1;
    AllocateFrame(0, 1, 1);
    if (link)
        AddToParent(owner, 0);
}

CChildPanelGump* CChildPanelGump::PanelParent() const
{
    // The validity check comes before the virtual call, so a pointer to a deleted parent is never
    // called through.
    if (!parent || !IsValidGump(parent) || !parent->IsChildPanelGump())
        return nullptr;
    return static_cast<CChildPanelGump*>(parent);
}

void CChildPanelGump::ForwardToParent(void (CGump::*handler)(int, int), int px, int py)
{
    if (!parent || !IsValidGump(parent))
        return;
    // The point travels through screen coordinates; both calls rewrite px and py in place, so
    // their order matters.
    LocalToScreen(px, py);
    parent->ScreenToLocal(px, py);
    (parent->*handler)(px, py);
}

// At each level the sender is replaced by the forwarding panel, so a window two levels up sees its
// direct child, not the panel where the code started.
void CChildPanelGump::Notify(int code, const char16_t* text, CGump*)
{
    if (CChildPanelGump* panel = PanelParent())
        panel->Notify(code, text, this);
}

void CChildPanelGump::OnContentChanged(int, int, int) { }
// A panel that doesn't override this accepts the line.
int CChildPanelGump::OnLineEntered(const char16_t*, CGump*) { return 1; }
void CChildPanelGump::OnScrollBarThumb(int, int, CGump*) { }
void CChildPanelGump::OnScrollBarButton(int, CGump*) { }
void CChildPanelGump::OnChildPanelClosed(CGump*) { }
void CChildPanelGump::OnChildPanelTextsClosed(CGump*, const char16_t*, const char16_t*) { }
void CChildPanelGump::OnFocusLost() { }

void CChildPanelGump::OnLeftButtonDown(int px, int py) { ForwardToParent(&CGump::OnLeftButtonDown, px, py); }

void CChildPanelGump::OnLeftButtonUp(int px, int py) { ForwardToParent(&CGump::OnLeftButtonUp, px, py); }

// The press stops here while the release is passed up, so a parent has to act on the release
// alone.
void CChildPanelGump::OnRightButtonDown(int, int) { }

void CChildPanelGump::OnRightButtonUp(int px, int py) { ForwardToParent(&CGump::OnRightButtonUp, px, py); }

void CChildPanelGump::HandleCapturedMouseMove(int px, int py)
{
    ForwardToParent(&CGump::HandleCapturedMouseMove, px, py);
}

void CChildPanelGump::OnMouseTick()
{
    if (parent && IsValidGump(parent))
        parent->OnMouseTick();
}

void CChildPanelGump::OnMouseWheel(int, int, int) { }

CWideString& CChildPanelGump::GetToolTipString(CWideString& out, int px, int py)
{
    int number = tooltipCliloc;
    if (number == kNoTooltip || number == -1) {
        if (parent && IsValidGump(parent))
            return parent->GetToolTipString(out, px, py);
        // Without a live parent the art number picks the text; if that is unset as well, the
        // result is an empty string.
        number = artId;
    }
    out.Assign(u"");
    if (number != kNoTooltip && number != -1)
        out.Assign(GetGumpArtTooltipText(number).c_str());
    return out;
}

void CChildPanelGump::DrawHorizontalStrip(GumpImage& image, int art, int px, int py, int length)
{
    const ArtSize size = GumpArtSize(art);
    // With px 10, length 100 and an image 64 wide, end is 64 and the strip is 54 wide; art 20 wide
    // is then placed at 0, 20 and 40. Rejecting a zero art width also keeps the loop below from
    // running forever.
    const int end = std::min(px + length, static_cast<int>(image.width));
    if (size.width <= 0 || end <= px)
        return;
    const platform::SurfaceView strip = image.View().Subregion(px, py, end - px, size.height);
    for (int at = 0; at < end - px; at += size.width)
        ::DrawGumpArt(SpanCopy, art, at, 0, strip);
}

void CChildPanelGump::DrawVerticalStrip(GumpImage& image, int art, int px, int py, int length)
{
    const ArtSize size = GumpArtSize(art);
    const int end = std::min(py + length, static_cast<int>(image.height));
    if (size.height <= 0 || end <= py)
        return;
    const platform::SurfaceView strip = image.View().Subregion(px, py, size.width, end - py);
    for (int at = 0; at < end - py; at += size.height)
        ::DrawGumpArt(SpanCopy, art, 0, at, strip);
}

void CChildPanelGump::MakeStrip(bool vertical, int art, int px, int py, int length)
{
    const ArtSize size = GumpArtSize(art);
    x = px;
    y = py;
    // At least one pixel each way, even for missing art or a zero length.
    width = std::max(vertical ? size.width : length, 1);
    height = std::max(vertical ? length : size.height, 1);
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    if (vertical)
        DrawVerticalStrip(*image, art, 0, 0, length);
    else
        DrawHorizontalStrip(*image, art, 0, 0, length);
}

// ---- CScrollBarGump --------------------------------------------------------------------------------------

CScrollBarGump::CScrollBarGump(CGump* owner)
    : CChildPanelGump(owner)
{
    upButton = new CButtonGump(0, 0, CButtonGump::kRepeat, 0, &CGump::DispatchButtonCommand, kUpArt, kUpArt + 1, false);
    upButton->SetCommand(0);
    upButton->AddToParent(this, 0);
    downButton
        = new CButtonGump(0, 0, CButtonGump::kRepeat, 0, &CGump::DispatchButtonCommand, kDownArt, kDownArt + 1, false);
    downButton->SetCommand(1);
    downButton->AddToParent(this, 0);
    // Holds the place with no travel until SetRect replaces it.
    thumb = new CThumbGump(0, 0, true, 0, this, kThumbArt);
    thumb->AddToParent(this, 0);
}

void CScrollBarGump::SetRect(int px, int py, int h)
{
    x = px;
    y = py;
    width = std::max(GumpArtSize(kTrackArt).width, 1);
    height = std::max(h, 1);
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    DrawVerticalStrip(*image, kTrackArt, 0, 0, height);
    // In a bar 200 high a button 20 high lands at 180, which is also the lower limit handed to the
    // thumb.
    downButton->y = height - downButton->height;
    // A new thumb for the new track; the old one may be the one being dragged.
    if (thumb && IsValidGump(thumb))
        delete thumb;
    thumb = new CThumbGump(0, upButton->height, true, height - downButton->height, this, kThumbArt);
    thumb->AddToParent(this, 0);
}

void CScrollBarGump::OnCommand(int command)
{
    if (CChildPanelGump* panel = PanelParent())
        panel->OnScrollBarButton(command, this);
}

void CScrollBarGump::OnThumbMoved(int position, int range, CGump*)
{
    if (CChildPanelGump* panel = PanelParent())
        panel->OnScrollBarThumb(position, range, this);
}

void CScrollBarGump::OnLeftButtonDown(int px, int py)
{
    // With the thumb at y 60, a press at 40 goes to the up button and one at 60 or 90 to the down
    // button, which also serves when there is no thumb.
    trackedButton = (thumb && py < thumb->y) ? upButton : downButton;
    tracking = true;
    trackedButton->OnLeftButtonDown(px - trackedButton->x, py - trackedButton->y);
}

void CScrollBarGump::OnLeftButtonUp(int px, int py)
{
    // The button must get its release before trackedButton is cleared, or it would stay pressed.
    if (tracking && trackedButton && IsValidGump(trackedButton))
        trackedButton->OnLeftButtonUp(px - trackedButton->x, py - trackedButton->y);
    tracking = false;
    trackedButton = nullptr;
    SetMouseCapture(nullptr);
}

void CScrollBarGump::OnMouseTick()
{
    // While a track press is held, the tick drives the button's repeat instead of going to the
    // parent.
    if (tracking && trackedButton && IsValidGump(trackedButton))
        trackedButton->OnMouseTick();
    else
        CChildPanelGump::OnMouseTick();
}

void ScrollBarSetThumbPosition(CScrollBarGump* bar, int pos, int range)
{
    if (bar && IsValidGump(bar) && bar->thumb && IsValidGump(bar->thumb))
        bar->thumb->SetPosition(pos, range == 0 ? 1 : range);
}
