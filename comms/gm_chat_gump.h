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

class CButtonGump;
class CThumbGump;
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
    CChildPanelGump* EdgeAt(int edge) const { return edges[edge]; }
    CButtonGump* MinimiseButton() const { return minimiseButton; }
    CButtonGump* CloseButton() const { return closeButton; }
    CButtonGump* ResizeButton() const { return resizeButton; }
    // The top of the input area: max(height - 120, 90).
    int InputTop() const;

    CGump* HitTest(int px, int py, CGump* excluded) override;
    void SaveBackground(const GumpRect& clip) override;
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

    // Button callbacks.
    void OnMinimiseClicked();
    void OnCloseClicked();
    void OnResizeClicked();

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
    CChildPanelGump* edges[kEdgeCount] = {};
    int32_t inputAreaHeight = kInputAreaHeight;
    int32_t gmNumber = 0;
    std::u16string gmName;
    int32_t dragging = 0;
    int32_t clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t held = 0;
};

// One pane of the GM chat window: a list of lines, newest at the bottom, that follows its newest line.
class CGmChatHistoryGump : public CChildPanelGump {
public:
    static constexpr int kLeastLineHeight = 18;
    static constexpr int kMaxTypedLength = 1023;

    struct Line {
        std::u16string text;
        uint16_t colour = 0;
        uint16_t highlightColour = 0;
        int32_t highlightStart = -1;
        int32_t highlightEnd = -1;
        int32_t height = kLeastLineHeight;
        std::string language;
    };

    // A child of the window; background >= 0 is an RGB555 colour, -a tiles gump art a.
    CGmChatHistoryGump(CGump* window, int paneNumber, bool wrap, bool selectable, int maxLines, int32_t background);
    ~CGmChatHistoryGump() override;

    void AddLine(const char16_t* text, uint16_t colour, uint16_t highlightColour, int highlightStart, int highlightEnd,
        const char* language);
    // Places and sizes the pane; every line is measured again for the new width.
    void Place(int px, int py, int newWidth, int newHeight);
    void Render();
    // The line under the mouse's hot spot, or null; its top goes to `top` when given.
    const Line* LineAtMouse(int* top) const;

    int LineCount() const { return static_cast<int>(lines.size()); }
    const Line& LineAt(int index) const { return lines[static_cast<size_t>(index)]; }
    // The newest line (the line being typed in the input pane).
    Line* NewestLine() { return lines.empty() ? nullptr : &lines.back(); }
    int32_t TotalHeight() const { return totalHeight; }
    int32_t ScrollPosition() const { return scrollPosition; }
    int32_t Caret() const { return caret; }
    void SetCaret(int value);
    int PaneNumber() const { return paneNumber; }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnKey(int code) override;
    bool IsGmChatPartGump() const override { return true; }
    void OnFocusLost() override;

private:
    int MeasureLine(const std::u16string& text) const;

    int32_t paneNumber;
    bool wrap;
    bool selectable;
    int32_t maxLines;
    int32_t totalHeight = 0;
    int32_t scrollPosition = 0;
    int32_t caret = -1;
    int32_t background;
    // Oldest first; the newest at the back.
    std::vector<Line> lines;
};

// The GM chat window's scroll bar: press-repeat buttons up and down and a thumb over a tiled track.
class CGmChatScrollBarGump : public CChildPanelGump {
public:
    static constexpr int kUpArt = 250;
    static constexpr int kDownArt = 252;
    static constexpr int kThumbArt = 254;
    static constexpr int kTrackArt = 256;

    explicit CGmChatScrollBarGump(CGump* window);
    void SetGeometry(int px, int py, int length);

    CButtonGump* UpButton() const { return upButton; }
    CButtonGump* DownButton() const { return downButton; }
    CThumbGump* Thumb() const { return thumb; }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void OnCommand(int command) override;
    bool IsGmChatPartGump() const override { return true; }

private:
    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    CThumbGump* thumb = nullptr;
    CButtonGump* heldButton = nullptr;
    bool held = false;
};

// The open GM chat window, or null.
CGmChatGump* GetGmChatGump();
// Brings the window to the front; otherwise, while the link is open, creates it for the last chat
// request's GM at the desktop's kept place and size (0, 0, 640 x 480 without one), minimised when it
// was kept so, and sends command 10 once more.
void OpenGmChatGump();
// The translation link's answer for a history line (user data: the history pane).
void OnGmChatLineTranslated(void* userData, uint32_t serial, const char16_t* name, const char16_t* text);
