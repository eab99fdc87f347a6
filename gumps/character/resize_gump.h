#pragma once
// CResizeGump: the outline shown while the player resizes a window. It sits on the window's corner,
// follows the pointer within the window's size limits and, at the next release of the left button,
// gives the window its new size through CGump::Resize.

#include <cstdint>

#include "gump/gump.h"

class CThumbGump;

class CResizeGump : public CGump {
public:
    // (x, y) is the target window's place. The limits are made sane (even widths, maximum never below
    // the minimum), the start size clamped into them; the outline then jumps to the last press point
    // and takes the mouse capture. The creator adds it as a top-level gump.
    CResizeGump(int x, int y, int startWidth, int startHeight, int minWidth, int minHeight, int maxWidth, int maxHeight,
        CGump* target, int extra);

    // Clamps the size into the limits (width made even) and redraws the outline at it.
    void SetSize(int newWidth, int newHeight);

    void Draw(const GumpRect& clip) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;

    int OutlineWidth() const { return m_width; }
    int OutlineHeight() const { return m_height; }

private:
    int32_t m_width = 0, m_height = 0;
    int32_t m_previousWidth = 0, m_previousHeight = 0;
    int32_t m_minWidth = 0, m_minHeight = 0, m_maxWidth = 0, m_maxHeight = 0;
    CGump* m_target = nullptr;
    int32_t m_extra = 0;
    CGump* m_edges[4] = {};
};

// Opens the outline for a window's resize handle: at the window's place, starting at its size.
CResizeGump* OpenResizeGump(CGump* target, int minWidth, int minHeight, int maxWidth, int maxHeight, int extra = 0);

// The resize handles of the text, message, chat and messenger windows differ only in the sizes they
// give the outline; each handle names its row.
enum class ResizeHandleKind {
    // The window keeps its width; its height runs from 220 to the screen's bottom less 20.
    kHeight,
    // As kHeight, from 260: a board message keeps its header and a few body lines.
    kMessageWindow,
    // Width and height from 93 x 98 to the screen's right and bottom edges.
    kFreeWindow,
    // The chat window's inner split (extra value 1): from 39 x 80 to the window's size less its frame,
    // starting at splitStartWidth x splitStartHeight.
    kChatSplit,
};

// The sizes one handle gives the outline.
struct ResizeHandleLimits {
    int startWidth = 0, startHeight = 0;
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
    int extra = 0;
};
ResizeHandleLimits ResizeLimitsForHandle(
    const CGump& window, ResizeHandleKind kind, int splitStartWidth = 0, int splitStartHeight = 0);

// A resize handle's action: the outline at the window's place with that handle's sizes, added at the
// top level. Null without a live window.
CResizeGump* BeginResizeFromHandle(
    CGump* window, ResizeHandleKind kind, int splitStartWidth = 0, int splitStartHeight = 0);

// The children's share of a window's resize, before the window takes its new size: the scroll
// thumb's track grows by dh and the thumb keeps to the right edge; other children in the right half
// move by dw, those in the lower half by dh, so the buttons stay on their edges.
void MoveChildrenForResize(CGump& window, CThumbGump* thumb, int dw, int dh);
