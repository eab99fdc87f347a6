#pragma once
// The child-panel family: the parts composite windows (chat windows, the messenger, text pop-ups,
// rich-text views) are built from. A CChildPanelGump passes presses, releases and captured moves up
// to its parent (in the parent's coordinates), asks its parent for a tooltip, and adds eight
// operations through which its members talk to the window that holds them. CScrollBarGump is the
// family's vertical scroll bar (two repeat buttons and a thumb).
//
// Wiring of a window with a text area and a scroll bar (both its children):
// - the area reports offset and extent through OnContentChanged; the window calls
//   ScrollBarSetThumbPosition(bar, offset, extent);
// - the thumb reports through OnScrollBarThumb; the window calls area->SetScrollFromThumb;
// - the buttons report through OnScrollBarButton (0 up, 1 down); the window calls
//   area->ScrollLine(id == 1);
// - Enter in the area's typing line asks OnLineEntered; non-zero accepts the line.

#include <cstdint>

#include "gump/gump.h"

class CButtonGump;
class CThumbGump;

class CChildPanelGump : public CGump {
public:
    // At (0, 0), 1 x 1, linked to the parent (the top-level list when null) unless `link` is false,
    // when the creator links it.
    explicit CChildPanelGump(CGump* parent, bool link = true);

    // ---- The family's operations ----
    // Tells the parent (when it is a family member) with this panel as the sender.
    virtual void Notify(int code, const char16_t* text, CGump* sender);
    virtual void OnContentChanged(int offset, int extent, int tag);
    // Non-zero accepts the line.
    virtual int OnLineEntered(const char16_t* text, CGump* sender);
    virtual void OnScrollBarThumb(int position, int range, CGump* bar);
    // 0 up, 1 down.
    virtual void OnScrollBarButton(int id, CGump* bar);
    virtual void OnChildPanelClosed(CGump* child);
    virtual void OnChildPanelTextsClosed(CGump* child, const char16_t* first, const char16_t* second);
    // The keyboard focus left the panel.
    virtual void OnFocusLost();

    // ---- Family defaults ----
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnMouseWheel(int px, int py, int notches) override;
    // The parent's tooltip when the panel's own is unset (-123 or -1).
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsTransparent() const override { return false; }
    bool IsClosable() const override { return true; }
    bool IsChildPanelGump() const override { return true; }

    // Tiles the art along a row of the image from x to x + length (at most its width), every pixel
    // copied; DrawVerticalStrip the same down a column.
    static void DrawHorizontalStrip(GumpImage& image, int art, int x, int y, int length);
    static void DrawVerticalStrip(GumpImage& image, int art, int x, int y, int length);
    // Makes the panel a frame edge: sized to the art's cross size and the length, the art tiled along.
    void MakeStrip(bool vertical, int art, int x, int y, int length);

protected:
    // The parent when it is a family member, else null.
    CChildPanelGump* PanelParent() const;
    // Hands a mouse event at a local point to the live parent, in the parent's coordinates.
    void ForwardToParent(void (CGump::*handler)(int, int), int px, int py);
};

class CScrollBarGump : public CChildPanelGump {
public:
    static constexpr int kUpArt = 250;
    static constexpr int kDownArt = 252;
    static constexpr int kThumbArt = 254;
    static constexpr int kTrackArt = 256;

    explicit CScrollBarGump(CGump* parent);

    // Moves the bar, sizes it (the track art's width, the height), draws the track and places the
    // down button at the bottom and a new thumb between the buttons.
    void SetRect(int x, int y, int height);
    CThumbGump* Thumb() const { return thumb; }
    CButtonGump* UpButton() const { return upButton; }
    CButtonGump* DownButton() const { return downButton; }

    void OnCommand(int command) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    // A press on the track goes to the button on its side of the thumb, which then repeats until
    // the release.
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseTick() override;

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    CButtonGump* trackedButton = nullptr;
    CThumbGump* thumb = nullptr;
    bool tracking = false;
};

// Places the bar's thumb for pos out of range (range 0 taken as 1).
void ScrollBarSetThumbPosition(CScrollBarGump* bar, int pos, int range);
