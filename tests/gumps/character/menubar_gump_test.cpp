// The menu bar: made and kept in front by the redraw while DisableMenubar is off, drawn only in the
// game, its buttons through the real mouse dispatch (what each opens or sends), collapsing, dragging,
// closing, and its desktop record.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/session.h"
#include "comms/chat_windows.h"
#include "comms/context_help_gump.h"
#include "gump/rich_text_gump.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/gump_redraw.h"
#include "gump/toggle_control.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/skill_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/back_buffer.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPlayer = 0x00000ABC;
constexpr uint32_t kBackpack = 0x40000300;
constexpr int kWide = datakit::kMenubarWideButtonWidth;
constexpr int kNarrow = datakit::kMenubarNarrowButtonWidth;

class MenubarTest : public gump_test::ControlFixture {
protected:
    MenubarTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddLoginArt(gumps);
            datakit::AddRadarArt(gumps);
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetWorldStoreForTest();
        InstallClientWiring();
        ResetSessionForTest();
        GetSession().playerSerial = kPlayer;
        CPlayerMobile* player = CreatePlayerMobile();
        backpack_ = new CContainerItem(kBackpack, 0x0E75, 0, true);
        backpack_->AttachToLayer(player, 21);
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetInGameFlag(true);
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        worldkit::DestroyAllWorldObjects();
        SetGameMessageSink(nullptr);
        SetSkillGumpPending(false);
        ResetDesktopLayoutForTest();
        ResetSessionForTest();
        ControlFixture::TearDown();
    }
    static void Redraw() { RedrawGumps({ 0, 0, 640, 480 }, 1); }
    // The middle of button n (1 the radar ... 8 the context help) of a bar at the top left.
    static int ButtonX(int n)
    {
        const int widths[] = { kWide, kNarrow, kNarrow, kNarrow, kWide, kWide, kWide, kWide };
        int x = 30;
        for (int i = 0; i < n - 1; ++i)
            x += widths[i];
        return x + widths[n - 1] / 2;
    }
    void PressButton(int n) { Click(ButtonX(n), 12); }
    std::vector<uint8_t> TakeIds()
    {
        std::vector<uint8_t> ids;
        for (const Bytes& m : sent_)
            ids.push_back(m[0]);
        sent_.clear();
        return ids;
    }

    CContainerItem* backpack_ = nullptr;
    std::vector<Bytes> sent_;
};

TEST_F(MenubarTest, TheRedrawMakesTheBarShowsItOnlyInTheGameAndDisableMenubarRemovesIt)
{
    SetInGameFlag(false);
    Redraw();
    CMenubarGump* bar = GetMenubarGump();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->visible);
    EXPECT_EQ(std::make_pair(bar->GetX(), bar->GetY()), std::make_pair(0, 0));
    SetInGameFlag(true);
    // Another window opened later still lies under the bar after the next redraw.
    CreateGumpByArtId(7);
    Redraw();
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(TopLevelGumpList(), bar);
    GetOptions().disableMenubar = true;
    Redraw();
    EXPECT_EQ(GetMenubarGump(), nullptr);
    GetOptions().disableMenubar = false;
    Redraw();
    EXPECT_NE(GetMenubarGump(), nullptr);
}

TEST_F(MenubarTest, TheButtonsOpenTheirWindowsOrAskTheServer)
{
    Redraw();
    ASSERT_NE(GetMenubarGump(), nullptr);
    PressButton(1);
    EXPECT_NE(GetRadarGump(), nullptr);
    Redraw();
    PressButton(2);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (Bytes { 0x06, 0x80, 0x00, 0x0A, 0xBC }));
    sent_.clear();
    PressButton(3);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (Bytes { 0x06, 0x40, 0x00, 0x03, 0x00 }));
    sent_.clear();
    PressButton(4);
    bool journal = false;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        journal = journal || g->IsJournalGump();
    EXPECT_TRUE(journal);
    Redraw();
    // The skills: a status request of type 5, and the answer opens the window.
    PressButton(5);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][0], 0x34);
    EXPECT_EQ(sent_[0][5], 5);
    EXPECT_TRUE(IsSkillGumpPending());
    sent_.clear();
    // The chat, with no conversation open: 0xB5 of 64 bytes with the (empty) chat name.
    PressButton(6);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], []() {
        Bytes chat(64, 0);
        chat[0] = 0xB5;
        return chat;
    }());
    sent_.clear();
    PressButton(7);
    EXPECT_EQ(TakeIds(), (std::vector<uint8_t> { 0x9B }));
    // The context help opens with the current page, and the next press brings it forward.
    PressButton(8);
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    // The button's page is shown in the help window's link colour.
    ASSERT_NE(help->PageView()->Document(), nullptr);
    EXPECT_EQ(help->PageView()->Document()->linkColour, CContextHelpGump::kHelpLinkColour);
    Redraw();
    PressButton(8);
    EXPECT_EQ(GetContextHelpGump(), help);
    // Without a backpack the backpack button does nothing.
    delete backpack_;
    Redraw();
    PressButton(3);
    EXPECT_TRUE(sent_.empty());
}

// The open chat request (0xB5, 64 bytes) under a name.
Bytes OpenChatRequest(std::u16string_view name)
{
    Bytes chat(64, 0);
    chat[0] = 0xB5;
    for (size_t i = 0; i < name.size(); ++i) {
        chat[2 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
        chat[3 + 2 * i] = static_cast<uint8_t>(name[i]);
    }
    return chat;
}

TEST_F(MenubarTest, TheChatButtonBringsTheChatForwardOrAsksForItUnderThePlayersChatName)
{
    Redraw();
    // The server opens the chat under the player's chat name: the button brings it forward.
    GetMessageHandler(0xB2)(fakeshard::Delivered(fakeshard::DemoChat::Command(1005, u"Tessa")));
    CChatConversationGump* chat = GetChatConversation();
    ASSERT_NE(chat, nullptr);
    Redraw();
    PressButton(6);
    EXPECT_TRUE(sent_.empty());
    // Closed, the chat is asked for again under that name.
    delete chat;
    Redraw();
    PressButton(6);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], OpenChatRequest(u"Tessa"));
    ForgetPlayerChatName();
}

TEST_F(MenubarTest, CollapsedOnlyTheStubAndItsToggleTakeTheMouse)
{
    Redraw();
    CMenubarGump* bar = GetMenubarGump();
    Click(10, 10); // the toggle
    EXPECT_FALSE(bar->IsExpanded());
    EXPECT_EQ(bar->width, kMenubarStubWidth);
    EXPECT_FALSE(bar->ContainsPoint(ButtonX(3), 12));
    PressButton(3);
    EXPECT_TRUE(sent_.empty());
    Click(10, 10);
    EXPECT_TRUE(bar->IsExpanded());
    PressButton(3);
    EXPECT_EQ(TakeIds(), (std::vector<uint8_t> { 0x06 }));
}

TEST_F(MenubarTest, DraggedAndClosedItComesBackAtTheTopLeftExpanded)
{
    Redraw();
    Drag(GetMenubarGump(), kMenubarWidth - 10, 12, 40, 100);
    EXPECT_EQ(std::make_pair(GetMenubarGump()->GetX(), GetMenubarGump()->GetY()), std::make_pair(40, 100));
    Click(52, 110); // collapse
    EXPECT_FALSE(GetMenubarGump()->IsExpanded());
    HandleRightButtonDown(45, 110);
    HandleRightButtonUp(45, 110);
    EXPECT_EQ(GetMenubarGump(), nullptr);
    Redraw();
    ASSERT_NE(GetMenubarGump(), nullptr);
    EXPECT_EQ(std::make_pair(GetMenubarGump()->GetX(), GetMenubarGump()->GetY()), std::make_pair(0, 0));
    EXPECT_TRUE(GetMenubarGump()->IsExpanded());
}

TEST_F(MenubarTest, TheDesktopKeepsThePlaceAndDisableMenubarWinsAtTheNextRedraw)
{
    Redraw();
    GetMenubarGump()->MoveTo(20, 200, false);
    const std::string text = BuildDesktopImage();
    const Bytes image(text.begin(), text.end());
    const Bytes record { kDesktopMenuBar, 20, 0, 0, 0, 200, 0, 0, 0, 0 };
    EXPECT_NE(std::search(image.begin(), image.end(), record.begin(), record.end()), image.end());

    delete GetMenubarGump();
    GetOptions().disableMenubar = true;
    Bytes file { 0xBC, 0x0A, 0, 0 };
    file.insert(file.end(), record.begin(), record.end());
    ReadDesktopRecords(file, false);
    ASSERT_NE(GetMenubarGump(), nullptr);
    EXPECT_EQ(std::make_pair(GetMenubarGump()->GetX(), GetMenubarGump()->GetY()), std::make_pair(20, 200));
    Redraw();
    EXPECT_EQ(GetMenubarGump(), nullptr);
}

} // namespace
