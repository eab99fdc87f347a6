#pragma once
// CTextPopupGump: the small top-level window that shows one help text wrapped in a text area with a
// scroll bar, between four edge strips. The help-text message opens it; a press anywhere in it drags
// it, and with PopupHelpSticky the next one opens where the last was left.

#include <string_view>

#include "gump/child_panel.h"

class CTextAreaGump;

class CTextPopupGump : public CChildPanelGump {
public:
    static constexpr int kHorizontalEdgeArt = 2700;
    static constexpr int kVerticalEdgeArt = 2701;

    // At (x, y), width x height; the text in the PopupHelpTextColor colour and the PopupHelpTextFont
    // font. It becomes the frontmost top-level gump and the open help-text pop-up.
    CTextPopupGump(int x, int y, int width, int height, std::u16string_view text);
    ~CTextPopupGump() override;

    // Children only: the pop-up has no bitmap of its own.
    void Draw(const GumpRect& clip) override;
    // A point is inside when a child contains it.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnContentChanged(int offset, int extent, int tag) override;
    void OnScrollBarThumb(int position, int range, CGump* bar) override;
    void OnScrollBarButton(int id, CGump* bar) override;

    CTextAreaGump* textArea = nullptr;
    CScrollBarGump* scrollBar = nullptr;
    CChildPanelGump* topEdge = nullptr;
    CChildPanelGump* bottomEdge = nullptr;
    CChildPanelGump* leftEdge = nullptr;
    CChildPanelGump* rightEdge = nullptr;
    bool dragging = false;
};

// Decides once whether help texts pop up: unless the settings file gave PopupHelpEnabled, it is on
// for any language but English.
void DetectNonEnglishSystem();
