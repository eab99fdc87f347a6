// The chat protocol and windows: the typed command words, the open chat request, a scripted session
// of chat commands through the real handler, the menus and dialogs with the lines they send, the
// window's split and minimised form, and chat commands that are out of bounds.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "chat_fixture.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "platform/pointer_timer.h"

namespace {

using namespace chat_test;

class ChatTest : public ChatFixture {
protected:
    // The conference menu, open over thirty conferences: more than it shows at once.
    CChatListGump* OpenMenuOfThirtyRows()
    {
        Chat(1005, u"Aldric");
        for (int i = 0; i < 29; ++i)
            Chat(1000, u"Room " + std::u16string(1, char16_t(u'A' + i)));
        Window()->ToggleMenu(0);
        return Window()->Menu(0);
    }
};

TEST_F(ChatTest, TypedCommandWordsGiveTheirLetters)
{
    struct Case {
        std::u16string typed;
        char16_t letter;
        std::u16string argument;
    };
    const Case cases[] = {
        { u"hello all", u'a', u"hello all" },
        { u"/join \"General\"", u'b', u"\"General\"" },
        { u"/EMOTE waves", u'g', u"waves" }, // entry 70, in any case
        { u"/msg Sigrun hi", u'e', u"Sigrun hi" },
        { u"/whois Sigrun", u't', u"Sigrun" }, // tried before "/who"
        { u"/who", u'u', u"" },
        { u"/away  back soon", u'A', u" back soon" }, // one blank goes
        { u"/rooms", u'z', u"" },
        { u"/jo", u'a', u"/jo" },
        { u"", u'a', u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        const TypedChatCommand command = ParseTypedChatLine(c.typed);
        EXPECT_EQ(command.letter, c.letter);
        EXPECT_EQ(command.argument, c.argument);
    }
}

TEST_F(ChatTest, TheOpenChatRequestCarriesThirtyUnits)
{
    std::array<uint8_t, 64> buffer {};
    ASSERT_TRUE(BuildOpenChatMessage(buffer, std::u16string(31, u'N')));
    EXPECT_EQ(buffer[0], 0xB5);
    EXPECT_EQ(buffer[1], 0);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ((buffer[2 + 2 * i] << 8) | buffer[3 + 2 * i], u'N') << i;
    EXPECT_EQ(buffer[62], 0);
    EXPECT_EQ(buffer[63], 0);
    buffer.fill(0xEE);
    ASSERT_TRUE(BuildOpenChatMessage(buffer, u""));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 1, buffer.end()), std::vector<uint8_t>(63, 0));
}

TEST_F(ChatTest, AScriptedSessionFillsTheWindow)
{
    const ConfigOptions& o = GetOptions();
    // Commands for a window that is not open are dropped.
    Chat(1006, u"1Sigrun");
    EXPECT_EQ(Window(), nullptr);

    Chat(1005, u"Aldric");
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->ChatName(), u"Aldric");
    EXPECT_EQ(Texts(Area(CChatConversationGump::kConversation)).front(), datakit::DemoChatStrings()[94]);
    EXPECT_EQ(
        Texts(Area(CChatConversationGump::kConferenceHeader)), std::vector<std::u16string> { u"(no conference)" });

    // The same conference twice: one row, marked as the second message says.
    Chat(1000, u"General", u"1");
    Chat(1000, u"Guild Hall", u"1");
    Chat(1000, u"General");
    ASSERT_EQ(Window()->ConferenceRows().size(), 3u);
    EXPECT_FALSE(Window()->ConferenceRows()[1].expectsMore);
    EXPECT_TRUE(Window()->ConferenceRows()[2].expectsMore);
    Chat(1001, u"Guild Hall");
    EXPECT_EQ(Window()->ConferenceRows().size(), 2u);

    Chat(1009, u"General");
    EXPECT_EQ(Texts(Area(CChatConversationGump::kConferenceHeader)), std::vector<std::u16string> { u"General" });
    EXPECT_EQ(Texts(Area(CChatConversationGump::kConversation)).back(), u"You have joined General.");

    // Users by their status digit; an update keeps one line.
    Chat(1006, u"0Aldric");
    Chat(1006, u"1Sigrun");
    Chat(1006, u"2Mute");
    Chat(1006, u"3Sigrun");
    const CTextAreaGump* users = Area(CChatConversationGump::kUserList);
    ASSERT_EQ(Texts(users), (std::vector<std::u16string> { u"Aldric", u"Sigrun", u"Mute" }));
    EXPECT_EQ(users->Lines().front().colour, ChatPixel(o.chatColorName));
    EXPECT_EQ(std::next(users->Lines().begin())->colour, ChatPixel(o.chatColorOpsName));
    EXPECT_EQ(users->Lines().back().colour, ChatPixel(o.chatColorMutedName));

    // A user's line: the name in the name colour; the player's own name gives the self colours
    // whatever its digit.
    const CTextAreaGump* conversation = Area(CChatConversationGump::kConversation);
    Chat(37, u"1Sigrun", u"hello");
    const CTextAreaGump::Line& theirs = conversation->Lines().back();
    EXPECT_EQ(theirs.text, u"Sigrun: hello");
    EXPECT_EQ(theirs.colour, ChatPixel(o.chatColorOpsText));
    EXPECT_EQ(theirs.highlightColour, ChatPixel(o.chatColorOpsName));
    EXPECT_EQ(theirs.highlightStart, 0);
    EXPECT_EQ(theirs.highlightEnd, 5);
    EXPECT_EQ(theirs.code, "ENU");
    Chat(37, u"2Aldric", u"hi");
    EXPECT_EQ(conversation->Lines().back().colour, ChatPixel(o.chatColorSelfText));
    EXPECT_EQ(conversation->Lines().back().highlightColour, ChatPixel(o.chatColorSelfName));

    // Command 3 prints its line and takes the user off the list.
    Chat(3, u"Mute");
    EXPECT_EQ(conversation->Lines().back().text, u"Mute has left the conference.");
    EXPECT_EQ(conversation->Lines().back().colour, ChatPixel(o.chatColorSystemMessage));
    EXPECT_EQ(Texts(users), (std::vector<std::u16string> { u"Aldric", u"Sigrun" }));
    Chat(16, u"Sigrun", u"roads");
    EXPECT_EQ(conversation->Lines().back().text, u"Sigrun has set the topic: roads");

    // Commands outside the table say so.
    for (uint16_t command : { 0, 42, 1002, 2000 }) {
        Chat(command, u"x");
        EXPECT_EQ(conversation->Lines().back().text, u"Error") << command;
    }
    // Server text in its kind's colours.
    Deliver(fakeshard::Wire(0xB3, true).Text("ENU", 4).U16(5).U16('o').U16('k').U16(0).Var());
    EXPECT_EQ(conversation->Lines().back().text, u"ok");
    EXPECT_EQ(conversation->Lines().back().colour, ChatPixel(o.chatColorSystemMessage));

    Chat(1008, u"");
    EXPECT_TRUE(Texts(users).empty());
    EXPECT_EQ(
        Texts(Area(CChatConversationGump::kConferenceHeader)), std::vector<std::u16string> { u"(no conference)" });

    // The server closes the window; leaving is said.
    TakeLines();
    Chat(1004, u"");
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"X" });
}

TEST_F(ChatTest, EachCommandAddsItsLineInItsColours)
{
    const ConfigOptions& o = GetOptions();
    const ChatColours system { ChatPixel(o.chatColorSystemMessage), ChatPixel(o.chatColorSystemMessage) };
    const ChatColours ops { ChatPixel(o.chatColorOpsText), ChatPixel(o.chatColorOpsName) };
    const ChatColours muted { ChatPixel(o.chatColorMutedText), ChatPixel(o.chatColorMutedName) };
    const ChatColours self { ChatPixel(o.chatColorSelfText), ChatPixel(o.chatColorSelfName) };
    const ChatColours plain { ChatPixel(o.chatColorText), ChatPixel(o.chatColorName) };
    struct Case {
        uint16_t command;
        std::u16string first, second;
        std::u16string line;
        ChatColours colours;
        int nameStart, nameEnd;
    };
    const Case cases[] = {
        { 1, u"General", u"", u"You are already in General.", system, 19, 25 },
        { 16, u"Sigrun", u"roads", u"Sigrun has set the topic: roads", system, 0, 5 },
        { 19, u"Sigrun", u"back soon", u"Sigrun is away: back soon", system, 0, 5 },
        { 40, u"In General: Aldric", u"", u"In General: Aldric", system, 0, 17 },
        { 41, u"a", u"b", u"a b", system, 0, 0 },
        { 37, u"7Bob", u"hi", u"Bob: hi", plain, 0, 2 },
        { 37, u"3Sigrun", u"hi", u"Sigrun: hi", ops, 0, 5 },
        { 38, u"1Sigrun", u"waves", u"* Sigrun waves", ops, 2, 7 },
        { 39, u"2Mute", u"psst", u"Mute (private): psst", muted, 0, 3 },
        { 37, u"1Aldric", u"mine", u"Aldric: mine", self, 0, 5 },
        { 37, u"", u"no one", u": no one", plain, -1, -1 },
        { 42, u"x", u"y", u"Error", plain, -1, -1 },
        { 1002, u"x", u"", u"Error", plain, -1, -1 },
    };
    Chat(1005, u"Aldric");
    const CTextAreaGump* conversation = Area(CChatConversationGump::kConversation);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Chat(c.command, c.first, c.second);
        const CTextAreaGump::Line& line = conversation->Lines().back();
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.colour, c.colours.text);
        if (c.nameStart >= 0) {
            EXPECT_EQ(line.highlightColour, c.colours.name);
        }
        EXPECT_EQ(line.highlightStart, c.nameStart);
        EXPECT_EQ(line.highlightEnd, c.nameEnd);
    }
}

TEST_F(ChatTest, TheConversationWindowShowsItsPanesAndMenu)
{
    // A window at the desktop's saved place, size and split.
    int32_t* saved = GetDesktopSavedPlaces().chat;
    const std::array<int32_t, 8> before = std::to_array(GetDesktopSavedPlaces().chat);
    saved[0] = 20, saved[1] = 10, saved[2] = 420, saved[3] = 300, saved[4] = 140, saved[5] = 80, saved[6] = 0;
    Chat(1005, u"Aldric");
    std::copy(before.begin(), before.end(), saved);
    ASSERT_EQ(Window()->x, 20);
    Chat(1000, u"General");
    Chat(1000, u"Guild Hall", u"1");
    Chat(1009, u"General");
    Chat(1006, u"0Aldric");
    Chat(1006, u"1Sigrun");
    Chat(37, u"1Sigrun", u"Hello Aldric, nice to see you!");
    Chat(37, u"0Aldric", u"hello there");
    Chat(39, u"1Sigrun", u"psst");
    Window()->ToggleMenu(0);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/chat_conversation", Screen(Window()->ScreenRect())));
}

TEST_F(ChatTest, TheMenusAndDialogsSendTheirLines)
{
    Chat(1005, u"Aldric");
    Chat(1000, u"General");
    Chat(1000, u"Guild Hall", u"1");
    CChatConversationGump* window = Window();
    CTextAreaGump* input = Area(CChatConversationGump::kInput);

    // A line typed into the input goes out as a conference message.
    Click(window, 100, 400);
    ASSERT_EQ(KeyboardFocusGump(), input);
    Type(u"hello there");
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"ahello there" });

    // A conference without more to say is joined at once; one that expects more waits.
    window->ToggleMenu(0);
    ASSERT_NE(window->Menu(0), nullptr);
    EXPECT_EQ(Texts(window->Menu(0)->Rows()),
        (std::vector<std::u16string> { u"New conference...", u"General", u"Guild Hall" }));
    // A click on its second row, through the mouse dispatch.
    Click(window->Menu(0), 40, 8 + CChatListGump::kRowHeight + 9);
    EXPECT_EQ(window->Menu(0), nullptr);
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"b\"General\"" });
    window->ToggleMenu(0);
    window->OnListChoice(u"Guild Hall", window->Menu(0));
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(input->GetLastLineText(), u"/join \"Guild Hall\" ");
    EXPECT_EQ(KeyboardFocusGump(), input);
    Type(u"secret");
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"b\"Guild Hall\" secret" });

    // The first command row asks whom; the private message then waits for its text.
    window->ToggleMenu(1);
    window->OnListChoice(u"Private message", window->Menu(1));
    CChatGump* ask = nullptr;
    for (CGump* child = window->firstChild; child; child = child->next)
        if (child->debugName == std::string("chat gump"))
            ask = static_cast<CChatGump*>(child);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->Index(), 1);
    Type(u"Sigrun");
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(input->GetLastLineText(), u"/msg Sigrun ");
    Type(u"psst");
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"eSigrun psst" });

    // A row whose command needs no argument is sent at once; a user from the list starts a
    // private message.
    window->ToggleMenu(1);
    window->OnListChoice(u"Who is here", window->Menu(1));
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"u" });
    Chat(1006, u"1Sigrun");
    window->OnListChoice(u"Sigrun", Area(CChatConversationGump::kUserList));
    EXPECT_EQ(input->GetLastLineText(), u"/msg Sigrun ");
    input->SetLastLineText(u"");

    // The new conference dialog: a name and a password in braces.
    window->ToggleMenu(0);
    window->OnListChoice(u"New conference...", window->Menu(0));
    ask = nullptr;
    for (CGump* child = window->firstChild; child; child = child->next)
        if (child->debugName == std::string("chat gump"))
            ask = static_cast<CChatGump*>(child);
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(ask->HasSecondInput());
    Type(u"Traders", false);
    ask->OnLeftButtonDown(10, ask->height - 30);
    EXPECT_EQ(ask->SelectedInput(), 1);
    Type(u"pw", false);
    ask->OnCommand(1);
    EXPECT_EQ(TakeLines(), std::vector<std::u16string> { u"cTraders{pw}" });
}

TEST_F(ChatTest, TheChatNameDialogAsksForTheChat)
{
    Chat(1003, u"");
    ASSERT_NE(GetChatNameDialog(), nullptr);
    EXPECT_FALSE(GetChatNameDialog()->HasSecondInput());
    GetChatNameDialog()->OnCommand(0);
    EXPECT_EQ(GetChatNameDialog(), nullptr);
    EXPECT_TRUE(Ids().empty());

    Chat(1003, u"");
    Type(u"Ann");
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0xB5 });
    EXPECT_EQ(std::vector<uint8_t>(sent_[0].begin(), sent_[0].begin() + 8),
        (std::vector<uint8_t> { 0xB5, 0, 0, 'A', 0, 'n', 0, 'n' }));
    sent_.clear();
    Chat(1003, u"");
    GetChatNameDialog()->OnCommand(1);
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0xB5 });
    EXPECT_EQ(std::vector<uint8_t>(sent_[0].begin() + 1, sent_[0].end()), std::vector<uint8_t>(63, 0));
}

TEST_F(ChatTest, TheSplitKeepsItsLeastSizesAndTheWindowMinimisesWithAMark)
{
    Chat(1005, u"Aldric");
    CChatConversationGump* window = Window();
    EXPECT_EQ(window->GetMinWidth(), 440);
    EXPECT_EQ(window->GetMinHeight(), 360);
    window->Resize(5, 5, 1);
    EXPECT_EQ(window->GetMinWidth(), CChatConversationGump::kLeastLeftWidth);
    EXPECT_EQ(window->GetMinHeight(), CChatConversationGump::kLeastTopHeight);
    EXPECT_GE(Area(CChatConversationGump::kConversation)->width, 1);
    window->Resize(300, 250, 1);
    EXPECT_EQ(window->UserListWidth(), 340);
    EXPECT_EQ(window->InputHeight(), 230);
    EXPECT_EQ(GetDesktopSavedPlaces().chat[4], 340);

    // Activity while minimised marks the icon once; a double click restores and clears it.
    Chat(39, u"1Sigrun", u"psst");
    EXPECT_FALSE(window->Marked());
    // Minimising gives the keys back: the hidden input takes none.
    Click(window, 100, 400);
    ASSERT_EQ(KeyboardFocusGump(), Area(CChatConversationGump::kInput));
    window->OnMinimiseClicked();
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    Chat(39, u"1Sigrun", u"psst");
    EXPECT_TRUE(window->Marked());
    int x = 5, y = 5;
    window->LocalToScreen(x, y);
    Press(x, y);
    Release(x, y);
    Tick(100);
    Press(x, y);
    Release(x, y);
    EXPECT_FALSE(window->minimised);
    EXPECT_FALSE(window->Marked());
    Chat(39, u"1Sigrun", u"again");
    EXPECT_FALSE(window->Marked());
}

TEST_F(ChatTest, AMenuOfThirtyRowsShowsElevenAndScrolls)
{
    CChatListGump* menu = OpenMenuOfThirtyRows();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height, 2 * 8 + 11 * CChatListGump::kRowHeight);
    EXPECT_EQ(menu->Rows()->LineCount(), 30);
    EXPECT_EQ(menu->Rows()->Offset(), 0);
    menu->Rows()->ScrollLine(true);
    EXPECT_EQ(menu->Rows()->Offset(), CTextAreaGump::kMinLineHeight);
}

TEST_F(ChatTest, AMenusThumbFollowsItsRows)
{
    CChatListGump* menu = OpenMenuOfThirtyRows();
    ASSERT_NE(menu, nullptr);
    CThumbGump* thumb = nullptr;
    for (CGump* child = menu->firstChild; child; child = child->next)
        if (auto* found = dynamic_cast<CThumbGump*>(child))
            thumb = found;
    ASSERT_NE(thumb, nullptr);
    const int top = thumb->y;
    menu->Rows()->ScrollLine(true);
    EXPECT_GT(thumb->y, top);
    menu->Rows()->ScrollLine(false);
    EXPECT_EQ(thumb->y, top);
}

TEST_F(ChatTest, OutOfBoundsCommandsAreCutOrDropped)
{
    Chat(1005, u"Aldric");
    // Arguments past 1023 units are cut, with one error line for the message however many were
    // cut; the second argument still reads.
    errors_ = 0;
    Chat(37, u"1" + std::u16string(2000, u'n'), std::u16string(1500, u't'));
    const std::u16string line = Area(CChatConversationGump::kConversation)->Lines().back().text;
    EXPECT_EQ(line, std::u16string(1022, u'n') + u": " + std::u16string(1023, u't'));
    EXPECT_EQ(errors_, 1);
    Chat(37, u"1Aldric", std::u16string(1500, u't'));
    EXPECT_EQ(errors_, 2);
    // A message that ends inside its header is dropped with an error line.
    errors_ = 0;
    const size_t before = Area(CChatConversationGump::kConversation)->LineCount();
    Deliver(fakeshard::Wire(0xB2, true).U16(37).U8('E').Var());
    Deliver(fakeshard::Wire(0xB3, true).Text("ENU", 4).Var());
    EXPECT_EQ(errors_, 2);
    EXPECT_EQ(Area(CChatConversationGump::kConversation)->LineCount(), before);
    // Markup in a conference name is text.
    Chat(1009, u"<a href=\"http://x\">x</a>");
    EXPECT_EQ(Texts(Area(CChatConversationGump::kConferenceHeader)),
        std::vector<std::u16string> { u"<a href=\"http://x\">x</a>" });
    // Ten thousand users: the list keeps the first 3000 and drops the rest with one error line; a
    // user it shows is still updated, and a place that comes free is taken again.
    errors_ = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string number = std::to_string(i);
        Chat(1006, u"0user" + std::u16string(number.begin(), number.end()));
    }
    const CTextAreaGump* users = Area(CChatConversationGump::kUserList);
    EXPECT_EQ(users->LineCount(), 3000);
    EXPECT_EQ(Texts(users).front(), u"user0");
    EXPECT_EQ(Texts(users).back(), u"user2999");
    EXPECT_EQ(errors_, 1);
    Chat(1006, u"1user5");
    EXPECT_EQ(std::next(users->Lines().begin(), 5)->colour, ChatPixel(GetOptions().chatColorOpsName));
    Chat(1007, u"user0");
    Chat(1006, u"0late");
    EXPECT_EQ(Texts(users).back(), u"late");
    EXPECT_EQ(errors_, 1);
    // The same for conferences: the menu keeps a bounded list, a known one is still updated, and a
    // place that comes free is taken again.
    errors_ = 0;
    const size_t rowsBefore = Window()->ConferenceRows().size();
    for (int i = 0; i < 5000; ++i) {
        const std::string number = std::to_string(i);
        Chat(1000, u"Room " + std::u16string(number.begin(), number.end()));
    }
    const auto& rows = Window()->ConferenceRows();
    EXPECT_EQ(rows.size(), CChatConversationGump::kMostConferences + 1);
    EXPECT_EQ(errors_, 1);
    Chat(1000, rows[rowsBefore].name, u"1");
    EXPECT_TRUE(rows[rowsBefore].expectsMore);
    Chat(1001, rows[rowsBefore].name);
    Chat(1000, u"Late room");
    EXPECT_EQ(rows.back().name, u"Late room");
    EXPECT_EQ(errors_, 1);
}

TEST_F(ChatTest, TheWindowsGripResizesTheWindowAndItsSecondGripTheSplit)
{
    Chat(1005, u"Aldric");
    CChatConversationGump* window = Window();
    ASSERT_NE(window, nullptr);
    const auto grip = [&](GumpCallback action) -> CButtonGump* {
        for (CGump* child = window->firstChild; child; child = child->next)
            if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == action)
                return static_cast<CButtonGump*>(child);
        return nullptr;
    };
    CButtonGump* split = grip(GumpAction(&CChatConversationGump::BeginChatSplitResize));
    CButtonGump* corner = grip(GumpAction(&CChatConversationGump::BeginChatWindowResize));
    ASSERT_TRUE(split && corner);
    for (CButtonGump* g : { split, corner }) {
        EXPECT_EQ(g->mode, CButtonGump::kPush);
        EXPECT_EQ(g->artId, CChatConversationGump::kResizeGripArt);
    }
    const auto dragOutline = [&](CButtonGump* handle, int screenX, int screenY) {
        Click(handle, handle->width / 2, handle->height / 2);
        CGump* outline = GetMouseCapture();
        ASSERT_NE(outline, nullptr);
        ASSERT_STREQ(outline->GetDebugName(), "resize gump");
        platform::SetPointerPosition(screenX, screenY);
        UpdateMouseHover();
        Press(0, 0);
        Release(0, 0);
    };
    // The split's grip passes extra value 1: the window keeps its size and the split moves,
    // at most to the window's size less its frame.
    const int width = window->width, height = window->height;
    dragOutline(split, window->x + 5000, window->y + 5000);
    EXPECT_EQ(window->width, width);
    EXPECT_EQ(window->height, height);
    EXPECT_EQ(window->GetMinWidth(), width - 60);
    EXPECT_EQ(window->GetMinHeight(), height - 8);
    // The corner grip resizes the window itself, at least to 93 x 98.
    dragOutline(corner, window->x, window->y);
    EXPECT_EQ(window->width, 94);
    EXPECT_EQ(window->height, 98);
}

} // namespace
