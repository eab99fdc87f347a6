// The small server messages through the dispatcher's entries: every field against hand-made bytes,
// what each message changes (light, clock, sound, music, war mode, course map, arrow, property
// requests), the error codes over the login windows, the transfer log, and messages cut short.

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/client_wiring.h"
#include "app/file_manager.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/property_cache.h"
#include "gumps/character/course_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "net/packet_manager.h"
#include "net/server_list_messages.h"
#include "net/small_messages.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "render/dirty_rects.h"
#include "render/lighting.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// The shortened messages in the cut-short test spell these serials as raw bytes: 0, 0, 0x10, 0 is
// the player and 0x40, 0, 0, 0x50 is the map.
constexpr uint32_t kPlayerSerial = 0x1000;
constexpr uint32_t kMapSerial = 0x40000050;
constexpr int kMapGraphic = 5355;

// Gives each test a player at 100,100, a scratch folder for written files and an empty hook trace.
// The state it touches is global and outlives a test, so SetUp and TearDown both reset it. The
// error-code and transfer-log fixtures build on this one.
class SmallMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        // Player files the handlers write (the desktop save, the transfer log) stay in a scratch folder.
        char pattern[] = "/tmp/vh-small-messages-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        folder_ = mkdtemp(pattern);
        ShutdownFileManager();
        // The file manager is shut down first and started again only after the new command line is
        // in place, so that it starts with the scratch folder.
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.string() });
        InitFileManager();
        savedCurrentDir_ = GetSession().currentDir;
        // The old folder is kept in savedCurrentDir_ for TearDown. The transfer-log tests later
        // look for translog.txt in this scratch folder.
        GetSession().currentDir = folder_.string() + "/";
        InstallClientWiring();
        env_.Tile(kMapGraphic).flags = kTileFlagMap;
        // No test deletes the player. It stays in the world until TearDown calls
        // DestroyAllWorldObjects.
        player_ = new CPlayerMobile(kPlayerSerial, 400, 0);
        player_->PlaceAt(100, 100, 0);
        GlobalLightLevel = 0;
        // The redraw count starts from zero here, which lets the light test compare it with exact
        // numbers.
        ResetDirtyRectState();
        GetMusicRequestStack().m_requests.clear();
        (void)TakeHookTrace();
        ResetPropertyCacheForTest();
        // Tracing starts last, after the old trace has been thrown away, so a test reads only the
        // calls its own messages cause.
        SetHookTracing(true);
    }
    // Undoes SetUp roughly backwards: tracing stops before the clean-up can add calls to the
    // trace, and the file manager is shut down before its folder is deleted.
    void TearDown() override
    {
        SetHookTracing(false);
        ShutdownEffectSequences();
        GetMusicRequestStack().m_requests.clear();
        worldkit::DestroyAllWorldObjects();
        GlobalLightLevel = 0;
        GetSession().currentDir = savedCurrentDir_;
        ShutdownFileManager();
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The first byte of a message is its id and picks the handler, so the message must hold at
    // least one byte.
    static void Deliver(const Bytes& message) { GetMessageHandler(message[0])(Delivered(message)); }

    std::filesystem::path folder_;
    std::string savedCurrentDir_;
    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
};

// Walks the upper edge: 31 is refused and leaves both the level and the redraw count at 0, 30 is
// taken and asks for one full redraw, and a second 30 leaves the count at 1.
TEST_F(SmallMessagesTest, GlobalLightTakesLevelsUpTo30AndRedrawsOnlyOnAChange)
{
    Deliver(Wire(0x4F).U8(31).Fixed());
    EXPECT_EQ(GlobalLightLevel, 0);
    EXPECT_EQ(GetDirtyRectState().fullRedrawCount, 0u);

    Deliver(Wire(0x4F).U8(30).Fixed());
    EXPECT_EQ(GlobalLightLevel, 30);
    EXPECT_EQ(GetDirtyRectState().fullRedrawCount, 1u);

    Deliver(Wire(0x4F).U8(30).Fixed());
    EXPECT_EQ(GetDirtyRectState().fullRedrawCount, 1u);
}

TEST_F(SmallMessagesTest, PersonalLightActsForThePlayerOnly)
{
    // Two ways to miss the player: 0x23 is a mobile that exists but is someone else, and 0x7777
    // was never created. Neither may change a light value.
    auto* other = new CMobile(0x23, 400, 0);
    other->PlaceAt(101, 100, 0);
    Deliver(Wire(0x4E).U32(0x23).U8(9).Fixed());
    Deliver(Wire(0x4E).U32(0x7777).U8(9).Fixed());
    EXPECT_EQ(player_->m_lightChange, 0);
    EXPECT_EQ(other->m_lightChange, 0);

    Deliver(Wire(0x4E).U32(kPlayerSerial).U8(9).Fixed());
    EXPECT_EQ(player_->m_lightChange, 9);
}

TEST_F(SmallMessagesTest, GameTimeReplacesTheClock)
{
    // Three different values, so that fields read in the wrong order would show.
    Deliver(Wire(0x5B).U8(13).U8(45).U8(7).Fixed());
    EXPECT_EQ(GetSession().gameHour, 13);
    EXPECT_EQ(GetSession().gameMinute, 45);
    EXPECT_EQ(GetSession().gameSecondStep, 7);
}

TEST_F(SmallMessagesTest, SoundModesGoToTheBackgroundThePlacedSoundOrTheRecordedSequence)
{
    // Mode 0: only the background sound changes.
    Deliver(Wire(0x54).U8(0).U16(0x10).U16(0).U16(1).U16(2).U16(3).Fixed());
    // In these messages the mode comes first, then the sound id, a word left at 0, and x, y and z.
    // The position 1,2,3 has no effect in mode 0.
    EXPECT_EQ(GetBackgroundSounds().current.id, 0x10);
    for (const std::string& call : TakeHookTrace())
        EXPECT_EQ(call.rfind("PlaySoundAt", 0), std::string::npos) << call;

    // Another mode: played at the position; an id past 1488 plays nothing.
    Deliver(Wire(0x54).U8(1).U16(0x55).U16(0).U16(120).U16(130).U16(5).Fixed());
    // 1489 is the first id past the limit. The message is otherwise the same as the one before, so
    // the single traced call below must come from id 0x55, which the trace prints as decimal 85.
    Deliver(Wire(0x54).U8(1).U16(1489).U16(0).U16(120).U16(130).U16(5).Fixed());
    std::vector<std::string> placed;
    for (const std::string& call : TakeHookTrace())
        if (call.rfind("PlaySoundAt", 0) == 0)
            placed.push_back(call);
    EXPECT_EQ(placed, (std::vector<std::string> { "PlaySoundAt 85 120,130" }));

    // While a sequence records, the sound becomes its step {id, x, y, z}.
    Deliver(Wire(0x7B).U8(0).Fixed());
    // The 0x7B message has to come first, because it opens the recording sequence. The same sound
    // bytes that played at once above now end up as a step. The sequence is still open at the end
    // of the test, and TearDown drops it with ShutdownEffectSequences.
    Deliver(Wire(0x54).U8(1).U16(0x55).U16(0).U16(120).U16(130).U16(5).Fixed());
    ASSERT_NE(GetRecordingSequence(), nullptr);
    const std::vector<EffectStep>& steps = GetRecordingSequence()->Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].type, kStepSound);
    EXPECT_EQ(std::vector<int>({ steps[0].sound, steps[0].source.x, steps[0].source.y, steps[0].source.z }),
        (std::vector<int> { 0x55, 120, 130, 5 }));
}

// The low twelve bits are the track and the bits above them choose the kind. 0x1005 gives track 5
// as an override, while 0x0FFF has no upper bit set and goes to the normal request.
TEST_F(SmallMessagesTest, MusicValueSplitsIntoTrackAndKind)
{
    Deliver(Wire(0x6D).U16(0x1005).Fixed());
    CMusicRequestStack& stack = GetMusicRequestStack();
    ASSERT_NE(stack.Top(), nullptr);
    EXPECT_EQ(stack.Top()->kind, CMusicRequestStack::kOverride);
    EXPECT_EQ(stack.Top()->track, 5);

    // All twelve track bits set: stop (here the override goes).
    Deliver(Wire(0x6D).U16(0x1FFF).Fixed());
    EXPECT_EQ(stack.Find(CMusicRequestStack::kOverride), nullptr);
    // A stop for the normal kind differs from one for the override: the request stays on the stack
    // with track -1, where the override's request was removed.
    Deliver(Wire(0x6D).U16(0x0FFF).Fixed());
    ASSERT_NE(stack.Find(CMusicRequestStack::kNormal), nullptr);
    EXPECT_EQ(stack.Find(CMusicRequestStack::kNormal)->track, -1);
}

TEST_F(SmallMessagesTest, WarModeKeepsTheStyleBytesAndAppliesTheFlag)
{
    Deliver(Wire(0x72).U8(1).U8(0).U8(50).U8(0).Fixed());
    // This points into the live session, so the three bytes are copied into a vector and compared
    // before the next 0x72 message arrives.
    const uint8_t* bytes = GetSession().warModeBytes;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t> { 0, 50, 0 }));
    EXPECT_EQ(player_->m_warMode, 1);
    // Only the first byte, the flag, decides the war mode; the 4 among the style bytes does not
    // keep it on.
    Deliver(Wire(0x72).U8(0).U8(0).U8(0).U8(4).Fixed());
    EXPECT_EQ(player_->m_warMode, 0);
}

TEST_F(SmallMessagesTest, CourseMapOpensFromArt5021AndPlotsOnlyIntoAnOpenWindow)
{
    // The map flag that SetUp put on tile 5355 matters here: the cast is unchecked, and the
    // assertion after it confirms that the object is a map item before it is used as one.
    auto* map = static_cast<CMapItem*>(CreateServerObject(kMapSerial, kMapGraphic, 0));
    ASSERT_TRUE(map && map->IsMapItem());
    map->PlaceAt(101, 101, 0);

    // Below art 5021, or for an object that is no map, no window opens.
    Deliver(Wire(0x90).U32(kMapSerial).U16(5020).U16(0).U16(0).U16(100).U16(100).U16(200).U16(200).Fixed());
    Deliver(Wire(0x90).U32(0x40000999).U16(5021).U16(0).U16(0).U16(100).U16(100).U16(200).U16(200).Fixed());
    EXPECT_EQ(map->m_courseGump, nullptr);

    // No window: the pins stay as they are.
    const Bytes append = Wire(0x56).U32(kMapSerial).U8(1).U8(0).U16(10).U16(20).Fixed();
    Deliver(append);
    EXPECT_EQ(map->GetPinCount(), 0);

    Deliver(Wire(0x90).U32(kMapSerial).U16(5021).U16(0).U16(0).U16(100).U16(100).U16(200).U16(200).Fixed());
    ASSERT_NE(map->m_courseGump, nullptr);
    ASSERT_TRUE(map->m_courseGump->IsCourseGump());
    auto* window = static_cast<CCourseGump*>(map->m_courseGump);
    EXPECT_EQ(window->GetX(), 0);
    // The message carries 200 in its last two words, and the window comes out 44 wider than that.
    EXPECT_EQ(window->width, 244);
    // Three pins are needed so that index 2 exists for the move below. Each is stored with the
    // same offset: 10 + 24 = 34 and 20 + 31 = 51.
    Deliver(append);
    Deliver(append);
    Deliver(append);
    // Move pin 2 to the new place, offset by (24, 31).
    Deliver(Wire(0x56).U32(kMapSerial).U8(3).U8(2).U16(100).U16(100).Fixed());
    ASSERT_EQ(map->GetPinCount(), 3);
    EXPECT_EQ(map->m_pins[0].x, 34);
    EXPECT_EQ(map->m_pins[0].y, 51);
    EXPECT_EQ(map->m_pins[2].x, 124);
    EXPECT_EQ(map->m_pins[2].y, 131);
    EXPECT_FALSE(window->IsEditable());
    // Action 7 carries the editable state in the byte that holds the pin index for other actions.
    // Action 6, sent next with the same value, leaves that state alone.
    Deliver(Wire(0x56).U32(kMapSerial).U8(7).U8(1).U16(0).U16(0).Fixed());
    EXPECT_TRUE(window->IsEditable());
    Deliver(Wire(0x56).U32(kMapSerial).U8(6).U8(1).U16(0).U16(0).Fixed());
    EXPECT_TRUE(window->IsEditable());
    // Closing the window unlinks it from its map.
    delete window;
    EXPECT_EQ(map->m_courseGump, nullptr);
}

TEST_F(SmallMessagesTest, QuestArrowAndPropertyRevision)
{
    // The 1 is the show flag, and the two words after it are the x and y that appear in the trace.
    Deliver(Wire(0xBA).U8(1).U16(300).U16(400).Fixed());
    EXPECT_EQ(TakeHookTrace(), (std::vector<std::string> { "ShowPointerGump 300,400 show" }));

    // A revision asks for the list in batches; in Single Click mode an object lying in the world
    // only gets a deferred list, asked for when it is clicked.
    ResetPropertyCacheForTest();
    // Set to 0 first, so that the 1 expected after the message can only come from the handler.
    PropertyRequestForm() = 0;
    GetOptions().itemPropsModeIndex = 2;
    // No object exists under this serial, and a request is queued for it all the same.
    Deliver(Wire(0xDC).U32(0x40000001).U32(7).Fixed());
    EXPECT_EQ(PropertyRequestForm(), 1);
    EXPECT_TRUE(IsPropertyRequestPending(0x40000001));
    CDynamicItem* item = CreateServerObject(0x40000002, 3821, 0);
    GetOptions().itemPropsModeIndex = 3;
    Deliver(Wire(0xDC).U32(0x40000002).U32(7).Fixed());
    EXPECT_FALSE(IsPropertyRequestPending(0x40000002));
    EXPECT_TRUE(IsPropertyListDeferred(0x40000002));
    // A revision the cache already holds asks for nothing.
    GetOptions().itemPropsModeIndex = 2;
    ResetPropertyCacheForTest();
    StorePropertyEntry(0x40000001, 7, 1000, u"");
    Deliver(Wire(0xDC).U32(0x40000001).U32(7).Fixed());
    EXPECT_FALSE(IsPropertyRequestPending(0x40000001));
    item->Destroy();
    ResetPropertyCacheForTest();
}

TEST_F(SmallMessagesTest, FixedMessagesCutShortAreDroppedWithAnErrorLine)
{
    // Each array stops before the end of its fixed message. 0x4E, for example, has the whole
    // serial but lacks the light level, and 0x72 lacks only its last byte.
    const Bytes cut[] = {
        { 0x4F },
        { 0x4E, 0, 0, 0x10, 0 },
        { 0x54, 1, 0, 0x55, 0, 0, 0, 120 },
        { 0x5B, 1, 2 },
        { 0x6D, 0x10 },
        { 0x72, 1, 0, 50 },
        { 0x90, 0x40, 0, 0, 0x50, 0x13 },
        { 0x56, 0x40, 0, 0, 0x50, 1 },
        { 0xBA, 1, 0 },
        { 0xDC, 0x40, 0, 0, 1 },
    };
    for (const Bytes& message : cut) {
        // The bytes go to the handler as they are, without Delivered, so it sees exactly the
        // shortened length.
        GetMessageHandler(message[0])(message);
        EXPECT_NE(GetLastReportText().find("dropped"), std::string::npos) << std::hex << int(message[0]);
    }
    // A dropped message must not be applied in part: the cut 0x72 already carried the flag 1 and
    // the style byte 50, and the cut 0xDC most of a serial.
    EXPECT_EQ(GlobalLightLevel, 0);
    EXPECT_EQ(GetSession().warModeBytes[1], 0);
    EXPECT_EQ(player_->m_warMode, 0);
    EXPECT_EQ(PendingPropertyRequestCount(), 0u);
    for (const std::string& call : TakeHookTrace())
        EXPECT_EQ(call.rfind("PlaySoundAt", 0), std::string::npos) << call;
}

// ---- Error codes ----

class ErrorCodeTest : public SmallMessagesTest {
protected:
    void SetUp() override
    {
        SmallMessagesTest::SetUp();
        ResetLoginFlowForTest();
        ResetServerListTablesForTest();
        (void)TakeShownMessageBoxes();
        GetClilocTable().Clear();
        // Each text is named after the error code expected to show it, so the text in a box tells
        // which cliloc number was looked up. Code 0 has two, one for an open character list and
        // one for none.
        const Bytes cliloc = datakit::BuildClilocFile(
            { { 3000005, "c7" }, { 3000006, "c2" }, { 3000007, "c0 list" }, { 3000008, "c0 none" }, { 3000009, "c1" },
                { 3000012, "c5" }, { 3000013, "c6" }, { 3000014, "other" }, { 3000611, "c10" }, { 1062848, "c9" } });
        GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
    }
    // The windows go before the login state and the text table, and the world flag is cleared
    // because a test may leave it set. The base fixture comes last, since it tears down the world
    // and the folder.
    void TearDown() override
    {
        CloseAllGumpsExceptView();
        ResetLoginFlowForTest();
        GetClilocTable().Clear();
        SetInWorldFlag(false);
        SmallMessagesTest::TearDown();
    }
    // The handlers find the list through the global, so a window that is merely created would not
    // count as open. CloseAllGumpsExceptView takes it down again.
    static CLoginGump* OpenList()
    {
        auto* list = new CLoginGump;
        list->AddToParent(nullptr, 0);
        LoginGumpGlobal() = list;
        return list;
    }
    static CServerListGump* OpenServerList()
    {
        auto* gump = new CServerListGump;
        gump->AddToParent(nullptr, 0);
        ServerListGumpGlobal() = gump;
        return gump;
    }
};

TEST_F(ErrorCodeTest, EachCodeShowsItsTextOverItsOwner)
{
    struct Case {
        uint8_t code;
        bool listOpen;
        const char* text;
        bool ownedByList;
        bool returnsToLogin;
    };
    // Code 5 is the case where a list is open but does not own the box. Codes 3 and 200 have no
    // text of their own and fall back to the common one. Code 1 has its own test below.
    const Case cases[] = {
        { 0, true, "c0 list", true, false },
        { 0, false, "c0 none", false, true },
        { 2, true, "c2", true, false },
        { 5, true, "c5", false, false },
        { 6, true, "c6", true, false },
        { 7, true, "c7", true, false },
        { 9, true, "c9", true, true },
        { 10, true, "c10", true, true },
        { 3, true, "other", true, false },
        { 200, false, "other", false, false },
    };
    for (const Case& c : cases) {
        CLoginGump* list = c.listOpen ? OpenList() : nullptr;
        Deliver(Wire(0x53).U8(c.code).Fixed());
        EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { c.text })) << int(c.code);
        CWaitingGump* box = nullptr;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (g->IsWaitingGump())
                box = static_cast<CWaitingGump*>(g);
        ASSERT_NE(box, nullptr) << int(c.code);
        // Without the second condition, a box with no owner would count as owned by the list
        // whenever no list is open, because both pointers are null.
        EXPECT_EQ(box->owner == list && list, c.ownedByList) << int(c.code);
        EXPECT_EQ(box->ReturnsToLogin(), c.returnsToLogin) << int(c.code);
        // Each case starts without windows, so that neither the list nor the box of one code can
        // affect the next.
        CloseAllGumpsExceptView();
        ResetLoginFlowForTest();
    }
}

// One error box at a time: a later code's box takes the open one's place, and a lost connection's box
// replaced so still leads back to the login screen.
TEST_F(ErrorCodeTest, ALaterCodeReplacesTheOpenBoxAndKeepsItsWayBack)
{
    // Walks the window list afresh on every call. A pointer from an earlier call must not be kept
    // across a message, because the box may have been replaced.
    const auto boxes = [] {
        std::vector<CWaitingGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (g->IsWaitingGump())
                out.push_back(static_cast<CWaitingGump*>(g));
        return out;
    };
    for (int i = 0; i < 1000; ++i)
        Deliver(Wire(0x53).U8(3).Fixed());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(boxes()[0]->ReturnsToLogin());
    EXPECT_EQ(ModalGump(), boxes()[0]);
    // Code 3 alone gives a box that does not lead back, as checked above. After code 10 it does,
    // so the new box takes over the way back from the one it replaces but shows its own text.
    Deliver(Wire(0x53).U8(10).Fixed());
    Deliver(Wire(0x53).U8(3).Fixed());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0]->ReturnsToLogin());
    EXPECT_EQ(boxes()[0]->TextForDisplay(), "other");
}

TEST_F(ErrorCodeTest, Code7KeepsTheLoginWindowsOthersCloseThem)
{
    OpenServerList();
    Deliver(Wire(0x53).U8(7).Fixed());
    EXPECT_NE(ServerListGumpGlobal(), nullptr);
    Deliver(Wire(0x53).U8(3).Fixed());
    EXPECT_EQ(ServerListGumpGlobal(), nullptr);
}

TEST_F(ErrorCodeTest, Code1RemovesTheChosenCharacterOrEndsTheClientWithoutAList)
{
    // Slot 1 is the chosen one. The first code 1 moves the choice down to slot 0, and the second
    // leaves it at 0 instead of going below.
    CLoginGump* list = OpenList();
    list->AddCharacter("Aldric", 0);
    list->AddCharacter("Brannoc", 1);
    GetLoginTables().chosenSlot = 1;
    Deliver(Wire(0x53).U8(1).Fixed());
    EXPECT_EQ(GetLoginTables().chosenSlot, 0);
    Deliver(Wire(0x53).U8(1).Fixed());
    EXPECT_EQ(GetLoginTables().chosenSlot, 0);
    CloseAllGumpsExceptView();
    ResetLoginFlowForTest();

    // The recorder catches the platform's message box. The exit request arrives as an exception
    // carrying the exit code, and the starting value -1 shows whether it came at all.
    platform::MessageBoxRecorder boxes;
    platform::SetProcessExitHook([](int) {});
    int exitCode = -1;
    try {
        Deliver(Wire(0x53).U8(1).Fixed());
    } catch (const platform::ProcessExitRequested& end) {
        exitCode = end.code;
    }
    // The hook is removed before the checks, because a failing ASSERT leaves the test at once and
    // would skip this line.
    platform::SetProcessExitHook(nullptr);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "c1");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Access Denied!");
    const std::vector<std::string> trace = TakeHookTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "StopIgrThreadsAndWait"), trace.end());
}

TEST_F(ErrorCodeTest, Code9SavesTheDesktopAndLeavesTheWorld)
{
    // Both flags are set beforehand, so that the handler's clearing them can be seen.
    SetInWorldFlag(true);
    SetConnectionLossNotice(true);
    Deliver(Wire(0x53).U8(9).Fixed());
    EXPECT_FALSE(IsInWorld());
    EXPECT_FALSE(ConnectionLossNotice());
    const std::vector<std::string> trace = TakeHookTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "SaveDesktop"), trace.end());

    // Code 5 leaves the game server but not the world flag.
    SetInWorldFlag(true);
    SetConnectionLossNotice(true);
    Deliver(Wire(0x53).U8(5).Fixed());
    EXPECT_TRUE(IsInWorld());
    EXPECT_FALSE(ConnectionLossNotice());
}

// ---- Transfer log ----

class TransferLogTest : public SmallMessagesTest {
protected:
    void SetUp() override
    {
        SmallMessagesTest::SetUp();
        // Taken after the base SetUp, so its currentDir is already the scratch folder. TearDown
        // therefore puts back only the three names and leaves the folder to the base fixture.
        saved_ = GetSession();
        SessionState& session = GetSession();
        session.acctId = "acct";
        session.shardName = "Caldora";
        session.characterName = "Aldric";
        GetClilocTable().Clear();
        const Bytes cliloc = datakit::BuildClilocFile({ { 1000001, "Moved ~1_ITEM~ to ~2_PLACE~" } });
        GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
    }
    void TearDown() override
    {
        GetClilocTable().Clear();
        GetSession().acctId = saved_.acctId;
        GetSession().shardName = saved_.shardName;
        GetSession().characterName = saved_.characterName;
        SmallMessagesTest::TearDown();
    }
    // Read in binary, so the size can be compared byte for byte with the formatted record. A file
    // that was never written gives an empty string.
    std::string LogText() const
    {
        std::ifstream in(folder_ / "translog.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    SessionState saved_;
};

// Two items: a crate line, then an entry with the arguments "sword" and "bank" and the item's end.
Bytes TransferMessage(uint32_t marker, uint32_t total)
{
    Wire w(0xDB, true);
    // The values inside the record are low byte first, unlike the marker and total written by
    // Wire's own U32. 4242, which is 0x1092, goes out as 92 10 00 00.
    auto le32 = [&w](uint32_t v) { w.U8(uint8_t(v)).U8(uint8_t(v >> 8)).U8(uint8_t(v >> 16)).U8(uint8_t(v >> 24)); };
    w.U32(marker).U32(total);
    le32(4242);
    le32(0);
    le32(0);
    le32(7); // item 7: a crate entry (6) and an end key (4)
    le32(10);
    // The crate entry is a cliloc number of 0 and an argument length of 0, six bytes together. The
    // four zero bytes after it are the end key, which makes up the item's size of 10.
    w.U32(0).U16(0);
    w.U32(0);
    const std::u16string args = u"sword\tbank";
    le32(8); // item 8: one entry with the arguments
    // "sword", a tab and "bank" are 10 characters or 20 bytes; with the number and the length word
    // the entry takes 26. No end key follows, so this item ends by its size alone.
    le32(static_cast<uint32_t>(6 + args.size() * 2));
    w.U32(1000001).U16(static_cast<uint16_t>(args.size() * 2));
    for (char16_t c : args)
        w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
    return w.Var();
}

TEST_F(TransferLogTest, RecordIsWrittenInItsFormat)
{
    // The total is 68: 16 for the head, 18 for item 7 (8 bytes of number and size, 10 of entries),
    // and 8 + 26 for item 8.
    const Bytes message = TransferMessage(187, 16 + 18 + 8 + 26);
    const std::string record = FormatTransferLog(Delivered(message), 0);
    const time_t zero = 0;
    struct tm local { };
    char date[64] = {};
    // asctime_r ends its text with a newline, which is why "Account:" follows the date directly in
    // the expected record.
    ASSERT_TRUE(localtime_r(&zero, &local) && asctime_r(&local, date));
    const std::string dashes(80, '-');
    EXPECT_EQ(record,
        dashes + "\nDate: " + date + "Account: acct\nServer: Caldora\nCharacter: Aldric\nTransfer ID: 4242\n" + dashes
            + "\n\nItem 7 - Transfer Crate\n\nItem 8 - Moved sword to bank\n\n\n\n");

    Deliver(message);
    Deliver(message);
    const std::string text = LogText();
    // These records carry the current time, not time 0, but the date text has the same length, so
    // two appended records have twice the size. The second one must start right after the first.
    EXPECT_EQ(text.size(), 2 * record.size());
    EXPECT_EQ(text.substr(record.size(), 80), dashes);
}

TEST_F(TransferLogTest, WrongMarkerOrAMessageShortOfItsTotalWritesNothing)
{
    // The total is right here and only the marker is one off, so the marker alone causes the
    // refusal.
    Deliver(TransferMessage(186, 16 + 18 + 8 + 26));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "translog.txt"));
    // A total far past the message: the items run to the message's end and the record is dropped.
    Deliver(TransferMessage(187, 0xFFFFFF00u));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "translog.txt"));
    EXPECT_NE(GetLastReportText().find("Transfer log"), std::string::npos);
}

} // namespace
