#pragma once
// Tooltips: when the pointer has rested on the same gump with the same tooltip text for a while
// (ToolTipPreDelay), a small framed text stands beside it. The text comes from the gump
// (CGump::GetToolTipString), by default from the string tables that name gump art ids. A tooltip
// is built for one redraw: it is drawn above everything and deleted right after.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CRichTextGump;

class CTooltipGump final : public CGump {
public:
    // The framed text at (x, y), sized to it; linked at the front of the top-level list.
    CTooltipGump(int x, int y, std::u16string_view text);

    void OnLeftButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseLeave() override;
    bool IsTooltipGump() const override { return true; }

    CRichTextGump* view = nullptr;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
};

// The tooltip text of a gump art id or a cliloc number (above 499999); empty when there is none.
// The nine tables are read on first use for the current language.
std::u16string GetGumpArtTooltipText(int id);

// The redraw's tooltip step (while UseToolTips is on): the tooltip to draw this redraw, placed
// beside the pointer, or null. The caller deletes it after the drawing passes.
CTooltipGump* BuildTooltipForRedraw();
// The font setting changed: tooltips are measured anew.
void SetTooltipFont(int32_t font);
// Test support: no gump, text or time remembered, the tables read again.
void ResetTooltipState();
