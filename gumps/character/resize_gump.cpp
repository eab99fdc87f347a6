/*
 * Shows a white outline that follows the captured pointer and, at the release, hands its size to
 * the target window. OpenResizeGump and BeginResizeFromHandle create it over a live window and add
 * it at the top level. The constructor makes the limits first, then the four edges, then calls
 * SetSize, which needs both. Pointer moves go through SetSize again, and OnLeftButtonUp resizes
 * the target and deletes the outline.
 */
#include "gumps/character/resize_gump.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"

namespace {

// Larger outlines than this are not asked for by any window; it bounds the edges' pictures.
constexpr int kLargestSide = 8192;
constexpr int kBand = 2;

// The values index both m_edges and the constructor's size table, so the order of all three must
// agree.
enum EdgeKind { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

int MakeEven(int value) { return value % 2 != 0 ? value + 1 : value; }

// One side of the outline: a picture the length of the largest outline, filled white up to the
// current length.
class CResizeEdge : public CGump {
public:
    CResizeEdge(int kind, int w, int h)
        : CGump(0, 0, nullptr, nullptr, 1, w, h)
        , m_kind(kind)
    {
        debugName = "resize edge";
        AllocateFrame(0, w, h);
    }

    // The picture keeps its largest size; only the white part follows the length. The last
    // coordinate is length - 1, so a length of 100 fills 0 to 99.
    void Fill(int length)
    {
        GumpImage* frame = AllocateFrame(0, width, height);
        if (!frame || length <= 0)
            return;
        const uint16_t white = MakeColor16(255, 255, 255);
        if (m_kind == kTop || m_kind == kBottom)
            FillImageRect(0, 0, std::min(length, width) - 1, kBand - 1, white, frame->View());
        else
            FillImageRect(0, 0, kBand - 1, std::min(length, height) - 1, white, frame->View());
    }

private:
    int m_kind;
};

} // namespace

CResizeGump::CResizeGump(int px, int py, int startWidth, int startHeight, int minWidth, int minHeight, int maxWidth,
    int maxHeight, CGump* target, int extra)
    : m_target(target)
    , m_extra(extra)
{
    debugName = "resize gump";
    // Limits from the caller are made sane: positive, even widths, the maximum never below the minimum.
    m_minWidth = MakeEven(std::clamp(minWidth, kBand, kLargestSide));
    m_minHeight = std::clamp(minHeight, kBand, kLargestSide);
    // The minimum is settled first because the maximum is raised to it. A minimum of 93 becomes
    // 94, and a maximum of 50 then becomes 94 as well, so std::clamp gets ordered bounds.
    m_maxWidth = std::max(MakeEven(std::clamp(maxWidth, kBand, kLargestSide)), m_minWidth);
    m_maxHeight = std::max(std::clamp(maxHeight, kBand, kLargestSide), m_minHeight);
    m_width = MakeEven(std::clamp(startWidth, m_minWidth, m_maxWidth));
    m_height = std::clamp(startHeight, m_minHeight, m_maxHeight);
    x = px;
    y = py;
    // The gump itself takes the largest size; the outline's present size is held apart in m_width
    // and m_height.
    width = m_maxWidth;
    height = m_maxHeight;

    const int sizes[4][2]
        = { { m_maxWidth, kBand }, { kBand, m_maxHeight }, { m_maxWidth, kBand }, { kBand, m_maxHeight } };
    for (int kind = kTop; kind <= kLeft; ++kind) {
        m_edges[kind] = new CResizeEdge(kind, sizes[kind][0], sizes[kind][1]);
        m_edges[kind]->AddToParent(this);
    }

    // The corner stays fixed, so a point in the target's own coordinates is also the size that
    // reaches it.
    int pressX = 0, pressY = 0;
    GetLastPressPosition(pressX, pressY);
    if (m_target && IsValidGump(m_target))
        m_target->ScreenToLocal(pressX, pressY);
    else
        ScreenToLocal(pressX, pressY);
    SetSize(pressX, pressY);
    SetMouseCapture(this);
}

void CResizeGump::SetSize(int newWidth, int newHeight)
{
    m_previousWidth = m_width;
    m_previousHeight = m_height;
    // The maximum width is even, so rounding up after the clamp cannot pass it: with limits 94 to
    // 300, 151 gives 152 and 301 gives 300.
    m_width = MakeEven(std::clamp(newWidth, m_minWidth, m_maxWidth));
    m_height = std::clamp(newHeight, m_minHeight, m_maxHeight);
    for (int kind = kTop; kind <= kLeft; ++kind) {
        if (!m_edges[kind] || !IsValidGump(m_edges[kind]))
            continue;
        auto* edge = static_cast<CResizeEdge*>(m_edges[kind]);
        if (kind == kRight)
            edge->x = m_width - kBand;
        if (kind == kBottom)
            edge->y = m_height - kBand;
        edge->Fill(kind == kTop || kind == kBottom ? m_width : m_height);
    }
}

void CResizeGump::Draw(const GumpRect& clip) { DrawChildren(*this, clip); }

void CResizeGump::HandleCapturedMouseMove(int px, int py) { SetSize(px, py); }

void CResizeGump::OnLeftButtonUp(int, int)
{
    // The capture ends before the object does. The target is tested again because it may have
    // closed during the drag, and no member may be used after the delete.
    SetMouseCapture(nullptr);
    if (m_target && IsValidGump(m_target))
        m_target->Resize(m_width, m_height, m_extra);
    delete this;
}

CResizeGump* OpenResizeGump(CGump* target, int minWidth, int minHeight, int maxWidth, int maxHeight, int extra)
{
    if (!target || !IsValidGump(target))
        return nullptr;
    auto* outline = new CResizeGump(
        target->x, target->y, target->width, target->height, minWidth, minHeight, maxWidth, maxHeight, target, extra);
    outline->AddToParent(nullptr);
    return outline;
}

// Near the screen's edge a maximum can fall below its minimum: with height 600 and y 400, kHeight
// gets 600 - 400 - 20 = 180, which the constructor raises to 220.
ResizeHandleLimits ResizeLimitsForHandle(
    const CGump& window, ResizeHandleKind kind, int splitStartWidth, int splitStartHeight)
{
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    ResizeHandleLimits limits;
    limits.startWidth = window.width;
    limits.startHeight = window.height;
    switch (kind) {
    case ResizeHandleKind::kHeight:
    case ResizeHandleKind::kMessageWindow:
        limits.minWidth = limits.maxWidth = window.width;
        limits.minHeight = kind == ResizeHandleKind::kHeight ? 220 : 260;
        limits.maxHeight = screenHeight - window.y - 20;
        break;
    case ResizeHandleKind::kFreeWindow:
        limits.minWidth = 93;
        limits.minHeight = 98;
        limits.maxWidth = screenWidth - window.x;
        limits.maxHeight = screenHeight - window.y;
        break;
    case ResizeHandleKind::kChatSplit:
        limits.startWidth = splitStartWidth;
        limits.startHeight = splitStartHeight;
        limits.minWidth = 39;
        limits.minHeight = 80;
        limits.maxWidth = window.width - 60;
        limits.maxHeight = window.height - 8;
        limits.extra = 1;
        break;
    }
    return limits;
}

CResizeGump* BeginResizeFromHandle(CGump* window, ResizeHandleKind kind, int splitStartWidth, int splitStartHeight)
{
    if (!window || !IsValidGump(window))
        return nullptr;
    const ResizeHandleLimits l = ResizeLimitsForHandle(*window, kind, splitStartWidth, splitStartHeight);
    auto* outline = new CResizeGump(window->x, window->y, l.startWidth, l.startHeight, l.minWidth, l.minHeight,
        l.maxWidth, l.maxHeight, window, l.extra);
    outline->AddToParent(nullptr);
    return outline;
}

// Children are compared with the window's old size. At width 200 and dw 30, a child at x 150 moves
// to 180, while one at exactly 100 stays.
void MoveChildrenForResize(CGump& window, CThumbGump* thumb, int dw, int dh)
{
    for (CGump* child = window.firstChild; child; child = child->next) {
        // The walk ends here because the next link of a dead child cannot be followed.
        if (!IsValidGump(child))
            break;
        if (child == thumb) {
            thumb->x += dw;
            thumb->maxY += dh;
            continue;
        }
        if (child->x > window.width / 2)
            child->x += dw;
        if (child->y > window.height / 2)
            child->y += dh;
    }
}
