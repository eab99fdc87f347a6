/*
 * Flows text over a book's pages: typing, line breaks and deletions change the caller's page
 * vector in place and move the caret the caller passes in. An edit first clamps the caret, then
 * changes the line it stands on, then repairs the layout. Rewrap carries text that is too wide
 * forward, PushDown hands a surplus line to later pages, and PullUp fills the room a removed line
 * leaves. The line after a page's last one is a place for the caret without stored text until
 * Insert or Enter makes it real.
 */
#include "gumps/social/book_pages.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "gump/text_entry.h"
#include "render/unicode_fonts.h"

// Leaves `modified` as it was, so a caller that loads text has to settle that flag itself.
void BookPage::SetLines(const std::vector<std::u16string>& text)
{
    lines.clear();
    for (const std::u16string& line : text) {
        if (LineCount() >= kBookMaxLines)
            break;
        lines.push_back(line.substr(0, kBookMaxLineChars));
    }
}

// The division rounds down, so a partly visible line does not count: height 14 gives 178 / 14 = 12
// lines. Height 200 gives 0, raised to 1, and height 5 gives 35, cut to 20. A height of zero or
// less takes the maximum instead of dividing.
int BookPageCapacity(int lineHeight)
{
    if (lineHeight <= 0)
        return kBookMaxLines;
    return std::clamp(kBookPageTextHeight / lineHeight, 1, kBookMaxLines);
}

// Keeps a reference to `pages`, so the vector must outlive the editor. The inner max keeps the
// clamp's upper bound from falling below its lower one.
BookTextEditor::BookTextEditor(std::vector<BookPage>& pages, int capacity, Measure width, TextFlowLimits limits)
    : pages_(pages)
    , capacity_(std::clamp(capacity, 1, std::max(limits.maxLines, 1)))
    , width_(std::move(width))
    , limits_(limits)
{
}

// Answers 0 for a place without stored text, which lets the caret stand on the empty line after
// the last one.
int BookTextEditor::LineLength(const BookCaret& caret) const
{
    if (caret.page < 0 || caret.page >= PageCount())
        return 0;
    const BookPage& page = Page(caret.page);
    return caret.line >= 0 && caret.line < page.LineCount() ? static_cast<int>(page.lines[caret.line].size()) : 0;
}

void BookTextEditor::Clamp(BookCaret& caret) const
{
    if (PageCount() == 0) {
        caret = {};
        return;
    }
    caret.page = std::clamp(caret.page, 0, PageCount() - 1);
    const int count = Page(caret.page).LineCount();
    // The line after the last one is a place only while it fits the page.
    const int lastPlace = LineFits(count) ? count : std::max(count - 1, 0);
    caret.line = std::clamp(caret.line, 0, lastPlace);
    caret.column = std::clamp(caret.column, 0, LineLength(caret));
}

// Expects a clamped caret and does not mark the page modified; Insert and Enter do that once their
// change is made.
void BookTextEditor::MaterialiseCaretLine(const BookCaret& caret)
{
    BookPage& page = Page(caret.page);
    if (caret.line == page.LineCount() && LineFits(caret.line) && page.LineCount() < limits_.maxLines)
        page.lines.emplace_back();
}

bool BookTextEditor::TooWide(std::u16string_view line, int wrapWidth) const
{
    return static_cast<int>(line.size()) > limits_.maxLineChars || width_(line) > wrapWidth;
}

// Measures growing prefixes, then looks back for a space, which stays on the upper line. If 8
// characters of "hello world" fit, the space at index 5 gives split 6: "hello " and "world".
// Without a space the split would be 8.
int BookTextEditor::BreakIndex(std::u16string_view line, int wrapWidth) const
{
    const int length = static_cast<int>(line.size());
    int fitting = 0;
    while (fitting < std::min(length, limits_.maxLineChars) && width_(line.substr(0, fitting + 1)) <= wrapWidth)
        ++fitting;
    // At least one character stays on the line even when none fits, so the wrapping goes forward.
    fitting = std::clamp(fitting, 1, std::max(length - 1, 1));
    for (int i = fitting - 1; i >= 0; --i)
        if (line[static_cast<size_t>(i)] == u' ')
            return i + 1;
    return fitting;
}

// Each round splits one line and puts the rest in front of the following line, which may then be
// too wide itself and is the next to be checked. The first line that fits ends the work, so later
// lines are left untouched.
void BookTextEditor::Rewrap(int pageIndex, int lineIndex, BookCaret& caret)
{
    int p = pageIndex, l = lineIndex;
    while (p < PageCount() && l < Page(p).LineCount()) {
        // Not to be used after the insert below: a new line on the same page can move the vector's
        // storage. That is why the rest is copied out first.
        std::u16string& text = Page(p).lines[static_cast<size_t>(l)];
        if (!TooWide(text, limits_.wrapWidth))
            return;
        const int split = BreakIndex(text, limits_.wrapWidth);
        std::u16string rest = text.substr(static_cast<size_t>(split));
        text.resize(static_cast<size_t>(split));
        Page(p).modified = true;
        // A caret exactly at the split stays at the end of the upper line; only one beyond it goes
        // with the rest.
        const bool caretFollows = caret.page == p && caret.line == l && caret.column > split;
        const int caretColumn = caret.column - split;

        // Where the rest goes: the next line of this page, a new line while the page has room, or
        // line 0 of the next page.
        int np = p, nl = l + 1;
        if (nl >= Page(p).LineCount() && !(LineFits(nl) && Page(p).LineCount() < limits_.maxLines)) {
            np = p + 1;
            nl = 0;
        }
        if (np >= PageCount()) {
            // Past the last page the text is lost; a caret that stood in it stays at the line's end.
            if (caretFollows)
                caret.column = split;
            return;
        }
        BookPage& target = Page(np);
        if (nl >= target.LineCount()) {
            target.lines.insert(target.lines.begin() + std::min(nl, target.LineCount()), std::u16string());
            nl = std::min(nl, target.LineCount() - 1);
        }
        std::u16string& next = target.lines[static_cast<size_t>(nl)];
        // A carried word is never glued to the word that starts the next line.
        const bool separate = !next.empty() && !rest.empty() && rest.back() != u' ' && next.front() != u' ';
        // Carrying "cat" in front of "dog" makes "cat dog" and adds 4, so a caret at column 2 of
        // the lower line moves to 6. This shift has to come before the carried caret is placed
        // there, or that caret would be shifted too.
        const int added = static_cast<int>(rest.size()) + (separate ? 1 : 0);
        if (caret.page == np && caret.line == nl)
            caret.column += added;
        next.insert(0, separate ? rest + u' ' : rest);
        target.modified = true;
        if (caretFollows)
            caret = { np, nl, caretColumn };
        p = np;
        l = nl;
    }
}

// Takes no caret because Backspace, its caller, has already put the caret ahead of the lines that
// move. Each page that gives up its first line is then checked in turn, so the gap travels towards
// the end. With a capacity of 12, a page left with 11 lines pulls one up, while one left with 10
// stops the flow.
void BookTextEditor::PullUp(int pageIndex)
{
    for (int q = pageIndex; q + 1 < PageCount(); ++q) {
        // Only a page that was full flows on: one the player ended early keeps its room.
        if (Page(q).LineCount() + 1 < capacity_ || Page(q + 1).lines.empty() || Page(q).LineCount() >= limits_.maxLines)
            return;
        Page(q).lines.push_back(std::move(Page(q + 1).lines.front()));
        Page(q + 1).lines.erase(Page(q + 1).lines.begin());
        Page(q).modified = Page(q + 1).modified = true;
    }
}

void BookTextEditor::PushDown(int pageIndex, BookCaret& caret)
{
    for (int q = pageIndex; q < PageCount(); ++q) {
        BookPage& page = Page(q);
        if (page.LineCount() <= capacity_)
            return;
        std::u16string last = std::move(page.lines.back());
        page.lines.pop_back();
        page.modified = true;
        // Tested after the pop, when LineCount() equals the index of the line just taken off.
        const bool caretOnLast = caret.page == q && caret.line == page.LineCount();
        if (q + 1 >= PageCount()) {
            // The last page's last line is lost.
            if (caretOnLast)
                caret = { q, page.LineCount() - 1, LineLength({ q, page.LineCount() - 1, 0 }) };
            return;
        }
        BookPage& next = Page(q + 1);
        next.lines.insert(next.lines.begin(), std::move(last));
        next.modified = true;
        if (caret.page == q + 1)
            ++caret.line;
        if (caretOnLast)
            caret = { q + 1, 0, caret.column };
        // A page that now holds one line more than it may (a server's full page) gives its last
        // line on in the next round, like any page past its capacity.
    }
}

bool BookTextEditor::Insert(BookCaret& caret, char16_t character)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    MaterialiseCaretLine(caret);
    BookPage& page = Page(caret.page);
    if (caret.line >= page.LineCount())
        return false;
    page.lines[static_cast<size_t>(caret.line)].insert(static_cast<size_t>(caret.column), 1, character);
    ++caret.column;
    page.modified = true;
    Rewrap(caret.page, caret.line, caret);
    Clamp(caret);
    return true;
}

// At column 0 there are four outcomes: the caret steps back from the empty last place, an empty
// previous page takes the line, the two lines become one, or the joined text is split again
// between them.
bool BookTextEditor::Backspace(BookCaret& caret)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    BookPage& page = Page(caret.page);
    // A line that only gets shorter needs no new layout; words from the next line are not drawn
    // back up.
    if (caret.column > 0) {
        page.lines[static_cast<size_t>(caret.line)].erase(static_cast<size_t>(caret.column - 1), 1);
        --caret.column;
        page.modified = true;
        return true;
    }
    // The line joins the line before it: on this page, or the last line of the previous page.
    int pp = caret.page, pl = caret.line - 1;
    if (pl < 0) {
        if (caret.page == 0)
            return false;
        pp = caret.page - 1;
        pl = Page(pp).LineCount() - 1;
    }
    // Answers true although no text changes and no page is marked modified.
    if (caret.line >= page.LineCount()) {
        // The empty line after the last one: only the caret goes back.
        if (pl < 0)
            caret = { pp, 0, 0 };
        else
            caret = { pp, pl, LineLength({ pp, pl, 0 }) };
        Clamp(caret);
        return true;
    }
    if (pl < 0) {
        // An empty previous page takes the line as its first.
        BookPage& previous = Page(pp);
        previous.lines.push_back(std::move(page.lines[static_cast<size_t>(caret.line)]));
        page.lines.erase(page.lines.begin() + caret.line);
        previous.modified = page.modified = true;
        caret = { pp, 0, 0 };
        // The caret already stands on the previous page, so the page after it is the one that lost
        // a line.
        PullUp(caret.page + 1);
        return true;
    }
    std::u16string& upper = Page(pp).lines[static_cast<size_t>(pl)];
    std::u16string& current = page.lines[static_cast<size_t>(caret.line)];
    const int joinPoint = static_cast<int>(upper.size());
    std::u16string joined = upper + current;
    Page(pp).modified = page.modified = true;
    if (!TooWide(joined, limits_.joinWrapWidth)) {
        upper = std::move(joined);
        // Remembered because the caret is about to leave this page, which is the one PullUp must
        // refill.
        const int removedFrom = caret.page;
        page.lines.erase(page.lines.begin() + caret.line);
        caret = { pp, pl, joinPoint };
        PullUp(removedFrom);
        return true;
    }
    // What no longer fits stays on the caret line.
    const int split = BreakIndex(joined, limits_.joinWrapWidth);
    // Example with room for 10 characters: "one two" and "three" join to "one twothree", which
    // splits at 4 into "one " and "twothree". The join point 7 lies past the split, so the caret
    // goes to column 3 of the lower line, still between "two" and "three".
    upper = joined.substr(0, static_cast<size_t>(split));
    current = joined.substr(static_cast<size_t>(split));
    const int linePage = caret.page, lineIndex = caret.line;
    caret = joinPoint > split ? BookCaret { linePage, lineIndex, joinPoint - split } : BookCaret { pp, pl, joinPoint };
    // The lower line may have gained the end of the upper one and become too wide. No line was
    // removed, so there is nothing to pull up.
    Rewrap(linePage, lineIndex, caret);
    Clamp(caret);
    return true;
}

bool BookTextEditor::Enter(BookCaret& caret)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    MaterialiseCaretLine(caret);
    BookPage& page = Page(caret.page);
    if (caret.line >= page.LineCount())
        return false;
    std::u16string& line = page.lines[static_cast<size_t>(caret.line)];
    std::u16string rest = line.substr(static_cast<size_t>(caret.column));
    line.resize(static_cast<size_t>(caret.column));
    page.lines.insert(page.lines.begin() + caret.line + 1, std::move(rest));
    page.modified = true;
    caret = { caret.page, caret.line + 1, 0 };
    PushDown(caret.page, caret);
    Clamp(caret);
    return true;
}

// Right stays on its page, so Delete at the end of a page's last line does not join it to the next
// page's first.
bool BookTextEditor::Delete(BookCaret& caret)
{
    const BookCaret before = caret;
    if (!Right(caret))
        return false;
    if (Backspace(caret))
        return true;
    caret = before;
    return false;
}

bool BookTextEditor::PageUp(BookCaret& caret)
{
    Clamp(caret);
    // Taken after Clamp, so putting a stray caret back in bounds does not count as a move.
    const BookCaret before = caret;
    if (caret.line != 0)
        caret.line = 0;
    else if (caret.page > 0)
        caret = { caret.page - 1, 0, caret.column };
    Clamp(caret);
    return !(caret == before);
}

bool BookTextEditor::PageDown(BookCaret& caret)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    const BookCaret before = caret;
    const int last = std::max(Page(caret.page).LineCount() - 1, 0);
    if (caret.line < last)
        caret.line = last;
    else if (caret.page + 1 < PageCount())
        caret = { caret.page + 1, std::min(caret.line, std::max(Page(caret.page + 1).LineCount() - 1, 0)), caret.column };
    Clamp(caret);
    return !(caret == before);
}

bool BookTextEditor::Home(BookCaret& caret)
{
    Clamp(caret);
    const bool moved = caret.column != 0;
    caret.column = 0;
    return moved;
}

bool BookTextEditor::End(BookCaret& caret)
{
    Clamp(caret);
    const int length = LineLength(caret);
    const bool moved = caret.column != length;
    caret.column = length;
    return moved;
}

// Stops at the first line of a page; unlike Backspace, it does not cross to the previous page.
bool BookTextEditor::Left(BookCaret& caret)
{
    Clamp(caret);
    if (caret.column > 0) {
        --caret.column;
        return true;
    }
    if (caret.line == 0)
        return false;
    --caret.line;
    caret.column = LineLength(caret);
    return true;
}

bool BookTextEditor::Right(BookCaret& caret)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    if (caret.column < LineLength(caret)) {
        ++caret.column;
        return true;
    }
    const int count = Page(caret.page).LineCount();
    const int next = caret.line + 1;
    if (caret.line >= count || next > count || !LineFits(next))
        return false;
    caret = { caret.page, next, 0 };
    return true;
}

// Crosses only from a right page to its left partner, for example from index 2 to index 1. On the
// top line of a left page the caret stays.
bool BookTextEditor::Up(BookCaret& caret)
{
    Clamp(caret);
    const BookCaret before = caret;
    if (caret.line > 0) {
        --caret.line;
    } else if (caret.page % 2 == 0 && caret.page > 0) {
        // From the right page to the left one's line after its last (its last when that one would
        // not fit).
        const int count = Page(caret.page - 1).LineCount();
        caret = { caret.page - 1, LineFits(count) ? count : count - 1, caret.column };
    }
    Clamp(caret);
    return !(caret == before);
}

bool BookTextEditor::Down(BookCaret& caret)
{
    Clamp(caret);
    if (PageCount() == 0)
        return false;
    const BookCaret before = caret;
    const int count = Page(caret.page).LineCount();
    const bool onLeft = caret.page % 2 == 1;
    // On a page with room the caret first steps onto the empty place after the last line, and only
    // the next press crosses to the right page. On a full page it crosses at once.
    if (caret.line < count && LineFits(caret.line + 1)) {
        ++caret.line;
    } else if (onLeft && caret.page + 1 < PageCount()) {
        caret = { caret.page + 1, 0, caret.column };
    }
    Clamp(caret);
    return !(caret == before);
}

// The result tells whether the key was taken, not whether the caret moved. For other keys `moved`
// is left unset and must not be read.
bool BookTextEditor::MoveForKey(BookCaret& caret, int code, bool& moved)
{
    using namespace text_keys;
    switch (code) {
    case kHome:
        moved = Home(caret);
        return true;
    case kEnd:
        moved = End(caret);
        return true;
    case kLeft:
        moved = Left(caret);
        return true;
    case kRight:
        moved = Right(caret);
        return true;
    case kUp:
        moved = Up(caret);
        return true;
    case kDown:
        moved = Down(caret);
        return true;
    default:
        return false;
    }
}

bool IsTypableCharacter(int code, int font)
{
    // These bounds also guarantee that the cast to char16_t below loses nothing.
    if (code < 32 || code >= 0xE000 || code > 0xFFFF)
        return false;
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(font);
    return HasUnicodeGlyph(static_cast<char16_t>(code));
}
