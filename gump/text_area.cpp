/*
 * Keeps a column of text lines, scrolls it and lets the newest line be typed into. After Resize,
 * extent_ is the height of all lines less the area's height, and offset_ is how many pixels of the
 * column lie above the area's top; when the two are equal the newest line ends at the bottom edge.
 * Changes to the text measure the lines, correct both numbers, tell the panel and redraw, in that
 * order. Drawing and hit testing walk upwards from the newest line with the same arithmetic, so
 * they have to change together. A caret of -1 means that nothing is being typed.
 */
#include "gump/text_area.h"

#include <algorithm>

#include "app/options.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_entry.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"

namespace {

// The chat text settings for the scope's duration (or the help-text font a pop-up set).
class ChatTextScope {
public:
    ChatTextScope()
    {
        const ConfigOptions& options = GetOptions();
        const int fontOverride = CTextAreaGump::FontOverride();
        // A font override of 0 or more wins over the font in the options.
        SelectUnicodeFont(fontOverride >= 0 ? fontOverride : options.chatFontNumber);
        // An unset width (0) keeps the font's own space rather than asking about it.
        if (options.chatSpaceWidth > 0)
            SetUnicodeSpaceWidth(options.chatSpaceWidth);
        SetUnicodeEdgeShading(options.chatAntiAlias);
    }

private:
    // Members are built before the constructor's body runs, so the text state is kept before the
    // settings above change it.
    UnicodeTextStateScope keep_;
};

std::u16string CutTyped(std::u16string_view text)
{
    // The text ends at its first NUL, if it has one, and only then is cut to the typing limit.
    text = text.substr(0, std::min(text.find(u'\0'), text.size()));
    return std::u16string(text.substr(0, std::min<size_t>(text.size(), CTextAreaGump::kMaxTypedLength)));
}

} // namespace

int& CTextAreaGump::FontOverride()
{
    // One value shared by all areas: whoever sets it has to put -1 back, or other areas measure
    // and draw in that font too.
    static int font = -1;
    return font;
}

CTextAreaGump::CTextAreaGump(CGump* owner, bool wrapLines, bool selectableLines, int lines, int areaTag, int back)
    : CChildPanelGump(owner)
    , tag(areaTag)
    , wrap(wrapLines)
    , selectable(selectableLines)
    , maxLines(std::max(lines, 1))
    , background(back)
{
}

// The wrap width of width - 4 leaves 2 pixels at each side and has to match the one in Redraw;
// otherwise the text would break into other rows than the height was measured for.
int CTextAreaGump::MeasureHeight(std::u16string_view text) const
{
    ChatTextScope chat;
    int w = 0, h = 0, third = 0;
    if (wrap)
        MeasureWrappedUnicodeText(text, width - 4, w, h, third);
    else
        MeasureUnicodeText(text, w, h, third);
    // An empty text still takes a full line, which gives an empty typing line its place.
    return std::max(h, kMinLineHeight);
}

void CTextAreaGump::NotifyPanel()
{
    if (CChildPanelGump* panel = PanelParent())
        panel->OnContentChanged(offset_, extent_, tag);
}

void CTextAreaGump::Resize(int px, int py, int w, int h)
{
    MoveAndSizeWithFrame(*this, px, py, w, h);
    MeasureAll();
    Redraw();
}

void CTextAreaGump::MeasureAll()
{
    int total = 0;
    for (Line& line : lines_) {
        line.height = MeasureHeight(line.text);
        total += line.height;
    }
    // Three lines of 18 in an area 40 high give 54 - 40 = 14. The result is negative while the
    // lines do not fill the area.
    extent_ = total - height;
    offset_ = extent_;
    NotifyPanel();
}

void CTextAreaGump::MeasureNewest()
{
    Line* line = Newest();
    if (!line)
        return;
    // Taking the old height out and putting the new one in keeps extent_ right without measuring
    // the other lines. The view then goes to the bottom, so the line being typed stays in sight.
    extent_ -= line->height;
    line->height = MeasureHeight(line->text);
    extent_ += line->height;
    offset_ = extent_;
    NotifyPanel();
}

void CTextAreaGump::AddLine(std::u16string_view text, int colour, int highlightColour, int highlightStart,
    int highlightEnd, const char* code)
{
    // At the maximum one line leaves and one arrives, so the count stays as it is.
    if (lineCount_ >= maxLines && !lines_.empty()) {
        const Line& oldest = lines_.front();
        extent_ -= oldest.height;
        // Removing the oldest line moves the others up by its height. Lowering the offset by the
        // same amount keeps the same text in view, as far as 0 allows.
        offset_ = std::max(offset_ - oldest.height, 0);
        lines_.pop_front();
    } else {
        ++lineCount_;
    }
    Line line;
    line.text = std::u16string(text.substr(0, std::min(text.find(u'\0'), text.size())));
    line.colour = colour;
    line.highlightColour = highlightColour;
    line.highlightStart = highlightStart;
    line.highlightEnd = highlightEnd;
    if (code)
        line.code = std::string(code).substr(0, 3);
    line.height = MeasureHeight(line.text);
    // This has to be asked before extent_ grows by the new line; afterwards the two numbers would
    // differ and a view at the bottom would stop following new lines.
    const bool atBottom = offset_ == extent_;
    if (atBottom)
        offset_ += line.height;
    extent_ += line.height;
    lines_.push_back(std::move(line));
    NotifyPanel();
    Redraw();
}

void CTextAreaGump::UpdateLine(std::u16string_view text, int colour, int highlightColour, int highlightStart,
    int highlightEnd, const char* code)
{
    // With duplicate texts only the oldest is changed. The height is left alone because the text
    // stays the same.
    for (Line& line : lines_)
        if (line.text == text) {
            line.colour = colour;
            line.highlightColour = highlightColour;
            line.highlightStart = highlightStart;
            line.highlightEnd = highlightEnd;
            // Without a code the line loses the one it had.
            line.code = code ? std::string(code).substr(0, 3) : std::string();
            Redraw();
            return;
        }
    AddLine(text, colour, highlightColour, highlightStart, highlightEnd, code);
}

void CTextAreaGump::RemoveLine(std::u16string_view text)
{
    const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.text == text; });
    if (it == lines_.end())
        return;
    // A view at the bottom stays there; any other keeps its offset. The comparison has to come
    // before extent_ changes.
    if (offset_ == extent_)
        offset_ -= it->height;
    extent_ -= it->height;
    lines_.erase(it);
    --lineCount_;
    NotifyPanel();
    Redraw();
}

void CTextAreaGump::Clear()
{
    // Taking every height out leaves minus the area's height. In an area 40 high, extent_ becomes
    // -40 and the next 18-pixel line makes it -22; with offset_ at 0 that line starts at the top.
    for (const Line& line : lines_)
        extent_ -= line.height;
    lines_.clear();
    lineCount_ = 0;
    offset_ = 0;
    NotifyPanel();
    Redraw();
}

void CTextAreaGump::ScrollTo(int offset)
{
    // Stored as given, so the caller has to keep it within the range.
    offset_ = offset;
    NotifyPanel();
    Redraw();
}

void CTextAreaGump::SetScrollFromThumb(int pos, int range)
{
    // The thumb's share of its range becomes the same share of the extent: 30 of 120 with an
    // extent of 200 gives 50. The product is taken in 64 bits so that it cannot overflow. Lines
    // that fit the area leave the offset alone.
    if (extent_ > 0 && range > 0)
        offset_ = static_cast<int>(int64_t { pos } * extent_ / range);
    Redraw();
}

void CTextAreaGump::ScrollLine(bool down)
{
    // From 190 with an extent of 200, a step down gives 208 and stops at 200. When extent_ is
    // negative the result is extent_, a case in which std::clamp would have its bounds reversed.
    const int moved = std::min(std::max(offset_ + (down ? kMinLineHeight : -kMinLineHeight), 0), extent_);
    if (moved == offset_)
        return;
    offset_ = moved;
    NotifyPanel();
    Redraw();
}

// ---- The typing line ------------------------------------------------------------------------------------

void CTextAreaGump::SetCaret(int caret) { caret_ = caret; }

// Puts the caret after the newest line's last character. As this makes the caret 0 or more, it
// also turns typing on.
void CTextAreaGump::UpdateLastLineLength()
{
    const Line* line = Newest();
    caret_ = line ? static_cast<int>(line->text.size()) : 0;
}

void CTextAreaGump::SetLastLineText(std::u16string_view text)
{
    if (!Newest())
        AddLine(u"", 0x7FFF, 0, -1, -1);
    Line* line = Newest();
    // "hello$" stores "hello" and submits it. The sign is looked for before the text is cut, so it
    // also counts at the end of a text that is too long.
    const bool submit = !text.empty() && text.back() == u'$';
    line->text = CutTyped(submit ? text.substr(0, text.size() - 1) : text);
    // A caret of -1 is kept, so setting the text does not start typing.
    if (caret_ >= 0)
        caret_ = static_cast<int>(line->text.size());
    MeasureNewest();
    if (submit)
        SubmitTypingLine();
    Redraw();
}

void CTextAreaGump::AppendToLastLine(std::u16string_view text)
{
    const Line* line = Newest();
    // Going through SetLastLineText applies its length limit and its "$" rule to the joined text:
    // "he" and then "y$" submits "hey".
    SetLastLineText((line ? line->text : std::u16string()) + std::u16string(text));
}

std::u16string CTextAreaGump::GetLastLineText() const
{
    const Line* line = Newest();
    return line ? line->text : std::u16string();
}

int CTextAreaGump::GetLastLineHeight() const
{
    const Line* line = Newest();
    return line ? line->height : 0;
}

int CTextAreaGump::MeasureLastLine() const
{
    const Line* line = Newest();
    if (!line)
        return 0;
    ChatTextScope chat;
    const int w = MeasureUnicodeTextWidth(line->text);
    return w > 0 ? w + 4 : 0;
}

void CTextAreaGump::SubmitTypingLine()
{
    const Line* line = Newest();
    if (!line)
        return;
    // The panel's handler may change the lines or close this area, so the line is copied first and
    // the area is checked before its members are used again.
    const Line newest = *line;
    CChildPanelGump* panel = PanelParent();
    // An answer of 0 refuses the line, which then stays as it was for more editing. Without a
    // panel the line counts as accepted.
    const int accepted = panel ? panel->OnLineEntered(newest.text.c_str(), this) : 1;
    if (accepted == 0 || !IsValidGump(this))
        return;
    caret_ = 0;
    AddLine(u"", newest.colour, newest.highlightColour, newest.highlightStart, newest.highlightEnd);
}

void CTextAreaGump::OnKey(int code)
{
    using namespace text_keys;
    if (code == kEscape) {
        ReleaseKeyboardFocus();
        return;
    }
    Line* line = Newest();
    if (caret_ < 0 || !line) {
        Redraw();
        return;
    }
    const int length = static_cast<int>(line->text.size());
    // The newest line may have become shorter since the last key, so the caret is brought back
    // into it before it is used as an index.
    caret_ = std::min(caret_, length);
    switch (code) {
    case kBackspace:
        if (caret_ > 0) {
            // The caret steps back first and then marks the character to remove: in "abc" with the
            // caret at 2, "b" goes and the caret is 1.
            line->text.erase(static_cast<size_t>(--caret_), 1);
            MeasureNewest();
        }
        break;
    case kDelete:
        if (caret_ < length) {
            line->text.erase(static_cast<size_t>(caret_), 1);
            MeasureNewest();
        }
        break;
    case kHome:
    case kUp:
        caret_ = 0;
        break;
    case kEnd:
    case kDown:
        caret_ = length;
        break;
    case kLeft:
        caret_ = std::max(caret_ - 1, 0);
        break;
    case kRight:
        caret_ = std::min(caret_ + 1, length);
        break;
    case kTab:
        break;
    case kEnter:
        SubmitTypingLine();
        // Submitting runs the window's code, which may close this area; the Redraw at the end must
        // not run then.
        if (!IsValidGump(this))
            return;
        break;
    default: {
        bool glyph = false;
        {
            // Whether a glyph exists depends on the selected font, so the chat font has to be in
            // force for the question.
            ChatTextScope chat;
            glyph = code > 0 && code <= 0xFFFF && HasUnicodeGlyph(static_cast<char16_t>(code));
        }
        if (glyph && length < kMaxTypedLength) {
            line->text.insert(static_cast<size_t>(caret_++), 1, static_cast<char16_t>(code));
            MeasureNewest();
        }
        break;
    }
    }
    Redraw();
}

void CTextAreaGump::OnFocusLost()
{
    caret_ = -1;
    Redraw();
}

// ---- Mouse ---------------------------------------------------------------------------------------------------

bool CTextAreaGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

const CTextAreaGump::Line* CTextAreaGump::LineAtMouse(int& offset) const
{
    offset = 0;
    int px = 0, py = 0;
    GetMouseHotSpot(px, py);
    ScreenToLocal(px, py);
    if (px < 0 || py < 0 || px >= width || py >= height)
        return nullptr;
    // The bottom edge of the newest line. If that is 100 and the line is 18 high, it covers rows
    // 82 to 99, and a pointer at 90 gives an offset of 8.
    int lineY = extent_ + height - offset_;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        lineY -= it->height;
        if (py >= lineY && py < lineY + it->height) {
            offset = py - lineY;
            return &*it;
        }
        // A line that starts above the area hides all older ones, so none of them can be under the
        // pointer.
        if (lineY < 0)
            break;
    }
    return nullptr;
}

void CTextAreaGump::OnLeftButtonDown(int px, int py)
{
    if (!selectable)
        CChildPanelGump::OnLeftButtonDown(px, py);
}

void CTextAreaGump::OnLeftButtonUp(int px, int py)
{
    if (!selectable) {
        CChildPanelGump::OnLeftButtonUp(px, py);
        return;
    }
    SetMouseCapture(nullptr);
    int offset = 0;
    if (const Line* line = LineAtMouse(offset))
        if (CChildPanelGump* panel = PanelParent()) {
            // The handler may remove the line that owns the text, so it is given a copy.
            const std::u16string text = line->text;
            panel->Notify(0, text.c_str(), this);
        }
}

void CTextAreaGump::HandleCapturedMouseMove(int px, int py)
{
    // The inverted line follows the pointer, so each move needs a new drawing.
    if (selectable)
        Redraw();
    else
        CChildPanelGump::HandleCapturedMouseMove(px, py);
}

void CTextAreaGump::OnMouseMove(int, int)
{
    if (selectable)
        Redraw();
}

void CTextAreaGump::OnMouseLeave()
{
    if (selectable)
        Redraw();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CTextAreaGump::Redraw()
{
    GumpImage* image = GetFrame(0);
    // The drawing below works with both the area's size and the bitmap's, so it waits until they
    // agree.
    if (!image || image->width != width || image->height != height)
        return;
    const platform::SurfaceView view = image->View();
    if (background >= 0) {
        image->Fill(ScreenColour(static_cast<uint16_t>(background & 0x7FFF)));
    } else {
        // A missing art leaves colour 0.
        image->Clear();
        TileGumpArt(-background, view);
    }
    ChatTextScope chat;
    const GumpRect clip { 2, 0, width - 2, height };
    int lineY = extent_ + height - offset_;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        lineY -= it->height;
        // Lines that start below the area are passed over, but their heights still count towards
        // the older ones.
        if (lineY < height) {
            const auto colour = static_cast<uint16_t>(it->colour);
            const auto highlight = static_cast<uint16_t>(it->highlightColour);
            if (wrap)
                DrawWrappedUnicodeTextHighlighted(view, width - 4, it->text, 2, lineY, colour, clip, false, highlight,
                    it->highlightStart, it->highlightEnd);
            else
                DrawUnicodeTextHighlighted(
                    view, it->text, 2, lineY, colour, clip, highlight, it->highlightStart, it->highlightEnd);
        }
        if (lineY < 0)
            break;
    }
    if (const Line* newest = Newest(); newest && caret_ >= 0) {
        const int newestY = extent_ + height - offset_ - newest->height;
        // The caret is drawn only when some part of the typing line is inside the area.
        if (newestY < height && newestY + newest->height > 0) {
            int caretX = 0, caretY = 0;
            GetWrappedUnicodeCharPos(caret_, newest->text, width - 4, caretX, caretY);
            DrawUnicodeText(view, u"_", 2 + caretX, newestY + caretY, ScreenColour(0x7FFF), clip);
        }
    }
    // Inverting comes last so that it covers the background, the text and the caret alike.
    if (selectable) {
        int offset = 0;
        if (const Line* under = LineAtMouse(offset)) {
            int px = 0, py = 0;
            GetMouseHotSpot(px, py);
            ScreenToLocal(px, py);
            const int top = std::max(py - offset, 0);
            const int bottom = std::min(py - offset + under->height, static_cast<int>(image->height));
            // With 15-bit pixels the top bit is kept clear, so 0x7FFF becomes 0; with 565 all 16
            // bits take part.
            const uint16_t mask = IsBackBuffer565() ? 0xFFFF : 0x7FFF;
            for (int row = top; row < bottom; ++row)
                for (int col = 0; col < image->width; ++col) {
                    uint16_t& p = image->pixels[static_cast<size_t>(row) * image->width + col];
                    p = static_cast<uint16_t>(~p & mask);
                }
        }
    }
}
