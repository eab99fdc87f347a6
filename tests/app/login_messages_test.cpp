// The login-phase and world object handlers one message at a time, on the edge cases their
// layouts leave open: counts that do not fit the tables, cut names, the denial that returns to a
// fresh login screen, secondary links, and the world messages' flag bits and limits.
#include <thread>
#include <mutex>
#include <chrono>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/movie_player.h"
#include "app/server_config_sync.h"
#include "app/utilities.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/message_box.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_confirm_messages.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "net/world_object_messages.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A message in the delivered form: big-endian fields, a variable length word in host order.
struct M {
    // Starts with the id byte; in a variable message two zero bytes follow and keep the place of
    // the length until Done fills it in.
    Bytes b;
    bool variable;
    explicit M(uint8_t id, bool var = false)
        : variable(var)
    {
        b.push_back(id);
        if (var)
            b.insert(b.end(), { 0, 0 });
    }
    M& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    M& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    M& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    // Appends exactly field bytes. A short text is padded with zeros, a longer one is cut, and a
    // text that fills the field has no closing zero.
    M& Text(const std::string& s, size_t field)
    {
        for (size_t i = 0; i < field; ++i)
            b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    // Works on a copy, so the builder stays unchanged. The length counts the whole message with
    // its id and length bytes: a 0x1A message of 14 bytes gets 0 and 14, which
    // LengthFieldToHostOrder then turns into the host's order.
    Bytes Done() const
    {
        Bytes out = b;
        if (variable) {
            out[1] = uint8_t(out.size() >> 8);
            out[2] = uint8_t(out.size());
            LengthFieldToHostOrder(out);
        }
        return out;
    }
};

// Login state, server tables and the connection registry outlive a single test, so SetUp resets
// them each time. Outgoing messages go to a sink that copies them into sent, where the tests count
// and read them. The sink captures this, so TearDown must clear it before the fixture object goes.
class LoginMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ResetConnectionRegistryForTests();
        ResetLoginStepsForTest();
        ResetLoginFlowForTest();
        ResetServerListTablesForTest();
        ResetSessionForTest();
        InitOptionsAtStartup();
        SetInWorldFlag(false);
        (void)TakeShownMessageBoxes();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        CloseAllGumpsExceptView();
        SetGameMessageSink(nullptr);
        ResetConnectionRegistryForTests();
        ResetLoginFlowForTest();
    }

    worldkit::WorldEnvironment world;
    std::vector<Bytes> sent;
};

TEST_F(LoginMessagesTest, HourDistanceTakesTheShorterWayRoundTheClock)
{
    // 10 and -8 are 18 hours apart one way, and 24 - 18 = 6 the other way.
    EXPECT_EQ(ComputeHourDistance(10, -8), 6);
    EXPECT_EQ(ComputeHourDistance(2, 5), 3);
    EXPECT_EQ(ComputeHourDistance(-5, -5), 0);
}

// A character list of n slots followed by one start location.
Bytes CharacterList(int count, int slotsSent)
{
    // count is what the message claims and slotsSent is how many 60-byte slots really follow, so a
    // test can let the two differ.
    M m(0xA9, true);
    m.U8(uint8_t(count));
    for (int i = 0; i < slotsSent; ++i)
        m.Text("Name" + std::to_string(i), 30).Text("", 30);
    m.U8(1).U8(0).Text("Caldora", 31).Text("Bridge", 31).U32(0x02);
    return m.Done();
}

TEST_F(LoginMessagesTest, CharacterListReadsAtLeastFiveSlotsAndDropsSlotsPastTheTable)
{
    struct Case {
        int count, slotsSent, listed;
    };
    for (Case c : { Case { 0, 5, 5 }, Case { 3, 5, 5 }, Case { 6, 6, 6 }, Case { 7, 7, 6 } }) {
        SCOPED_TRACE(c.count);
        // The start locations follow the slots, so a wrong slot count shifts them. With a count of
        // 3 the handler must pass 5 * 60 = 300 bytes; stopping after 180 would take the N of
        // Name3, 78, as the number of locations. With 7 it must also pass the seventh slot, which
        // it does not list.
        HandleCharacterListMessage(CharacterList(c.count, c.slotsSent));
        // Every later field is still read at its place.
        ASSERT_EQ(GetLoginTables().startCount, 1);
        EXPECT_EQ(*GetLoginTables().startTexts[0], "Caldora: Bridge");
        EXPECT_TRUE(CServerConfigSync::UsesServerFiles());
        ASSERT_NE(LoginGumpGlobal(), nullptr);
        EXPECT_EQ(LoginGumpGlobal()->GetCharacterCount(), c.listed);
        // The table keeps the count as sent, 7 in the last case, while the gump lists six, so this
        // value is not the number of rows.
        EXPECT_EQ(GetLoginTables().characterCount, c.count);
    }
}

// Counts the error lines the report facility formats while it lives.
struct ErrorLineCount {
    int lines = 0;
    ErrorLineCount()
    {
        SetReportLineObserver([this](const char* caption, const char*) { lines += std::string(caption) == "error: "; });
    }
    // The observer captures this, so it has to be removed before the counter goes. It is cleared,
    // not set back to an earlier one, so two counters must not overlap.
    ~ErrorLineCount() { SetReportLineObserver(nullptr); }
};

TEST_F(LoginMessagesTest, ListsPastTheirTablesGiveOneErrorLinePerMessage)
{
    M update(0x86, true);
    update.U8(40);
    for (int i = 0; i < 40; ++i)
        update.Text("Name" + std::to_string(i), 30).Text("", 30);
    // The shard's own list outside the game server phase: its servers past what the table can hold too.
    M shardList(0x81, true);
    shardList.U8(40).U8(0);
    for (int i = 0; i < 40; ++i)
        shardList.Text("Name" + std::to_string(i), 30).Text("", 30);
    shardList.U8(0xF0);
    struct Case {
        const char* what;
        Bytes message;
        void (*handler)(std::span<const uint8_t>);
    };
    const Case cases[] = {
        { "character list", CharacterList(40, 40), HandleCharacterListMessage },
        { "character list update", update.Done(), HandleCharacterListUpdateMessage },
        { "shard character list", shardList.Done(), HandleShardCharacterListMessage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs with a character selection open, and one left by the case before is used
        // again. The counter is made after this, so lines from opening the gump are not counted.
        if (!LoginGumpGlobal()) {
            LoginGumpGlobal() = new CLoginGump;
            LoginGumpGlobal()->AddToParent(nullptr, 0);
        }
        ErrorLineCount errors;
        c.handler(c.message);
        EXPECT_EQ(errors.lines, 1);
    }
}

// A shard's own character list on a game server replaces an open character selection with a new one
// holding the listed characters; the new one stays alive and is the one shown.
TEST_F(LoginMessagesTest, AShardCharacterListReplacesTheOpenCharacterSelection)
{
    // The flag puts the handler on its game server path. It is put back before the first ASSERT,
    // which could leave the test early and pass the changed option on.
    GetOptions().hasEditServer = true;
    auto* old = new CLoginGump;
    old->AddToParent(nullptr, 0);
    LoginGumpGlobal() = old;
    M shardList(0x81, true);
    shardList.U8(2).U8(0);
    shardList.Text("Aldric", 30).Text("", 30).Text("Brenna", 30).Text("", 30);
    for (int i = 2; i < 5; ++i)
        shardList.Text("", 30).Text("", 30);
    shardList.U8(0).U8(0);
    HandleShardCharacterListMessage(shardList.Done());
    GetOptions().hasEditServer = false;

    CLoginGump* shown = LoginGumpGlobal();
    ASSERT_NE(shown, nullptr);
    // A pointer that is not null could still lead to the gump that was replaced, so it is checked
    // before the first call through it.
    ASSERT_TRUE(IsValidGump(shown));
    EXPECT_EQ(shown->GetCharacterCount(), 2);
    EXPECT_EQ(shown->NameOfRow(1), "Brenna");
}

TEST_F(LoginMessagesTest, ServerListCountUsesItsLowByteAndNamesAreCut)
{
    auto* menu = new CMainMenuGump;
    menu->AddToParent(nullptr, 0);
    // 0x0100 would be 256 as a full word, but its low byte is 0. The list thus counts as empty,
    // and the box with the servers-down text comes up.
    HandleGameServerListMessage(M(0xA8, true).U8(1).U16(0x0100).Done());
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(),
        "The Varnhold Online servers are currently down.  Please try again in a few moments.");

    // The 20 letters are cut to the first 15, ending at O. The index 3 comes from the message and
    // is not the entry's place in the table, which is 0.
    HandleGameServerListMessage(
        M(0xA8, true).U8(1).U16(1).U16(3).Text("ABCDEFGHIJKLMNOPQRST", 32).U8(0).U8(0).U32(0x7F000001).Done());
    ASSERT_EQ(GetGameServerTable().count, 1);
    EXPECT_EQ(*GetGameServerTable().entries[0].name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(GetGameServerTable().entries[0].index, 3);
    EXPECT_NE(ServerListGumpGlobal(), nullptr);
}

TEST_F(LoginMessagesTest, DenialReason254ReturnsToAFreshLoginScreenWithoutABox)
{
    GetSession().shardName = "Caldora";
    GetSession().characterName = "Aldric";
    auto* old = new CLoginGump;
    old->AddToParent(nullptr, 0);
    LoginGumpGlobal() = old;
    // From here on old is not used, since the handler takes the open selection down; the test
    // looks at the global pointer alone.
    HandleLoginDeniedMessage(M(0x82).U8(254).Done());
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_EQ(LoginGumpGlobal(), nullptr);
    EXPECT_NE(GetMainMenuGump(), nullptr);
    EXPECT_EQ(GetSession().shardName, "");
    EXPECT_EQ(GetSession().characterName, "");
}

TEST_F(LoginMessagesTest, ConfirmOnASecondaryLinkOnlyRecordsThePlace)
{
    // AddShardLink takes the link over and hands back a plain pointer. The checks on it have to
    // come before DestroyShardLink at the end.
    auto link = std::make_unique<CShardLink>();
    auto* connection = new CGameConnection;
    link->connection = connection;
    CShardLink* secondary = AddShardLink(std::move(link));
    SetCurrentShardLink(secondary);
    HandleLoginConfirmMessage(M(0x1B).U32(0x77).U32(0).U16(0x190).U16(100).U16(200).U16(5).U8(3).U8(1).Done());
    EXPECT_EQ(secondary->playerSerial, 0x77u);
    EXPECT_EQ(secondary->x, 100);
    EXPECT_TRUE(connection->ShardReadyFlag());
    EXPECT_EQ(GetSession().playerSerial, 0u);
    EXPECT_FALSE(IsInWorld());
    EXPECT_TRUE(sent.empty());
    DestroyShardLink(secondary);
}

TEST_F(LoginMessagesTest, IgrNoticeWithoutAccountNamesDefault)
{
    std::mutex mutex;
    std::vector<std::pair<IgrReportRecord, std::string>> reports;
    SetIgrPingSenderForTest([&](const IgrReportRecord& record, const std::string& text) {
        std::lock_guard lock(mutex);
        reports.emplace_back(record, text);
        return true;
    });
    SetIgrAllowedAddressForTest([] { return 0x7F000001u; });
    // The first two numbers come back in the record as port and interval, while room, ctx and 3
    // appear in the text. The host fills its 10 bytes with its closing zero, which leaves nothing
    // for the path.
    HandleIgrStatusMessage(
        M(0xCE, true).U32(1).U32(2).Text("room", 16).Text("ctx", 36).U32(3).Text("127.0.0.1", 10).Done());
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(mutex);
            if (!reports.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The threads must have stopped before the hooks and the local variables they use go away;
    // after that, reports can be read without the lock. The first ASSERT follows the clean-up
    // because it may leave the test early.
    StopIgrThreadsAndWait();
    SetIgrPingSenderForTest(nullptr);
    SetIgrAllowedAddressForTest(nullptr);
    ResetIgrReportingForTest();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].first.userName, "default");
    EXPECT_EQ(reports[0].first.port, 1u);
    EXPECT_EQ(reports[0].first.interval, 2u);
    EXPECT_EQ(reports[0].first.host, "127.0.0.1");
    EXPECT_EQ(reports[0].first.path, ""); // does not end inside the message
    EXPECT_EQ(reports[0].second, "command=IGRSTARTGAME&username=default&igrID=room&contextID=ctx&serviceID=3");
}

TEST_F(LoginMessagesTest, PlayRequestCarriesTheBlockAndWritesClientLoginFirst)
{
    // The mask 0x0007 is stored low byte first from offset 5, the value 0x01020304 high byte first
    // at 10 to 13, and 9 in the last of the 15 bytes.
    EXPECT_EQ(BuildClientBlock(0x0007, 1, 0x01020304, 9),
        (ClientBlock { 0, 0, 0, 0, 0, 0x07, 0x00, 0, 0, 1, 1, 2, 3, 4, 9 }));
    GetSession().mapFilesMask = 0x0007;
    GetOptions().clientLogin = 41;
    std::string written;
    // This sink replaces the fixture's and reads the setting while the request is being sent.
    // Reading it after PlayCharacter had returned would not show which came first.
    SetGameMessageSink([&](std::span<const uint8_t> m) {
        sent.emplace_back(m.begin(), m.end());
        ReadConfigKey(kCfgClientLogin, written); // what vh.cfg holds as the request goes out
    });
    PlayCharacter("Aldric", 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(written, "42");
    const Bytes& play = sent[0];
    ASSERT_EQ(play.size(), 73u);
    // The block starts at offset 35. Its byte 13 is the low byte of clientLogin, raised from 41 to
    // 42, and the slot 2 passed to PlayCharacter stands at 68.
    EXPECT_EQ(play[35 + 5], 0x07);
    EXPECT_EQ(play[35 + 6], 0x00);
    EXPECT_EQ(play[35 + 13], 42);
    EXPECT_EQ(play[68], 2);
}

// ---- World object messages ----

class WorldMessagesTest : public LoginMessagesTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the session, so it has to run before the serial is set. Session
        // and mobile must carry the same serial, 0x100. A failed ASSERT below keeps the test body
        // from running with a null player.
        LoginMessagesTest::SetUp();
        GetSession().playerSerial = 0x100;
        player = CreatePlayerMobile();
        ASSERT_NE(player, nullptr);
        player->SetSerial(0x100);
        player->MoveTo(100, 100, 0);
    }
    CPlayerMobile* player = nullptr;
};

TEST_F(WorldMessagesTest, WorldItemFlagBitsSelectTheOptionalFields)
{
    // No top bit is set in the serial, graphic, x or y, so no optional field follows, and amount,
    // hue and direction take the defaults 1, 0 and 0.
    HandleWorldItemMessage(M(0x1A, true).U32(0x40000010).U16(0x0EED).U16(100).U16(101).U8(0).Done());
    CDynamicItem* plain = FindObjectBySerial(0x40000010);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_amount, 1);
    EXPECT_EQ(plain->m_hue, 0);
    EXPECT_EQ(plain->m_direction, 0);

    // The top bit of 0xC0000011 announces the amount 7 and is cleared from the serial, leaving
    // 0x40000011. The top bit of 0x8EED announces the offset 2 and leaves 0x0EED. The two top bits
    // of 0xC066 announce hue 0x0021 and flags 0x80, and the rest, 0x0066, is y 102.
    HandleWorldItemMessage(
        M(0x1A, true).U32(0xC0000011).U16(0x8EED).U8(2).U16(7).U16(101).U16(0xC066).U8(0).U16(0x0021).U8(0x80).Done());
    CDynamicItem* full = FindObjectBySerial(0x40000011);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_graphic, 0x0EED);
    EXPECT_EQ(full->m_graphicOffset, 2);
    EXPECT_EQ(full->m_amount, 7);
    EXPECT_EQ(full->m_y, 102); // 0xC066: a hue and a flags byte follow
    EXPECT_EQ(full->m_flags, 0x80);
}

TEST_F(WorldMessagesTest, MovesNeverCreateAndTheExtendedFormChangesOnlyThePlayersFlags)
{
    HandleMobileMovingMessage(M(0x77).U32(0x222).U16(0x190).U16(101).U16(101).U8(0).U8(0).U16(0).U8(0).U8(1).Done());
    EXPECT_EQ(FindObjectBySerial(0x222), nullptr);

    player->m_graphic = 0x190;
    player->m_hue = 0x0400;
    // Graphic 0x191 and hue 0x0500 differ from the player's values, so the checks would notice if
    // they were taken over along with the flags 0x40.
    HandleMobileMovingExtendedMessage(
        M(0xD2).U32(0x100).U16(0x191).U16(100).U16(100).U8(0).U8(0).U16(0x0500).U8(0x40).U8(1).Done());
    EXPECT_EQ(player->m_flags, 0x40);
    EXPECT_EQ(player->m_graphic, 0x190);
    EXPECT_EQ(player->m_hue, 0x0400);
}

// A mobile's move (0x77) or extended move (0xD2) at x, y.
Bytes Move(uint8_t id, uint32_t serial, uint16_t x, uint16_t y)
{
    return M(id).U32(serial).U16(0xC8).U16(x).U16(y).U8(0).U8(0).U16(0).U8(0).U8(1).Done();
}

TEST_F(WorldMessagesTest, AMoveOfAWornOrContainedMobileLeavesItWithItsParent)
{
    // The handlers as the client registers them: a rider wearing a mobile as its mount, and a
    // mobile held in a container.
    const auto incoming = [](uint32_t serial, uint16_t x, uint32_t worn) {
        M m(0x78, true);
        m.U32(serial).U16(0x190).U16(x).U16(100).U8(0).U8(0).U16(0).U8(0).U8(1);
        // A serial of 0 ends the equipment list, so with worn 0 the message carries no equipment
        // record.
        if (worn)
            m.U32(worn).U16(0x3EA0).U8(kMountLayer);
        return m.U32(0).Done();
    };
    GetMessageHandler(0x78)(incoming(0x301, 102, 0));
    // 0x301 must already exist as a mobile when this message names it as equipment, so that the
    // rider wears that very object and not a new item.
    GetMessageHandler(0x78)(incoming(0x300, 101, 0x301));
    auto* rider = static_cast<CMobile*>(FindObjectBySerial(0x300));
    CDynamicItem* mount = FindObjectBySerial(0x301);
    ASSERT_TRUE(rider && mount && mount->IsMobile());
    ASSERT_EQ(rider->GetLayer(kMountLayer), mount);

    GetMessageHandler(0x78)(incoming(0x302, 103, 0));
    CDynamicItem* held = FindObjectBySerial(0x302);
    // The tile flag has to be set before the item arrives, so that the object is created as a
    // container; otherwise the cast below would give null.
    world.Tile(0x0E75).flags |= kTileFlagContainer;
    HandleWorldItemMessage(M(0x1A, true).U32(0x40000070).U16(0x0E75).U16(104).U16(100).U8(0).Done());
    auto* bag = dynamic_cast<CContainerItem*>(FindObjectBySerial(0x40000070));
    ASSERT_TRUE(held && bag);
    held->AddToContainer(bag, 10, 10, 0);

    for (CDynamicItem* object : { mount, held }) {
        CContainerItem* parent = object->m_parent;
        ASSERT_NE(parent, nullptr);
        for (uint8_t id : { uint8_t(0x77), uint8_t(0xD2) }) {
            SCOPED_TRACE(id);
            // No object here has stood at 105, 100, so a move that was carried out would show as a
            // lost parent or a placed object.
            GetMessageHandler(id)(Move(id, object->GetSerial(), 105, 100));
            EXPECT_EQ(object->m_parent, parent);
            EXPECT_FALSE(object->m_placed);
            const char* problem = "";
            EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
        }
    }
}

TEST_F(WorldMessagesTest, EquipmentThatCannotBeWornIsDroppedWithOneErrorLineAndStaysWhereItWas)
{
    HandleWorldItemMessage(M(0x1A, true).U32(0x40000080).U16(0x1517).U16(101).U16(100).U8(0).Done());
    CDynamicItem* onGround = FindObjectBySerial(0x40000080);
    ASSERT_NE(onGround, nullptr);
    // Twenty records that cannot be worn: the mobile itself, the player, layers past the table (one of
    // them an item on the ground), then one that can.
    M incoming(0x78, true);
    incoming.U32(0x300).U16(0x190).U16(101).U16(100).U8(0).U8(0).U16(0).U8(0).U8(1);
    incoming.U32(0x300).U16(0x1517).U8(5).U32(0x100).U16(0x1517).U8(5);
    incoming.U32(0x40000080).U16(0x1517).U8(200);
    for (uint32_t i = 0; i < 17; ++i)
        incoming.U32(0x40000090 + i).U16(0x1517).U8(uint8_t(30 + i));
    // The good record comes last and uses layer 5, like the first two refused ones. It can be worn
    // only if the handler steps over the twenty before it at their right length and leaves that
    // layer free.
    incoming.U32(0x400000B0).U16(0x1517).U8(5).U32(0);
    {
        ErrorLineCount errors;
        HandleMobileIncomingMessage(incoming.Done());
        EXPECT_EQ(errors.lines, 1);
    }
    auto* mobile = static_cast<CMobile*>(FindObjectBySerial(0x300));
    ASSERT_NE(mobile, nullptr);
    ASSERT_NE(mobile->GetLayer(5), nullptr);
    EXPECT_EQ(mobile->GetLayer(5)->GetSerial(), 0x400000B0u);
    EXPECT_EQ(onGround->m_parent, nullptr);
    EXPECT_TRUE(onGround->m_placed);
    // A refused record must not create its object either; this is the first of the seventeen
    // serials that were unknown before the message.
    EXPECT_EQ(FindObjectBySerial(0x40000090), nullptr);

    // The worn item message: one line, and the item stays on the ground.
    {
        ErrorLineCount errors;
        HandleWornItemMessage(M(0x2E).U32(0x40000080).U16(0x1517).U8(0).U8(31).U32(0x300).U16(0).Done());
        EXPECT_EQ(errors.lines, 1);
    }
    EXPECT_EQ(onGround->m_parent, nullptr);
    EXPECT_TRUE(onGround->m_placed);
    const char* problem = "";
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

TEST_F(WorldMessagesTest, IncomingNamesAreAskedOnceAndKnownEquipmentKeepsItsGraphic)
{
    GetOptions().showIncomingNames = true;
    HandleWorldItemMessage(M(0x1A, true).U32(0x40000050).U16(0x1517).U16(102).U16(100).U8(0).Done());
    const Bytes incoming = M(0x78, true)
                               .U32(0x300)
                               .U16(0x190)
                               .U16(101)
                               .U16(100)
                               .U8(0)
                               .U8(0)
                               .U16(0)
                               .U8(0)
                               .U8(1)
                               .U32(0x40000050)
                               .U16(0x1F00)
                               .U8(5)
                               .U32(0)
                               .Done();
    // The first arrival puts the known item on layer 5, where it keeps 0x1517 although the record
    // says 0x1F00. The second finds the mobile already there, so just one name request goes out.
    HandleMobileIncomingMessage(incoming);
    HandleMobileIncomingMessage(incoming);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes { 0x09, 0, 0, 0x03, 0 }));
    auto* mobile = static_cast<CMobile*>(FindObjectBySerial(0x300));
    ASSERT_NE(mobile->GetLayer(5), nullptr);
    EXPECT_EQ(mobile->GetLayer(5)->m_graphic, 0x1517);
}

TEST_F(WorldMessagesTest, CorpseMarksFlagsAndDyingMobiles)
{
    HandleWorldItemMessage(M(0x1A, true).U32(0x40000060).U16(0x2006).U16(101).U16(100).U8(0).Done());
    CDynamicItem* object = FindObjectBySerial(0x40000060);
    ASSERT_TRUE(object && object->IsCorpse());
    M corpse(0x89, true);
    corpse.U32(0x40000060);
    // Records 1 to 26 take layers 1 to 26, and records 27 to 41 take layer 1, each overwriting
    // entry 0. If the 41st were stored too, the entry would end as 0x40001029 and not 0x40001028.
    for (int i = 1; i <= 41; ++i)
        corpse.U8(uint8_t(i <= 26 ? i : 1)).U32(0x40001000u + uint32_t(i));
    corpse.U8(0);
    HandleCorpseEquipmentMessage(corpse.Done());
    // The 41st record (layer 1) is past the limit: layer 1 keeps the 40th record's serial.
    EXPECT_EQ(static_cast<CCorpseItem*>(object)->m_equipment[0], 0x40001000u + 40);

    auto link = std::make_unique<CShardLink>();
    // Marks are kept on the current shard link, so one has to exist before the mark messages are
    // handled.
    SetCurrentShardLink(AddShardLink(std::move(link)));
    HandleObjectMarkMessage(M(0xC4).U32(0xFFFFFFFF).U8(1).Done());
    EXPECT_TRUE(GetCurrentShardLink()->markedSerials.empty());
    HandleObjectMarkMessage(M(0xC4).U32(0x40000060).U8(1).Done());
    EXPECT_EQ(GetCurrentShardLink()->markedSerials.count(0x40000060), 1u);

    object->m_statusFlags[1] = 1;
    // A list with a count of 0 replaces the old flags, which clears the entry set just before.
    HandleMobileFlagListMessage(M(0x16, true).U32(0x40000060).U16(0).Done());
    EXPECT_TRUE(object->m_statusFlags.empty());

    HandleMobileIncomingMessage(
        M(0x78, true).U32(0x400).U16(0x190).U16(101).U16(101).U8(0).U8(0).U16(0).U8(0).U8(1).U32(0).Done());
    // The death link ties the corpse to the mobile 0x400. While it exists, the delete message must
    // leave the mobile in the world.
    AddDeathLink(0x40000060, 0x400, 0, 0);
    HandleDeleteObjectMessage(M(0x1D).U32(0x400).Done());
    EXPECT_NE(FindObjectBySerial(0x400), nullptr);
}

} // namespace
