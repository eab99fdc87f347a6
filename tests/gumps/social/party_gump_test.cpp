// The party windows: the manifest's buttons by the leader flag, its commands with their messages
// and system lines, the loot permission, and the party chat window.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "comms/speech_entry_line.h"
#include "comms/system_messages.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/gump_redraw.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "gump/toggle_control.h"
#include "gumps/social/party_gump.h"
#include "platform/pointer_timer.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/edge_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/social_art.h"
#include "testkit/imagekit/golden.h"
#include "tests/gumps/character/world_scene_fixture.h"
#include "world/party.h"
#include "world/world_objects.h"

namespace {

using world_scene::Message;

void WritePartyArt(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddLoginArt(gumps);
    datakit::AddGameAreaEdgeArt(gumps);
    datakit::AddPartyArt(gumps);
    datakit::AddChatArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

constexpr uint32_t kOther = 0x2000;

class PartyGumpTest : public world_scene::WorldSceneFixture {
protected:
    PartyGumpTest()
        : WorldSceneFixture(WritePartyArt)
    {
    }
    void SetUp() override
    {
        // Windows an earlier test left open are closed, not forgotten by the gump system's start.
        GumpSystemShutdown();
        WorldSceneFixture::SetUp();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        GetPartyMembers() = CPartyMembers {};
        GetSession().playerSerial = scene_.Player()->GetSerial();
        CreateSpeechEntryLine();
        SetSystemMessageSink([this](int hue, int font, const std::string& text) {
            lines_.push_back(text + " (" + std::to_string(hue) + ", " + std::to_string(font) + ")");
        });
    }
    void TearDown() override
    {
        SetSystemMessageSink(nullptr);
        CloseAllGumpsExceptView();
        DestroySpeechEntryLine();
        GetPartyMembers() = CPartyMembers {};
        GetTargetModeState() = {};
        FreeAsciiFonts();
        WorldSceneFixture::TearDown();
    }
    // The player and one other, the other leading.
    void JoinParty()
    {
        CPartyMembers& party = GetPartyMembers();
        party.members[0].serial = kOther;
        std::snprintf(party.members[0].name.data(), 32, "Wanderer");
        party.members[1].serial = scene_.Player()->GetSerial();
        party.leader = 0;
        RefreshPartyGump(false);
    }
    // The party sub-commands sent: the command byte and the rest.
    std::vector<Message> PartySent()
    {
        std::vector<Message> out;
        for (const Message& m : sent_)
            if (m.size() >= 6 && m[0] == 0xBF && m[4] == 6)
                out.emplace_back(m.begin() + 5, m.end());
        sent_.clear();
        return out;
    }
    static std::u16string SpeechLine() { return GetSpeechEntryLine()->GetText(); }
    // A rectangle of the screen after the gumps are drawn over a plain world by the real redraw.
    static imagekit::Image16 Screen(const GumpRect& rect)
    {
        RecreateBackBufferDC();
        const BackBufferState& buffer = BackBuffer();
        std::vector<uint16_t> world(static_cast<size_t>(buffer.width) * buffer.height, Rgb555(3, 9, 4));
        CopyScreenRectIn({ 0, 0, buffer.width, buffer.height }, world.data(), buffer.width);
        // The menu bar stands over every window in the world; the picture shows the window alone.
        const bool menubarOff = std::exchange(GetOptions().disableMenubar, true);
        RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
        GetOptions().disableMenubar = menubarOff;
        imagekit::Image16 picture(rect.right - rect.left, rect.bottom - rect.top);
        CopyScreenRectOut(rect, picture.pixels.data(), picture.width);
        return picture;
    }

    std::vector<std::string> lines_;
};

TEST_F(PartyGumpTest, BeforeAnyPartyTheManifestIsTheLeaders)
{
    ShowPartyGump();
    CPartyGump* manifest = GetPartyGump();
    ASSERT_NE(manifest, nullptr);
    EXPECT_TRUE(manifest->IsPartyGump());
    for (int slot = 0; slot < CPartyGump::kSlots; ++slot)
        EXPECT_NE(manifest->KickButton(slot), nullptr) << slot;
    EXPECT_NE(manifest->InviteButton(), nullptr);
    // A second call brings the same one forward.
    ShowPartyGump();
    EXPECT_EQ(GetPartyGump(), manifest);

    // As a member: no kick or invite buttons; a right click closes it.
    JoinParty();
    EXPECT_EQ(manifest->KickButton(0), nullptr);
    EXPECT_EQ(manifest->InviteButton(), nullptr);
    manifest->OnRightButtonUp(10, 10);
    EXPECT_EQ(GetPartyGump(), nullptr);
}

TEST_F(PartyGumpTest, TheManifestOpensCentredByItsOwnSize)
{
    ShowPartyGump();
    const CPartyGump* manifest = GetPartyGump();
    ASSERT_NE(manifest, nullptr);
    ASSERT_NE(manifest->width, 450);
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    EXPECT_EQ(manifest->x, (screenWidth - manifest->width) / 2);
    EXPECT_EQ(manifest->y, (screenHeight - manifest->height) / 2);
}

TEST_F(PartyGumpTest, TheManifestOfAMemberListsTheParty)
{
    JoinParty();
    std::snprintf(GetPartyMembers().members[1].name.data(), 32, "Aldric");
    ShowPartyGump();
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/party_manifest", Screen(GetPartyGump()->ScreenRect())));
}

TEST_F(PartyGumpTest, TheCommandsSayWhatTheyCannotDo)
{
    ShowPartyGump();
    CPartyGump* manifest = GetPartyGump();
    const std::string noOne = "There is no one in that party slot. (0, 3)";

    // Outside a party: empty slots, and no party to message or leave.
    manifest->OnCommand(10);
    manifest->OnCommand(20);
    manifest->OnCommand(60);
    manifest->OnCommand(70);
    EXPECT_EQ(lines_,
        (std::vector<std::string> {
            noOne, noOne, "You are not in a party. (0, 3)", "You are not in a party. (0, 3)" }));
    EXPECT_TRUE(SpeechLine().empty());
    EXPECT_TRUE(PartySent().empty());

    // Inviting asks for a target, unless one is up already.
    GetTargetModeState().active = true;
    manifest->OnCommand(50);
    EXPECT_TRUE(PartySent().empty());
    GetTargetModeState().active = false;
    manifest->OnCommand(50);
    EXPECT_EQ(PartySent(), std::vector<Message> { Message({ 1, 0, 0, 0, 0 }) });

    // In a party led by another: a tell starts the party line, a kick is refused.
    JoinParty();
    lines_.clear();
    manifest->OnCommand(11);
    EXPECT_EQ(SpeechLine(), u"t2");
    EXPECT_EQ(GetSpeechEntryLine()->GetMode(), kSpeechParty);
    manifest->OnCommand(20);
    EXPECT_EQ(
        lines_, std::vector<std::string> { "You are not the party leader. You shouldn't have this button. (0, 3)" });
    EXPECT_TRUE(PartySent().empty());
    manifest->OnCommand(60);
    EXPECT_EQ(SpeechLine(), u" ");
    manifest->OnCommand(70);
    const uint32_t me = scene_.Player()->GetSerial();
    EXPECT_EQ(PartySent(),
        std::vector<Message> { Message({ 2, uint8_t(me >> 24), uint8_t(me >> 16), uint8_t(me >> 8), uint8_t(me) }) });

    // The leader's kick names the member and empties the slot.
    GetPartyMembers().leader = 1;
    manifest->OnCommand(20);
    EXPECT_EQ(PartySent(), std::vector<Message> { Message({ 2, 0, 0, 0x20, 0 }) });
    EXPECT_EQ(GetPartyMembers().members[0].serial, 0u);

    manifest->OnCommand(99);
    EXPECT_EQ(GetPartyGump(), nullptr);
}

TEST_F(PartyGumpTest, TheLootChoiceIsSentOnlyFromInsideAParty)
{
    ShowPartyGump();
    CPartyGump* manifest = GetPartyGump();
    CToggleControl* loot = manifest->LootBox();
    ASSERT_FALSE(loot->IsOn());
    loot->SetOn(true);
    manifest->Render();
    EXPECT_EQ(GetPartyMembers().canLoot, 1);
    EXPECT_TRUE(PartySent().empty());
    JoinParty();
    loot->SetOn(false);
    manifest->Render();
    EXPECT_EQ(GetPartyMembers().canLoot, 0);
    EXPECT_EQ(PartySent(), std::vector<Message> { Message({ 6, 0 }) });
    manifest->Render();
    EXPECT_TRUE(PartySent().empty());
}

TEST_F(PartyGumpTest, ThePartyChatOpensForMembersAndKeepsItsLastLines)
{
    ShowPartyChat();
    EXPECT_EQ(GetPartyChatGump(), nullptr);
    EXPECT_TRUE(lines_.empty());
    JoinParty();
    ShowPartyChat();
    CPartyChatGump* chat = GetPartyChatGump();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->x, 1);
    EXPECT_EQ(chat->width, 200);
    EXPECT_EQ(chat->Lines()->Lines().front().text, u"Party Chat");
    for (int i = 0; i < 130; ++i)
        AppendPartyChatLine(u"[Wanderer]: " + std::u16string(1, char16_t(u'0' + i % 10)));
    EXPECT_EQ(chat->Lines()->LineCount(), CPartyChatGump::kMostLines);
    EXPECT_EQ(chat->Lines()->Lines().back().text, u"[Wanderer]: 9");
    // It stays open after the party ends, and a second call finds it.
    GetPartyMembers() = CPartyMembers {};
    ShowPartyChat();
    EXPECT_EQ(GetPartyChatGump(), chat);
    chat->Resize(10, 10, 0);
    EXPECT_EQ(chat->width, 93);
    EXPECT_EQ(chat->height, 98);

    // Its corner grip: an outline up to the screen's edges, handed over at the next release.
    CButtonGump* grip = nullptr;
    for (CGump* child = chat->firstChild; child; child = child->next)
        if (child->IsButtonGump()
            && static_cast<CButtonGump*>(child)->callback == GumpAction(&CPartyChatGump::BeginChatWindowResize))
            grip = static_cast<CButtonGump*>(child);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->mode, CButtonGump::kPush);
    EXPECT_EQ(grip->artId, 2703);
    int gx = grip->width - 1, gy = grip->height - 1;
    grip->LocalToScreen(gx, gy);
    HandleLeftButtonDown(gx, gy);
    HandleLeftButtonUp(gx, gy);
    CGump* outline = GetMouseCapture();
    ASSERT_NE(outline, nullptr);
    ASSERT_STREQ(outline->GetDebugName(), "resize gump");
    platform::SetPointerPosition(5000, 5000);
    UpdateMouseHover();
    HandleLeftButtonDown(0, 0);
    HandleLeftButtonUp(0, 0);
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    EXPECT_NEAR(chat->width, screenWidth - chat->x, 1);
    EXPECT_EQ(chat->height, screenHeight - chat->y);
}

} // namespace
