// CHtmlDocument's layout and drawing: the runs broken into lines of 18 pixels (word wrap, the "..."
// cut, alignment and indent), drawn glyph by glyph with each run's style, the link areas recorded on
// the way, and the caret questions answered from the same layout.
#include <algorithm>

#include "app/wide_chars.h"
#include "comms/context_help_gump.h"
#include "comms/help_index.h"
#include "gump/html_document.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"

namespace {

// One character as laid out.
struct Glyph {
    int32_t run = 0;
    int32_t index = 0; // in the run's text
    char16_t unit = 0; // as measured and drawn ('*' for a password)
    int32_t x = 0; // from the text area's left, the line's start included
    int32_t advance = 0;
    int32_t line = 0;
    // False for line breaks, for a space where a line was wrapped and for what a "..." replaced.
    bool shown = true;
};

// A line's glyphs run from firstGlyph up to the next line's firstGlyph, or to the end of the
// glyphs for the last line; a line opened by a final break has none.
struct Line {
    int32_t startX = 0;
    int32_t width = 0;
    int32_t firstGlyph = 0; // the glyphs of a line are consecutive
};

// Three '.' drawn in place of the rest of a line.
struct Dots {
    int32_t line = 0;
    int32_t x = 0; // from the line's start until the layout is finished
    int32_t run = 0;
};

// Holds run numbers, not copies of the runs, so a layout is good only until the document's runs
// change. There is at least one line even without glyphs, which DocumentHeight and CaretPlace rely
// on.
struct Layout {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    std::vector<Dots> dots;
    std::vector<uint32_t> styles; // each run's style as laid out
    int32_t widest = 0;
};

bool Has(int32_t flags, int32_t bit) { return (flags & bit) != 0; }

int AdvanceOf(char16_t unit, uint32_t style)
{
    PushUnicodeTextStyle(style);
    const int advance = GetUnicodeCharAdvance(unit);
    PopUnicodeTextStyle();
    return advance;
}

// The widest line of a run's text in a style (line breaks part its lines).
int WidestLine(const std::u16string& text, uint32_t style)
{
    PushUnicodeTextStyle(style);
    int widest = 0, width = 0;
    for (char16_t unit : text) {
        if (unit == u'\n') {
            width = 0;
            continue;
        }
        width += GetUnicodeCharAdvance(unit);
        widest = std::max(widest, width);
    }
    PopUnicodeTextStyle();
    return widest;
}

// Works in four steps, each building on the one before: styles decide the advances, advances
// decide the breaks, and the breaks decide each line's width and thus its alignment. x_ is the pen
// position on the line being filled. Build moves the result out, so a builder serves for one call.
class LayoutBuilder {
public:
    LayoutBuilder(const CHtmlDocument& document, int usableWidth)
        : doc_(document)
        , usable_(usableWidth)
    {
    }

    Layout Build(int skip, bool password, int firstStartX)
    {
        ChooseStyles();
        Flatten(skip, password);
        BreakLines();
        PlaceLines(firstStartX);
        return std::move(out_);
    }

private:
    // With shrink-to-fit a run too wide for the width loses big, then becomes small.
    void ChooseStyles()
    {
        // The chosen style goes into the layout and the run keeps its own, so a later, wider
        // layout can use big again.
        for (const HtmlRun& run : doc_.runs) {
            uint32_t style = run.style;
            if (Has(doc_.flags, kHtmlShrinkToFit)) {
                const auto fits = [&](uint32_t s) { return WidestLine(run.text, s) + run.indent <= usable_; };
                if (!fits(style) && (style & kHtmlBig)) {
                    style &= ~kHtmlBig;
                    if (!fits(style))
                        style |= kHtmlSmall;
                } else if (!fits(style)) {
                    style |= kHtmlSmall;
                }
            }
            out_.styles.push_back(style);
        }
    }

    // Turns the runs into one glyph list, so that line breaking can look across run borders.
    // `skip` counts characters over all runs laid out, line breaks included; glyph numbers match
    // the first run's text positions only when it is 0.
    void Flatten(int skip, bool password)
    {
        const size_t runCount
            = Has(doc_.flags, kHtmlFirstRunOnly) ? std::min<size_t>(doc_.runs.size(), 1) : doc_.runs.size();
        int skipped = 0;
        for (size_t r = 0; r < runCount; ++r) {
            const HtmlRun& run = doc_.runs[r];
            PushUnicodeTextStyle(out_.styles[r]);
            for (size_t k = 0; k < run.text.size(); ++k) {
                if (skipped < skip) {
                    ++skipped;
                    continue;
                }
                Glyph g;
                g.run = static_cast<int32_t>(r);
                g.index = static_cast<int32_t>(k);
                g.unit = password && run.text[k] != u'\n' ? u'*' : run.text[k];
                g.advance = g.unit == u'\n' ? 0 : GetUnicodeCharAdvance(g.unit);
                out_.glyphs.push_back(g);
            }
            PopUnicodeTextStyle();
        }
    }

    // The width of the word from glyph i: up to the next space, line break or break opportunity.
    int WordWidth(size_t i) const
    {
        const auto& g = out_.glyphs;
        int width = 0;
        for (size_t j = i; j < g.size(); ++j) {
            if (g[j].unit == u' ' || g[j].unit == u'\n')
                break;
            // Not tested at j == i: the break before the first glyph is the one being considered,
            // and testing it would give width 0.
            if (j > i && IsLineBreakAllowed(g[j - 1].unit, g[j].unit))
                break;
            width += g[j].advance;
        }
        return width;
    }

    // The width of the next three characters of the line.
    int MeasureAhead(size_t i) const
    {
        // Stops at a line break or the end of the text, so text that exactly fills the width is
        // not cut: its last two glyphs are measured as two.
        const auto& g = out_.glyphs;
        int width = 0;
        for (size_t j = i; j < g.size() && j < i + 3 && g[j].unit != u'\n'; ++j)
            width += g[j].advance;
        return width;
    }

    // A line opened after the last glyph has no run of its own and gets 0 here; PlaceLines looks
    // at the glyph before it instead.
    int IndentOf(size_t glyph) const
    {
        const auto& g = out_.glyphs;
        return glyph < g.size() ? doc_.runs[static_cast<size_t>(g[glyph].run)].indent : 0;
    }

    void NewLine(size_t firstGlyph)
    {
        out_.lines.push_back(Line { 0, 0, static_cast<int32_t>(firstGlyph) });
        x_ = IndentOf(firstGlyph);
    }

    // Walks the glyphs once with the pen in x_ and gives each its line and its position before
    // alignment. A word without break opportunities that is wider than the line is not cut and
    // runs past the edge.
    void BreakLines()
    {
        auto& g = out_.glyphs;
        const bool ignoreBreaks = Has(doc_.flags, kHtmlIgnoreLineBreaks);
        // Ignoring line breaks also turns wrapping off, giving a single line, while the ellipsis
        // flag alone still obeys the breaks in the text.
        const bool wrap = !Has(doc_.flags, kHtmlIgnoreLineBreaks | kHtmlNoWrap | kHtmlEllipsis);
        const bool ellipsis = Has(doc_.flags, kHtmlEllipsis);
        NewLine(0);
        const auto line = [&] { return static_cast<int32_t>(out_.lines.size() - 1); };
        for (size_t i = 0; i < g.size(); ++i) {
            Glyph& glyph = g[i];
            glyph.line = line();
            if (glyph.unit == u'\n') {
                glyph.shown = false;
                glyph.x = x_;
                // A line break as the very first character does not move the text down.
                if (!ignoreBreaks && i > 0)
                    NewLine(i + 1);
                continue;
            }
            // Guards the look at g[i - 1] below, which has no glyph at i == 0, and keeps a too
            // wide piece at a line's start from leaving an empty line behind.
            const bool lineEmpty = static_cast<int32_t>(i) == out_.lines.back().firstGlyph;
            // The space is tested together with the word after it and is dropped at the wrap. With
            // width 100, pen 60, space 4 and a word of 36 the sum is 100, so the word moves down;
            // a sum of 99 would still fit.
            if (wrap && glyph.unit == u' ' && x_ + glyph.advance + WordWidth(i + 1) >= usable_) {
                glyph.shown = false;
                glyph.x = x_;
                NewLine(i + 1);
                continue;
            }
            // Breaks between two characters with no space between them. After a space the test
            // above has already measured this word, so that case is left out.
            if (wrap && !lineEmpty && g[i - 1].unit != u' ' && IsLineBreakAllowed(g[i - 1].unit, glyph.unit)
                && x_ + WordWidth(i) >= usable_) {
                NewLine(i);
                glyph.line = line();
            }
            // With width 100, pen 80 and three glyphs of 8 each, 104 > 100, so the dots go at 80
            // and the glyphs up to the next line break are hidden.
            if (ellipsis && x_ + MeasureAhead(i) > usable_) {
                out_.dots.push_back(Dots { line(), x_, glyph.run });
                for (; i < g.size() && g[i].unit != u'\n'; ++i) {
                    g[i].shown = false;
                    g[i].line = line();
                    g[i].x = x_;
                }
                // The inner loop stopped at a line break or the end; stepping back lets the outer
                // ++i land there, so the break is still handled.
                --i;
                continue;
            }
            glyph.x = x_;
            x_ += glyph.advance;
        }
    }

    // Each line's width, then its start: the indent of its first run, moved by the alignment.
    void PlaceLines(int firstStartX)
    {
        auto& g = out_.glyphs;
        auto& lines = out_.lines;
        const int dotsWidth = 3 * AdvanceOf(u'.', 0);
        for (size_t l = 0; l < lines.size(); ++l) {
            const size_t first = static_cast<size_t>(lines[l].firstGlyph);
            const size_t end = l + 1 < lines.size() ? static_cast<size_t>(lines[l + 1].firstGlyph) : g.size();
            // A line with no glyphs, opened by a final break, takes its indent and alignment from
            // the glyph before it, so the caret there follows the same alignment.
            const int indent = IndentOf(first < g.size() ? first : (first > 0 ? first - 1 : 0));
            int right = indent;
            // Hidden glyphs are left out, so the space dropped at a wrap does not push centred or
            // right-aligned text off its place.
            for (size_t i = first; i < end && i < g.size(); ++i)
                if (g[i].shown)
                    right = std::max(right, g[i].x + g[i].advance);
            for (const Dots& d : out_.dots)
                if (d.line == static_cast<int32_t>(l))
                    right = std::max(right, d.x + dotsWidth);
            lines[l].width = right - indent;
            uint32_t style = 0;
            if (const size_t s = first < g.size() ? first : (first > 0 ? first - 1 : g.size()); s < g.size())
                style = out_.styles[static_cast<size_t>(g[s].run)];
            // One pixel stays free at the right, and a line that is too wide gets 0. Width 200,
            // indent 10 and line width 89 leave 100: centred, the line starts at 60;
            // right-aligned, it starts at 110 and ends at 199.
            const int spare = std::max(usable_ - indent - lines[l].width - 1, 0);
            int shift = 0;
            if (style & kHtmlAlignCentre)
                shift = spare / 2;
            else if (style & kHtmlAlignRight)
                shift = spare;
            if (l == 0 && firstStartX > 0)
                shift = firstStartX - indent;
            lines[l].startX = indent + shift;
            for (size_t i = first; i < end && i < g.size(); ++i)
                g[i].x += shift;
            for (Dots& d : out_.dots)
                if (d.line == static_cast<int32_t>(l))
                    d.x += shift;
            out_.widest = std::max(out_.widest, lines[l].startX + lines[l].width);
        }
    }

    const CHtmlDocument& doc_;
    int usable_;
    int x_ = 0;
    Layout out_;
};

// The margins come off the width here, so positions in the layout count from the text area's left
// and callers add leftMargin back.
Layout LayOut(const CHtmlDocument& document, int width, int skip = 0, bool password = false, int firstStartX = 0)
{
    const int usable = width - document.leftMargin - document.rightMargin;
    return LayoutBuilder(document, usable).Build(skip, password, firstStartX);
}

// Three lines with margins of 4 and 4 give 4 + 4 + 2 * 18 + 18 = 62; a text with no glyphs still
// counts one line.
int DocumentHeight(const CHtmlDocument& document, const Layout& layout)
{
    return document.topMargin + document.bottomMargin
        + static_cast<int>(layout.lines.size() - 1) * CHtmlDocument::kLineHeight + CHtmlDocument::kLineHeight;
}

// Where the caret before glyph `i` stands: the glyph's place, or after the last one the end of the
// text (the start of a line that a final break opened).
void CaretPlace(const Layout& layout, size_t i, int& x, int& line)
{
    const auto& g = layout.glyphs;
    if (i < g.size()) {
        x = g[i].x;
        line = g[i].line;
        return;
    }
    if (g.empty()) {
        x = layout.lines.front().startX;
        line = 0;
        return;
    }
    const Glyph& last = g.back();
    // The last glyph ended its line and opened an empty one: the caret belongs on that new line.
    if (static_cast<size_t>(last.line) + 1 < layout.lines.size()) {
        line = static_cast<int>(layout.lines.size() - 1);
        x = layout.lines.back().startX;
        return;
    }
    line = last.line;
    x = last.x + (last.shown ? last.advance : 0);
}

// The glyphs of the first run are the layout's first glyphs (nothing is skipped when laying out for
// the caret).
size_t FirstRunLength(const CHtmlDocument& document)
{
    return document.runs.empty() ? 0 : document.runs.front().text.size();
}

// Inverting makes the caret and selection depend on the pixels below them. Unless the buffer is
// 565, the top bit is masked to 0, so the result stays a 15-bit colour.
void InvertPixels(const platform::SurfaceView& view, const platform::SurfaceRect& rect)
{
    const uint16_t mask = IsBackBuffer565() ? 0xFFFF : 0x7FFF;
    const platform::SurfaceRect r = rect.Intersect(view.Clip());
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (uint16_t* p = view.PixelPtr(x, y))
                *p = static_cast<uint16_t>(~*p & mask);
}

bool TargetsEqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (WideToLowerAscii(a[i]) != WideToLowerAscii(b[i]))
            return false;
    return true;
}

bool InHistory(std::u16string_view target)
{
    const HtmlLinkHistory& history = GetHtmlLinkHistory();
    // `count` goes on growing past the ring's size, so it is capped: after 620 targets all 500
    // slots are searched, after 3 just the first three.
    const int stored = std::min(history.count, HtmlLinkHistory::kSize);
    for (int i = 0; i < stored; ++i)
        if (TargetsEqualNoCase(history.entries[static_cast<size_t>(i)], target))
            return true;
    return false;
}

bool StartsNoCase(std::u16string_view text, std::u16string_view upperPrefix)
{
    if (text.size() < upperPrefix.size())
        return false;
    for (size_t i = 0; i < upperPrefix.size(); ++i)
        if (WideToUpperAscii(text[i]) != upperPrefix[i])
            return false;
    return true;
}

// "%d" after a prefix: blanks, an optional sign and at least one digit.
bool ReadNumberAfter(std::u16string_view text, size_t at, int& value)
{
    size_t i = at;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    const size_t first = i;
    int64_t n = 0;
    // Stopping after ten digits keeps n well within 64 bits, and the clamp then brings it into
    // int: "9999999999" gives 2147483647.
    for (; i < text.size() && IsWideDigit(text[i]) && i - first < 10; ++i)
        n = n * 10 + (text[i] - u'0');
    if (i == first)
        return false;
    value = static_cast<int>(std::clamp<int64_t>(negative ? -n : n, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

// Uses the same LayOut as Draw, so the two agree on height for equal widths when skip, password
// and startX are not used. Without runs both results are 0, margins or not.
void CHtmlDocument::Measure(int width, int& widest, int& height, int startX, int skip, bool password)
{
    widest = height = 0;
    if (runs.empty())
        return;
    const Layout layout = LayOut(*this, width, std::max(skip, 0), password, startX);
    widest = layout.widest;
    height = DocumentHeight(*this, layout);
}

int CHtmlDocument::Draw(uint16_t* pixels, int pitch, int bufferHeight, const platform::SurfaceRect* clip, int scrollY,
    int caret, int selectionEnd, bool fill)
{
    // Cleared before the early returns, so a drawing that shows nothing leaves no old area to be
    // clicked.
    for (HtmlLink& link : links)
        link.areas.clear();
    if (!pixels || pitch <= 0 || bufferHeight <= 0)
        return 0;
    const platform::SurfaceView view(pixels, pitch, bufferHeight, pitch * 2);
    const platform::SurfaceRect buffer { 0, 0, pitch, bufferHeight };
    const platform::SurfaceRect area = clip ? clip->Intersect(buffer) : buffer;
    // Done before the tests for runs and fonts, so an empty document still shows its background.
    if (fill)
        view.FillRect(area, static_cast<uint16_t>(backgroundColour));
    LoadUnicodeFonts();
    if (runs.empty() || !AreUnicodeFontsLoaded() || area.Empty())
        return 0;

    const Layout layout = LayOut(*this, area.Width());
    const int originX = area.left + leftMargin;
    const int originY = area.top + topMargin - scrollY;
    const auto lineTop = [&](int line) { return originY + line * kLineHeight; };
    const auto colourOf = [&](int run) -> uint16_t {
        const HtmlRun& r = runs[static_cast<size_t>(run)];
        // The link style decides before the run's own colour. A link counts as visited when
        // clicked in this document or when its target is in the shared history.
        if (layout.styles[static_cast<size_t>(run)] & kHtmlLink) {
            const HtmlLink* link = r.link >= 0 ? &links[static_cast<size_t>(r.link)] : nullptr;
            const bool visited = link && (link->visited || InHistory(link->target));
            return static_cast<uint16_t>(visited ? visitedLinkColour : linkColour);
        }
        return static_cast<uint16_t>(r.colour >= 0 ? r.colour : textColour);
    };
    // Draws every shown glyph (moved by dx, dy, in one colour when `shadow` is set), the run's style
    // pushed once per run change.
    const auto drawGlyphs = [&](int dx, int dy, bool shadow) {
        // -1 means no style is pushed, so the first pop is left out; the pop after both loops
        // keeps pushes and pops in balance.
        int pushed = -1;
        uint16_t colour = 0;
        for (const Glyph& g : layout.glyphs) {
            if (!g.shown)
                continue;
            if (g.run != pushed) {
                if (pushed >= 0)
                    PopUnicodeTextStyle();
                PushUnicodeTextStyle(layout.styles[static_cast<size_t>(g.run)]);
                pushed = g.run;
                colour = shadow ? 1 : colourOf(g.run);
            }
            DrawUnicodeText(
                view, std::u16string_view(&g.unit, 1), originX + g.x + dx, lineTop(g.line) + dy, colour, area);
        }
        for (const Dots& d : layout.dots) {
            if (pushed >= 0)
                PopUnicodeTextStyle();
            PushUnicodeTextStyle(layout.styles[static_cast<size_t>(d.run)]);
            pushed = d.run;
            DrawUnicodeText(view, u"...", originX + d.x + dx, lineTop(d.line) + dy, shadow ? 1 : colourOf(d.run), area);
        }
        if (pushed >= 0)
            PopUnicodeTextStyle();
    };
    // The shadow is the text in colour 1, drawn once a pixel to the right and once a pixel down;
    // an outline adds left and up. The coloured text comes last, so it lies on top.
    if (flags & (kHtmlShadow | kHtmlOutline)) {
        drawGlyphs(1, 0, true);
        drawGlyphs(0, 1, true);
        if (flags & kHtmlOutline) {
            drawGlyphs(-1, 0, true);
            drawGlyphs(0, -1, true);
        }
    }
    drawGlyphs(0, 0, false);

    // Each link's anchor is its first line; its areas are its line segments, as far as they show.
    for (HtmlLink& link : links)
        link.anchorY = -1;
    const auto& glyphs = layout.glyphs;
    // i jumps from segment to segment: a link wrapped over two lines can give two areas but has
    // one anchor, taken from its first glyph. Hidden glyphs can set the anchor but start no area.
    for (size_t i = 0; i < glyphs.size();) {
        const int32_t linkIndex = runs[static_cast<size_t>(glyphs[i].run)].link;
        if (linkIndex < 0 || !glyphs[i].shown) {
            if (linkIndex >= 0 && links[static_cast<size_t>(linkIndex)].anchorY < 0)
                links[static_cast<size_t>(linkIndex)].anchorY = topMargin + glyphs[i].line * kLineHeight;
            ++i;
            continue;
        }
        HtmlLink& link = links[static_cast<size_t>(linkIndex)];
        if (link.anchorY < 0)
            link.anchorY = topMargin + glyphs[i].line * kLineHeight;
        // The segment: the shown glyphs of this link that follow on the same line.
        size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j].shown && glyphs[j].line == glyphs[i].line
            && runs[static_cast<size_t>(glyphs[j].run)].link == linkIndex)
            ++j;
        const int top = lineTop(glyphs[i].line);
        const platform::SurfaceRect segment { originX + glyphs[i].x, top,
            originX + glyphs[j - 1].x + glyphs[j - 1].advance, top + kLineHeight };
        const platform::SurfaceRect shown = segment.Intersect(area);
        if (!shown.Empty() && link.areas.size() < static_cast<size_t>(kMaxLinkAreas))
            link.areas.push_back(HtmlLinkArea { shown.left, shown.top, shown.right, shown.bottom });
        i = j;
    }

    // The selection, or the caret, of an editable text.
    if (!(flags & kHtmlNoCaret) && caret >= 0) {
        const size_t length = FirstRunLength(*this);
        if (selectionEnd >= 0 && selectionEnd != caret) {
            const size_t low = static_cast<size_t>(std::min(caret, selectionEnd));
            const size_t high = std::min(static_cast<size_t>(std::max(caret, selectionEnd)), length);
            for (size_t i = low; i < high && i < layout.glyphs.size(); ++i) {
                const Glyph& g = layout.glyphs[i];
                if (g.shown)
                    InvertPixels(view,
                        { originX + g.x, lineTop(g.line), originX + g.x + g.advance, lineTop(g.line) + kLineHeight });
            }
        } else {
            int x = 0, line = 0;
            CaretPlace(layout, std::min(static_cast<size_t>(caret), length), x, line);
            InvertPixels(view, { originX + x, lineTop(line), originX + x + 1, lineTop(line) + kLineHeight });
        }
    }
    return DocumentHeight(*this, layout);
}

// The answer has several meanings: with `target` filled it is the INT flag, with `target` empty it
// is an anchor y or -1, so callers need to look at `target` first.
int32_t CHtmlDocument::FollowLinkAt(int x, int y, std::u16string& target)
{
    target.clear();
    HtmlLink* hit = nullptr;
    for (HtmlLink& link : links) {
        for (const HtmlLinkArea& a : link.areas)
            if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) {
                hit = &link;
                break;
            }
        if (hit)
            break;
    }
    if (!hit || hit->target.empty())
        return -1;
    // Set before the kinds of target are told apart, so "#" and "?" links take the visited colour
    // too, though they are not put in the history here.
    hit->visited = true;
    const std::u16string address = hit->target;
    if (address[0] == u'#') {
        const std::u16string_view name = std::u16string_view(address).substr(1);
        for (const HtmlLink& link : links)
            if (link.name == name)
                return link.anchorY;
        return -1;
    }
    if (address[0] != u'?') {
        target = address;
        AppendHtmlLinkHistory(address);
        return hit->internal ? 1 : 0;
    }
    // The prefixes are told apart in any case, but the number is read only after the prefix spelt
    // as written here: "?topic5" or "?FORCETOPIC5" reads topic 0, which opens nothing.
    const auto number = [&address](std::u16string_view prefix) {
        int topic = 0;
        if (address.compare(0, prefix.size(), prefix) != 0 || !ReadNumberAfter(address, prefix.size(), topic))
            return 0;
        return topic;
    };
    if (StartsNoCase(address, u"?FORCETOPIC"))
        ShowHelpTopic(number(u"?ForceTopic"), 1);
    else if (StartsNoCase(address, u"?TOPIC"))
        ShowHelpTopic(number(u"?Topic"), 0);
    else if (CContextHelpGump* help = GetContextHelpGump())
        help->OnLinkClicked(address);
    return -1;
}

// The point is matched against a new layout, so clip and scrollY must be those given to Draw, with
// the clip inside the buffer. The answer is a caret position from 0 to the first run's length.
int CHtmlDocument::CharIndexAt(int x, int y, const platform::SurfaceRect& clip, int scrollY)
{
    if ((flags & kHtmlNoCaret) || runs.empty())
        return -1;
    const Layout layout = LayOut(*this, clip.Width());
    const int px = x - clip.left - leftMargin;
    const int py = y - clip.top - topMargin + scrollY;
    const int line = std::clamp(py < 0 ? 0 : py / kLineHeight, 0, static_cast<int>(layout.lines.size() - 1));
    const size_t length = FirstRunLength(*this);
    const auto& g = layout.glyphs;
    const size_t first = static_cast<size_t>(layout.lines[static_cast<size_t>(line)].firstGlyph);
    const size_t next = static_cast<size_t>(line) + 1 < layout.lines.size()
        ? static_cast<size_t>(layout.lines[static_cast<size_t>(line) + 1].firstGlyph)
        : g.size();
    const size_t end = std::min(next, length);
    if (first >= end)
        return static_cast<int>(std::min(first, length));
    // A hidden glyph, such as a space dropped at a wrap, marks the line's end. Otherwise a glyph
    // at 20 with advance 8 answers up to px 27, and px 28 goes on to the next.
    for (size_t i = first; i < end; ++i) {
        if (!g[i].shown)
            return static_cast<int>(i);
        if (px < g[i].x + g[i].advance)
            return static_cast<int>(i);
    }
    return static_cast<int>(end);
}

// `index` is brought into the range from 0 to the first run's length, so -5 gives the start and
// too large a number the end. The resulting y follows the scrolling and may lie outside the clip.
bool CHtmlDocument::CaretPosition(int index, int& x, int& y, const platform::SurfaceRect& clip, int scrollY)
{
    x = y = 0;
    if ((flags & kHtmlNoCaret) || runs.empty())
        return false;
    const Layout layout = LayOut(*this, clip.Width());
    const size_t length = FirstRunLength(*this);
    int placeX = 0, line = 0;
    CaretPlace(layout, std::min(static_cast<size_t>(std::max(index, 0)), length), placeX, line);
    x = clip.left + leftMargin + placeX;
    y = clip.top + topMargin - scrollY + line * kLineHeight;
    return true;
}
