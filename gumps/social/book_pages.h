#pragma once
// The text of a book: its pages of lines and the editing that flows text over them. Typing wraps a
// line that grows too wide onto the next line or the next page, Enter pushes lines down page after
// page, Backspace joins a line to the one before and pulls later lines up, and the caret moves by
// character, line and page. The window (book_gump.h) turns pages and draws; this part knows only
// pages, a page's capacity in lines and how wide a text is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A page never holds more lines than this, nor a line more characters.
inline constexpr int kBookMaxLines = 20;
inline constexpr int kBookMaxLineChars = 79;
// Lines are wrapped when wider than this many pixels.
inline constexpr int kBookWrapWidth = 156;
// A page's text area is this high.
inline constexpr int kBookPageTextHeight = 178;

struct BookPage {
    // At most kBookMaxLines lines of at most kBookMaxLineChars characters.
    std::vector<std::u16string> lines;
    // Changed by the player since it was last sent.
    bool modified = false;

    int LineCount() const { return static_cast<int>(lines.size()); }
    // Replaces the lines, cutting each to its bound and the count to kBookMaxLines.
    void SetLines(const std::vector<std::u16string>& text);
};

// Where the caret stands: a page index (page n is index n - 1), a line on it (the line after the
// last one when that line fits the page) and a character column.
struct BookCaret {
    int page = 0;
    int line = 0;
    int column = 0;
    bool operator==(const BookCaret&) const = default;
};

// The lines that fit a page: n lines fit while n x lineHeight is at most kBookPageTextHeight
// (at least 1, at most kBookMaxLines).
int BookPageCapacity(int lineHeight);

// The bounds an editor keeps: a book's by default; a bulletin board post is one long page.
struct TextFlowLimits {
    // Lines wider than this are broken after typing, and when Backspace joins two lines.
    int wrapWidth = kBookWrapWidth;
    int joinWrapWidth = kBookWrapWidth;
    int maxLineChars = kBookMaxLineChars;
    int maxLines = kBookMaxLines;
};

class BookTextEditor {
public:
    using Measure = std::function<int(std::u16string_view)>;
    // `pages` is the whole book, page 1 first; `width` measures a text in the book's font.
    BookTextEditor(std::vector<BookPage>& pages, int capacity, Measure width, TextFlowLimits limits = {});

    // Every edit marks the pages it changes modified and moves the caret with the text it stood
    // before; it answers whether anything changed.
    bool Insert(BookCaret& caret, char16_t character);
    bool Backspace(BookCaret& caret);
    bool Enter(BookCaret& caret);
    // Right, then Backspace when the caret moved (Delete at the end of the text removes nothing).
    bool Delete(BookCaret& caret);

    // Caret moves; a left page is an odd page index (its right partner is the next index). They
    // answer whether the caret moved.
    bool PageUp(BookCaret& caret);
    bool PageDown(BookCaret& caret);
    bool Home(BookCaret& caret);
    bool End(BookCaret& caret);
    bool Left(BookCaret& caret);
    bool Right(BookCaret& caret);
    bool Up(BookCaret& caret);
    bool Down(BookCaret& caret);
    // The caret keys every editor of pages takes alike (Home, End and the four arrows): true when
    // `code` is one of them, with `moved` telling whether the caret moved.
    bool MoveForKey(BookCaret& caret, int code, bool& moved);

    // True when line `line` of a page fits the page's text area.
    bool LineFits(int line) const { return line < capacity_; }
    int Capacity() const { return capacity_; }
    // A caret put back on an existing place: page, line and column kept within the text.
    void Clamp(BookCaret& caret) const;

private:
    BookPage& Page(int index) { return pages_[static_cast<size_t>(index)]; }
    const BookPage& Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int LineLength(const BookCaret& caret) const;
    // Makes the empty line after the last one a real line when the caret stands on it.
    void MaterialiseCaretLine(const BookCaret& caret);
    // Breaks lines that are too wide, from (page, line) on, carrying the rest to the following
    // lines and pages; text past the last page is lost.
    void Rewrap(int page, int line, BookCaret& caret);
    // The page lost a line: while it was full, the next page's first line moves up to its end.
    void PullUp(int page);
    // The page has one line too many: its last line moves to the top of the next page (page after
    // page); the last page's is lost.
    void PushDown(int page, BookCaret& caret);
    // The split index of a line too wide (or too long): after the last space that fits, else after
    // the last character that fits (at least 1).
    int BreakIndex(std::u16string_view line, int wrapWidth) const;
    bool TooWide(std::u16string_view line, int wrapWidth) const;

    std::vector<BookPage>& pages_;
    int capacity_;
    Measure width_;
    TextFlowLimits limits_;
};

// True when a typed key is a character the editors take: below the private-use keys and drawn by
// the Unicode font given.
bool IsTypableCharacter(int code, int font);

