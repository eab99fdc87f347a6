#pragma once
// CGmChatGump: the window in which the player talks with a game master over the GM chat and
// messenger link. The GM's chat request (a notice the player accepts) opens it through
// OpenGmChatGump; it announces itself on the link, shows a banner, a history of the GM's lines and an
// input area, sends every line the player enters and tells the link when it closes. It is a member
// of the child-panel family: open, it draws only its parts (seven edge strips, the banner, history
// and input panes, a scroll bar and three buttons); minimised, it is the picture of art 2642.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/child_panel.h"
#include "gump/text_area.h"

class CButtonGump;
class CGmChatEdgeGump;
class CGmChatHistoryGump;
class CGmChatScrollBarGump;

class CGmChatGump : public CChildPanelGump {
public:
    static constexpr int kMinimisedArt = 2642;
    static constexpr int kHorizontalEdgeArt = 2700;
    static constexpr int kVerticalEdgeArt = 2701;
    static constexpr int kBannerCapArt = 256;
    static constexpr int kBannerRowArt = 252;
    static constexpr int kResizeArt = 2703;
    static constexpr int kCloseArt = 2708;
    static constexpr int kMinimiseArt = 2710;
    static constexpr int kInputAreaHeight = 120;
    static constexpr int kLeastInputTop = 90;
    static constexpr int kMinWidth = 93;
    static constexpr int kMinHeight = 98;
    static constexpr size_t kGmNameUnits = 256;
    enum Pane : int { kBanner = 0, kHistory = 1, kInput = 2 };
    enum Edge : int { kTop, kBottom, kUpperSeparator, kLowerSeparator, kLeft, kRight, kBannerCap, kEdgeCount };

    // A top-level window at (x, y), width x height, for the GM's number and name; it becomes the one
    // GM chat window and sends link command 10 (accept) with "number name".
    CGmChatGump(int x, int y, int width, int height, int32_t gmNumber, std::u16string_view gmName);
    // Sends link command 11 (end) with "number name", then forgets the window.
    ~CGmChatGump() override;

    // A history line in the colours of its kind (0 plain, 1 and 3 ops, 2 muted, 4 self, 5 system).
    void AddTypedLine(const char16_t* text, int kind, int highlightStart, int highlightEnd, const char* language);
    // Lays the edges and the parts out for the window's size.
    void Layout();

    int32_t GmNumber() const { return gmNumber; }
    const std::u16string& GmName() const { return gmName; }
    CGmChatHistoryGump* PaneAt(int pane) const;
    CGmChatScrollBarGump* ScrollBar() const { return scrollBar; }
    CGmChatEdgeGump* EdgeAt(int edge) const { return edges[edge]; }
    CButtonGump* MinimiseButton() const { return minimiseButton; }
    CButtonGump* CloseButton() const { return closeButton; }
    CButtonGump* ResizeButton() const { return resizeButton; }
    // The top of the input area: max(height - 120, 90).
    int InputTop() const;

    CGump* HitTest(int px, int py, CGump* excluded) override;
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void ClickAt(int, int) override { }
    void OnKey(int code) override;
    void OnCommand(int) override { }
    bool IsGmChatGump() const override { return true; }
    bool IsGmChatPartGump() const override { return true; }
    bool IsTransparent() const override { return true; }
    void Notify(int code, const char16_t* text, CGump* sender) override;
    int OnLineEntered(const char16_t* text, CGump* sender) override;
    void OnFocusLost() override;
    void OnContentChanged(int offset, int extent, int tag) override;
    void OnScrollBarThumb(int position, int range, CGump* bar) override;
    void OnScrollBarButton(int id, CGump* bar) override;

    // Button callbacks.
    void OnMinimiseClicked();
    void OnCloseClicked();
    void BeginGmChatResize();

private:
    void PaintMinimisedPicture();
    void FocusInput();
    void TranslateLineAtMouse();

    CButtonGump* minimiseButton = nullptr;
    CButtonGump* resizeButton = nullptr;
    CButtonGump* closeButton = nullptr;
    CGmChatHistoryGump* banner = nullptr;
    CGmChatHistoryGump* input = nullptr;
    CGmChatHistoryGump* history = nullptr;
    CGmChatScrollBarGump* scrollBar = nullptr;
    CGmChatEdgeGump* edges[kEdgeCount] = {};
    int32_t inputAreaHeight = kInputAreaHeight;
    int32_t gmNumber = 0;
    std::u16string gmName;
    int32_t dragging = 0;
    int32_t clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t held = 0;
};

// One pane of the GM chat window (banner, history or input): the text area of the child-panel family
// (gump/text_area.h), which keeps its lines, heights and scroll place, follows its newest line and
// edits the newest line as the typing line.
class CGmChatHistoryGump : public CTextAreaGump {
public:
    // A child of the window; background >= 0 is an RGB555 colour, -a tiles gump art a.
    CGmChatHistoryGump(CGump* window, int paneNumber, bool wrap, bool selectable, int maxLines, int32_t background);
    ~CGmChatHistoryGump() override;

    int PaneNumber() const { return tag; }
    void Render() { Redraw(); }
    bool IsGmChatPartGump() const override { return true; }
};

// The window's scroll bar beside the history: press-repeat buttons (art 250 and 252) and a thumb
// (art 254) over the tiled track (art 256), two pixels wider than the track art.
class CGmChatScrollBarGump : public CScrollBarGump {
public:
    explicit CGmChatScrollBarGump(CGump* window);
    void SetGeometry(int px, int py, int length);
    bool IsGmChatPartGump() const override { return true; }
};

// One of the window's seven edge strips.
class CGmChatEdgeGump : public CChildPanelGump {
public:
    explicit CGmChatEdgeGump(CGump* window);
    bool IsGmChatPartGump() const override { return true; }
};

// The open GM chat window, or null.
CGmChatGump* GetGmChatGump();
// Brings the window to the front; otherwise, while the link is open, creates it for the last chat
// request's GM at the desktop's kept place and size (0, 0, 640 x 480 without one), minimised when it
// was kept so, and sends command 10 once more.
void OpenGmChatGump();
// The translation link's answer for a history line (user data: the history pane).
void OnGmChatLineTranslated(void* userData, uint32_t serial, const char16_t* name, const char16_t* text);
