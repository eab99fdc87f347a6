#pragma once
// CTextPopupGump: the small top-level window that shows one help text wrapped in a text area with a
// scroll bar, between four edge strips. The help-text message opens it; a press anywhere in it drags
// it, and with PopupHelpSticky the next one opens where the last was left.

#include <cstdint>
#include <string_view>

#include "gump/child_panel.h"

class CTextAreaGump;

class CTextPopupGump : public CChildPanelGump {
public:
    static constexpr int kHorizontalEdgeArt = 2700;
    static constexpr int kVerticalEdgeArt = 2701;

    // At (x, y), width x height; the text in the help text colour and the help font. It becomes the
    // frontmost top-level gump and the open help-text pop-up.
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

// What the help window works with: the flags, colour, font and delay the PopupHelp settings give.
// The settings' side effects keep it up to date (the start-up installs them), so a change in the
// options window takes effect at once; the defaults are the settings' own.
struct HelpWindowSettings {
    bool sticky = false; // a new pop-up opens where the last one was dragged
    bool persistent = true; // an open pop-up stays while the pointer rests on it
    int32_t textColor = 0x7FFF;
    int32_t font = 1;
    int32_t delay = 1000; // milliseconds the pointer rests on an object before help is asked for
};
const HelpWindowSettings& GetHelpWindowSettings();
void SetHelpWindowFlags(bool sticky, bool persistent);
// The open pop-up's text takes the new colour at once.
void SetHelpTextColor(int32_t colour);
// The open pop-up lays its text out again in the new font.
void SetHelpFont(int32_t font);
void SetHelpDelay(int32_t milliseconds);
void ResetHelpWindowSettings();

// Decides once whether help texts pop up: unless the settings file gave PopupHelpEnabled, it is on
// for any language but English.
void DetectNonEnglishSystem();
