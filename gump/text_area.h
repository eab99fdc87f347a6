#pragma once
// CTextAreaGump: a child-panel member that shows a scrolling list of 16-bit text lines (the chat
// windows, the messenger, text pop-ups), oldest at the top, in the chat text settings. The newest
// line can be a typing line: with the caret set and the keyboard focus, keys edit it and Enter
// offers it to the window (CChildPanelGump::OnLineEntered). A selectable area inverts the line
// under the pointer and tells its window which line was clicked (CChildPanelGump::Notify).

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "gump/child_panel.h"

class CTextAreaGump : public CChildPanelGump {
public:
    // Typed lines hold at most this many characters.
    static constexpr int kMaxTypedLength = 1023;
    // A line is at least this high; ScrollLine moves by it.
    static constexpr int kMinLineHeight = 18;

    struct Line {
        std::u16string text;
        int32_t colour = 0;
        int32_t highlightColour = 0;
        int32_t highlightStart = -1;
        int32_t highlightEnd = -1;
        int32_t height = kMinLineHeight;
        // Kept for the window that added the line; the area neither draws nor compares it.
        std::string code;
    };

    // Empty, no caret, 1 x 1 until resized. A maximum below 1 keeps one line. Background: >= 0 a
    // 15-bit colour, < 0 the gump art -background tiled.
    CTextAreaGump(CGump* parent, bool wrap, bool selectable, int maxLines, int tag, int background);

    using CGump::Resize;
    // New place and size (at least 1 x 1); every line is measured again and the view goes to the
    // bottom.
    void Resize(int x, int y, int width, int height);
    // Adds the newest line; at the maximum the oldest goes. A view at the bottom stays there.
    void AddLine(std::u16string_view text, int colour, int highlightColour, int highlightStart, int highlightEnd,
        const char* code = nullptr);
    // The first line (oldest first) with the text takes the values; without one the line is added.
    void UpdateLine(std::u16string_view text, int colour, int highlightColour, int highlightStart, int highlightEnd,
        const char* code = nullptr);
    void RemoveLine(std::u16string_view text);
    void Clear();
    void ScrollTo(int offset);
    void SetScrollFromThumb(int pos, int range);
    // Moves the view by 18 pixels within [0, extent]; nothing changes (or is told) at an end.
    void ScrollLine(bool down);

    // The typing line (the newest line).
    void UpdateLastLineLength();
    // Replaces or extends the newest line (at most 1023 characters); a text ending in "$" has it
    // dropped and submits the line as Enter would.
    void SetLastLineText(std::u16string_view text);
    void AppendToLastLine(std::u16string_view text);
    std::u16string GetLastLineText() const;
    int GetLastLineHeight() const;
    // The newest line's width in the chat text settings + 4 (0 when it measures 0).
    int MeasureLastLine() const;
    // The line under the pointer's hot spot and the point's y below its top; null outside the area
    // or past the last line.
    const Line* LineAtMouse(int& offset) const;

    int LineCount() const { return lineCount_; }
    int Extent() const { return extent_; }
    int Offset() const { return offset_; }
    int Caret() const { return caret_; }
    void SetCaret(int caret);
    const std::list<Line>& Lines() const { return lines_; }
    // Draws the area into its bitmap.
    void Redraw();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void OnKey(int code) override;
    void OnFocusLost() override;

    // While a text pop-up is built or scrolled it sets its help-text font here (-1: the chat font).
    static int& FontOverride();

    int32_t tag;
    bool wrap;
    bool selectable;
    int32_t maxLines;
    // >= 0 a 15-bit colour; < 0 the gump art -background tiled.
    int32_t background;

private:
    int MeasureHeight(std::u16string_view text) const;
    void MeasureNewest();
    void MeasureAll();
    void NotifyPanel();
    void SubmitTypingLine();
    Line* Newest() { return lines_.empty() ? nullptr : &lines_.back(); }
    const Line* Newest() const { return lines_.empty() ? nullptr : &lines_.back(); }

    std::list<Line> lines_;
    int lineCount_ = 0;
    int extent_ = 0;
    int offset_ = 0;
    int caret_ = -1;
};
