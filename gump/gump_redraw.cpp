#include "gump/gump_redraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/hook_trace.h"
#include "app/options.h"
#include "gump/gump_manager.h"
#include "gump/tooltip_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/status_gump.h"
#include "platform/zeroed_array.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/present.h"
#include "render/render_target.h"
#include "render/view_state.h"

namespace {

struct SaveUnderState {
    // The scene plane: the world pixels under the gumps, at the same places as in the back buffer.
    // Only the places gumps cover are ever written, so its pages stay untouched until they are.
    platform::ZeroedArray<uint16_t> plane;
    int width = 0;
    int height = 0;
    std::vector<GumpRect> saved;
    GumpRect presented;
};

SaveUnderState g_save;

GumpRect BackBufferRect()
{
    const BackBufferState& buffer = BackBuffer();
    return { 0, 0, buffer.width, buffer.height };
}

// The present step: the status bars render their bitmaps, then the frame is shown.
void PresentStep(const GumpRect& clip)
{
    if (IsBackBufferDCPending())
        return;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    g_save.presented = { std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, screenW),
        std::min(clip.bottom, screenH) };
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            break;
        if (gump->IsStatusGump())
            static_cast<CStatusGump*>(gump)->Redraw(1, 1, 1, 1);
    }
    if (CTargetStatusGump* target = GetTargetStatusGump(); target && IsValidGump(target))
        target->Redraw();
    PresentFrame();
}

// One pass over the top-level gumps from the back to the front. A list link never points at a freed
// gump (a deletion unlinks first), so a gump that fails the test is damaged: the pass ends there
// rather than delete it a second time.
template <typename Step> void BackToFront(Step step)
{
    ForEachGump(TopLevelGumpTail(), GumpWalkCursor::kTowardFront, step);
}

} // namespace

// ---- Save-under ------------------------------------------------------------------------------------------------

void ResetSaveUnderState(int width, int height)
{
    g_save = SaveUnderState {};
    GrowSaveUnderPlane(width, height);
    g_save.saved.reserve(width > 0 ? 256 : 0);
}

void GrowSaveUnderPlane(int width, int height)
{
    if (width <= g_save.width && height <= g_save.height)
        return;
    // Saved rectangles refer to the old layout; the next full redraw repairs what they held.
    g_save.saved.clear();
    g_save.width = std::max(width, g_save.width);
    g_save.height = std::max(height, g_save.height);
    g_save.plane.AssignZero(static_cast<size_t>(g_save.width) * g_save.height);
}

size_t SavedBackgroundCount() { return g_save.saved.size(); }

void SaveBackBufferRect(const GumpRect& rect)
{
    BackBufferState& buffer = BackBuffer();
    GumpRect area;
    if (!IntersectRects(
            rect, { 0, 0, std::min(buffer.width, g_save.width), std::min(buffer.height, g_save.height) }, area))
        return;
    // The back buffer is a ring: its screen rows are read where presentation shows them.
    CopyScreenRectOut(
        area, g_save.plane.data() + static_cast<size_t>(area.top) * g_save.width + area.left, g_save.width);
    if (g_save.saved.size() < kMaxSaveEntries)
        g_save.saved.push_back(area);
}

void RestoreSavedBackgrounds()
{
    BackBufferState& buffer = BackBuffer();
    for (auto it = g_save.saved.rbegin(); it != g_save.saved.rend(); ++it) {
        GumpRect area;
        if (!IntersectRects(
                *it, { 0, 0, std::min(buffer.width, g_save.width), std::min(buffer.height, g_save.height) }, area))
            continue;
        CopyScreenRectIn(
            area, g_save.plane.data() + static_cast<size_t>(area.top) * g_save.width + area.left, g_save.width);
    }
    g_save.saved.clear();
}

GumpRect GetPresentedRect() { return g_save.presented; }

std::vector<platform::SurfaceView> ScreenViews(const GumpRect& clip)
{
    if (!BackBuffer().HasPixels())
        return {};
    return BackBufferScreenViews(clip.Intersect(BackBufferRect()));
}

// ---- The gump's own drawing -----------------------------------------------------------------------------------

namespace {
// The part of the gump's rectangle a pass with this clip may draw on; empty when none.
GumpRect DrawableArea(const CGump* gump, const GumpRect& clip)
{
    GumpRect area;
    if (!IntersectRects(gump->ScreenRect(), BackBufferRect(), area) || !IntersectRects(area, clip, area))
        return {};
    return area;
}

bool Covers(const GumpRect& outer, const GumpRect& inner)
{
    return !outer.Empty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Children are drawn with the pass's clip, not clipped to their parent, so a child reaching outside
// its parent (or lying on screen under a parent that does not) would leave its pixels behind after
// the present: the pixels under such a child are kept as well. `covered` is the parent's area,
// already kept.
void SaveChildrenReachingOut(const CGump* parent, const GumpRect& covered, const GumpRect& clip)
{
    for (CGump* child = parent->lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        if (!child->visible)
            continue; // draws nothing, its children neither
        const GumpRect area = DrawableArea(child, clip);
        if (!area.Empty() && !Covers(covered, area)) {
            child->backgroundSaved = true;
            SaveBackBufferRect(area);
        }
        SaveChildrenReachingOut(child, area, clip);
    }
}
} // namespace

void CGump::SaveBackground(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpRect area = DrawableArea(this, clip);
    if (!area.Empty()) {
        backgroundSaved = true;
        SaveBackBufferRect(area);
    }
    SaveChildrenReachingOut(this, area, clip);
}

void CGump::Draw(const GumpRect& clip)
{
    const GumpRect rect = ScreenRect();
    if (!visible)
        return;
    GumpRect area;
    const GumpImage* frame = GetFrame(currentFrame);
    if (frame && IntersectRects(rect, clip, area) && IntersectRects(area, BackBufferRect(), area)) {
        // Only the part the frame really has is drawn, whatever the gump's size says.
        const GumpRect frameRect { rect.left, rect.top, rect.left + frame->width, rect.top + frame->height };
        if (IntersectRects(area, frameRect, area)) {
            // Through the ring's pieces, so the frame lands where presentation shows it.
            for (const platform::SurfaceView& view : BackBufferScreenViews(area))
                BlitImageInto(IsTransparent() ? SpanCopyNonZero : SpanCopy, frame->pixels.data(), frame->width,
                    frame->height, rect.left, rect.top, MakeRenderTarget(view));
        }
    }
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        child->Draw(clip);
    }
}

// ---- The pass -----------------------------------------------------------------------------------------------------

void RedrawGumps(const GumpRect& clip, int present)
{
    TraceHook("RedrawGumps");
    UpdateMenubarExistence();
    if (!clip.Empty()) {
        // The tooltip stands at the front, so it is drawn last; it lives for this redraw only.
        CTooltipGump* tooltip = GetOptions().useToolTips ? BuildTooltipForRedraw() : nullptr;
        BackToFront([&](CGump* gump) { gump->SaveBackground(clip); });
        BackToFront([&](CGump* gump) { gump->Draw(clip); });
        if (tooltip && IsValidGump(tooltip))
            delete tooltip;
    }
    if (present) {
        PresentStep(clip);
        RestoreSavedBackgrounds();
    }
}
