// The first session end to end: the real login steps, handlers, dispatcher and connections against
// two fake shards over loopback (a login server and a game server). Each shard checks every
// message the client sends byte for byte; the client's side is checked through the session
// tables, the windows and the world model.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/movie_player.h"
#include "app/server_config_sync.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/message_box.h"
#include "gumps/character/data_repository.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "login_test_support.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_confirm_messages.h"
#include "net/login_seed.h"
#include "net/packet_manager.h"
#include "net/server_list_messages.h"
#include "net/shard_pinger.h"
#include "net/stream_connection.h"
#include "net/world_object_messages.h"
#include "platform/clock.h"
#include "render/transparency_circle.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_figures.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/party.h"
#include "world/target_lists.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace login_test;

constexpr uint32_t kPlayerSerial = 0x00000ABC;
constexpr uint32_t kCoins = 0x40000100;
constexpr uint32_t kGoneItem = 0x40000101;
constexpr uint32_t kMobile = 0x00000200;
constexpr uint32_t kGoneMobile = 0x00000201;
constexpr uint32_t kSentinel = 0x40000400;

Bytes WorldItem(uint32_t serial, uint16_t graphic, int dx, int dy, std::optional<uint16_t> amount = std::nullopt)
{
    Msg m(0x1A, true);
    m.U32(amount ? serial | 0x80000000u : serial).U16(graphic);
    if (amount)
        m.U16(*amount);
    return m.U16(uint16_t(datakit::kDemoStartX + dx)).U16(uint16_t(datakit::kDemoStartY + dy)).U8(0).Var();
}

// A graphic with bit 0x8000 carries a hue.
Bytes EquipmentRecord(uint32_t serial, uint16_t graphic, uint8_t layer, std::optional<uint16_t> hue)
{
    Msg m(0);
    m.U32(serial).U16(hue ? graphic | 0x8000 : graphic).U8(layer);
    if (hue)
        m.U16(*hue);
    const Bytes record = m.Fixed();
    return Bytes(record.begin() + 1, record.end());
}

Bytes MobileIncoming(uint32_t serial, int dx, std::vector<Bytes> equipment)
{
    Msg m(0x78, true);
    m.U32(serial).U16(0x0190).U16(uint16_t(datakit::kDemoStartX + dx)).U16(uint16_t(datakit::kDemoStartY + 1));
    m.U8(0).U8(2).U16(0x0455).U8(0).U8(1);
    for (const Bytes& record : equipment)
        m.Raw(record);
    return m.U32(0).Var();
}

// Items and mobiles around the start point: created, equipped, moved and removed.
std::vector<Bytes> WorldMessages()
{
    const uint16_t x = datakit::kDemoStartX, y = datakit::kDemoStartY;
    return {
        WorldItem(kCoins, 0x0EED, 1, 0, 5),
        WorldItem(kGoneItem, 0x0E75, 2, 0),
        MobileIncoming(kMobile, 3,
            { EquipmentRecord(0x40000201, 0x1517, 5, std::nullopt), EquipmentRecord(0x40000202, 0x203B, 11, 0x044E) }),
        Msg(0x2E).U32(0x40000300).U16(0x1F03).U8(0).U8(0x16).U32(kPlayerSerial).U16(0).Fixed(),
        Msg(0x77)
            .U32(kMobile)
            .U16(0x0190)
            .U16(uint16_t(x + 4))
            .U16(uint16_t(y + 1))
            .U8(0)
            .U8(2)
            .U16(0x0455)
            .U8(0)
            .U8(1)
            .Fixed(),
        WorldItem(kCoins, 0x0EED, 5, 0, 5),
        Msg(0x1D).U32(kGoneItem).Fixed(),
        MobileIncoming(kGoneMobile, 6, {}),
        Msg(0x1D).U32(kGoneMobile).Fixed(),
        WorldItem(kSentinel, 0x0EED, 0, 2),
    };
}

const std::string kAccount = "tester";
const std::string kPassword = "secret";
constexpr uint32_t kGameSeed = 0xCAFEF00D;

class LoginSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLoginStateForTest(&clock, 0x12345678, lines);
        SetSurveyTimeZoneBiasForTest(0);
        (void)TakeShownMessageBoxes();
        InstallClientWiring();
        // The pause after a loss report passes at once.
        CNetworkServices services = GetNetworkServices();
        services.sleep = [](uint32_t) {};
        SetNetworkServices(services);

        SessionState& session = GetSession();
        session.acctId = kAccount;
        session.acctPassword = kPassword;
        session.mapFilesMask = 0x0007;
        GetOptions().gamePlayWindowSize = "800x600";
        GetOptions().showIncomingNames = true;
        GetClilocTable().Clear();
        auto cliloc = datakit::BuildClilocFile({ { 3000015, "Redirected to nowhere." },
            { 3000036, "That account is blocked." }, { 3000037, "Login refused." } });
        GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
        menu = new CMainMenuGump;
        menu->AddToParent(nullptr, 0);
    }

    void TearDown() override
    {
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
        CloseAllGumpsExceptView();
        ClearLoginStateAfterTest();
        GetClilocTable().Clear();
    }

    void Run(std::function<void()> peer) { threads.emplace_back(std::move(peer)); }
    void JoinPeers()
    {
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }

    static Bytes AccountLogin() { return Msg(0x80).Text(kAccount, 30).Text(kPassword, 30).U8(0).Fixed(); }
    static Bytes ServerList(std::vector<std::pair<std::string, uint16_t>> servers)
    {
        Msg m(0xA8, true);
        m.U8(42).U16(uint16_t(servers.size()));
        for (const auto& [name, index] : servers)
            m.U16(index).Text(name, 32).U8(10).U8(uint8_t(int8_t(-5))).U32(kLoopbackAddress);
        return m.Var();
    }
    static Bytes Redirect(uint32_t address, uint16_t port, uint32_t key)
    {
        return Msg(0x8C).U32(address).U16(port).U32(key).Fixed();
    }

    platform::FakeClock clock { 777, 0, 5000 };
    worldkit::WorldEnvironment world;
    CMainMenuGump* menu = nullptr;
    std::vector<std::thread> threads;
    std::vector<std::string> lines;
    std::atomic<bool> gameDone { false };
};

TEST_F(LoginSessionTest, FullLoginFromLoginServerToTheWorld)
{
    Peer login, game;
    ASSERT_TRUE(login.shard.IsListening() && game.shard.IsListening());
    const uint16_t closedA = ClosedPort(), closedB = ClosedPort();
    GetSession().loginServers = { Loopback(closedA), Loopback(closedB), Loopback(login.shard.Port()) };
    const int clientLoginBefore = GetOptions().clientLogin;

    // The login server: account login, the list, the choice, the redirect.
    Run([&] {
        if (!login.shard.AcceptClient()) {
            login.error = "no client";
            return;
        }
        if (login.shard.Seed() != 0x12345678)
            login.error = "login seed";
        if (login.Expect(AccountLogin()))
            login.Send(ServerList({ { "Caldora", 7 } }));
        if (login.Expect(Msg(0xA0).U16(7).Fixed()))
            login.Send(Redirect(kLoopbackAddress, game.shard.Port(), kGameSeed));
    });

    // The game server: the game login double-ciphered with the redirect's key, the list, play,
    // the confirmation and the client's notices, then the world may be entered.
    const std::string language(GetLanguageCode(), 3);
    Run([&] {
        if (!game.shard.AcceptClient()) {
            game.error = "no client";
            return;
        }
        if (game.shard.Seed() != kGameSeed)
            game.error = "game seed is not the redirect's key";
        game.shard.SetGameServer(true);
        game.shard.SetServerGamePhase(true);
        game.shard.SetClientCiphers(fakeshard::kClientLogin | fakeshard::kClientStream);
        if (!game.Expect(Msg(0x91).U32(kGameSeed).Text(kAccount, 30).Text(kPassword, 30).Fixed()))
            return;
        game.shard.SetClientCiphers(fakeshard::kClientStream);
        Msg list(0xA9, true);
        list.U8(2).Text("Aldric", 30).Text("", 30).Text("Brenna", 30).Text("", 30);
        for (int i = 0; i < 3; ++i)
            list.Text("", 60);
        list.U8(1).U8(0).Text("Caldora", 31).Text("The Fountain", 31).U32(0);
        game.Send(list.Var());

        ClientBlock block {};
        block[5] = 0x07;
        block[13] = uint8_t(clientLoginBefore + 1);
        Msg play(0x5D);
        play.U32(0xEDEDEDED)
            .Text("Aldric", 30)
            .Raw(Bytes(block.begin(), block.end()))
            .U32(0)
            .U32(GetLocalIPv4Address());
        if (!game.Expect(play.Fixed()))
            return;
        game.Send(LoginConfirm(kPlayerSerial, datakit::kDemoStartX, datakit::kDemoStartY, datakit::kDemoStartZ, 2));
        game.Expect(Msg(0x34).U32(0xEDEDEDED).U8(5).U32(kPlayerSerial).Fixed());
        game.Expect(Msg(0xBD, true).Text("5.0.2d", 7).Var());
        game.Expect(Msg(0xBF, true).U16(0x05).U32(800).U32(600).Var());
        game.Expect(Msg(0xBF, true).U16(0x0B).Text(language, 4).Var());
        game.Expect(Msg(0xBF, true).U16(0x0F).U8(0x0A).U32(0x07).Var());
        game.Send(Msg(0x55).Fixed());
        for (const Bytes& m : WorldMessages())
            game.Send(m);
        // The new mobiles are asked for their names.
        game.Expect(Msg(0x09).U32(kMobile).Fixed());
        game.Expect(Msg(0x09).U32(kGoneMobile).Fixed());
        gameDone = true;
    });

    std::vector<std::pair<uint16_t, bool>> attempts;
    SetConnectAttemptObserver([&](uint32_t address, uint16_t port, bool connected) {
        EXPECT_EQ(address, kLoopbackAddress);
        attempts.push_back({ port, connected });
    });
    std::srand(platform::GetTickCount32());
    const int first = RandomBelow(3);
    ASSERT_TRUE(ConnectToLoginServer());
    // A random first entry, then the following ones in turn; the closed ports are skipped.
    const std::array<uint16_t, 3> ports = { closedA, closedB, login.shard.Port() };
    std::vector<std::pair<uint16_t, bool>> expected;
    for (int i = first;; i = (i + 1) % 3) {
        expected.push_back({ ports[size_t(i)], i == 2 });
        if (i == 2)
            break;
    }
    EXPECT_EQ(attempts, expected);

    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(), "Verifying Account... ");
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << login.error;
    EXPECT_EQ(CurrentWaitBox(), nullptr);
    EXPECT_EQ(GetSession().nextLoginKey, 42);
    ASSERT_EQ(GetGameServerTable().count, 1);
    EXPECT_EQ(*GetGameServerTable().entries[0].name, "Caldora");
    EXPECT_EQ(GetGameServerTable().entries[0].hourDistance, 5);

    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    EXPECT_EQ(GetSession().shardName, "Caldora");
    ASSERT_TRUE(PumpUntil([] { return LoginGumpGlobal() != nullptr; })) << login.error << game.error;
    EXPECT_EQ(GetConnectionSeed(), kGameSeed);
    EXPECT_TRUE(GetLoginFlowFlags().gameServerLogin);
    ASSERT_EQ(LoginGumpGlobal()->GetCharacterCount(), 2);
    EXPECT_EQ(LoginGumpGlobal()->NameOfRow(1), "Brenna");
    EXPECT_EQ(GetLoginTables().slots[1].index, 1);
    ASSERT_EQ(GetLoginTables().startCount, 1);
    EXPECT_EQ(*GetLoginTables().startTexts[0], "Caldora: The Fountain");

    LoginGumpGlobal()->OnLogin();
    EXPECT_EQ(GetOptions().clientLogin, clientLoginBefore + 1);
    ASSERT_TRUE(PumpUntil([] { return IsInGame(); })) << game.error;
    ASSERT_TRUE(PumpUntil([&] { return gameDone.load() || !game.error.empty(); })) << game.error;
    JoinPeers();
    EXPECT_EQ(login.error, "");
    EXPECT_EQ(game.error, "");

    EXPECT_TRUE(IsInWorld());
    EXPECT_EQ(GetSession().playerSerial, kPlayerSerial);
    ASSERT_NE(GetPlayer(), nullptr);
    EXPECT_EQ(GetPlayer()->GetSerial(), kPlayerSerial);
    EXPECT_EQ(GetPlayer()->m_graphic, 0x0190);
    EXPECT_EQ(GetPlayer()->m_x, datakit::kDemoStartX);
    EXPECT_EQ(GetPlayer()->m_y, datakit::kDemoStartY);
    EXPECT_EQ(LoginGumpGlobal(), nullptr);
    EXPECT_EQ(GetShardLinks()[0]->playerSerial, kPlayerSerial);
    EXPECT_TRUE(GetShardLinks()[0]->connection->ShardReadyFlag());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Welcome to Varnhold Online! (0,3)"), lines.end());

    // The world after the object messages: created, equipped, moved and removed.
    CDynamicItem* coins = FindObjectBySerial(kCoins);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_graphic, 0x0EED);
    EXPECT_EQ(coins->m_amount, 5);
    EXPECT_EQ(coins->m_x, datakit::kDemoStartX + 5);
    EXPECT_EQ(FindObjectBySerial(kGoneItem), nullptr);
    CDynamicItem* mobileObject = FindObjectBySerial(kMobile);
    ASSERT_NE(mobileObject, nullptr);
    ASSERT_TRUE(mobileObject->IsMobile());
    auto* mobile = static_cast<CMobile*>(mobileObject);
    // The move is queued as a step that the world tick plays back.
    ASSERT_GT(mobile->m_moveCount, 0);
    EXPECT_EQ(mobile->m_moveQueue[mobile->m_moveCount - 1].x, datakit::kDemoStartX + 4);
    EXPECT_EQ(mobile->m_notoriety, 1);
    ASSERT_NE(mobile->GetLayer(5), nullptr);
    EXPECT_EQ(mobile->GetLayer(5)->GetSerial(), 0x40000201u);
    ASSERT_NE(mobile->GetLayer(11), nullptr);
    EXPECT_EQ(mobile->GetLayer(11)->m_graphic, 0x203B);
    EXPECT_EQ(mobile->GetLayer(11)->m_hue, 0x044E);
    EXPECT_EQ(FindObjectBySerial(kGoneMobile), nullptr);
    ASSERT_NE(GetPlayer()->GetLayer(0x16), nullptr);
    EXPECT_EQ(GetPlayer()->GetLayer(0x16)->GetSerial(), 0x40000300u);
    EXPECT_NE(FindObjectBySerial(kSentinel), nullptr);
}

// The login server answers the account login with one reply; the client's side is then checked.
class LoginReplyTest : public LoginSessionTest {
protected:
    // Logs in against a login server that sends the replies after 0x80 (and, when a choice
    // follows, after 0xA0); pumps until the client closed its connection.
    void LoginAndReply(std::vector<Bytes> afterLogin, std::vector<Bytes> afterChoice = {})
    {
        GetSession().loginServers = { Loopback(peer.shard.Port()) };
        Run([this, afterLogin, afterChoice] {
            if (!peer.shard.AcceptClient()) {
                peer.error = "no client";
                return;
            }
            if (!peer.Expect(AccountLogin()))
                return;
            for (const Bytes& m : afterLogin)
                peer.Send(m);
            if (afterChoice.empty())
                return;
            if (peer.Expect(Msg(0xA0).U16(7).Fixed()))
                for (const Bytes& m : afterChoice)
                    peer.Send(m);
        });
        ASSERT_TRUE(ConnectToLoginServer());
        ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
        if (!afterChoice.empty()) {
            ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << peer.error;
            ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
        }
        // A closed connection's link goes at the next pass.
        ASSERT_TRUE(PumpUntil([] {
            const auto& links = GetShardLinks();
            return links.empty() || !links[0]->connection || !links[0]->connection->IsOpen();
        })) << peer.error;
        JoinPeers();
        EXPECT_EQ(peer.error, "");
    }

    Peer peer;
};

struct Denial {
    uint8_t reason;
    uint32_t cliloc;
};

class LoginDenialTest : public LoginReplyTest, public ::testing::WithParamInterface<Denial> { };

// Every reason shows its own text; no loss notice follows the closed connection.
TEST_P(LoginDenialTest, ShowsItsTextAndClosesTheConnection)
{
    const std::string text = "Refused " + std::to_string(GetParam().cliloc);
    const auto cliloc = datakit::BuildClilocFile({ { GetParam().cliloc, text } });
    GetClilocTable().Clear();
    GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
    LoginAndReply({ Msg(0x82).U8(GetParam().reason).Fixed() });
    EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "Verifying Account... ", text }));
    EXPECT_EQ(CurrentWaitBox(), nullptr);
    EXPECT_FALSE(ConnectionLossNotice());
    EXPECT_FALSE(IsQuittingFlagSet());
}

INSTANTIATE_TEST_SUITE_P(Reasons, LoginDenialTest,
    ::testing::Values(Denial { 0, 3000033 }, Denial { 1, 3000034 }, Denial { 2, 3000035 }, Denial { 3, 3000036 },
        Denial { 5, 1043324 }, Denial { 6, 1043325 }, Denial { 7, 1043326 }, Denial { 9, 1062849 },
        Denial { 200, 3000037 }));

TEST_F(LoginReplyTest, AnEmptyServerListShowsServersDown)
{
    menu->GetAcctLoginGump()->busy = true;
    LoginAndReply({ ServerList({}) });
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(),
        "The Varnhold Online servers are currently down.  Please try again in a few moments.");
    EXPECT_EQ(CurrentWaitBox()->owner, menu->GetAcctLoginGump());
    EXPECT_FALSE(menu->GetAcctLoginGump()->busy);
    EXPECT_EQ(ServerListGumpGlobal(), nullptr);
}

// Back in the server list: a fresh login screen. The list closes the login connection itself on the
// way, which is no loss to tell the player about.
TEST_F(LoginReplyTest, BackInTheServerListShowsAFreshLoginScreenAndNoLossNotice)
{
    GetSession().loginServers = { Loopback(peer.shard.Port()) };
    Run([this] {
        if (!peer.shard.AcceptClient())
            peer.error = "no client";
        else if (peer.Expect(AccountLogin()))
            peer.Send(ServerList({ { "Caldora", 7 } }));
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << peer.error;
    (void)TakeShownMessageBoxes();
    CButtonGump* back = nullptr;
    for (CGump* child = ServerListGumpGlobal()->firstChild; child; child = child->next)
        if (child->IsButtonGump() && child->artId == 5537)
            back = static_cast<CButtonGump*>(child);
    ASSERT_NE(back, nullptr);
    back->OnLeftButtonDown(1, 1);
    back->OnLeftButtonUp(1, 1);
    EXPECT_EQ(ServerListGumpGlobal(), nullptr);
    ASSERT_NE(GetMainMenuGump(), nullptr);
    EXPECT_TRUE(PumpUntil([] { return GetShardLinks().empty(); }));
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> {});
    JoinPeers();
    EXPECT_EQ(peer.error, "");
}

TEST_F(LoginReplyTest, ARedirectToAddressZeroShowsItsTextAndClosesTheConnection)
{
    LoginAndReply({ ServerList({ { "Caldora", 7 } }) }, { Redirect(0, 2593, kGameSeed) });
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(), "Redirected to nowhere.");
    EXPECT_FALSE(CurrentWaitBox()->Button()->visible);
}

TEST_F(LoginReplyTest, AGameServerThatRefusesThreeTimesSendsTheLoginWindowsBack)
{
    const uint16_t closed = ClosedPort();
    LoginAndReply({ ServerList({ { "Caldora", 7 } }) }, { Redirect(kLoopbackAddress, closed, kGameSeed) });
    EXPECT_EQ(CurrentWaitBox(), nullptr);
    const std::vector<std::string> boxes = TakeShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
        "The client could not attach to the game server. It must have been taken down, please wait a few minutes "
        "and try again.");
    EXPECT_TRUE(GetLoginFlowFlags().resetRequest);
    EXPECT_FALSE(GetLoginFlowFlags().loginInProgress);
    EXPECT_FALSE(GetLoginFlowFlags().gameServerLogin);
}

// The "Connection lost" box holds the current-box slot.
bool LossBoxShown() { return CurrentWaitBox() && CurrentWaitBox()->TextForDisplay() == "Connection lost"; }

// The connection's socket has the end of the stream the server sent as it closed; the pass that
// reads it must then put up the loss box. The pass that sends a message leaves reading to the next
// pass, so a test that stops pumping once its last message went out knows that no pass has read the
// end before this one.
void ExpectTheNextPassReportsTheEnd(const CGameConnection* connection)
{
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(fakeshard::WaitForEndOfStream(connection->Handle()));
    EXPECT_FALSE(LossBoxShown());
    PumpNetwork();
    EXPECT_TRUE(LossBoxShown());
}

// One box says the connection is lost, with the button that leads back to the login screen, and
// more passes add none.
void ExpectOneLossBox()
{
    ASSERT_TRUE(LossBoxShown());
    EXPECT_TRUE(CurrentWaitBox()->Button()->visible);
    EXPECT_TRUE(CurrentWaitBox()->ReturnsToLogin());
    EXPECT_EQ(ModalGump(), CurrentWaitBox());
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(LossBoxShown());
    const std::vector<std::string> boxes = TakeShownMessageBoxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Connection lost"), 1) << ::testing::PrintToString(boxes);
}

// A login server that redirects the client to itself, the connection it is on, and then ends it:
// the game login has nowhere to go. The player is told at once, with a button, instead of being
// left on "Connecting... " for good.
TEST_F(LoginReplyTest, AServerThatClosesRightAfterARedirectToItselfIsReportedLost)
{
    // The redirect names this computer's own address: the client keeps the connection.
    const uint32_t self = GetLocalIPv4Address();
    if (self == 0)
        GTEST_SKIP() << "this computer's name does not resolve";
    GetSession().loginServers = { Loopback(peer.shard.Port()) };
    Run([this, self] {
        if (!peer.shard.AcceptClient()) {
            peer.error = "no client";
            return;
        }
        if (peer.Expect(AccountLogin()))
            peer.Send(ServerList({ { "Caldora", 7 } }));
        if (peer.Expect(Msg(0xA0).U16(7).Fixed()))
            peer.Send(Redirect(self, peer.shard.Port(), kGameSeed));
        peer.shard.CloseClient();
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << peer.error;
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(), "Connecting... ");
    (void)TakeShownMessageBoxes();
    // The choice goes out; the server answers it with the redirect and ends the connection.
    const CGameConnection* connection = CurrentGameConnection();
    ASSERT_TRUE(PumpUntil([connection] { return connection->SendLength() == 0; }));
    JoinPeers();
    ASSERT_EQ(peer.error, "");
    ExpectTheNextPassReportsTheEnd(connection);
    ExpectOneLossBox();
}

// A login server that ends the connection right after a redirect to another server loses the
// client nothing: the redirect is followed and the game server gets the game login.
TEST_F(LoginSessionTest, AServerThatClosesRightAfterARedirectElsewhereIsLeftForTheRedirect)
{
    Peer login, game;
    GetSession().loginServers = { Loopback(login.shard.Port()) };
    Run([&] {
        if (!login.shard.AcceptClient()) {
            login.error = "no client";
            return;
        }
        if (login.Expect(AccountLogin()))
            login.Send(ServerList({ { "Caldora", 7 } }));
        if (login.Expect(Msg(0xA0).U16(7).Fixed()))
            login.Send(Redirect(kLoopbackAddress, game.shard.Port(), kGameSeed));
        login.shard.CloseClient();
    });
    std::atomic<bool> gameLogin { false };
    Run([&] {
        if (!game.shard.AcceptClient()) {
            game.error = "no client";
            return;
        }
        game.shard.SetGameServer(true);
        game.shard.SetClientCiphers(fakeshard::kClientLogin | fakeshard::kClientStream);
        gameLogin = game.Expect(Msg(0x91).U32(kGameSeed).Text(kAccount, 30).Text(kPassword, 30).Fixed());
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << login.error;
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    ASSERT_TRUE(PumpUntil([&] { return gameLogin.load() || !game.error.empty(); })) << login.error << game.error;
    JoinPeers();
    EXPECT_EQ(login.error, "");
    EXPECT_EQ(game.error, "");
    const std::vector<std::string> boxes = TakeShownMessageBoxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Connection lost"), 0) << ::testing::PrintToString(boxes);
}

// A login server that ends the connection while the client waits for its answer: the wait box
// gives way to the loss box at once.
TEST_F(LoginReplyTest, AServerThatClosesBeforeItAnswersTheLoginIsReportedLost)
{
    GetSession().loginServers = { Loopback(peer.shard.Port()) };
    Run([this] {
        if (!peer.shard.AcceptClient())
            peer.error = "no client";
        else if (peer.Expect(AccountLogin()))
            peer.shard.CloseClient();
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(), "Verifying Account... ");
    (void)TakeShownMessageBoxes();
    // The login goes out; the server reads it and ends the connection.
    const CGameConnection* connection = CurrentGameConnection();
    ASSERT_TRUE(PumpUntil([connection] { return connection->SendLength() == 0; }));
    JoinPeers();
    ASSERT_EQ(peer.error, "");
    ExpectTheNextPassReportsTheEnd(connection);
    ExpectOneLossBox();
}

// A game server that ends the connection in the game is heard when it does, not when the client
// next sends (the keep-alive comes 61 seconds apart): the frozen clock sends nothing meanwhile.
TEST_F(LoginSessionTest, AServerThatClosesInTheGameIsReportedLostWithoutASend)
{
    FakeShard login, game;
    GetSession().loginServers = { Loopback(login.Port()) };
    std::string loginError, gameError;
    Run([&] {
        if (login.AcceptClient())
            login.Play(fakeshard::DemoLoginScript(game.Port()), &loginError);
    });
    Run([&] {
        if (!game.AcceptClient())
            return;
        game.SetGameServer(true);
        game.Play(fakeshard::DemoGameScript(), &gameError);
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << loginError;
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    ASSERT_TRUE(PumpUntil([] { return LoginGumpGlobal() != nullptr; })) << loginError << gameError;
    LoginGumpGlobal()->OnLogin();
    ASSERT_TRUE(PumpUntil([] { return FindObjectBySerial(0x40000300) != nullptr; })) << gameError;
    JoinPeers();
    ASSERT_TRUE(IsInGame());
    // Whatever the world made the client say has gone out.
    ASSERT_TRUE(PumpUntil([] { return CurrentGameConnection()->SendLength() == 0; }));
    const CGameConnection* connection = CurrentGameConnection();
    const uint64_t sent = connection->SentTotals().MessageCount();
    (void)TakeShownMessageBoxes();

    // The server ends the stream in order, having read what the client sent (bytes left unread
    // would turn the close into a reset, which any read reports).
    uint8_t unread[4096];
    while (::recv(game.ClientHandle(), unread, sizeof unread, MSG_DONTWAIT) > 0) { }
    game.CloseClient();
    ExpectTheNextPassReportsTheEnd(connection);
    // The connection is deleted only at the start of the next pass: it may still be read here.
    EXPECT_EQ(connection->SentTotals().MessageCount(), sent);
    EXPECT_FALSE(connection->IsOpen());
    ExpectOneLossBox();
}

// The login link's connection has closed (its link goes at the next pass).
bool LinkClosed()
{
    const auto& links = GetShardLinks();
    return links.empty() || !links[0]->connection || !links[0]->connection->IsOpen();
}

// Plays the demo shard's login up to its character list; each call is one more login.
class LoginFlowTest : public LoginSessionTest {
protected:
    void SetUp() override
    {
        LoginSessionTest::SetUp();
        GetSession().loginServers = { Loopback(login.Port()) };
        Run([this] {
            for (int i = 0; i < rounds; ++i) {
                if (!login.AcceptClient())
                    return;
                login.Play(fakeshard::DemoLoginScript(game.Port()), &loginError);
                while (login.HasClient() && login.ReadMessage(5000)) { }
                login.CloseClient();
            }
        });
        Run([this] {
            for (int i = 0; i < rounds; ++i) {
                if (!game.AcceptClient())
                    return;
                game.SetGameServer(true);
                if (i + 1 < rounds || !playLast) {
                    // The character list, then everything the client sends until it leaves.
                    game.Play({ fakeshard::DemoGameScript().front() }, &gameError);
                    game.SetClientCiphers(fakeshard::kClientStream);
                    while (game.HasClient()) {
                        auto m = game.ReadMessage(5000);
                        if (!m)
                            break;
                        gameSent.push_back((*m)[0]);
                    }
                    game.CloseClient();
                } else {
                    game.Play(fakeshard::DemoGameScript(), &gameError);
                }
            }
        });
    }

    bool ReachCharacterList()
    {
        return PumpUntil([] { return ServerListGumpGlobal() != nullptr; })
            && (ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex()), true)
            && PumpUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() == 2; });
    }

    int rounds = 1;
    // The last game login plays on into the world.
    bool playLast = true;
    FakeShard login, game;
    std::string loginError, gameError;
    std::vector<uint8_t> gameSent;
};

class ReloginTest : public LoginFlowTest {
protected:
    ReloginTest() { rounds = 3; }
};

class EscapeTest : public LoginFlowTest {
protected:
    EscapeTest() { playLast = false; }
};

// The relogin button of the character selection twice, then play: one window of each kind at every
// step, and nothing left behind (the sanitizer run checks the memory).
TEST_F(ReloginTest, ReloginTwiceInARowThenPlay)
{
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ReachCharacterList()) << loginError << gameError;
        EXPECT_EQ(ServerListGumpGlobal(), nullptr);
        EXPECT_EQ(GetShardPinger(), nullptr);
        EXPECT_EQ(CurrentWaitBox(), nullptr);
        if (i < 2)
            LoginGumpGlobal()->OnRelogin();
    }
    LoginGumpGlobal()->OnLogin();
    ASSERT_TRUE(PumpUntil([] { return FindObjectBySerial(0x40000300) != nullptr; })) << gameError;
    JoinPeers();
    EXPECT_EQ(gameError, "");
    EXPECT_TRUE(IsInGame());
    EXPECT_EQ(LoginGumpGlobal(), nullptr);
    // Each relogin left the game server without a play request.
    EXPECT_EQ(std::count(gameSent.begin(), gameSent.end(), 0x5D), 0);
}

// Escape in the account panel and in the character selection: a fresh login screen; the game
// server hears the client leave first.
TEST_F(EscapeTest, EscapeReturnsToAFreshLoginScreen)
{
    CMainMenuGump* first = GetMainMenuGump();
    first->GetAcctLoginGump()->AccountField()->SetText("typed");
    first->GetAcctLoginGump()->OnEscapeKey();
    ASSERT_NE(GetMainMenuGump(), nullptr);
    EXPECT_NE(GetMainMenuGump()->GetAcctLoginGump()->AccountField()->GetText(), "typed");

    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(ReachCharacterList()) << loginError << gameError;
    LoginGumpGlobal()->OnEscapeKey();
    EXPECT_EQ(LoginGumpGlobal(), nullptr);
    ASSERT_NE(GetMainMenuGump(), nullptr);
    EXPECT_TRUE(GetMainMenuGump()->visible);
    EXPECT_TRUE(PumpUntil(LinkClosed));
    EXPECT_FALSE(GetLoginFlowFlags().gameServerLogin);
    JoinPeers();
    EXPECT_EQ(gameError, "");
    EXPECT_EQ(gameSent, std::vector<uint8_t> { 0x01 });
}

// Back to the login screen from the world: nothing of the last character is left for the next one,
// and the world view no longer lies under the login screens.
TEST_F(LoginSessionTest, BackToTheLoginScreenLeavesNothingOfTheLastCharacter)
{
    CreateWorldViewGump();
    ShowWorldViewGump();
    SetInGameFlag(true);
    GetPartyMembers().members[1].serial = 0x00000055;
    HostileSerialList() = { 0x00000077 };
    FollowerSerialList() = { 0x00000078 };
    BuffUpdateRecord buff;
    buff.buffType = 1001;
    buff.duration = 0;
    GetDataRepository().UpdateFromServer(buff, CDataRepository::kAddOrUpdate, 1);
    ASSERT_EQ(GetDataRepository().Buffs().size(), 1u);
    SetMainWindowTitle("tester (Caldora)");
    // It rains, and the server has started a recording it never ends.
    SetGameWindowSize(640, 480);
    StartWeather(0, 50, 0);
    ASSERT_GT(GetWeatherStatus().liveCount, 0);
    ApplySequenceMessage(0);
    ASSERT_NE(GetRecordingSequence(), nullptr);
    (void)TakeShownMessageBoxes();
    SetHookTracing(true);
    TakeHookTrace();

    ReturnToLoginScreen();
    const std::vector<std::string> trace = TakeHookTrace();
    SetHookTracing(false);
    EXPECT_FALSE(IsInGame());
    EXPECT_NE(GetMainMenuGump(), nullptr);
    EXPECT_FALSE(GetPartyMembers().Contains(0x00000055));
    EXPECT_TRUE(HostileSerialList().empty());
    EXPECT_TRUE(FollowerSerialList().empty());
    EXPECT_TRUE(GetDataRepository().Buffs().empty());
    ASSERT_NE(GetWorldViewGump(), nullptr);
    EXPECT_FALSE(GetWorldViewGump()->visible);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ShowPointerGump 0,0 hide"), trace.end());
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online");
    // No drop falls over the login screens, however long they stay up.
    for (int tick = 0; tick < 100; ++tick)
        UpdateWeather();
    EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
    EXPECT_EQ(GetWeatherStatus().liveCount, 0);
    for (int slot = 0; slot < kMaxWeatherParticles; ++slot)
        EXPECT_EQ(GetWeatherParticle(slot), nullptr) << slot;
    // The next session's first recording is its own.
    EXPECT_EQ(GetRecordingSequence(), nullptr);
    EXPECT_EQ(CountEffectSequences(), 0);
    ApplySequenceMessage(0);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    ShutdownEffectSequences();
    delete GetWorldViewGump();
}

TEST_F(LoginSessionTest, NoLoginServerSetsTheQuittingFlagAndEditServerBypassesTheList)
{
    EXPECT_FALSE(ConnectToLoginServer());
    EXPECT_TRUE(IsQuittingFlagSet());
    SetQuittingFlag(false);

    GetSession().loginServers = { Loopback(1111) };
    GetOptions().hasEditServer = true;
    GetOptions().editServer = Loopback(2222);
    ResolveLoginServerAddress(false);
    EXPECT_EQ(GetNextConnectAddress(), kLoopbackAddress);
    EXPECT_EQ(GetNextConnectPort(), 2222);
    GetOptions().hasEditServer = false;
    ResolveLoginServerAddress(false);
    EXPECT_EQ(GetNextConnectPort(), 1111);
    // The backup list is read but never chosen.
    ResolveLoginServerAddress(true);
    EXPECT_TRUE(IsQuittingFlagSet());
}

TEST_F(LoginSessionTest, ALoginServerNameThatDoesNotResolveIsSkipped)
{
    ServerAddress unknown;
    unknown.host = "name.invalid";
    unknown.port = 2593;
    // The address chosen before is not kept for an entry that does not resolve.
    GetSession().loginServers = { Loopback(1111) };
    EXPECT_TRUE(ResolveLoginServerAddress(false));
    GetSession().loginServers = { unknown };
    EXPECT_FALSE(ResolveLoginServerAddress(false));
    EXPECT_EQ(GetNextConnectAddress(), 0u);
    EXPECT_EQ(GetNextConnectPort(), 0);
    EXPECT_NE(GetLastReportText().find("name.invalid does not resolve"), std::string::npos);

    Peer login;
    GetSession().loginServers = { unknown, Loopback(login.shard.Port()), unknown };

    std::vector<uint16_t> attempts;
    SetConnectAttemptObserver([&](uint32_t address, uint16_t port, bool) {
        EXPECT_EQ(address, kLoopbackAddress);
        attempts.push_back(port);
    });
    Run([&] { login.shard.AcceptClient(); });
    // Whichever entry comes first, the unresolved ones are never tried and the login server is.
    ASSERT_TRUE(ConnectToLoginServer());
    JoinPeers();
    EXPECT_EQ(attempts, std::vector<uint16_t> { login.shard.Port() });

    CloseGameConnection();
    GetSession().loginServers = { unknown, unknown };
    attempts.clear();
    EXPECT_FALSE(ConnectToLoginServer());
    EXPECT_TRUE(attempts.empty());
}

// The runnable test shard's scripted world logs the real client in and fills the world.
TEST_F(LoginSessionTest, TheDemoWorldLogsTheClientInAroundTheStartPoint)
{
    // The player's settings place the see-through circle; reading them moves it there.
    ASSERT_TRUE(WriteConfigKey(kCfgCircleTransPos, "100,120", 0));
    LoadConfigFile("vh.cfg", 1);
    EXPECT_EQ(GetTransparencyCircle().centreX, 100);
    EXPECT_EQ(GetTransparencyCircle().centreY, 120);

    FakeShard login, game;
    GetSession().loginServers = { Loopback(login.Port()) };
    std::string loginError, gameError;
    Run([&] {
        if (login.AcceptClient())
            login.Play(fakeshard::DemoLoginScript(game.Port()), &loginError);
    });
    Run([&] {
        if (!game.AcceptClient())
            return;
        game.SetGameServer(true);
        game.Play(fakeshard::DemoGameScript(), &gameError);
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << loginError;
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    ASSERT_TRUE(PumpUntil([] { return LoginGumpGlobal() != nullptr; })) << loginError << gameError;
    EXPECT_EQ(LoginGumpGlobal()->GetCharacterCount(), 2);
    LoginGumpGlobal()->OnLogin();
    ASSERT_TRUE(PumpUntil([] { return FindObjectBySerial(0x40000300) != nullptr; })) << gameError;
    JoinPeers();
    EXPECT_EQ(gameError, "");
    EXPECT_TRUE(IsInGame());
    EXPECT_EQ(GetPlayer()->m_x, datakit::kDemoStartX);
    EXPECT_NE(FindObjectBySerial(0x40000100), nullptr);
    ASSERT_NE(FindObjectBySerial(0x00000200), nullptr);
    EXPECT_NE(static_cast<CMobile*>(FindObjectBySerial(0x00000200))->GetLayer(5), nullptr);
    // Entering the game reads the settings again and then centres the circle just above the middle
    // of the game area, round the player.
    EXPECT_EQ(GetTransparencyCircle().centreX, GetGameWindowWidth() / 2);
    EXPECT_EQ(GetTransparencyCircle().centreY, GetGameWindowHeight() / 2 - 5);
}

// A character made in the creation windows enters the demo world as it was made: the body its
// gender and race call for, the skin hue it chose.
TEST_F(LoginSessionTest, TheDemoWorldGivesACreatedCharacterItsBodyAndSkin)
{
    FakeShard login, game;
    GetSession().loginServers = { Loopback(login.Port()) };
    std::string loginError, gameError;
    Run([&] {
        if (login.AcceptClient())
            login.Play(fakeshard::DemoLoginScript(game.Port()), &loginError);
    });
    Run([&] {
        if (!game.AcceptClient())
            return;
        game.SetGameServer(true);
        game.Play(fakeshard::DemoGameScript(), &gameError);
    });
    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(LoginToAccount(kAccount, kPassword, 0));
    ASSERT_TRUE(PumpUntil([] { return ServerListGumpGlobal() != nullptr; })) << loginError;
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    ASSERT_TRUE(PumpUntil([] { return LoginGumpGlobal() != nullptr; })) << loginError << gameError;

    CharacterCreationChoices& choices = GetCharacterCreationChoices();
    choices = {};
    choices.name = "Ilyra";
    choices.flags = 0x03; // a woman, an elf
    choices.skinHue = 0x0385 + 1;
    choices.hairStyle = 0x2FBF;
    choices.hairHue = 0x0034 + 1;
    choices.stats = { 60, 10, 10 };
    CreateCharacter();
    ASSERT_TRUE(PumpUntil([] { return FindObjectBySerial(0x40000300) != nullptr; })) << gameError;
    JoinPeers();
    EXPECT_EQ(gameError, "");
    ASSERT_NE(GetPlayer(), nullptr);
    EXPECT_EQ(GetPlayer()->m_graphic, datakit::demo::kElfFemaleBody);
    EXPECT_EQ(GetPlayer()->m_hue, 0x0385);
    choices = {};
}

} // namespace
