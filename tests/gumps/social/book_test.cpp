// Books: the text flow over lines and pages (a table of edits), the book window through the real
// mouse, keyboard and message handlers (page requests, turning, the header and pages sent back), and
// the page message's bad inputs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gump/unicode_input_control.h"
#include "gumps/social/book_gump.h"
#include "gumps/social/book_pages.h"
#include "text_window_fixture.h"

namespace {

using namespace text_window_test;

// ---- The text flow ------------------------------------------------------------------------------------------------

std::vector<BookPage> Pages(const std::vector<std::vector<std::u16string>>& text)
{
    // The lines are assigned directly and not through SetLines, so the editor gets the table's
    // text exactly as written, without the cuts SetLines makes.
    std::vector<BookPage> pages(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        pages[i].lines = text[i];
    return pages;
}

std::vector<std::vector<std::u16string>> Text(const std::vector<BookPage>& pages)
{
    // Turns pages back into the nested form the tables use, so one comparison covers the line
    // breaks, the page breaks and the number of lines on each page.
    std::vector<std::vector<std::u16string>> text;
    for (const BookPage& page : pages)
        text.push_back(page.lines);
    return text;
}

// One row of the table: the book before, where the caret stands, the keys pressed one after
// another, and the book and caret expected afterwards.
struct FlowCase {
    const char* name;
    // Lines a page holds before text moves on to the next page. Most rows use 2 or 3, so that a
    // page fills up with little text.
    int capacity;
    std::vector<std::vector<std::u16string>> before;
    // Page, line and character, each counted from 0. { 0, 1, 5 } is the first page's second line,
    // behind its fifth character. The line may be one past the last, as in the row that types on a
    // line not made yet.
    BookCaret caret;
    // Typed characters; '\n' Enter, '\b' Backspace, '\x7f' Delete.
    std::u16string keys;
    std::vector<std::vector<std::u16string>> after;
    BookCaret caretAfter;
};

// Every character is 8 pixels wide: 19 fit the 156-pixel line.
const FlowCase kFlowCases[] = {
    { "a word typed past the width goes to a new line", 3, { { u"aaaa bbbb cccc dddd" } }, { 0, 0, 19 }, u"e",
        { { u"aaaa bbbb cccc ", u"dddde" } }, { 0, 1, 5 } },
    { "the carried word goes before the next line's text, apart from it", 3,
        { { u"aaaa bbbb cccc dddd", u"xx" } }, { 0, 0, 19 }, u"e", { { u"aaaa bbbb cccc ", u"dddde xx" } },
        { 0, 1, 5 } },
    { "a full page carries the word to the next page's first line", 2,
        { { u"one", u"aaaa bbbb cccc dddd" }, {} }, { 0, 1, 19 }, u"e",
        { { u"one", u"aaaa bbbb cccc " }, { u"dddde" } }, { 1, 0, 5 } },
    { "text past the last page is lost", 2, { { u"one", u"aaaa bbbb cccc dddd" } }, { 0, 1, 19 }, u"e",
        { { u"one", u"aaaa bbbb cccc " } }, { 0, 1, 15 } },
    { "a word without a space breaks where the line is full", 3, { { u"abcdefghijklmnopqrs" } }, { 0, 0, 19 }, u"t",
        { { u"abcdefghijklmnopqrs", u"t" } }, { 0, 1, 1 } },
    { "typing on the line after the last makes it", 3, { { u"one" } }, { 0, 1, 0 }, u"x", { { u"one", u"x" } },
        { 0, 1, 1 } },
    { "Enter splits the line and pushes the page's last line to the next page", 2, { { u"ab", u"cd" }, { u"ef" } },
        { 0, 0, 1 }, u"\n", { { u"a", u"b" }, { u"cd", u"ef" } }, { 0, 1, 0 } },
    { "Enter on a full last page loses its last line", 2, { { u"ab", u"cd" } }, { 0, 1, 2 }, u"\n",
        { { u"ab", u"cd" } }, { 0, 1, 2 } },
    { "Backspace at a line's start joins it to the line before", 3, { { u"ab", u"cd", u"ef" } }, { 0, 1, 0 }, u"\b",
        { { u"abcd", u"ef" } }, { 0, 0, 2 } },
    { "what no longer fits after a join stays on the caret's line", 3,
        { { u"aaaa bbbb cccc", u"dddd eeee" } }, { 0, 1, 0 }, u"\b", { { u"aaaa bbbb ccccdddd ", u"eeee" } },
        { 0, 0, 14 } },
    { "a join on a full page pulls the next page's first line up", 2, { { u"a", u"b" }, { u"c", u"d" } },
        { 0, 1, 0 }, u"\b", { { u"ab", u"c" }, { u"d" } }, { 0, 0, 1 } },
    { "Backspace on a page's first line joins the previous page's last", 2, { { u"a", u"b" }, { u"c", u"d" } },
        { 1, 0, 0 }, u"\b", { { u"a", u"bc" }, { u"d" } }, { 0, 1, 1 } },
    { "Backspace on the first page's first line does nothing", 2, { { u"ab" } }, { 0, 0, 0 }, u"\b", { { u"ab" } },
        { 0, 0, 0 } },
    { "Delete at the end of the text removes nothing", 2, { { u"ab" } }, { 0, 0, 2 }, u"\x7f", { { u"ab" } },
        { 0, 0, 2 } },
    { "Delete at a line's end joins the next line", 3, { { u"ab", u"cd" } }, { 0, 0, 2 }, u"\x7f", { { u"abcd" } },
        { 0, 0, 2 } },
};

class BookFlow : public ::testing::TestWithParam<FlowCase> { };

TEST_P(BookFlow, EditsFlowOverLinesAndPages)
{
    const FlowCase& c = GetParam();
    // The editor changes this vector in place, which is why the result is read from it after the
    // keys. It has to outlive the editor.
    std::vector<BookPage> pages = Pages(c.before);
    // The measuring function stands in for a font: 19 characters measure 152 pixels and fit, while
    // a twentieth makes 160 and has to wrap.
    BookTextEditor editor(pages, c.capacity, [](std::u16string_view text) { return static_cast<int>(text.size()) * 8; });
    // The row is const and each call moves the caret, so a copy is carried from key to key.
    BookCaret caret = c.caret;
    for (char16_t key : c.keys) {
        if (key == u'\n')
            editor.Enter(caret);
        else if (key == u'\b')
            editor.Backspace(caret);
        else if (key == 0x7F)
            editor.Delete(caret);
        else
            editor.Insert(caret, key);
    }
    EXPECT_EQ(Text(pages), c.after);
    EXPECT_EQ(caret, c.caretAfter);
}

// The test name is built from the index because gtest allows just letters, digits and underscores
// there, and the rows' names have spaces and apostrophes. The index counts from 0, so case3 is the
// fourth row; a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, BookFlow, ::testing::ValuesIn(kFlowCases),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return "case" + std::to_string(info.index); });

// A server may fill pages with more lines than the client's capacity shows: Enter moves one line
// from page to page and loses only the last line of the book.
TEST(BookPages, EnterOnOverfullServerPagesLosesOnlyTheBooksLastLine)
{
    // The whole book as one flat list of lines. Enter is then easy to foretell: one line goes in,
    // the last one drops out, and the list is cut into pages again.
    std::vector<std::u16string> all;
    std::vector<std::vector<std::u16string>> before(3);
    for (int p = 0; p < 3; ++p)
        for (int l = 0; l < kBookMaxLines; ++l) {
            const std::string name = "p" + std::to_string(p) + "l" + std::to_string(l);
            before[size_t(p)].push_back(std::u16string(name.begin(), name.end()));
            all.push_back(before[size_t(p)].back());
        }
    std::vector<BookPage> pages = Pages(before);
    // The capacity of 9 is well below the kBookMaxLines lines each page holds, so an editor that
    // trimmed pages to the capacity would lose text here.
    BookTextEditor editor(pages, 9, [](std::u16string_view text) { return static_cast<int>(text.size()) * 8; });
    BookCaret caret { 0, 3, 0 };
    ASSERT_TRUE(editor.Enter(caret));
    EXPECT_EQ(caret, (BookCaret { 0, 4, 0 }));
    all.insert(all.begin() + 3, u"");
    all.pop_back();
    std::vector<std::vector<std::u16string>> after(3);
    // One line was added and one removed, so the list again fills exactly three pages. The line
    // pushed off the end of page 0, p0l19, is now the first of page 1.
    for (size_t i = 0; i < all.size(); ++i)
        after[i / kBookMaxLines].push_back(all[i]);
    EXPECT_EQ(Text(pages), after);
}

TEST(BookPages, CapacityFollowsTheLineHeightWithinItsBounds)
{
    // A line higher than the text area still gives one line, and a height of 2 or even 0 gives
    // kBookMaxLines, so callers get a usable capacity for odd fonts too.
    EXPECT_EQ(BookPageCapacity(18), 9);
    EXPECT_EQ(BookPageCapacity(178), 1);
    EXPECT_EQ(BookPageCapacity(500), 1);
    EXPECT_EQ(BookPageCapacity(2), kBookMaxLines);
    EXPECT_EQ(BookPageCapacity(0), kBookMaxLines);
    BookPage page;
    // Both limits are passed at once: 25 lines against kBookMaxLines and 100 characters against
    // kBookMaxLineChars. The surplus is cut off, not wrapped on to further lines.
    page.SetLines(std::vector<std::u16string>(25, std::u16string(100, u'x')));
    EXPECT_EQ(page.LineCount(), kBookMaxLines);
    EXPECT_EQ(page.lines[0].size(), static_cast<size_t>(kBookMaxLineChars));
}

// ---- The window ---------------------------------------------------------------------------------------------------

constexpr uint32_t kBook = 0x40000500;

class BookTest : public TextWindowFixture {
protected:
    // Looks the window up anew on each call, through the world object. A test that deletes its
    // book and opens another must call this again, and needs Item(kBook) first, since a header for
    // an unknown serial opens nothing.
    CBookGump* Book() const { return FindBookGump(FindObjectBySerial(kBook)); }

    // The header message as the server sends it (0x93, or 0xD4 with `newForm`).
    static std::vector<uint8_t> Header(bool whole, bool editable, int pages, std::string_view title,
        std::string_view author, bool newForm = false)
    {
        // The old form has no length word and pads its texts to fixed sizes. One byte of id, four
        // of serial, two flags and two of page count put the title at byte 9 and the author at 9 +
        // 60 = 69.
        if (!newForm)
            return Msg(0x93, false)
                .U32(kBook)
                .U8(whole)
                .U8(editable)
                .U16(pages)
                .Field(title, 60)
                .Field(author, 30)
                .Done();
        // The new form carries a length word and gives each text its own size, which counts the
        // closing zero; hence the + 1. The title's characters start at byte 13.
        return Msg(0xD4)
            .U32(kBook)
            .U8(whole)
            .U8(editable)
            .U16(pages)
            .U16(title.size() + 1)
            .CString(title)
            .U16(author.size() + 1)
            .CString(author)
            .Done();
    }
    static std::vector<uint8_t> Page(int number, const std::vector<std::string>& lines)
    {
        // One entry in the message: the page number, counted from 1, the number of lines, then
        // each line with a closing zero. Tests that need several entries in one message build it
        // themselves.
        Msg m(0x66);
        m.U32(kBook).U16(1).U16(number).U16(lines.size());
        for (const std::string& line : lines)
            m.CString(line);
        return m.Done();
    }
    // The page numbers of the page requests sent (0x66 with 0xFFFF).
    std::vector<int> Requests() const
    {
        std::vector<int> out;
        // A request is the bare 13 bytes: id, length, serial, entry count, page number at bytes 9
        // and 10 with the high byte first, and 0xFFFF where a line count would stand.
        for (const std::vector<uint8_t>& m : Sent(0x66))
            if (m.size() == 13 && m[11] == 0xFF && m[12] == 0xFF)
                out.push_back((m[9] << 8) | m[10]);
        return out;
    }
    // The lines of each page sent back, by page number.
    std::vector<std::pair<int, std::vector<std::string>>> PagesSent() const
    {
        std::vector<std::pair<int, std::vector<std::string>>> out;
        for (const std::vector<uint8_t>& m : Sent(0x66)) {
            // Requests share the id 0x66 with pages sent back, so they are passed over here.
            if (m.size() < 13 || (m[11] == 0xFF && m[12] == 0xFF))
                continue;
            std::vector<std::string> lines;
            std::string line;
            // Everything from byte 13 on is read as the text of one page, each line ending at its
            // zero. A second entry in the same message would be taken for text, so this fits a
            // sender that puts one page in each message.
            for (size_t i = 13; i < m.size(); ++i) {
                if (m[i] == 0) {
                    lines.push_back(line);
                    line.clear();
                } else {
                    line.push_back(static_cast<char>(m[i]));
                }
            }
            out.emplace_back((m[9] << 8) | m[10], lines);
        }
        return out;
    }
};

TEST_F(BookTest, AReadOnlyBookAsksForThePairsItShowsAndNeverSendsAnything)
{
    Item(kBook);
    HandleBookHeaderMessage(Header(false, false, 5, "Founding", "Keeper"));
    CBookGump* book = Book();
    ASSERT_NE(book, nullptr);
    // The opened cover has no left page and shows page 1 on the right, so a single page is asked
    // for.
    EXPECT_EQ(Requests(), std::vector<int> { 1 });
    HandleBookPagesMessage(Page(1, { "first line", "second line" }));
    ASSERT_NE(book->RightPage(), nullptr);
    EXPECT_EQ(book->RightPage()->lines, (std::vector<std::u16string> { u"first line", u"second line" }));
    // A page the pair does not show has no place in a book that holds two.
    HandleBookPagesMessage(Page(4, { "far away" }));
    // Page 4 is neither on the cover nor beside it, so the handler reports it and leaves the book
    // as it was.
    EXPECT_EQ(errors, 1);

    sent.clear();
    book->NextPage();
    // current is the number of the left page: 0 for the cover, then 2, 4 and so on, with current +
    // 1 on the right.
    EXPECT_EQ(book->current, 2);
    EXPECT_EQ(Requests(), (std::vector<int> { 2, 3 }));
    EXPECT_FALSE(book->TitleControl()->visible);
    HandleBookPagesMessage(Page(2, { "left" }));
    HandleBookPagesMessage(Page(3, { "right" }));
    EXPECT_EQ(book->LeftPage()->lines, std::vector<std::u16string> { u"left" });
    EXPECT_EQ(book->RightPage()->lines, std::vector<std::u16string> { u"right" });
    // Typing does nothing, closing sends nothing back.
    Type(u"x");
    sent.clear();
    delete book;
    EXPECT_TRUE(sent.empty());
}

TEST_F(BookTest, ASecondHeaderRenamesTheOpenBookAndOpensNoOther)
{
    Item(kBook);
    HandleBookHeaderMessage(Header(true, true, 2, "Old", "Me"));
    HandleBookHeaderMessage(Header(true, true, 2, "New title", "You"));
    int books = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        books += g->IsBookGump();
    EXPECT_EQ(books, 1);
    EXPECT_EQ(Book()->Title(), u"New title");
    EXPECT_EQ(Book()->Author(), u"You");
    // A header for a serial the world does not know opens nothing.
    HandleBookHeaderMessage(Msg(0x93, false).U32(0x4000FFFF).U8(1).U8(1).U16(1).Field("", 90).Done());
    // The count still being 1 shows that the unknown serial neither opened a window nor closed the
    // one already there.
    books = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        books += g->IsBookGump();
    EXPECT_EQ(books, 1);
}

TEST_F(BookTest, CornersTurnAndDoubleClicksJumpToTheCoverOrTheEnd)
{
    Item(kBook);
    HandleBookHeaderMessage(Header(true, true, 5, "T", "A"));
    CBookGump* book = Book();
    // Four pixels in from the right edge, and 4 down in the clicks below, lands in the corner that
    // turns forward; x = 4 is the one that turns back.
    const int right = book->width - 4;
    SingleClickAt(book, right, 4);
    EXPECT_EQ(book->current, 2);
    EXPECT_FALSE(book->TitleControl()->visible);
    EXPECT_EQ(book->LeftPage(), book->PageAt(2));
    EXPECT_EQ(book->RightPage(), book->PageAt(3));
    SingleClickAt(book, 4, 4);
    EXPECT_EQ(book->current, 0);
    EXPECT_TRUE(book->TitleControl()->visible);
    EXPECT_EQ(book->LeftPage(), nullptr);
    // A 5-page book ends on the pair 4 and 5, a 4-page one on 4 and nothing.
    DoubleClickAt(book, right, 4);
    // The double click goes straight from the cover to the last pair, passing over 2 and 3.
    EXPECT_EQ(book->current, 4);
    EXPECT_EQ(book->RightPage(), book->PageAt(5));
    DoubleClickAt(book, 4, 4);
    EXPECT_EQ(book->current, 0);
    // The first book has to go before the next header: a header for an open book's serial goes to
    // the open window and opens no other.
    delete book;
    HandleBookHeaderMessage(Header(true, true, 4, "T", "A"));
    book = Book();
    DoubleClickAt(book, book->width - 4, 4);
    EXPECT_EQ(book->current, 4);
    EXPECT_EQ(book->RightPage(), nullptr);
}

TEST_F(BookTest, WritingSendsEachChangedPageAndTheHeaderOnceAtTheTurnAndTheClose)
{
    Item(kBook);
    HandleBookHeaderNewMessage(Header(true, true, 4, "Notes", "Aldric", true));
    CBookGump* book = Book();
    ASSERT_NE(book, nullptr);
    // The header says the book is held whole, so its pages exist from the start and none is asked
    // for.
    EXPECT_TRUE(Requests().empty());
    HandleBookPagesMessage(
        Msg(0x66).U32(kBook).U16(2).U16(1).U16(1).CString("Day one").U16(2).U16(1).CString("Day two").Done());
    // PageAt counts pages from 1, while the caret counts them from 0; page 1 here is page 0 in the
    // caret checks below.
    EXPECT_EQ(book->PageAt(2)->lines, std::vector<std::u16string> { u"Day two" });
    ASSERT_EQ(book->PageCapacity(), 9);

    // A click on page 1 after its line puts the caret on the empty line below; typing writes it.
    ClickAt(book, CBookGump::kRightTextLeft + 10, CBookGump::kTextTop + book->lineHeight + 4);
    EXPECT_EQ(KeyboardFocusGump(), book);
    // The click is 4 pixels into the second line and 10 to the right, but that line has no text,
    // so the caret stands at its start.
    EXPECT_EQ(book->Caret(), (BookCaret { 0, 1, 0 }));
    Type(u"rain");
    EXPECT_EQ(book->PageAt(1)->lines, (std::vector<std::u16string> { u"Day one", u"rain" }));
    // The title changes through its field on the cover.
    ClickAt(book->TitleControl(), 100, 4);
    // The click leaves the caret wherever x = 100 falls in the title. End moves it behind the last
    // letter, so the mark makes "Notes!" whatever the font's widths.
    Key(text_keys::kEnd);
    Type(u"!");
    sent.clear();
    book->NextPage();
    // The book was opened with the new header form and answers in the same form. The count is
    // asserted because the next line takes the first message.
    ASSERT_EQ(Sent(0xD4).size(), 1u);
    const std::vector<uint8_t> header = Sent(0xD4)[0];
    EXPECT_EQ(std::string(header.begin() + 13, header.begin() + 19), "Notes!");
    // Page 2 has text as well, but it came from the server and was not typed in, so it stays out
    // of what is sent.
    EXPECT_EQ(PagesSent(), (std::vector<std::pair<int, std::vector<std::string>>> { { 1, { "Day one", "rain" } } }));

    // On page 3 a word typed past the line's width goes on to the next line.
    sent.clear();
    ClickAt(book, CBookGump::kRightTextLeft + 4, CBookGump::kTextTop + 2);
    // After the turn the right side shows page 3, which is page 2 to the caret.
    EXPECT_EQ(book->Caret().page, 2);
    Type(u"the fountain sings all day long");
    ASSERT_EQ(book->PageAt(3)->LineCount(), 2);
    EXPECT_EQ(book->PageAt(3)->lines[1].back(), u'g');
    delete book;
    const auto pages = PagesSent();
    ASSERT_EQ(pages.size(), 1u);
    // Page 1 and the title went out at the turn and have not changed since, so closing sends page
    // 3 alone and no header.
    EXPECT_EQ(pages[0].first, 3);
    EXPECT_EQ(pages[0].second.size(), 2u);
    EXPECT_TRUE(Sent(0xD4).empty());
}

TEST_F(BookTest, ABookHeldWholeButNotEditableTakesNoTextButSendsItsChangedTitle)
{
    Item(kBook);
    HandleBookHeaderMessage(Header(true, false, 2, "Title", "Author"));
    CBookGump* book = Book();
    ClickAt(book, CBookGump::kRightTextLeft + 10, CBookGump::kTextTop + 4);
    // The page area refuses the keyboard focus, so the x typed next does not reach the page. The
    // title and author fields take input on their own.
    EXPECT_NE(KeyboardFocusGump(), book);
    Type(u"x");
    EXPECT_TRUE(book->PageAt(1)->lines.empty());
    ClickAt(book->AuthorControl(), 100, 4);
    Key(text_keys::kEnd);
    Type(u"s");
    sent.clear();
    delete book;
    EXPECT_TRUE(PagesSent().empty());
    ASSERT_EQ(Sent(0x93).size(), 1u);
    const std::vector<uint8_t> header = Sent(0x93)[0];
    // The author field starts at byte 69 and is filled up with zeros, so reading it as a C string
    // stops behind the name. The header goes back in the old form in which it came.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 69)), "Authors");
}

TEST_F(BookTest, PagesOfAWritableBookGoToTheirPlacesAndOnlyTheShownPairIsRedrawn)
{
    Item(kBook);
    HandleBookHeaderMessage(Header(true, true, 6, "T", "A"));
    CBookGump* book = Book();
    book->NextPage();
    // A copy, taken after the turn to pages 2 and 3, because the frame's pixels are compared with
    // it after later messages.
    const std::vector<uint16_t> before = book->GetFrame(0)->pixels;
    HandleBookPagesMessage(Page(5, { "not shown" }));
    EXPECT_EQ(book->PageAt(5)->lines, std::vector<std::u16string> { u"not shown" });
    EXPECT_EQ(book->GetFrame(0)->pixels, before);
    HandleBookPagesMessage(Msg(0x66).U32(kBook).U16(2).U16(3).U16(1).CString("three").U16(4).U16(3)
                               .CString("a").CString("b").CString("c").Done());
    // Of the two entries in this message page 3 is on show and page 4 is not. Both are stored, and
    // page 3 is what changes the picture.
    EXPECT_EQ(book->PageAt(3)->lines, std::vector<std::u16string> { u"three" });
    EXPECT_EQ(book->PageAt(4)->LineCount(), 3);
    EXPECT_NE(book->GetFrame(0)->pixels, before);
    // A page with fewer lines empties the rest.
    HandleBookPagesMessage(Page(4, { "only" }));
    EXPECT_EQ(book->PageAt(4)->lines, std::vector<std::u16string> { u"only" });
    EXPECT_EQ(errors, 0);
}

TEST_F(BookTest, BadPageMessagesAreCutAtTheBooksBoundsWithOneErrorLine)
{
    Item(kBook);
    // Books of no pages and of ten thousand open without trouble.
    HandleBookHeaderMessage(Header(true, true, 0, "Empty", "Nobody"));
    CBookGump* book = Book();
    ASSERT_NE(book, nullptr);
    // Without pages there is not even a page 1 for the cover's right side. Turning and typing must
    // then cope with finding no page at all.
    EXPECT_EQ(book->RightPage(), nullptr);
    book->NextPage();
    Type(u"x");
    delete book;
    HandleBookHeaderMessage(Header(true, true, 10000, "Long", "Someone"));
    book = Book();
    ASSERT_NE(book, nullptr);
    DoubleClickAt(book, book->width - 4, 4);
    // With an even number of pages the last one stands on the left, so current is the page number
    // itself.
    EXPECT_EQ(book->current, 10000);

    // A page of a thousand lines keeps twenty, each cut to 79 characters; page 0 and pages past the
    // end have no place; the last line lacks its terminator.
    Msg m(0x66);
    // Three entries: page 10000 with a thousand lines, then pages 0 and 10001. To find the second
    // entry, the handler has to read past the 980 lines it does not keep.
    m.U32(kBook).U16(3).U16(10000).U16(1000);
    for (int i = 0; i < 1000; ++i)
        m.CString(std::string(i < kBookMaxLines ? 100 : 10, 'a'));
    m.U16(0).U16(1).CString("zero").U16(10001).U16(1).CString("past");
    HandleBookPagesMessage(m.Done());
    // Two entries have no place in the book, yet the message gives one error line, not one for
    // each entry.
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(book->PageAt(10000)->LineCount(), kBookMaxLines);
    EXPECT_EQ(book->PageAt(10000)->lines[19].size(), static_cast<size_t>(kBookMaxLineChars));
    errors = 0;
    HandleBookPagesMessage(Msg(0x66).U32(kBook).U16(1).U16(2).U16(2).CString("whole").Bytes("cut short").Done());
    EXPECT_EQ(book->PageAt(2)->lines, (std::vector<std::u16string> { u"whole", u"cut short" }));
    // A message cut inside its entries stops there.
    HandleBookPagesMessage(Msg(0x66).U32(kBook).U16(500).U16(3).Done());
    // The last message promises 500 entries and ends after the first page number, before its line
    // count. Neither that nor the missing terminator above counts as an error.
    EXPECT_EQ(errors, 0);
}

} // namespace
