// The HTML-like markup: the runs its tags make, the header's title, colours and margins, the bounds
// on runs, links and nesting, and the layout's lines, wrapping, alignment, colours, links and caret
// answered from one drawing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "comms/context_help_gump.h"
#include "comms/help_index.h"
#include "control_fixture.h"
#include "gump/html_document.h"
#include "render/unicode_fonts.h"

namespace {

using namespace gump_test;

// Each run as "text|style|colour|link|indent", the text with line breaks shown as '/'.
std::string Dump(const CHtmlDocument& doc)
{
    // Turns the run list into one string, so a table row can state every run's text and attributes
    // in a single comparison and a failure prints both lists whole.
    std::string out;
    for (const HtmlRun& run : doc.runs) {
        std::string text;
        // The cast keeps only the low byte, so texts compared through Dump must stay within ASCII.
        for (char16_t c : run.text)
            text.push_back(c == u'\n' ? '/' : static_cast<char>(c));
        // The style is printed in hexadecimal and the rest in decimal. A -1 means the run sets no
        // colour of its own or belongs to no link.
        char fields[64];
        std::snprintf(fields, sizeof fields, "|%X|%d|%d|%d", run.style, run.colour, run.link, run.indent);
        out += (out.empty() ? "" : ";") + text + fields;
    }
    return out;
}

// Expected positions are built from the font's own measurements instead of fixed pixel counts. The
// style is popped again before returning, since a style left pushed would change every later
// measurement.
int Width(std::u16string_view text, uint32_t style = 0)
{
    PushUnicodeTextStyle(style);
    const int w = MeasureUnicodeTextWidth(text);
    PopUnicodeTextStyle();
    return w;
}

// Draw keeps its pixels and width in the fixture, and At and ColoursIn read them back, so a test
// must draw before it looks and sees only the latest drawing.
class HtmlDocumentTest : public ControlFixture {
protected:
    void TearDown() override
    {
        // Followed links are remembered outside the document. Without this a target followed in
        // one test would show as visited in the next.
        ClearHtmlLinkHistory();
        // The observer installed by CountErrors captures this fixture, so it has to go before the
        // fixture does.
        SetReportLineObserver(nullptr);
        ControlFixture::TearDown();
    }
    // Draws the document into a width x 200 buffer and answers its height.
    int Draw(CHtmlDocument& doc, int width, int caret = -1, int selectionEnd = -1)
    {
        // Clearing to 0 on every call lets a non-zero pixel mean "drawn", which ColoursIn relies
        // on.
        pixels_.assign(static_cast<size_t>(width) * 200, 0);
        width_ = width;
        return doc.Draw(pixels_.data(), width, 200, nullptr, 0, caret, selectionEnd, false);
    }
    // There is no bounds check: x must lie below the drawn width and y below 200.
    uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    // The colours drawn in a row band, 0 left out.
    std::vector<uint16_t> ColoursIn(int x0, int x1, int y0, int y1) const
    {
        // Each colour is listed once, in the order a row by row scan meets it, so a band in one
        // colour gives a vector of one element.
        std::vector<uint16_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) && std::find(out.begin(), out.end(), At(x, y)) == out.end())
                    out.push_back(At(x, y));
        return out;
    }
    // Starts a fresh count: errors_ goes back to zero and from then on rises by one for each
    // report captioned "error: ". Tests read errors_ itself after parsing.
    int CountErrors()
    {
        errors_ = 0;
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
        return errors_;
    }

    std::vector<uint16_t> pixels_;
    int width_ = 0;
    int errors_ = 0;
};

TEST_F(HtmlDocumentTest, TagsMakeRuns)
{
    struct Case {
        const char16_t* markup;
        const char* runs;
    };
    const Case cases[] = {
        { u"<B>bold</B> plain", "bold|10|-1|-1|0; plain|0|-1|-1|0" },
        { u"a\\<B>b", "a<B>b|0|-1|-1|0" },
        { u"a<BR>b", "a|0|-1|-1|0;/b|0|-1|-1|0" },
        { u"<P ALIGN=RIGHT>x</P>y", "/x/|4000|-1|-1|0;y|0|-1|-1|0" },
        { u"<div align=\"center\">x</div>", "/x/|8000|-1|-1|0" },
        { u"<CENTER><P ALIGN=LEFT>x", "/|8000|-1|-1|0;/x|0|-1|-1|0" },
        { u"<BQ>q</BQ>", "/q/|0|480|-1|20" },
        { u"<BASEFONT SIZE=4>n<BASEFONT SIZE=5>b<BASEFONT SIZE=3>s", "n|0|-1|-1|0;b|4|-1|-1|0;s|2|-1|-1|0" },
        { u"<BASEFONT SIZE 7>big", "big|4|-1|-1|0" },
        { u"<BASEFONT COLOR=#FF0000>r<BASEFONT COLOR=lime>g", "r|0|31744|-1|0;g|0|992|-1|0" },
        { u"<BASEFONT COLOR=99999>x", "x|0|-1|-1|0" },
        { u"<STRONG><EM>e</EM></STRONG>", "e|40|-1|-1|0" },
        { u"<SMALL><BIG>g</BIG></SMALL>", "g|4|-1|-1|0" },
        { u"<H1><H3>h</H3></H1>", "h|400|-1|-1|0" },
        { u"<I><U>iu</U></I>", "iu|28|-1|-1|0" },
        // Names are matched by prefix: IMG is I, UL is U.
        { u"<IMG SRC=x>i<UL>u", "i|8|-1|-1|0;u|28|-1|-1|0" },
        { u"<FONT FACE=x>plain</FONT>", "plain|0|-1|-1|0" },
        { u"<A HREF=\"http://a\\\"b\">go</A>", "go|10000|-1|0|0" },
        { u"<A NAME=\"here\">mark</A>", "mark|0|-1|0|0" },
        { u"<A HREF=\"x\"><A HREF=\"y\">one</A>", "one|10000|-1|0|0" },
        // Closing tags of other levels are skipped; an unclosed tag runs to the end.
        { u"<B><I>x</B>y</I>z", "x|18|-1|-1|0;y|18|-1|-1|0;z|10|-1|-1|0" },
        { u"abc<B", "abc|0|-1|-1|0" },
        { u"<B></B>", "" },
    };
    for (const Case& c : cases) {
        // The default colour 0x1234 shows up in no expected run: a run without its own colour
        // holds -1, not a copy of the default.
        CHtmlDocument doc(c.markup, 0, 0x1234);
        EXPECT_EQ(Dump(doc), c.runs) << std::string(c.markup, c.markup + std::char_traits<char16_t>::length(c.markup));
    }
}

TEST_F(HtmlDocumentTest, FlagsChangeWhatIsParsed)
{
    EXPECT_EQ(Dump(CHtmlDocument(u"<B>x</B>", kHtmlPlainText, 0)), "<B>x</B>|0|-1|-1|0");
    // Dropping links removes both the link index and the 10000 style bit, but the link's text
    // stays.
    EXPECT_EQ(Dump(CHtmlDocument(u"<A HREF=\"x\">a</A>", kHtmlNoLinks, 0)), "a|0|-1|-1|0");
    // The flag's bold bit (10) joins the tag's italic bit (8), giving 18.
    EXPECT_EQ(Dump(CHtmlDocument(u"<I>a</I>", kHtmlAllBold, 0)), "a|18|-1|-1|0");
    // A style forced by a flag still applies when the markup itself is not parsed.
    EXPECT_EQ(Dump(CHtmlDocument(u"a", kHtmlAllItalic | kHtmlPlainText, 0)), "a|8|-1|-1|0");
    // 0x40 also leaves the header unparsed: its tags are skipped like any unknown tag.
    const CHtmlDocument noHeader(u"<TITLE>t</TITLE>x", kHtmlNoLinks, 0);
    EXPECT_EQ(noHeader.title, u"");
    // Skipped tags still end a run, which is why t and x come out separately.
    EXPECT_EQ(Dump(noHeader), "t|0|-1|-1|0;x|0|-1|-1|0");
}

TEST_F(HtmlDocumentTest, TheHeaderSetsTitleColoursAndMarginsAndCutsTheText)
{
    // The attributes mix quoted and bare values, upper and lower case names, and values out of
    // range, so one header exercises both the accepted and the refused forms.
    const CHtmlDocument doc(u"<HTML><TITLE>My page</TITLE><BODY TEXT=\"#00FF00\" BGCOLOR=Blue LINK=12 VLINK=99999 "
                            u"TOPMARGIN=5 leftmargin=7 RIGHTMARGIN=-3>inside</BODY>after",
        0, 0x1234);
    EXPECT_EQ(doc.title, u"My page");
    // #00FF00 has only green, so it becomes 31 shifted left by 5, which is 0x03E0.
    EXPECT_EQ(doc.textColour, 0x03E0);
    EXPECT_EQ(doc.backgroundColour, 0x001F);
    EXPECT_EQ(doc.linkColour, 12);
    EXPECT_EQ(doc.visitedLinkColour, 0x7C00); // outside 0..0x7FFF: kept
    EXPECT_EQ(doc.topMargin, 5);
    EXPECT_EQ(doc.leftMargin, 7);
    EXPECT_EQ(doc.rightMargin, 0); // negative: kept
    // Neither the title's text nor what follows the closing BODY tag reaches the runs.
    EXPECT_EQ(Dump(doc), "inside|0|-1|-1|0");

    // With no header the defaults stand, and the constructor's colour argument is the text colour.
    const CHtmlDocument plain(u"text", 0, 0x1234);
    EXPECT_EQ(plain.title, u"VARNHOLD ONLINE");
    EXPECT_EQ(plain.textColour, 0x1234);
    EXPECT_EQ(plain.linkColour, MakeColor16(200, 200, 255));
}

TEST_F(HtmlDocumentTest, RunsLinksAndNestingHaveBoundsAndEachReportsOnce)
{
    CountErrors();
    std::u16string many;
    // Plain and bold pieces alternate so that neighbours cannot share a run. That makes one run
    // more than the bound.
    for (int i = 0; i < CHtmlDocument::kMaxRuns + 1; ++i)
        many += i % 2 ? u"<B>b</B>" : u"p";
    const CHtmlDocument runs(many, 0, 0);
    EXPECT_EQ(runs.runs.size(), static_cast<size_t>(CHtmlDocument::kMaxRuns));
    EXPECT_EQ(errors_, 1);

    std::u16string links;
    for (int i = 0; i < CHtmlDocument::kMaxLinks + 1; ++i)
        links += u"<A HREF=\"t\">x</A>";
    const CHtmlDocument linked(links, 0, 0);
    EXPECT_EQ(linked.links.size(), static_cast<size_t>(CHtmlDocument::kMaxLinks));
    // The 501st link's text stays, as plain text.
    EXPECT_EQ(linked.runs.back().style, 0u);
    EXPECT_EQ(linked.runs.back().link, -1);
    // errors_ is not reset between the three parts, so the expected totals climb 1, 2, 3, one
    // report for each bound.
    EXPECT_EQ(errors_, 2);

    // None of these tags is closed, so the depth goes far past the bound. The text behind them
    // must still arrive as a single run, and the many levels over the limit must add just one
    // report.
    std::u16string deep;
    for (int i = 0; i < 50000; ++i)
        deep += u"<B>";
    deep += u"end";
    const CHtmlDocument nested(deep, 0, 0);
    ASSERT_EQ(nested.runs.size(), 1u);
    EXPECT_EQ(nested.runs[0].text, u"end");
    EXPECT_EQ(errors_, 3);
}

TEST_F(HtmlDocumentTest, LinesAreEighteenPixelsAndALeadingBreakDoesNotMoveDown)
{
    CHtmlDocument one(u"abc", 0, 0x7FFF);
    EXPECT_EQ(Draw(one, 200), 18);
    CHtmlDocument lead(u"<P>abc", 0, 0x7FFF);
    // The P puts a break in front of the text, but at the very top it opens no empty line, so the
    // height is that of one line.
    EXPECT_EQ(Draw(lead, 200), 18);
    CHtmlDocument two(u"a<BR>b<BR><BR>c", 0, 0x7FFF);
    // The lines are a, b, an empty one and c: 4 * 18 = 72.
    EXPECT_EQ(Draw(two, 200), 4 * 18);
    CHtmlDocument ignored(u"a<BR>b", kHtmlIgnoreLineBreaks, 0x7FFF);
    EXPECT_EQ(Draw(ignored, 200), 18);
    CHtmlDocument margins(u"<BODY TOPMARGIN=3 BOTTOMMARGIN=4>a<BR>b", 0, 0x7FFF);
    // Two lines of 18 plus the top margin 3 and the bottom margin 4 make 43.
    EXPECT_EQ(Draw(margins, 200), 3 + 4 + 36);
    CHtmlDocument empty(u"", 0, 0x7FFF);
    EXPECT_EQ(Draw(empty, 200), 0);
}

TEST_F(HtmlDocumentTest, WordsWrapAtSpacesAndTheCaretFollowsTheLines)
{
    // This is two letters short of the full text, so "world" cannot fit and moves down whole.
    const int width = Width(u"hello wor");
    CHtmlDocument doc(u"hello world", 0, 0x7FFF);
    EXPECT_EQ(Draw(doc, width), 36);
    // The clip has the width of the drawing, so the caret questions are answered for the same line
    // breaks.
    const platform::SurfaceRect clip { 0, 0, width, 200 };
    int x = 0, y = 0;
    // Character 6 is the w, the first one on the second line.
    ASSERT_TRUE(doc.CaretPosition(6, x, y, clip, 0));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 18);
    // The dropped space ends the first line.
    ASSERT_TRUE(doc.CaretPosition(5, x, y, clip, 0));
    EXPECT_EQ(x, Width(u"hello"));
    EXPECT_EQ(y, 0);
    // Index 11 is one past the last character, the place where typing would go on; it is valid and
    // lies at the end of the last line.
    ASSERT_TRUE(doc.CaretPosition(11, x, y, clip, 0));
    EXPECT_EQ(x, Width(u"world"));
    EXPECT_EQ(y, 18);
    // A point maps back to the character under it, or to its line's end.
    EXPECT_EQ(doc.CharIndexAt(Width(u"w") + 1, 20, clip, 0), 7);
    EXPECT_EQ(doc.CharIndexAt(width - 1, 2, clip, 0), 5);
    EXPECT_EQ(doc.CharIndexAt(width - 1, 30, clip, 0), 11);
    // Scrolled by a line, the second line is at the top.
    EXPECT_EQ(doc.CharIndexAt(1, 2, clip, 18), 6);
    // Wide enough, no wrap; without a caret no answers.
    CHtmlDocument wide(u"hello world", 0, 0x7FFF);
    EXPECT_EQ(Draw(wide, Width(u"hello world") + 10), 18);
    CHtmlDocument noCaret(u"hello", kHtmlNoCaret, 0x7FFF);
    // A document with this flag answers -1 for any point asked here and false for a caret
    // position, so callers have to check before using x and y.
    EXPECT_EQ(noCaret.CharIndexAt(1, 1, clip, 0), -1);
    EXPECT_FALSE(noCaret.CaretPosition(0, x, y, clip, 0));
}

TEST_F(HtmlDocumentTest, AlignmentAndIndentPlaceTheLine)
{
    const platform::SurfaceRect clip { 0, 0, 100, 200 };
    int x = 0, y = 0;
    CHtmlDocument right(u"<P ALIGN=RIGHT>ab</P>", 0, 0x7FFF);
    Draw(right, 100);
    ASSERT_TRUE(right.CaretPosition(1, x, y, clip, 0));
    // Character 0 is the break that P adds, so index 1 stands before the a, at the line's left
    // end. One pixel is kept free at the right.
    EXPECT_EQ(x, 100 - Width(u"ab") - 1);
    CHtmlDocument centre(u"<CENTER>ab</CENTER>", 0, 0x7FFF);
    // No Draw comes first here: CaretPosition lays the text out for the clip it is given.
    ASSERT_TRUE(centre.CaretPosition(1, x, y, clip, 0));
    EXPECT_EQ(x, (100 - Width(u"ab") - 1) / 2);
    CHtmlDocument quote(u"<BQ>ab", 0, 0x7FFF);
    ASSERT_TRUE(quote.CaretPosition(1, x, y, clip, 0));
    EXPECT_EQ(x, 20);
    CHtmlDocument margin(u"<BODY LEFTMARGIN=9>ab", 0, 0x7FFF);
    ASSERT_TRUE(margin.CaretPosition(1, x, y, clip, 0));
    // This text has no leading break, so index 1 is behind the a, and its width is added to the
    // margin.
    EXPECT_EQ(x, 9 + Width(u"a"));
}

TEST_F(HtmlDocumentTest, RunsDrawInTheirColoursAndLinksInTheLinkColours)
{
    CHtmlDocument doc(u"a<BASEFONT COLOR=#FF0000>b<A HREF=\"http://x\">c</A>", 0, 0x7FFF);
    Draw(doc, 200);
    const int a = Width(u"a"), b = Width(u"b"), c = Width(u"c");
    // Comparing the whole vector also proves that no other colour strayed into the run's columns.
    EXPECT_EQ(ColoursIn(0, a, 0, 18), std::vector<uint16_t> { 0x7FFF });
    EXPECT_EQ(ColoursIn(a, a + b, 0, 18), std::vector<uint16_t> { 0x7C00 });
    EXPECT_EQ(ColoursIn(a + b, a + b + c, 0, 18), std::vector<uint16_t> { static_cast<uint16_t>(doc.linkColour) });
    // Once followed the link shows visited, here and in every document with that target.
    std::u16string target;
    // An outside address answers 0 and hands the target back for the caller to open.
    EXPECT_EQ(doc.FollowLinkAt(a + b + 1, 5, target), 0);
    EXPECT_EQ(target, u"http://x");
    // The target is spelt in capitals to show that visited links are matched without regard to
    // case.
    CHtmlDocument other(u"<A HREF=\"HTTP://X\">c</A>", 0, 0x7FFF);
    Draw(other, 200);
    EXPECT_EQ(ColoursIn(0, c, 0, 18), std::vector<uint16_t> { 0x7C00 });
}

TEST_F(HtmlDocumentTest, FollowingLinksAnswersByTarget)
{
    CHtmlDocument doc(u"<A HREF=\"#end\">go</A> <A HREF=\"#none\">no</A> <A INT HREF=\"msg\">in</A> "
                      u"<A HREF=\"?Topic12\">t</A> <A HREF=\"?ForceTopic3\">f</A> <A HREF=\"?Index\">i</A> <A>e</A>"
                      u"<BR><BR><A NAME=\"end\">end</A>",
        0, 0x7FFF);
    // The width keeps all seven links on the first line, so one y of 5 serves for them and only x
    // varies.
    Draw(doc, 600);
    // Measures the text in front of a link and steps one pixel into it.
    const auto xOf = [&](std::u16string_view before) { return Width(before) + 1; };
    std::u16string target;
    // A link within the page answers the height to scroll to. The anchor is on the third line,
    // after two breaks: 2 * 18 = 36.
    EXPECT_EQ(doc.FollowLinkAt(xOf(u""), 5, target), 36);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go "), 5, target), -1);
    // The INT attribute makes the answer 1 instead of 0, with the target handed back as written.
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no "), 5, target), 1);
    EXPECT_EQ(target, u"msg");
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in "), 5, target), -1);
    ASSERT_FALSE(GetHelpHistory().empty());
    // A plain topic link records its number in the help history but opens no window.
    EXPECT_EQ(GetHelpHistory().front().value, 12);
    EXPECT_EQ(GetContextHelpGump(), nullptr);
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in t "), 5, target), -1);
    EXPECT_EQ(GetHelpHistory().front().value, 3);
    // "?ForceTopic" opens the window.
    ASSERT_NE(GetContextHelpGump(), nullptr);
    delete GetContextHelpGump();
    // The history outlives the window, so it is emptied here to let the next check start from
    // nothing.
    ResetHelpForTest();
    // Other help addresses go to the open help window, and nowhere without one.
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in t f "), 5, target), -1);
    EXPECT_TRUE(GetHelpHistory().empty());
    // Constructing the window is enough for the link to find it; it need not be shown first.
    auto* help = new CContextHelpGump;
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in t f "), 5, target), -1);
    ASSERT_EQ(GetHelpHistory().size(), 1u);
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kIndex);
    delete help;
    ResetHelpForTest();
    // No target, or no link under the point.
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in t f i "), 5, target), -1);
    EXPECT_EQ(doc.FollowLinkAt(xOf(u"go no in t f i e  "), 5, target), -1);
    // Row 40 is on the third line, where the anchor has a name but no address to follow.
    EXPECT_EQ(doc.FollowLinkAt(1, 40, target), -1);
}

TEST_F(HtmlDocumentTest, AHelpLinkReadsItsTopicOnlyAfterThePrefixSpeltExactly)
{
    // The help window is open, so a topic shows in it and anything handed to it would show too.
    struct Case {
        const char16_t* address;
        int topic; // 0: nothing shown
    };
    // The prefix must match letter for letter and a number must follow it; a space between the two
    // is accepted.
    const Case cases[] = {
        { u"?Topic12", 12 },
        { u"?ForceTopic3", 3 },
        { u"?Topic 7", 7 },
        { u"?topic5", 0 },
        { u"?TOPIC5", 0 },
        { u"?FORCETOPIC5", 0 },
        { u"?forceTopic5", 0 },
        { u"?TopicX", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address)));
        auto* help = new CContextHelpGump;
        CHtmlDocument doc(u"<A HREF=\"" + std::u16string(c.address) + u"\">go</A>", 0, 0x7FFF);
        Draw(doc, 200);
        std::u16string target;
        // The answer is -1 whether or not a topic was found, so only the history tells the cases
        // apart.
        EXPECT_EQ(doc.FollowLinkAt(2, 5, target), -1);
        if (c.topic == 0) {
            EXPECT_TRUE(GetHelpHistory().empty());
        } else {
            ASSERT_EQ(GetHelpHistory().size(), 1u);
            EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kTopic);
            EXPECT_EQ(GetHelpHistory().front().value, c.topic);
        }
        delete help;
        ResetHelpForTest();
    }
}

TEST_F(HtmlDocumentTest, TheHistoryKeepsTheLast500Targets)
{
    // Fills every slot, the targets cycling through t0 to t9, so that the next one has to replace
    // an old entry.
    for (int i = 0; i < HtmlLinkHistory::kSize; ++i)
        AppendHtmlLinkHistory(u"t" + std::u16string(1, char16_t(u'0' + i % 10)));
    EXPECT_EQ(GetHtmlLinkHistory().entries[0], u"t0");
    CHtmlDocument doc(u"<A HREF=\"next\">x</A>", 0, 0x7FFF);
    Draw(doc, 100);
    std::u16string target;
    EXPECT_EQ(doc.FollowLinkAt(1, 5, target), 0);
    const HtmlLinkHistory& history = GetHtmlLinkHistory();
    // The count runs on past the capacity, so it cannot serve as the number of stored entries. The
    // new target has taken slot 0 from t0.
    EXPECT_EQ(history.count, HtmlLinkHistory::kSize + 1);
    EXPECT_EQ(history.current, HtmlLinkHistory::kSize - 1);
    EXPECT_EQ(history.entries[0], u"next");
}

TEST_F(HtmlDocumentTest, SelectionAndCaretInvertTheirPixels)
{
    // Inverted pixels are the background's (0 becomes 0x7FFF) or the glyphs' (0x0421 becomes 0x7BDE).
    const auto inverted = [&](int x0, int x1) {
        for (int y = 0; y < 18; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != 0x7FFF && At(x, y) != 0x7BDE)
                    return false;
        return true;
    };
    const auto untouched = [&](int x0, int x1) {
        for (int y = 0; y < 18; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != 0 && At(x, y) != 0x0421)
                    return false;
        return true;
    };
    // The text colour is neither 0 nor its own inverse, so ink, background and their inverted
    // forms are four distinct values.
    CHtmlDocument doc(u"ab", 0, 0x0421);
    const int a = Width(u"a"), b = Width(u"b");
    // The caret: one inverted column before the second character.
    Draw(doc, 100, 1, 1);
    // Equal start and end mean a caret and not a selection.
    EXPECT_TRUE(inverted(a, a + 1));
    EXPECT_TRUE(untouched(0, a));
    EXPECT_TRUE(untouched(a + 1, a + b));
    // A selection of the first character inverts its cell only.
    Draw(doc, 100, 0, 1);
    EXPECT_TRUE(inverted(0, a));
    EXPECT_TRUE(untouched(a, a + b));
    CHtmlDocument readOnly(u"ab", kHtmlNoCaret, 0x0421);
    Draw(readOnly, 100, 1, 1);
    // The same caret arguments leave a document without a caret unmarked.
    EXPECT_TRUE(untouched(0, a + b));
}

TEST_F(HtmlDocumentTest, TheEllipsisCutsAndShrinkToFitNarrows)
{
    const int width = Width(u"abcdefgh");
    CHtmlDocument cut(u"abcdefghijklmnop<BR>x", kHtmlEllipsis, 0x7FFF);
    // The first line holds sixteen letters where eight fit. It is cut and not wrapped, so the
    // height stays at two lines.
    EXPECT_EQ(Draw(cut, width), 36);
    int widest = 0, height = 0;
    cut.Measure(width, widest, height, 0, 0, false);
    EXPECT_LE(widest, width);
    EXPECT_EQ(height, 36);

    CHtmlDocument big(u"<BIG>abcdefghij</BIG>", kHtmlShrinkToFit, 0x7FFF);
    int bigWidest = 0;
    // The room is measured in the normal size, so the big text has to be narrowed to stay within
    // it.
    big.Measure(Width(u"abcdefghij") + 2, bigWidest, height, 0, 0, false);
    EXPECT_LE(bigWidest, Width(u"abcdefghij") + 2);
    // Measuring a password counts stars; skipping leaves characters out.
    CHtmlDocument secret(u"abc", 0, 0x7FFF);
    secret.Measure(200, widest, height, 0, 0, true);
    EXPECT_EQ(widest, Width(u"***"));
    secret.Measure(200, widest, height, 0, 1, false);
    // Skipping one character leaves "bc" to be measured.
    EXPECT_EQ(widest, Width(u"bc"));
}

} // namespace
