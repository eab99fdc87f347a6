#pragma once
// CThumbGump: the draggable thumb of a scroll track. It moves along its track (vertical or
// horizontal, in its parent's coordinates) and reports every move and the release to its parent
// through CGump::OnThumbMoved and CGump::OnThumbReleased with (position, range, thumb).

#include <span>
#include <string_view>

#include "gump/gump.h"

// What a journal-like view tells its thumb about its lines (UpdateFromLineList): the text column's
// edges, the first visible line (0 = the oldest), the pixel offset into it and the lines' 8-bit
// texts, oldest first.
struct ThumbLineListView {
    int left = 0;
    int right = 0;
    int firstVisible = 0;
    int offset = 0;
    std::span<const std::string_view> lines;
};

class CThumbGump : public CGump {
public:
    // The size comes from the art. Vertical: x stays, y runs from y to trackEnd - height;
    // horizontal: x runs from x to trackEnd - width. The parent is stored here; the owner still
    // links the thumb with AddToParent.
    CThumbGump(int x, int y, bool vertical, int trackEnd, CGump* parent, int art);

    // Places the thumb for pos out of range (range 0: at the track's start), clamped to the track.
    // It only stores the place; the caller redraws.
    void SetPosition(int pos, int range);
    // Places the thumb for the part of the view's wrapped lines above its first visible one.
    void UpdateFromLineList(const ThumbLineListView& view);
    // The place along the track and the track's length.
    int Position() const;
    int Range() const;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    bool IsThumbGump() const override { return true; }

    bool vertical = true;
    bool hovered = false;
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    uint16_t hoverArt = 0;
    bool dragging = false;
};
