/*
 * Builds the four border pieces around the game area and lets the player drag the area by them.
 * The pieces are placed relative to the area's top left corner, while the area's own place is an
 * offset shared by the world view gump and the back buffer. A left press records the grab,
 * captured moves turn pointer movement into a limited change of that offset, and the release ends
 * the drag. MoveGameAreaTo changes the same offset directly.
 */
#include "gumps/character/game_area_edges.h"

#include <algorithm>
#include <array>

#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/world_view_gump.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/gump_composition.h"
#include "world/world_helpers.h"

namespace {

// Indexed by side, so the side values must run from 0 to 3. A slot is null while its piece doesn't
// exist.
std::array<CGameAreaEdgeGump*, 4> g_edges {};

// The game area's top-left on the desktop. The world view gump places the gumps anchored to it and
// the back buffer places the world's picture, so both move together.
void MoveViewOffsetBy(int dx, int dy)
{
    if (CMapGump* view = GetWorldViewGump(); view && IsValidGump(view)) {
        view->x += dx;
        view->y += dy;
    }
    BackBufferState& buffer = BackBuffer();
    buffer.viewOffsetX += dx;
    buffer.viewOffsetY += dy;
}

} // namespace

CGameAreaEdgeGump::CGameAreaEdgeGump(int whichSide)
    : side(whichSide)
{
    debugName = "GameAreaEdgeGump";
    // A side outside the array is not registered, and Layout gives such a piece neither size nor
    // picture.
    if (side >= 0 && side < 4)
        g_edges[side] = this;
}

CGameAreaEdgeGump::~CGameAreaEdgeGump()
{
    // Only slots that still name this piece are cleared, so a newer piece on the same side stays
    // registered.
    for (CGameAreaEdgeGump*& edge : g_edges)
        if (edge == this)
            edge = nullptr;
}

void CGameAreaEdgeGump::Layout(int whichSide)
{
    int stripW = 0, stripH = 0, postW = 0, postH = 0;
    GetGumpArtSize(kHorizontalStripArt, stripW, stripH);
    GetGumpArtSize(kVerticalStripArt, postW, postH);
    const int gameW = GetGameWindowWidth();
    const int gameH = GetGameWindowHeight();
    int art = kHorizontalStripArt;
    switch (whichSide) {
    case kTop:
    case kBottom:
        // The top and bottom strips also cover the corners: with posts 10 wide and a game area of
        // 800, the strip is 820 wide and starts at x = -10.
        width = gameW + 2 * postW;
        height = stripH;
        x = -postW;
        y = whichSide == kTop ? -stripH : gameH;
        break;
    case kLeft:
    case kRight:
        width = postW;
        height = gameH;
        x = whichSide == kLeft ? -postW : gameW;
        y = 0;
        art = kVerticalStripArt;
        break;
    default:
        return;
    }
    rowPitch = width;
    // The old picture goes before the size is checked, so a piece of another size never keeps it.
    frames.clear();
    // Missing art leaves the piece without pixels (and so without a place to press).
    if (width <= 0 || height <= 0)
        return;
    GumpImage* frame = AllocateFrame(0, width, height);
    TileGumpArt(art, frame->View());
}

void CGameAreaEdgeGump::TakeGrab(int px, int py)
{
    int ox = 0, oy = 0;
    GetWorldViewOffset(ox, oy);
    // Stored as the pointer's place less the view offset, so grabX + ox is the x of the press.
    grabX = px - ox;
    grabY = py - oy;
}

void CGameAreaEdgeGump::OnLeftButtonDown(int px, int py)
{
    TakeGrab(px, py);
    moving = 1;
}

void CGameAreaEdgeGump::OnLeftButtonUp(int, int)
{
    moving = 0;
    ReleaseMouseCaptureOf(this);
}

void CGameAreaEdgeGump::OnRightButtonDown(int px, int py)
{
    TakeGrab(px, py);
    // A right press never drags: with the flag at 0 the captured moves are ignored.
    moving = 0;
}

void CGameAreaEdgeGump::OnRightButtonUp(int, int) { ReleaseMouseCaptureOf(this); }

void CGameAreaEdgeGump::HandleCapturedMouseMove(int px, int py)
{
    if (!moving)
        return;
    int ox = 0, oy = 0;
    GetWorldViewOffset(ox, oy);
    int dx = px - ox - grabX;
    int dy = py - oy - grabY;
    // The step is cut so that the area stays on the desktop: 800 wide at ox = 200 on a desktop of
    // 1024, a step of 50 becomes 24.
    if (ox + dx < 0)
        dx = -ox;
    if (oy + dy < 0)
        dy = -oy;
    const BackBufferState& desktop = BackBuffer();
    if (GetGameWindowWidth() + ox + dx > desktop.width)
        dx = desktop.width - ox - GetGameWindowWidth();
    if (GetGameWindowHeight() + oy + dy > desktop.height)
        dy = desktop.height - oy - GetGameWindowHeight();
    if (dx == 0 && dy == 0)
        return;
    // The offset grows by dx, so the grab shrinks by the same amount and their sum stays the x of
    // the press. It has to use the step as cut above, not the raw one.
    grabX -= dx;
    grabY -= dy;
    MoveViewOffsetBy(dx, dy);
    RequestFullRedraw();
}

void CreateGameAreaEdges()
{
    for (int s = CGameAreaEdgeGump::kTop; s <= CGameAreaEdgeGump::kRight; ++s) {
        auto* edge = new CGameAreaEdgeGump(s);
        // Laid out before it joins the desktop, so it has its size and picture from the start.
        edge->Layout(s);
        edge->AddToParent(nullptr);
    }
}

void RepositionGameAreaEdges()
{
    // Layout reads the game window's size afresh, so this has to run after that size changes.
    for (int s = CGameAreaEdgeGump::kTop; s <= CGameAreaEdgeGump::kRight; ++s)
        if (CGameAreaEdgeGump* edge = g_edges[s]; edge && IsValidGump(edge))
            edge->Layout(s);
}

CGameAreaEdgeGump* GetGameAreaEdge(int side)
{
    return side >= 0 && side < 4 && g_edges[side] && IsValidGump(g_edges[side]) ? g_edges[side] : nullptr;
}

void MoveGameAreaTo(int x, int y)
{
    const BackBufferState& desktop = BackBuffer();
    // The inner max keeps the upper limit from falling below 0, which std::clamp doesn't allow. On
    // a desktop smaller than the game area the place becomes 0.
    x = std::clamp(x, 0, std::max(0, desktop.width - GetGameWindowWidth()));
    y = std::clamp(y, 0, std::max(0, desktop.height - GetGameWindowHeight()));
    int ox = 0, oy = 0;
    GetWorldViewOffset(ox, oy);
    if (x == ox && y == oy)
        return;
    MoveViewOffsetBy(x - ox, y - oy);
    RepositionGameAreaEdges();
    RequestFullRedraw();
}
