// The layout language: every keyword's item, text lines by index, pages and groups, the tokenised
// cliloc text, and the commands that are skipped or dropped (with their error lines).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generic_gump_fixture.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"

namespace {

using namespace generic_gump_test;

// Builds gumps from short layout strings and compares what comes out with what the layout should
// give. The whole item tree is checked through the text Describe makes of it, and finer points
// through the fields of single items, their HTML views or the gump itself. Opening a gump parses
// its layout at once, so the fixture's error count can be read right after Open, and a test that
// wants the count of one layout resets it before opening.
class GenericGumpLayoutTest : public GenericGumpFixture { };

TEST_F(GenericGumpLayoutTest, EveryKeywordMakesItsItem)
{
    const std::vector<std::u16string> lines = { u"zero", u"one", u"two" };
    // A text item is two pixels wider than its measured text, so the expected width is taken from
    // the font at run time.
    const std::string zeroWidth = std::to_string(TextWidth(u"zero") + 2);
    struct Case {
        const char* layout;
        std::string items;
    };
    // Several rows show where a word ends up. A text's colour, 945, is kept as its art. An index
    // outside the three lines, 5 or -1, still makes an item, with no text and a width of 0 + 2. A
    // textentry gets 1024 as its state, while textentrylimited puts its own limit there, 12. A
    // button's "1 0 5" gives flags 1 and id 5, its "0 3 5" gives flags 2 and the target page 3 as
    // state.
    const Case cases[] = {
        { "{ gumppic 10 20 2070 }", "1 p0 g0 (10,20,180,110) 2070/0 i0 s0 f0 h0" },
        { "{ gumppic 10 20 2070 hue=33 HUE=5 size=3 junk }", "1 p0 g0 (10,20,180,110) 2070/0 i0 s0 f0 h33" },
        { "{ tilepic 5 6 3274 }", "2 p0 g0 (5,6,6,8) 3274/0 i0 s0 f0 h0" },
        { "{ tilepic 5 6 3274,33 }", "2 p0 g0 (5,6,6,8) 3274/0 i0 s0 f0 h33" },
        { "{ tilepichue 5 6 3274 44 }", "2 p0 g0 (5,6,6,8) 3274/0 i0 s0 f0 h44" },
        { "{ resizepic -1 2 3000 50 60 }", "3 p0 g0 (-1,2,50,60) 3000/0 i0 s0 f0 h0" },
        { "{ text 3 4 945 0 }", "4 p0 g0 (3,4," + zeroWidth + ",20) 945/0 i0 s0 f0 h0 'zero'" },
        { "{ text 3 4 945 5 }{ text 3 4 945 -1 }",
            "4 p0 g0 (3,4,2,20) 945/0 i0 s0 f0 h0; 4 p0 g0 (3,4,2,20) 945/0 i0 s0 f0 h0" },
        { "{ croppedtext 1 2 30 10 945 1 }", "9 p0 g0 (1,2,32,12) 945/0 i0 s0 f0 h0 'one'" },
        { "{ textentry 1 2 100 18 945 7 2 }", "8 p0 g0 (1,2,102,20) 945/0 i7 s1024 f0 h0 'two'" },
        { "{ textentrylimited 1 2 100 18 945 7 9 12 }", "8 p0 g0 (1,2,102,20) 945/0 i7 s12 f0 h0" },
        { "{ radio 1 2 208 209 1 21 }", "7 p0 g0 (1,2,15,15) 208/209 i21 s1 f0 h0" },
        { "{ checkbox 1 2 210 211 0 11 }", "6 p0 g0 (1,2,15,15) 210/211 i11 s0 f0 h0" },
        { "{ button 1 2 1153 1155 1 0 5 }", "5 p0 g0 (1,2,48,22) 1153/1155 i5 s0 f1 h0" },
        { "{ button 1 2 1153 1155 0 3 5 }", "5 p0 g0 (1,2,48,22) 1153/1155 i5 s3 f2 h0" },
        { "{ buttontileart 1 2 1153 1155 1 2 5 3274 9 3 4 }", "13 p0 g0 (1,2,48,22) 1153/1155 i5 s2 f3 h0" },
        { "{ checkertrans 1 2 3 4 }", "11 p0 g0 (1,2,3,4) 0/0 i0 s0 f0 h0" },
        { "{ gumppictiled 1 2 30 40 256 }", "12 p0 g0 (1,2,30,40) 256/0 i0 s0 f0 h0" },
        { "{ htmlgump 1 2 100 50 1 0 0 }", "10 p0 g0 (1,2,100,50) 0/0 i0 s0 f0 h0 'one'" },
        { "{ xmfhtmlgump 1 2 100 50 1000001 0 0 }", "10 p0 g0 (1,2,100,50) 0/0 i0 s0 f0 h0 'Plain cliloc text'" },
        // Keywords in capitals, and a command without a space after its brace.
        { "{PAGE 2}{GUMPPIC 0 0 2070}", "1 p2 g0 (0,0,180,110) 2070/0 i0 s0 f0 h0" },
        // A last command without its '}' runs to the end of the text.
        { "{ page 3 }{ checkbox 1 2 210 211 1 4", "6 p3 g0 (1,2,15,15) 210/211 i4 s1 f0 h0" },
        // Nothing made: no command, an empty command, unknown keywords (a tab after the keyword makes
        // one).
        { "no braces at all", "" },
        { "{}{ frobnicate 1 2 }{ gumppic\t1 2 2070 }", "" },
    };
    // The count is not reset between the cases, so the check after the loop covers the whole
    // table: a row whose items are right but which reports an error line fails the test too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CGenericGump* gump = Open(c.layout, lines);
        EXPECT_EQ(Describe(*gump), c.items);
        delete gump;
    }
    // Only the two unknown keywords were reported.
    EXPECT_EQ(errors, 2);
}

TEST_F(GenericGumpLayoutTest, PicturesAndHtmlItemsTakeTheirKindsAndViews)
{
    // The class name is matched whatever its case, and another class leaves an ordinary picture.
    // The last two numbers of an htmlgump ask for a background and a scroll bar, and the four HTML
    // items go through the pairs 1 1, 0 0, 0 1 and 1 0.
    CGenericGump* gump
        = Open("{ gumppic 0 0 2070 hue=1153 class=virtuegumpitem }{ gumppic 0 0 2070 class=Other }"
               "{ htmlgump 0 120 100 50 0 1 1 }{ htmlgump 0 180 100 50 0 0 0 }{ htmlgump 0 240 100 50 0 0 1 }"
               "{ xmfhtmlgumpcolor 0 300 100 50 1000001 1 0 31744 }",
            { u"<B>html</B>" });
    ASSERT_EQ(gump->items.size(), 6u);
    EXPECT_NE(dynamic_cast<VirtueGumpItem*>(gump->items[0].get()), nullptr);
    EXPECT_EQ(gump->items[0]->hue, 1153);
    EXPECT_EQ(dynamic_cast<VirtueGumpItem*>(gump->items[1].get()), nullptr);
    struct View {
        int32_t flags;
        int32_t colour;
    };
    // A missing background adds kNoFrame and a missing scroll bar kNoScrollBar. The text colour is
    // 1, except that a view with a scroll bar but no background takes 0x7BDE, and the colour
    // command passes on its own: 31744 is 0x7C00.
    const View views[] = {
        { CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame, 1 },
        { CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame | CRichTextGump::kNoFrame | CRichTextGump::kNoScrollBar,
            1 },
        { CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame | CRichTextGump::kNoFrame, 0x7BDE },
        { CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame | CRichTextGump::kNoScrollBar, 0x7C00 },
    };
    // The two pictures are items 0 and 1, so the views start at item 2. The kind is asserted
    // before the static_cast, which checks nothing itself.
    for (size_t i = 0; i < std::size(views); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(gump->items[2 + i]->IsHtmlItem());
        const CRichTextGump* view = static_cast<CGenericGumpHtmlItem&>(*gump->items[2 + i]).view;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parent, gump);
        EXPECT_EQ(view->flags, views[i].flags);
        EXPECT_EQ(view->document->textColour, views[i].colour);
        EXPECT_EQ(view->x, 0);
        EXPECT_EQ(view->width, 100);
    }
    // The view parses the markup, so its text comes without the tags.
    EXPECT_EQ(static_cast<CGenericGumpHtmlItem&>(*gump->items[2]).view->Text(), u"html");
    delete gump;
}

TEST_F(GenericGumpLayoutTest, PagesAndGroupsFileTheItems)
{
    // A group opened inside another becomes its child, and the single endgroup leaves both, so the
    // item at 2,2 is back at the top level.
    CGenericGump* gump = Open("{ page 1 }{ group 1 }{ gumppictiled 0 0 1 1 256 }{ group 2 }{ checkertrans 1 1 1 1 }"
                              "{ endgroup }{ checkertrans 2 2 1 1 }{ page 2 }{ checkertrans 3 3 1 1 }"
                              "{ group 1 }{ checkertrans 4 4 1 1 }");
    // The second "group 1" makes a new, empty group item on page 2, but the item at 4,4 is filed
    // under the first group of that number and keeps its own page, 2.
    EXPECT_EQ(Describe(*gump),
        "0 p1 g1 (0,0,0,0) 0/0 i0 s0 f0 h0 {12 p1 g1 (0,0,1,1) 256/0 i0 s0 f0 h0; 0 p1 g2 (0,0,0,0) 0/0 i0 s0 f0 h0 "
        "{11 p1 g2 (1,1,1,1) 0/0 i0 s0 f0 h0}; 11 p2 g1 (4,4,1,1) 0/0 i0 s0 f0 h0}; "
        "11 p1 g0 (2,2,1,1) 0/0 i0 s0 f0 h0; 11 p2 g0 (3,3,1,1) 0/0 i0 s0 f0 h0; 0 p2 g1 (0,0,0,0) 0/0 i0 s0 f0 h0");
    // A group item's page is the page it was made on, and so is the page its children show.
    EXPECT_EQ(gump->items[0]->groupPage, 1);
    delete gump;
}

TEST_F(GenericGumpLayoutTest, TooltipsMastersAndWindowFlags)
{
    // A tooltip belongs to the item made before it: the first one here has none to go to, and the
    // second lands on the picture.
    CGenericGump* gump
        = Open("{ tooltip 1000 }{ gumppic 0 0 2070 }{ tooltip 1042971 }{ nodispose }{ nomove }{ noclose }");
    ASSERT_EQ(gump->items.size(), 1u);
    EXPECT_EQ(gump->items[0]->tooltip, 1042971);
    EXPECT_EQ(gump->disposable, 0);
    EXPECT_EQ(gump->movable, 0);
    EXPECT_EQ(gump->closable, 0);
    EXPECT_FALSE(gump->IsClosable());
    delete gump;
}

TEST_F(GenericGumpLayoutTest, TheTokenisedClilocTakesItsArguments)
{
    // An argument that starts with # is a cliloc number and is replaced by that entry's text.
    // Tokens count from 1, GetClilocArgumentText from 0. A token without an argument becomes
    // empty, and one cut off by the end of the text is still replaced.
    const std::vector<std::u16string> args = { u"Bob", u"#1000003" };
    EXPECT_EQ(SubstituteClilocArguments(u"Hi ~1_NAME~ and ~2_X~!", args), u"Hi Bob and \u0416\u0443\u043A!");
    EXPECT_EQ(SubstituteClilocArguments(u"~1~~3_GONE~ end", args), u"Bob end");
    EXPECT_EQ(SubstituteClilocArguments(u"no tokens", args), u"no tokens");
    EXPECT_EQ(SubstituteClilocArguments(u"~1_NAME~", {}), u"");
    EXPECT_EQ(SubstituteClilocArguments(u"cut ~1_NAME", args), u"cut Bob");
    EXPECT_EQ(GetClilocArgumentText(args, 0), u"Bob");
    EXPECT_EQ(GetClilocArgumentText(args, 9), u"");

    // The third command lacks its cliloc number and is dropped, so the fourth becomes item 2. Its
    // literal is split after \xE9 because a hex escape takes every hex digit that follows, and the
    // next letter is an e.
    CGenericGump* gump = Open("{ xmfhtmltok 1 2 100 50 0 0 0 1000002 @Ann@#1000003@ }"
                              "{ xmfhtmltok 1 60 100 50 0 0 0 1000001 }{ xmfhtmltok 1 2 100 50 0 0 }"
                              "{ xmfhtmltok 1 120 100 50 0 0 0 1000002 @Ren\xE9"
                              "e@\x80\xFF@ }");
    ASSERT_EQ(gump->items.size(), 3u);
    EXPECT_EQ(gump->items[0]->text, u"Hi Ann and \u0416\u0443\u043A!");
    // Without arguments the cliloc text shows as it is.
    EXPECT_EQ(gump->items[1]->text, u"Plain cliloc text");
    // Each byte of an argument is one character of the same value.
    EXPECT_EQ(gump->items[2]->text, u"Hi Ren\u00E9e and \u0080\u00FF!");
    EXPECT_EQ(errors, 1); // the one with too few words
    delete gump;
}

TEST_F(GenericGumpLayoutTest, BadCommandsAreDroppedWithOneErrorLineEach)
{
    // These two fail by length: a command of more than 1100 characters, nearly all spaces, and a
    // single word of 75.
    const std::string longCommand = "{ text 1 2 945 0 " + std::string(1100, ' ') + "x }";
    const std::string longWord = "{ tilepic 1 2 3274," + std::string(70, '1') + " }";
    const char* const bad[] = {
        "{ gumppic 1 2 }", // too few words
        "{ text 1 2 945 }", // a number missing
        "{ text 1 2 99999999999 0 }", // past 32 bits
        "{ button 1 2 1153 x 1 0 5 }", // not a number
        "{ resizepic 0 0 3000 9000 40000 }", // beyond the largest extent
        "{ resizepic 0 0 3000 -5 20 }", // a negative size
        "{ checkertrans -3000 0 1 1 }", // too far left
    };
    for (const char* layout : bad) {
        SCOPED_TRACE(layout);
        errors = 0;
        CGenericGump* gump = Open(layout);
        EXPECT_TRUE(gump->items.empty());
        EXPECT_EQ(errors, 1);
        delete gump;
    }
    for (const std::string& layout : { longCommand, longWord }) {
        errors = 0;
        CGenericGump* gump = Open(layout, { u"t" });
        EXPECT_TRUE(gump->items.empty());
        EXPECT_EQ(errors, 1);
        delete gump;
    }
}

TEST_F(GenericGumpLayoutTest, TheHtmlViewsHoldALimitedTextTogether)
{
    // Each view keeps a document of its own text, so many naming one long line are refused.
    const std::u16string line(CGenericGump::kMaxHtmlText / 2 + 1, u'x');
    errors = 0;
    CGenericGump* gump
        = Open("{ htmlgump 0 0 100 50 0 0 0 }{ htmlgump 0 60 100 50 0 0 0 }{ htmlgump 0 120 100 50 1 0 0 }",
            { line, u"short" });
    ASSERT_EQ(gump->items.size(), 2u);
    EXPECT_EQ(gump->items[1]->text, u"short");
    EXPECT_EQ(errors, 1);
    delete gump;
}

TEST_F(GenericGumpLayoutTest, TenThousandItemsAreKeptAndTheNextIsDropped)
{
    std::string layout;
    // Five commands too many give one error line, not five. The x positions run from 0 to 499 and
    // each item is one pixel wide, hence the gump's width of 500.
    for (size_t i = 0; i < CGenericGump::kMaxItems + 5; ++i)
        layout += "{ checkertrans " + std::to_string(i % 500) + " 0 1 1 }";
    errors = 0;
    CGenericGump* gump = Open(layout);
    EXPECT_EQ(gump->items.size(), CGenericGump::kMaxItems);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(gump->width, 500);
    delete gump;
}

} // namespace
