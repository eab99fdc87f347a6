#pragma once
// CResizeGump: the outline shown while the player resizes a window. It sits on the window's corner,
// follows the pointer within the window's size limits and, at the next release of the left button,
// gives the window its new size through CGump::Resize.

#include <cstdint>

#include "gump/gump.h"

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
