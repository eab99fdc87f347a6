// The help system: reading helpindx.dat (comments, hidden topics, continuation lines, line ends and
// over-long lines), the exact page markup, the recent topics and the history with their bounds, the
// search's order, ShowHelpTopic with and without a window, the server's help command, and the Context
// Help window's buttons, links, search and locks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../gump/control_fixture.h"
#include "comms/context_help_gump.h"
#include "comms/help_index.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/rich_text_gump.h"
#include "gump/unicode_input_control.h"
#include "gumps/character/menubar_gump.h"
#include "net/message_reader.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/help_data.h"
#include "testkit/fakeshard/wire.h"

namespace {

// Topic n's clilocs: 1000 + 10 n + {0 title, 1 keywords, 2 body}.
std::vector<datakit::ClilocEntry> Texts()
{
    std::vector<datakit::ClilocEntry> texts = datakit::HelpClilocs();
    const char* titles[] = { "", "Apples", "Bread", "Cheese", "Dates" };
    const char* keywords[] = { "", "fruit red", "loaf", "milk", "fruit sweet" };
    const char* bodies[] = { "", "An <B>apple</B> a day.", "Bake it.", "From milk and bread.", "Sweet." };
    for (uint32_t n = 1; n <= 4; ++n) {
        texts.push_back({ 1000 + 10 * n, titles[n] });
        texts.push_back({ 1001 + 10 * n, keywords[n] });
        texts.push_back({ 1002 + 10 * n, bodies[n] });
    }
    return texts;
}

std::string Line(int n, const std::string& related = "", bool hidden = false)
{
    const std::string base = std::to_string(1000 + 10 * n);
    std::string line = (hidden ? "@" : "") + std::to_string(n) + "\t" + base + "\t" + std::to_string(1001 + 10 * n)
        + "\t" + std::to_string(1002 + 10 * n);
    return line + (related.empty() ? "" : "\t" + related) + "\n";
}

class HelpTest : public gump_test::ControlFixture {
protected:
    HelpTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) { datakit::AddHelpArt(gumps); };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        const std::vector<uint8_t> file = datakit::BuildClilocFile(Texts());
        GetClilocTable().LoadFromBytes(file.data(), file.size());
        ResetHelpForTest();
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        ResetHelpForTest();
        GetClilocTable().Clear();
        ControlFixture::TearDown();
    }
    // Apples (related Bread, Cheese), Bread, Cheese (related Apples), Dates hidden (related Bread).
    static void LoadFour() { ReadHelpIndexText(Line(1, "2\t3") + Line(2) + Line(3, "1") + Line(4, "2", true)); }
    static std::u16string Current()
    {
        std::u16string page;
        BuildCurrentHelpPage(page);
        return page;
    }
    static void HelpCommand(const std::vector<uint8_t>& fields)
    {
        fakeshard::Wire wire(0xBF, true);
        wire.U16(0x17);
        for (uint8_t b : fields)
            wire.U8(b);
        const std::vector<uint8_t> message = fakeshard::Delivered(wire.Var());
        CMessageReader reader(message);
        reader.UInt16();
        HandleHelpCommand(reader);
    }
    // The text of the window's page view, as its one run holds it (read-only views keep their runs).
    static std::u16string Shown(const CContextHelpGump* help)
    {
        std::u16string text;
        if (const CHtmlDocument* document = help->PageView()->Document())
            for (const HtmlRun& run : document->runs)
                for (char16_t c : run.text)
                    if (c != u'\n')
                        text.push_back(c);
        return text;
    }
};

TEST_F(HelpTest, TheIndexFileDefinesTopicsHiddenTopicsAndContinuations)
{
    const std::string longLine = "5\t1050\t1051\t1052\t" + std::string(600, '7') + "\n";
    // A comment, a hidden topic, CR LF line ends, a continuation line, a line past 510 characters
    // (its tail holds what would define topic 6), a line with three fields and a topic 0 line.
    ReadHelpIndexText("# comment\t1\t2\t3\t4\r\n" + Line(1, "2") + "@" + Line(4).substr(0, Line(4).size() - 1)
        + "\r\n1\t0\t0\t0\t3\t3\n" + longLine.substr(0, 500) + std::string(11, ' ') + "6\t1060\t1061\t1062\n"
        + "7\t1070\t1071\n");
    const auto& topics = GetHelpTopics();
    ASSERT_EQ(topics.count(1), 1u);
    EXPECT_EQ(topics.at(1).title, 1010);
    EXPECT_EQ(topics.at(1).body, 1012);
    EXPECT_EQ(topics.at(1).related, (std::vector<int32_t> { 2, 3, 3 }));
    ASSERT_EQ(topics.count(4), 1u);
    EXPECT_EQ(topics.at(4).listed, 0);
    EXPECT_EQ(topics.count(5), 0u) << "an over-long line is skipped";
    EXPECT_EQ(topics.count(6), 0u) << "and so is its tail";
    EXPECT_EQ(topics.count(7), 0u);

    // A later full line for 1 empties its related topics again.
    ReadHelpIndexText(Line(1));
    EXPECT_TRUE(GetHelpTopics().at(1).related.empty());
    // A continuation for a topic not yet defined makes a default topic.
    ReadHelpIndexText("12\t0\t0\t0\t7\t8\n");
    EXPECT_EQ(GetHelpTopics().at(12).related, (std::vector<int32_t> { 7, 8 }));
    EXPECT_EQ(GetHelpTopics().at(12).listed, 1);
}

TEST_F(HelpTest, PagesHaveTheirExactMarkup)
{
    LoadFour();
    std::u16string page;
    BuildHelpIndexPage(page);
    EXPECT_EQ(page,
        u"<A HREF=\"?RelatedTopics1\">[+]</A> <A HREF=\"?1\">Apples</A><BR>"
        u"   <A HREF=\"?2\">Bread</A><BR>"
        u"<A HREF=\"?RelatedTopics3\">[+]</A> <A HREF=\"?3\">Cheese</A><BR>");
    BuildHelpTopicPage(1, page);
    EXPECT_EQ(page, u"<U>APPLES</U> <A HREF=\"?RelatedTopics1\">Related Topics</A><BR>An <B>apple</B> a day.");
    BuildHelpTopicPage(2, page);
    EXPECT_EQ(page, u"<U>BREAD</U><BR>Bake it.");
    BuildHelpTopicPage(99, page);
    EXPECT_EQ(page, u"");
    // The hidden topic is listed as related; a related number without a topic is left out.
    ReadHelpIndexText("2\t0\t0\t0\t4\t99\n");
    BuildRelatedTopicsPage(2, page);
    EXPECT_EQ(page, u"<A HREF=\"?2\">BREAD</A><BR><A HREF=\"?RelatedTopics4\">[+]</A> <A HREF=\"?4\">Dates</A><BR>");
    EXPECT_EQ(GetHelpTopics().count(99), 0u);
    // No results: the text alone.
    SearchHelpTopics(u"zzz");
    BuildSearchResultsPage(page);
    EXPECT_EQ(page, u"No topic holds these words.");
}

TEST_F(HelpTest, RecentTopicsAndTheHistoryKeepTheirBounds)
{
    LoadFour();
    ShowHelpTopic(2, 0);
    ShowHelpTopic(3, 0);
    ShowHelpTopic(2, 0);
    EXPECT_EQ(GetRecentHelpTopics(), (std::deque<int32_t> { 2, 3 }));
    std::u16string page;
    BuildRecentTopicsPage(page);
    EXPECT_EQ(page, u"<A HREF=\"?2\">Bread</A><BR><A HREF=\"?3\">Cheese</A><BR>");
    for (int t = 100; t < 117; ++t)
        ShowHelpTopic(t, 0);
    EXPECT_EQ(GetRecentHelpTopics().size(), kHelpRecentLimit);
    EXPECT_EQ(GetRecentHelpTopics().front(), 116);
    EXPECT_EQ(GetRecentHelpTopics().back(), 101);
    for (int i = 0; i < 40; ++i)
        PushHelpHistory(HelpHistoryEntry::kIndex, 0, u"");
    EXPECT_EQ(GetHelpHistory().size(), kHelpHistoryLimit);
    // Topic 0 does nothing.
    ShowHelpTopic(0, 1);
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kIndex);
    EXPECT_EQ(GetContextHelpGump(), nullptr);
}

TEST_F(HelpTest, TheBackButtonKeepsTheLastEntry)
{
    LoadFour();
    LoadHelpIndex();
    ShowHelpTopic(2, 1);
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Shown(help), u"BREADBake it.");
    help->OnHelpCommand(CContextHelpGump::kBack);
    EXPECT_EQ(GetHelpHistory().size(), 1u);
    EXPECT_EQ(Shown(help), u"[+] Apples   Bread[+] Cheese");
    help->OnHelpCommand(CContextHelpGump::kBack);
    EXPECT_EQ(GetHelpHistory().size(), 1u);
    EXPECT_EQ(Shown(help), u"[+] Apples   Bread[+] Cheese");
}

TEST_F(HelpTest, ASearchListsTheFirstWordsTopicsFirst)
{
    LoadFour();
    // "bread": Bread by title, Cheese by body; "fruit": Apples and Dates by keywords (hidden too).
    EXPECT_EQ(SearchHelpTopics(u"BREAD\tfruit"), 4);
    EXPECT_EQ(GetHelpSearchResults(), (std::vector<int32_t> { 2, 3, 1, 4 }));
    EXPECT_EQ(SearchHelpTopics(nullptr), 0);
    EXPECT_EQ(GetHelpSearchResults().size(), 4u);
}

TEST_F(HelpTest, ATopicWithoutAWindowMakesTheHelpButtonFlashUntilHelpOpens)
{
    LoadFour();
    LoadHelpIndex();
    auto* bar = new CMenubarGump;
    CTextButtonGump* button = GetMenubarHelpButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->flashArt, 0);
    ShowHelpTopic(3, 0);
    EXPECT_EQ(GetContextHelpGump(), nullptr);
    EXPECT_NE(button->flashArt, 0);
    OpenContextHelpForButton();
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(button->flashArt, 0);
    EXPECT_EQ(Shown(help), u"CHEESE Related TopicsFrom milk and bread.");
    // The server's kind 2 stops the flashing too.
    delete help;
    ShowHelpTopic(2, 0);
    EXPECT_NE(button->flashArt, 0);
    HelpCommand({ 2 });
    EXPECT_EQ(button->flashArt, 0);
    delete bar;
}

TEST_F(HelpTest, TheServersHelpCommandShowsPlacesAndLocksTheWindow)
{
    LoadFour();
    // Kind 1 without force only records the topic; with it, the window opens.
    HelpCommand({ 1, 0, 0, 0, 2, 0 });
    EXPECT_EQ(GetContextHelpGump(), nullptr);
    HelpCommand({ 1, 0, 0, 0, 3, 1 });
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Shown(help), u"CHEESE Related TopicsFrom milk and bread.");
    // Kind 3: value 5 centres the 400 x 300 window, 9 puts it at the bottom right, 0 leaves it.
    HelpCommand({ 3, 9 });
    EXPECT_EQ(help->GetX(), 640 - 400);
    EXPECT_EQ(help->GetY(), 480 - 300);
    HelpCommand({ 3, 5 });
    EXPECT_EQ(help->GetX(), 120);
    EXPECT_EQ(help->GetY(), 90);
    help->MoveTo(7, 8, false);
    HelpCommand({ 3, 0 });
    EXPECT_EQ(help->GetX(), 7);
    // Kind 4 stops dragging, kind 5 stops the right click's close; a short message reads as zeros.
    HelpCommand({ 4, 1 });
    Drag(help, 200, 10, 30, 30);
    EXPECT_EQ(help->GetX(), 7);
    HelpCommand({ 5, 1 });
    const auto [x, y] = At(help, 200, 10);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(GetContextHelpGump(), help);
    HelpCommand({ 5 });
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(GetContextHelpGump(), nullptr);
    // Kinds 3 to 5 without a window and other kinds do nothing.
    HelpCommand({ 3, 5 });
    HelpCommand({ 9 });
    HelpCommand({});
    EXPECT_EQ(GetContextHelpGump(), nullptr);
}

TEST_F(HelpTest, TheWindowsButtonsStandByTheirArtsWidth)
{
    auto* help = new CContextHelpGump;
    // The kit's art 2445 is 62 wide: 4 x 62 + 84 < 400, so it is used, with a gap of 4 (79 - 62) / 3.
    const int w = 62;
    const int gap = 4 * (79 - w) / 3;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(help->Button(k)->GetX(), 42 + k * (w + gap)) << k;
        EXPECT_EQ(help->Button(k)->GetY(), 260);
        EXPECT_EQ(help->Button(k)->artId, CContextHelpGump::kButtonArt);
    }
    EXPECT_EQ(help->Button(3)->Label(), u"Search");
    EXPECT_EQ(help->GetX(), 120);
    EXPECT_EQ(help->GetY(), 90);
}

TEST_F(HelpTest, LinksAndTheSearchMoveThroughTheHistory)
{
    LoadFour();
    LoadHelpIndex();
    auto* help = new CContextHelpGump;
    help->OnLinkClicked(u"?RelatedTopics3");
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kRelated);
    EXPECT_EQ(Shown(help), u"CHEESE[+] Apples");
    // The prefix is found in any case, but the number only after the exact letters.
    help->OnLinkClicked(u"?relatedtopics3");
    EXPECT_EQ(GetHelpHistory().front().value, 0);
    EXPECT_EQ(Shown(help), u"");
    help->OnLinkClicked(u"?INDEX");
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kIndex);
    const size_t entries = GetHelpHistory().size();
    help->OnLinkClicked(u"?abc");
    EXPECT_EQ(GetHelpHistory().size(), entries);
    help->OnLinkClicked(u"?42");
    EXPECT_EQ(GetRecentHelpTopics().front(), 42);

    // The search: the input opens over the hidden buttons; Enter runs it and the buttons come back.
    help->OnHelpCommand(CContextHelpGump::kSearch);
    ASSERT_NE(help->SearchInput(), nullptr);
    EXPECT_FALSE(help->Button(0)->visible);
    EXPECT_EQ(KeyboardFocusGump(), help->SearchInput());
    for (char16_t c : std::u16string(u"milk"))
        help->SearchInput()->OnKey(c);
    help->SearchInput()->OnKey(13);
    EXPECT_EQ(help->SearchInput(), nullptr);
    EXPECT_TRUE(help->Button(0)->visible);
    EXPECT_EQ(Shown(help), u"Cheese");
    // Pressing the search button twice without typing: an empty page and a search entry.
    help->OnHelpCommand(CContextHelpGump::kSearch);
    help->OnHelpCommand(CContextHelpGump::kSearch);
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kSearch);
    EXPECT_EQ(Shown(help), u"");
    // Recent topics change no history.
    const size_t before = GetHelpHistory().size();
    help->OnHelpCommand(CContextHelpGump::kRecent);
    EXPECT_EQ(GetHelpHistory().size(), before);
}

TEST_F(HelpTest, TheDemoIndexReadsAsWritten)
{
    ReadHelpIndexText(datakit::HelpIndexText());
    const auto& topics = GetHelpTopics();
    ASSERT_EQ(topics.size(), static_cast<size_t>(datakit::kHelpTopicCount));
    EXPECT_EQ(topics.at(1).related, (std::vector<int32_t> { 2, 3, 5 }));
    EXPECT_EQ(topics.at(4).listed, 0);
}

TEST_F(HelpTest, EachOfTheFourButtonsRunsItsCommandOnTheOpenHelpWindow)
{
    LoadFour();
    LoadHelpIndex();
    ShowHelpTopic(2, 1);
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    const GumpCallback actions[4]
        = { GumpAction(&CContextHelpGump::ContextHelpButton0), GumpAction(&CContextHelpGump::ContextHelpButton1),
              GumpAction(&CContextHelpGump::ContextHelpButton2), GumpAction(&CContextHelpGump::ContextHelpButton3) };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(help->Button(k)->callback, actions[k]) << k;
        EXPECT_EQ(help->Button(k)->mode, CButtonGump::kPush) << k;
    }
    const auto press = [&](int k) {
        const CTextButtonGump* button = help->Button(k);
        ClickAt(button, button->width / 2, button->height / 2);
    };
    // 1: the index page, kept in the history.
    press(1);
    EXPECT_EQ(GetHelpHistory().front().kind, HelpHistoryEntry::kIndex);
    EXPECT_EQ(Shown(help), u"[+] Apples   Bread[+] Cheese");
    // 2: the recent topics, the history unchanged.
    const size_t entries = GetHelpHistory().size();
    press(2);
    EXPECT_EQ(GetHelpHistory().size(), entries);
    EXPECT_EQ(Shown(help), u"Bread");
    // 0: back to the page before the index.
    press(0);
    EXPECT_EQ(Shown(help), u"BREADBake it.");
    // 3: the search input opens over the other buttons.
    press(3);
    EXPECT_NE(help->SearchInput(), nullptr);
    EXPECT_FALSE(help->Button(0)->visible);
}

} // namespace
