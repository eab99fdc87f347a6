/*
 * Exercises the commands a player's session runs: war mode, targeting, text commands, typed keys,
 * paths, clearing the view, world resets and the login screen. Tests call the command functions
 * and then compare the messages collected in sent_ with exact bytes, or look at the gumps, cursor
 * and world objects the call should have changed. Much of that state is global (highlighted
 * object, target callback, keyboard focus, back buffer, session), so the fixture builds a player
 * and a speech line for each test and takes them down again. Several tests depend on the order of
 * calls, such as a request followed by the server's answer, or repeated Escape presses that each
 * undo one thing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "data/map.h"
#include "data/season.h"
#include "gump/button_gump.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "app/session_commands.h"
#include "gump/input_control.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "housing/house_customization_gump.h"
#include "housing/house_designer.h"
#include "net/login_confirm_messages.h"
#include "net/message_table.h"
#include "render/ascii_fonts.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "session_test_support.h"
#include "testkit/datakit/font_writer.h"
#include "world/target_lists.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/multi_target_preview.h"
#include "world/world_store.h"

namespace {

using session_test::SessionFixture;

// A gump that remembers the keys it was given.
class KeyGump final : public CGump {
public:
    // The key is recorded and not passed to the base class, so nothing else reacts to it.
    void OnKey(int code) override { keys.push_back(code); }
    std::vector<int> keys;
};

class SessionCommandsTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The serial is set before the player is created; tests use the same 0x55 for the player's
        // own status gump.
        GetSession().playerSerial = 0x55;
        player_ = CreatePlayerMobile();
        CreateSpeechEntryLine();
        SetCursorKind(kCursorNormal);
        CMultiTargetPreview::SetForTest(false, false);
    }
    void TearDown() override
    {
        // The list head is read again each time round, so the loop relies on a deleted gump taking
        // itself out of the list. Gumps go before the player because some were built with a
        // pointer to it.
        while (CGump* g = TopLevelGumpList())
            delete g;
        // The player is asked for again instead of using player_, which would dangle if a test had
        // destroyed it.
        if (CPlayerMobile* player = GetPlayer())
            player->Destroy();
        RemoveMultiPreviewItems();
        DestroySpeechEntryLine();
        // Tests highlight mobiles on their own stack, so the pointer must not outlive the test.
        HighlightedObject() = nullptr;
        SessionFixture::TearDown();
    }

    // Not owned here; it is destroyed through GetPlayer() in TearDown.
    CPlayerMobile* player_ = nullptr;
};

TEST_F(SessionCommandsTest, WarModeToggleRequestsAndTheServerAnswerApplies)
{
    auto* status = new CStatusGump(player_, 0x55, true);
    status->AddToParent(nullptr, 0);
    // A bar for another serial, which must keep its art when the player's war mode changes.
    auto* otherStatus = new CStatusGump(nullptr, 0x66, true);
    otherStatus->AddToParent(nullptr, 0);
    auto* paperdoll = new CPaperdollGump(0, 0, nullptr, player_, "", false);
    paperdoll->AddToParent(nullptr, 0);
    CMobile highlighted(0x77, 400, 0);
    highlighted.PlaceInGrid();
    highlighted.m_bounds = { 100, 200, 144, 260 };
    HighlightedObject() = &highlighted;
    player_->PlaceInGrid();
    // Placing the objects may mark rectangles of its own, so the count starts from zero just
    // before the toggle.
    ResetDirtyRectState();

    // -1 means toggle: from peace this asks for war, so byte 1 of the message is 1. The request
    // then stays pending until the server answers.
    SetWarMode(-1);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t> { 0x72, 1, 0, 0, 4 }));
    EXPECT_EQ(GetPendingWarModeRequest(), 1);
    EXPECT_EQ(HighlightedObject(), nullptr);
    // The highlighted object's own rectangle is redrawn.
    EXPECT_EQ(GetDirtyRectState().invalidateCount, 1u);
    // m_bounds is in world coordinates, while dirty rectangles are relative to the view, so the
    // scroll offset is subtracted.
    const WorldRect expected { 100 - GetWorldDrawGrid().scrollX, 200 - GetWorldDrawGrid().scrollY,
        144 - GetWorldDrawGrid().scrollX, 260 - GetWorldDrawGrid().scrollY };
    EXPECT_EQ(GetDirtyRectState().lastRect.left, expected.left);
    EXPECT_EQ(GetDirtyRectState().lastRect.bottom, expected.bottom);

    ApplyWarMode(1);
    EXPECT_EQ(GetPendingWarModeRequest(), -1);
    EXPECT_EQ(player_->m_warMode, 1);
    EXPECT_NE(player_->m_placed, 0);
    // The player's bar shows its war-mode art now.
    EXPECT_EQ(status->compactArt, kWarBarArt);
    EXPECT_EQ(otherStatus->compactArt, kOtherBarArt);
    ASSERT_NE(paperdoll->warButton, nullptr);
    EXPECT_EQ((std::vector<int> {
                  paperdoll->warButton->artId, paperdoll->warButton->pressedArt, paperdoll->warButton->hoverArt }),
        (std::vector<int> { 2024, 2025, 2026 }));

    // The server's own change (no request waiting) applies too; a toggle from war asks for peace.
    GetSession().warModeBytes[1] = 50;
    SetWarMode(-1);
    // The 50 put into warModeBytes[1] comes back as byte 3 of the request.
    EXPECT_EQ(sent_.back(), (std::vector<uint8_t> { 0x72, 0, 0, 50, 4 }));
    ApplyWarMode(1); // not what was asked: the request still waits
    // The pending value is the mode asked for, so 0 means peace is awaited and -1 means nothing
    // is. An answer of 1 does not match and leaves it at 0.
    EXPECT_EQ(GetPendingWarModeRequest(), 0);
    ApplyWarMode(0);
    EXPECT_EQ(GetPendingWarModeRequest(), -1);
    EXPECT_EQ(paperdoll->warButton->artId, 2021);
}

TEST_F(SessionCommandsTest, AHighlightedObjectDeletedMeanwhileIsOnlyForgotten)
{
    auto* mobile = new CMobile(0x78, 400, 0);
    HighlightedObject() = mobile;
    mobile->Destroy();
    // Reset after Destroy, so that any rectangle marked by the deletion itself is not counted
    // against SetWarMode.
    ResetDirtyRectState();
    SetWarMode(1); // under AddressSanitizer a read of the deleted mobile fails here
    EXPECT_EQ(HighlightedObject(), nullptr);
    EXPECT_EQ(GetDirtyRectState().invalidateCount, 0u);
}

TEST_F(SessionCommandsTest, ADeadPlayerSendsTheDeathChoiceFirst)
{
    // With graphic 402 the player counts as dead, so the 0x2C message has to leave before the war
    // mode request.
    player_->SetGraphic(402);
    SetWarMode(0);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t> { 0x2C, 0 }));
    EXPECT_EQ(sent_[1][0], 0x72);
}

TEST_F(SessionCommandsTest, CommandTargetMessages)
{
    CStaticItem ground;
    ground.m_x = 10;
    ground.m_y = 20;
    ground.m_z = -5;
    // The serial has its top bit set on purpose: commands print it as a signed number, so
    // 0x80000001 appears as -2147483647.
    CMobile mobile(0x80000001, 400, 0);
    struct Case {
        const char* name;
        int type;
        int number;
        CWorldObject* target;
        int expectedType; // -1: nothing sent
        const char* expectedText;
    };
    // A number of 0 sends the name as text type 39; any other number replaces the name and goes as
    // type 47. Type 1 adds the target's x, y and z, type 2 adds a mobile's serial, and type 0
    // needs no target.
    const Case cases[] = {
        { "where", 0, 5, nullptr, 47, "5" }, { "where", 0, 0, nullptr, 39, "where" },
        { "go", 1, 0, &ground, 39, "go 10 20 -5" }, { "go", 1, 7, &ground, 47, "7 10 20 -5" },
        { "go", 1, 0, nullptr, -1, "" }, // cancelled
        { "kill", 2, 0, &mobile, 39, "kill -2147483647" }, { "kill", 2, 3, &mobile, 47, "3 -2147483647" },
        { "kill", 2, 0, &ground, -1, "" }, // not a mobile
    };
    // The target cursor shows in the game only.
    SetInGameFlag(true);
    for (const Case& c : cases) {
        sent_.clear();
        StartCommandTarget(c.name, c.type, c.number);
        // Type 0 sends at once and never shows the target cursor. The other types wait for the
        // callback, where a null target means the player cancelled.
        if (c.type != 0) {
            EXPECT_TRUE(GetTargetModeState().active) << c.name;
            EXPECT_EQ(GetCursorKind(), kCursorTarget);
            ASSERT_EQ(TargetCallback(), &CommandTargetCallback);
            TargetCallback()(c.target);
        }
        // Target mode must be over in every case, including those where nothing is sent; a
        // callback left behind would take the next click.
        EXPECT_EQ(TargetCallback(), nullptr);
        EXPECT_FALSE(GetTargetModeState().active);
        EXPECT_EQ(GetCursorKind(), kCursorNormal);
        if (c.expectedType < 0) {
            EXPECT_TRUE(sent_.empty()) << c.name << " " << c.type;
            continue;
        }
        ASSERT_EQ(sent_.size(), 1u) << c.name;
        EXPECT_EQ(TextCommand(sent_[0]), std::make_pair(c.expectedType, std::string(c.expectedText)));
    }
    sent_.clear();
    StartCommandTarget("x", 3, 0); // other types do nothing
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(TargetCallback(), nullptr);
    SetInGameFlag(false);
}

TEST_F(SessionCommandsTest, TextCommandsAreBoundedAndEndAtTheTerminator)
{
    // The explicit length keeps the zero byte inside the string. The message must stop there:
    // three head bytes, the type, "abc" and a terminator make 8 bytes.
    SendTextCommand(39, std::string("abc\0def", 7));
    ASSERT_EQ(sent_.size(), 1u);
    // The length word is in host order until the connection sends the message.
    EXPECT_EQ(GetMessageLength(sent_[0]), 8u);
    EXPECT_EQ(
        std::vector<uint8_t>(sent_[0].begin() + 3, sent_[0].end()), (std::vector<uint8_t> { 39, 'a', 'b', 'c', 0 }));
    // The length field has 16 bits, so a message can be 65535 bytes at most; longer text is cut
    // instead of letting the length wrap.
    SendTextCommand(39, std::string(70000, 'x'));
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].size(), 0xFFFFu);
}

TEST_F(SessionCommandsTest, EscapeOrder)
{
    // Four things are set up that Escape could act on. Each press may handle just one of them, in
    // the order prompt, target mode, focused gump, selected target.
    auto* focus = new KeyGump;
    focus->AddToParent(nullptr, 0);
    CMobile target(9, 400, 0);
    // Everything at once: only the prompt is answered (cancelled, type 0).
    GetSpeechPromptState() = { true, false, 0x11223344, 7 };
    EnterTargetMode();
    SetKeyboardFocus(focus);
    SetSelectedTarget(&target);
    HandleTypedCharacter(27);
    ASSERT_EQ(sent_.size(), 1u);
    // Read from byte 3, past the head: the prompt's two numbers, high byte first, then a four-byte
    // type of 0 and an empty text's terminator.
    EXPECT_EQ(std::vector<uint8_t>(sent_[0].begin() + 3, sent_[0].end()),
        (std::vector<uint8_t> { 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 7, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(GetSpeechEntryLine()->IsWaitingForPrompt());
    // The prompt used up the key, so target mode must still be on.
    EXPECT_TRUE(GetTargetModeState().active);

    // Then target mode is cancelled with the server's cursor id and flags.
    GetTargetModeState().cursorId = 0x01020304;
    GetTargetModeState().flags = 3;
    HandleTypedCharacter(27);
    ASSERT_EQ(sent_.size(), 2u);
    // The cursor id sits in bytes 2 to 5, high byte first, and the flags in byte 6. The four 0xFF
    // bytes replace the position, as no place was chosen.
    EXPECT_EQ(
        sent_[1], (std::vector<uint8_t> { 0x6C, 0, 1, 2, 3, 4, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
    EXPECT_FALSE(GetTargetModeState().active);
    EXPECT_EQ(GetTargetModeState().flags, 0);
    EXPECT_EQ(GetCursorKind(), kCursorNormal);
    // The focused gump has had the focus since the start and must not have seen either of the
    // first two presses.
    EXPECT_TRUE(focus->keys.empty());

    // Then the focused gump gets it.
    HandleTypedCharacter(27);
    EXPECT_EQ(focus->keys, std::vector<int> { 27 });
    EXPECT_EQ(GetSelectedTargetSerial(), 9u);

    // With nothing else, the selected target is cleared.
    ReleaseKeyboardFocus();
    HandleTypedCharacter(27);
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);
    // Clearing the selected target is local, so the count is still the two messages from before.
    EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(SessionCommandsTest, EscapeAlsoPutsTheHouseDesignerToolDown)
{
    auto* designer = new CHouseCustomizationGump(50, 50);
    CHouseDesigner::SetMode(1);
    HandleTypedCharacter(27);
    // Escape puts the tool into mode 6 and drops the selected item, but the designer stays open.
    // Mode -1 comes when the gump is deleted.
    EXPECT_EQ(CHouseDesigner::GetMode(), 6);
    EXPECT_EQ(CHouseDesigner::State().selectedItem, -1);
    delete designer;
    EXPECT_EQ(CHouseDesigner::GetMode(), -1);
}

TEST_F(SessionCommandsTest, TabAndOtherCharactersGoToTheFocusOrTheSpeechLine)
{
    // The speech line takes characters in the world, and only those its font can show.
    SetInWorldFlag(true);
    // Needed before typing: without a loaded font the speech line would have no glyph to accept
    // 'a' with.
    LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
    HandleTypedCharacter(9); // nothing has the focus: dropped
    HandleTypedCharacter('a');
    EXPECT_EQ(GetSpeechEntryLine()->GetText(), u"a");
    auto* focus = new KeyGump;
    focus->AddToParent(nullptr, 0);
    SetKeyboardFocus(focus);
    HandleTypedCharacter(9);
    HandleTypedCharacter('b');
    EXPECT_EQ(focus->keys, (std::vector<int> { 9, 'b' }));
    // A focused gump takes the character for itself; 'b' must not reach the speech line as well.
    EXPECT_EQ(GetSpeechEntryLine()->GetText(), u"a");
    // Deleting the gump has to release the focus too, or the next key would go to freed memory.
    delete focus;
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    SetInWorldFlag(false);
    FreeAsciiFonts();
}

TEST_F(SessionCommandsTest, LeavingTargetModeKeepsAnInactivePreview)
{
    const WorldLists& lists = GetWorldLists();
    // The pointers are not kept: the items put themselves into the world lists and are found there
    // through previewHead.
    new CMultiPreviewItem(0x20, 3, 4, 0, true);
    new CMultiPreviewItem(0x21, 3, 5, 0, true);
    // The first flag makes the preview exist, the second makes it active. Leaving target mode
    // removes the preview and its items when both are set.
    CMultiTargetPreview::SetForTest(true, false);
    EnterTargetMode();
    LeaveTargetMode();
    EXPECT_TRUE(CMultiTargetPreview::Exists());
    EXPECT_NE(lists.previewHead, nullptr);
    CMultiTargetPreview::SetForTest(true, true);
    LeaveTargetMode();
    EXPECT_FALSE(CMultiTargetPreview::Exists());
    EXPECT_EQ(lists.previewHead, nullptr);
}

TEST_F(SessionCommandsTest, InstallAndClientDataPaths)
{
    EXPECT_EQ(JoinFolderAndName("/games/vh", "map0.mul", "./"), "/games/vh/map0.mul");
    // A slash is added just when the folder does not end in one, and the third argument stands in
    // for an empty folder.
    EXPECT_EQ(JoinFolderAndName("/games/vh/", "map0.mul", "./"), "/games/vh/map0.mul");
    EXPECT_EQ(JoinFolderAndName("", "map0.mul", "./"), "./map0.mul");
    EXPECT_EQ(MakeInstallPath("x.mul"), install_.string() + "/x.mul");
    EXPECT_EQ(MakeClientDataPathIn("/cd/client/", "music/a.mid"), "/cd/client/music/a.mid");
    // No client data folder: not found, and the client goes on.
    EXPECT_EQ(MakeClientDataPathIn("", "music/a.mid"), "");
    EXPECT_FALSE(MakeClientDataPath("music/a.mid").empty());
}

TEST_F(SessionCommandsTest, ClearGameAreaClearsTheGameAreaWhereverTheRingStarts)
{
    BackBufferState& buffer = BackBuffer();
    // Buffer and view are global and get resized below, so their values are saved here and put
    // back at the end.
    const int savedWidth = buffer.width, savedHeight = buffer.height;
    const std::vector<uint16_t> savedPixels = buffer.pixels;
    ViewDrawStateValues& view = ViewDrawState();
    const ViewDrawStateValues saved = view;
    struct Case {
        int gameWidth, gameHeight, clientWidth, clientHeight, scrollX, scrollY;
        size_t kept; // a ring index outside the game area, or npos
    };
    const Case cases[] = {
        // The 640 x 480 game area in a larger client area, its ring start near the end: its rows wrap
        // to the buffer's start; the pixel just before the start is not the game area's.
        { 640, 480, 800, 600, 700, 500, 500 * 800 + 699 },
        // GamePlayWindowSize 800x600 fills the whole buffer, right and bottom bands included.
        { 800, 600, 800, 600, 0, 0, std::string::npos },
        { 800, 600, 800, 600, 13, 7, std::string::npos },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gameWidth) + " at " + std::to_string(c.scrollX));
        SetGameWindowSize(c.gameWidth, c.gameHeight);
        buffer.width = c.clientWidth;
        buffer.height = c.clientHeight;
        // Everything starts as 0xFFFF, so each zero found later was written by the clear.
        buffer.pixels.assign(size_t(c.clientWidth) * c.clientHeight, 0xFFFF);
        view.scrollStartX = c.scrollX;
        view.scrollStartY = c.scrollY;
        ClearGameArea();
        // An exact count catches both missed pixels and pixels cleared outside the area: 640 * 480
        // gives 307200 zeros in a buffer of 480000.
        EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), 0), long(c.gameWidth) * c.gameHeight);
        EXPECT_EQ(buffer.pixels[size_t(c.scrollY) * c.clientWidth + c.scrollX], 0);
        // In the first case the ring starts at index 500 * 800 + 700 = 400700, so index 400699
        // must still hold 0xFFFF. When the area fills the buffer there is no such pixel, hence
        // npos.
        if (c.kept != std::string::npos) {
            EXPECT_EQ(buffer.pixels[c.kept], 0xFFFF);
        }
    }
    ClearBackBuffer();
    EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), 0), long(buffer.pixels.size()));
    SetGameWindowSize(640, 480);
    view = saved;
    buffer.width = savedWidth;
    buffer.height = savedHeight;
    buffer.pixels = savedPixels;
}

TEST_F(SessionCommandsTest, WorldResetsClearTheViewAndKeepThePlayer)
{
    ViewDrawStateValues& view = ViewDrawState();
    player_->PlaceAt(5, 6, 0);
    auto* item = new CStaticItem;
    item->PlaceAt(7, 8, 0);
    player_->SetPersonalLight(4);
    // From here on each value is moved off its default, so that the reset has something visible to
    // undo.
    GlobalLightLevel = 20;
    PersonalLightLevel = 5;
    view.scrollStartX = 3;
    view.dirtyRectState = 7;
    GetSession().facet = 2;
    SetCurrentFacet(2);
    SetSeason(3);
    player_->SetUpdateRange(5);
    ResetWorldAfterDisconnect();
    EXPECT_EQ(GlobalLightLevel, 0);
    EXPECT_EQ(PersonalLightLevel, 0);
    EXPECT_EQ(view.scrollStartX, 0);
    EXPECT_EQ(view.dirtyRectState, 0u);
    EXPECT_EQ(GetSession().facet, 0);
    EXPECT_EQ(GetCurrentFacet(), 0);
    EXPECT_EQ(GetSeason(), 0);
    // The player survives as the same object, while the static item is gone. It is also taken out
    // of the placed list, which is why placedHead is null although a player exists.
    EXPECT_EQ(GetPlayer(), player_);
    EXPECT_TRUE(IsLiveObject(player_));
    EXPECT_FALSE(IsLiveObject(item));
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
    EXPECT_EQ(player_->m_lightChange, 0);
    // The range set to 5 above goes back to 18.
    EXPECT_EQ(player_->GetUpdateRange(), 18);
}

TEST_F(SessionCommandsTest, LoginScreenIsCreatedOnceThenFocused)
{
    GetSession().acctId = "tester";
    ShowLoginScreen();
    CMainMenuGump* menu = GetMainMenuGump();
    ASSERT_NE(menu, nullptr);
    CAcctLoginGump* panel = menu->GetAcctLoginGump();
    ASSERT_NE(panel, nullptr);
    // With the account remembered the password field has the focus; once the focus has gone, showing
    // the screen again brings it back.
    EXPECT_EQ(KeyboardFocusGump(), static_cast<CGump*>(panel->PasswordField()));
    // Dropping the focus shows that the second call sets it again and does not just find it
    // unchanged.
    ReleaseKeyboardFocus();
    ShowLoginScreen();
    // The same pointer means that the second call reused the menu and did not build another on top
    // of it.
    EXPECT_EQ(GetMainMenuGump(), menu);
    EXPECT_EQ(KeyboardFocusGump(), static_cast<CGump*>(panel->PasswordField()));
}

// On a first start no account is remembered: the player types it first, so the focus starts there
// (typed into the password field, the account name would be stored as the password and the password
// as the account name, in vh.cfg and as a Desktop folder).
TEST_F(SessionCommandsTest, WithNoAccountRememberedTheLoginScreenFocusesTheAccountField)
{
    // An empty account name is what makes the choice here; the test before this one sets a name
    // and gets the password field.
    GetSession().acctId.clear();
    ShowLoginScreen();
    ASSERT_NE(GetAcctLoginGump(), nullptr);
    EXPECT_EQ(KeyboardFocusGump(), static_cast<CGump*>(GetAcctLoginGump()->AccountField()));
    // The selected flags must agree with the keyboard focus, so that one field alone is marked.
    EXPECT_TRUE(GetAcctLoginGump()->AccountField()->selected);
    EXPECT_FALSE(GetAcctLoginGump()->PasswordField()->selected);
}

TEST_F(SessionCommandsTest, FrameCounterRefreshesTheSpeechLine)
{
    RefreshSpeechLineForFrameCounter();
    EXPECT_EQ(GetSpeechEntryLine()->GetDisplay().text, u"");
    // The speech line is still empty; the underscore appears because of this option, once the line
    // is refreshed.
    GetOptions().frameCounter = true;
    RefreshSpeechLineForFrameCounter();
    EXPECT_EQ(GetSpeechEntryLine()->GetDisplay().text, u"_");
}

} // namespace
