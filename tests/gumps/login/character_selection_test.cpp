// The character selection as the character list opens it: its keys after the rows were clicked,
// Escape back to the login screen, and the label of the server-settings toggle.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/login_steps.h"
#include "app/server_config_sync.h"
#include "gump/gump_manager.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "render/art.h"
#include "testkit/fakeshard/wire.h"

namespace {

using namespace gump_test;

// Feeds a hand-built 0xA9 message through the real handler and then plays the user with clicks and
// typed characters. What comes of it is read from three places: the selection window behind
// LoginGumpGlobal, the main menu, and the outgoing messages that the sink collects in sent. Login
// steps, login flow and the server list tables outlive a single test, so they are reset both
// before and after each one.
class CharacterSelectionTest : public ControlFixture {
protected:
    CharacterSelectionTest() { extraArt = datakit::AddLoginArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetLoginStepsForTest();
        ResetLoginFlowForTest();
        ResetServerListTablesForTest();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        CloseAllGumpsExceptView();
        SetGameMessageSink(nullptr);
        // A list with flag 0x02 switches this on for the whole process, so it is put back for the
        // tests that follow.
        CServerConfigSync::SetUseServerFiles(false);
        ResetServerListTablesForTest();
        ResetLoginFlowForTest();
        ResetLoginStepsForTest();
        ControlFixture::TearDown();
    }

    // The character list of the demo's account (Aldric and Brenna), as the game server sends it.
    static void ReceiveCharacterList(uint32_t flags)
    {
        fakeshard::Wire list(0xA9, true);
        // Five slots are announced, so five blocks of 60 must follow: two with a name and an empty
        // second text, then three blank ones from the loop.
        list.U8(5).Text("Aldric", 30).Text("", 30).Text("Brenna", 30).Text("", 30);
        for (int i = 0; i < 3; ++i)
            list.Text("", 60);
        list.U8(0).U32(flags);
        HandleCharacterListMessage(fakeshard::Delivered(list.Var()));
    }
    // The screen point inside name row k.
    static std::pair<int, int> RowPoint(int k)
    {
        int w = 0, h = 0;
        GetGumpArtSize(2600, w, h);
        // Row 1, for example, gives y = 150 + 40 + 15 = 205; x starts from the width of art 2600.
        return { w + 180 + 140, 150 + 40 * k + 15 };
    }
    std::vector<std::vector<uint8_t>> PlayRequests() const
    {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& m : sent)
            if (!m.empty() && m[0] == 0x5D)
                found.push_back(m);
        return found;
    }

    std::vector<std::vector<uint8_t>> sent;
};

TEST_F(CharacterSelectionTest, EnterPlaysTheRowClickedLast)
{
    ReceiveCharacterList(0);
    CLoginGump* selection = LoginGumpGlobal();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->GetCharacterCount(), 2);

    const auto [x, y] = RowPoint(1);
    MovePointer(x, y);
    Click(x, y);
    EXPECT_EQ(selection->SelectedRow(), 1);
    clock_.Advance(1000); // no double click
    HandleTypedCharacter(13);

    const auto requests = PlayRequests();
    // Exactly one request shows that the click only selected the row and that Enter alone sent the
    // message.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_GE(requests[0].size(), 11u);
    // The name starts at byte 5 and "Brenna" has six letters, hence the size check for 11 bytes
    // before the slice.
    EXPECT_EQ(std::string(requests[0].begin() + 5, requests[0].begin() + 11), "Brenna");
}

TEST_F(CharacterSelectionTest, EscapeReturnsToAFreshLoginScreenAlsoAfterARowWasClicked)
{
    for (const bool clickFirst : { false, true }) {
        ReceiveCharacterList(0);
        ASSERT_NE(LoginGumpGlobal(), nullptr);
        if (clickFirst) {
            const auto [x, y] = RowPoint(0);
            MovePointer(x, y);
            Click(x, y);
            clock_.Advance(1000);
        }
        HandleTypedCharacter(27);
        EXPECT_EQ(LoginGumpGlobal(), nullptr) << clickFirst;
        EXPECT_NE(GetMainMenuGump(), nullptr) << clickFirst;
        EXPECT_TRUE(PlayRequests().empty());
        // SetUp runs once for both rounds, so the main menu that Escape opened is cleared here
        // before the second list arrives.
        CloseAllGumpsExceptView();
        ResetLoginFlowForTest();
    }
}

// Under server-kept settings (flag 0x02 of the list) the toggle stands at (200, 420) with its text
// beside it, drawn into the window's own picture.
TEST_F(CharacterSelectionTest, TheServerSettingsToggleHasItsTextBesideIt)
{
    // The window is looked up anew on each call, because a further list message may have put
    // another one in its place.
    const auto labelArea = [] {
        const GumpImage* image = LoginGumpGlobal()->GetFrame(0);
        std::vector<uint16_t> pixels;
        for (int y = 420; y < 440; ++y)
            for (int x = 230; x < 420; ++x)
                pixels.push_back(image->At(x, y));
        return pixels;
    };
    ReceiveCharacterList(0);
    const std::vector<uint16_t> plain = labelArea();
    ReceiveCharacterList(0x02);
    ASSERT_TRUE(CServerConfigSync::UsesServerFiles());
    const std::vector<uint16_t> labelled = labelArea();
    EXPECT_NE(labelled, plain);
    // A mere difference could come from any change in the picture; this also demands pixels in the
    // text's colour.
    EXPECT_NE(std::count(labelled.begin(), labelled.end(), uint16_t { 0x7BDE }), 0);
}

} // namespace
