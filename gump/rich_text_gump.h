#pragma once
// CRichTextGump: the child-panel member that shows a CHtmlDocument inside a nine-piece frame with a
// scroll bar, follows the document's links and can edit its text (one run of plain text with a
// caret, a selection, and cut and paste through the clipboard). Help pages, messenger pages, tooltips,
// item properties, the server-described gumps' HTML items and the 16-bit notice show text with it.
//
// Use: `auto* view = new CRichTextGump(window, command, flags);` (linked under the window), then
// `view->SetRect(x, y, w, h); view->SetText(text, colour);`. The flag word is the document's flags
// (html_document.h) plus the view's own bits below; both read the same word.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gump/child_panel.h"
#include "gump/html_document.h"

class CRichTextGump : public CChildPanelGump {
public:
    // 0x1 (with 0x2000) chooses the field frame; 0x1 also makes the text one line of at most 100
    // characters (Up, Down and Enter do nothing).
    static constexpr int32_t kOneLine = 0x1;
    static constexpr int32_t kReadOnly = 0x2; // no caret, no editing
    static constexpr int32_t kNoScrollBar = 0x4;
    static constexpr int32_t kNoLinks = 0x20 | 0x40; // either bit: links are not followed
    static constexpr int32_t kNoFrame = 0x80; // the text fills the view over its background colour
    static constexpr int32_t kReportsClicks = 0x200; // a press in the text gives the parent the command
    static constexpr int32_t kFieldFrame = 0x2000; // frame arts 3000..3008 instead of 3500..3508
    static constexpr int kFieldFrameArt = 3000;
    static constexpr int kPanelFrameArt = 3500;
    static constexpr int kMaxOneLineLength = 100;
    static constexpr int kMaxTextLength = 30000;
    // A resized view keeps at least this size.
    static constexpr int kMinSize = 30;

    // 1 x 1, no document, no caret; a scroll bar unless flag 0x4; linked under the parent (the
    // top-level list when null) unless `linkNow` is 0, when the creator links it.
    CRichTextGump(CGump* parent, int command, int32_t flags, int tabToParent = 0, int linkNow = 1);
    ~CRichTextGump() override;

    // Places and sizes the view; the document's rectangle is inset by the frame (not with 0x80) and
    // leaves room for the scroll bar on the right. Renders unless `render` is false (a caller that
    // sets a new text next, which renders it again).
    void SetRect(int x, int y, int width, int height, bool render = true);
    // A new document of the text (a copy) with the view's flags and the colour; scrolled to the top.
    void SetText(std::u16string_view text, int32_t colour);
    // Draws the frame and the document into the view's bitmap and places the thumb.
    void Render();
    // Empties the prompt text the first time; then caret and selection end at 0, and the focus.
    void ClearPlaceholder();
    // Editing of the first run at the caret (nothing when read-only or without a caret).
    void InsertText(std::u16string_view text);
    // Removes the selection; with `copy` it becomes the cut buffer (the clipboard).
    void DeleteSelection(bool copy);
    void DeleteCharAtCaret();
    // Scrolls so that the selection end's line is inside the view.
    void EnsureCaretVisible();

    CHtmlDocument* Document() const { return document.get(); }
    // The first run's text (what an editable view holds); empty without one.
    std::u16string Text() const;
    bool HasSelection() const { return caret >= 0 && selectionEnd >= 0 && caret != selectionEnd; }
    bool Editable() const { return !(flags & kReadOnly); }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnKey(int code) override;
    void OnScrollBarThumb(int position, int range, CGump* bar) override;
    void OnScrollBarButton(int id, CGump* bar) override;
    // Another gump took the keyboard focus: the caret and the selection go.
    void OnFocusLost() override;
    // Colour 0 shows what lies below (a view without a frame lies over its window), yet the whole
    // rectangle takes clicks.
    bool IsTransparent() const override { return true; }
    bool ContainsPoint(int px, int py) override;

    int32_t viewCommand = 0;
    int32_t tabToParent = 0;
    bool inverted = false;
    bool placeholder = true;
    bool movable = false;
    bool resizable = false;
    bool resizing = false;
    bool moving = false;
    bool pageQueueMenu = false;
    int32_t scrollRange = 0;
    int32_t scrollOffset = 0;
    int32_t caret = -1;
    int32_t selectionEnd = -1;
    std::array<int32_t, 9> frameArts {};
    int32_t flags = 0;
    platform::SurfaceRect inner { 0, 0, 1, 1 };
    std::unique_ptr<CHtmlDocument> document;
    CScrollBarGump* scrollBar = nullptr;

private:
    void DrawFrame(GumpImage& image);
    // Offset clamped to [0, range], thumb placed, rendered.
    void ScrollTo(int offset);
    void TakeFocus();
    int Length() const;
};

// Where the last moved rich-text view was left and the size the last resized one was given; the
// page-details view opens there.
struct RichTextPlace {
    int32_t x = 10;
    int32_t y = 10;
    int32_t width = 300;
    int32_t height = 170;
};
RichTextPlace& LastRichTextPlace();

// The text Shift+Delete cut last (the clipboard's text when it has one).
std::u16string RichTextCutBuffer();
