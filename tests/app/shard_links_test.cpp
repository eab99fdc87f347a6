// Links to several shards through the program's own network wiring: a second shard joined by name
// beside the primary one against fake shards over loopback, switching there and back, the links
// menu, closing a link, a confirmation on a link opened from a menu, and clearing the world.
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/shard_links.h"
#include "comms/system_messages.h"
#include "data/language.h"
#include "data/map.h"
#include "data/season.h"
#include "gump/gump.h"
#include "login_test_support.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_confirm_messages.h"
#include "net/login_seed.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "platform/clock.h"
#include "testkit/worldkit/world_env.h"
#include "world/multi_components.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace login_test;

const std::string kAccount = "tester";
const std::string kPassword = "secret";
// The two serials tell whose player is current: SetUp puts Alpha's into the session, and Beta's
// arrives in the login confirmation.
constexpr uint32_t kAlphaSerial = 0x00000A01;
constexpr uint32_t kBetaSerial = 0x00000B02;
// The key in the login server's redirect. It must come back twice on the game connection, first as
// the seed and then inside the 0x91 login.
constexpr uint32_t kBetaSeed = 0xBE7A5EED;
constexpr uint32_t kLoginSeed = 0x12345678;

// The player's state as a link parks it.
struct Parked {
    int16_t x, y, z;
    uint8_t updateRange;
    uint16_t facet;
    uint32_t season;
    std::array<uint32_t, 5> walkKeys;
    bool operator==(const Parked&) const = default;
};

// Reads the fields in the order Parked declares them, so a link's parked copy can be compared as a
// whole with PlayerState().
Parked ParkedIn(const CShardLink& link)
{
    return { link.x, link.y, link.z, link.updateRange, link.facet, link.season, link.walkKeys };
}

// Collects the live state from two places: position, range and walk keys come from the player
// object, facet and season from global state. A switch has to park and restore both halves.
Parked PlayerState()
{
    const CPlayerMobile* player = GetPlayer();
    std::array<uint32_t, 5> keys {};
    std::copy(std::begin(player->m_walkKeys), std::end(player->m_walkKeys), keys.begin());
    // Brace initialisation refuses narrowing conversions, so the range, facet and season are cast
    // to the link's field types here.
    return { player->m_x, player->m_y, player->m_z, static_cast<uint8_t>(player->GetUpdateRange()),
        static_cast<uint16_t>(GetCurrentFacet()), static_cast<uint32_t>(GetSeason()), keys };
}

// Writes the live state back to the same places PlayerState() reads, so reading it again without a
// switch in between should give the same Parked value.
void SetPlayerState(const Parked& state)
{
    CPlayerMobile* player = GetPlayer();
    player->MoveTo(state.x, state.y, state.z);
    player->SetUpdateRange(state.updateRange);
    std::copy(state.walkKeys.begin(), state.walkKeys.end(), std::begin(player->m_walkKeys));
    SetCurrentFacet(state.facet);
    SetSeason(static_cast<int>(state.season));
}

// The speech the client sends for a line in mode 0 with the session's hue and font.
Bytes Speech(const std::string& text)
{
    // Hue, font and language are read from the session when this is called, so the expected bytes
    // follow whatever the session holds at that moment.
    Msg m(0xAD, true);
    m.U8(0).U16(uint16_t(GetSession().speechHue)).U16(uint16_t(GetSession().speechFont)).Text(GetLanguageCode(), 4);
    // Each character becomes a 16-bit unit. The step through uint8_t keeps a character above 0x7F
    // from being sign-extended where char is signed.
    for (char c : text)
        m.U16(uint8_t(c));
    // A zero unit ends the text.
    return m.U16(0).Var();
}

// Sets up a logged-in account with Alpha's player. Tests then either talk to fake shards on
// threads started with Run, or use AddAttachedLink to get links that need no login exchange.
class ShardLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock and the fixed seed make the login bytes predictable, and lines is the
        // list that Said searches.
        ResetLoginStateForTest(&clock, kLoginSeed, lines);
        InstallClientWiring();
        SessionState& session = GetSession();
        session.acctId = kAccount;
        session.acctPassword = kPassword;
        // This key reappears as the byte 42 at the end of the 0x80 account login that the fake
        // login server expects.
        session.nextLoginKey = 42;
        session.mapFilesMask = 0x0007;
        // Set before CreatePlayerMobile, as the tests expect the new player to carry this serial.
        session.playerSerial = kAlphaSerial;
        CreatePlayerMobile();
    }

    void TearDown() override
    {
        // Threads still running are joined first, because destroying a joinable std::thread ends
        // the program and the peers may still be using state from the test.
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
        // The sink and the menu hook capture locals of the test body by reference. Those are gone
        // by now, so both must be unset before anything else can call them.
        SetGameMessageSink(nullptr);
        SetShardLinksMenuHook(nullptr);
        ClearLoginStateAfterTest();
        // Facet and season are global and would otherwise carry over into the next test.
        SetCurrentFacet(0);
        SetSeason(kDefaultSeason);
        worldkit::DestroyAllWorldObjects();
        // Only the far ends of the socket pairs are closed here; the near ends were handed to
        // their connections by AdoptSocket.
        for (int fd : peerEnds)
            ::close(fd);
    }

    void Run(std::function<void()> peer) { threads.emplace_back(std::move(peer)); }

    // Compares whole lines, so the expected text must include the suffix in brackets, such as
    // "(0,3)".
    bool Said(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    // A link whose connection is attached to one end of a socket pair, as after its login.
    CShardLink* AddAttachedLink(const std::string& name, bool ready, bool primary = false)
    {
        // fds[0] goes to the connection, while fds[1] stays open in peerEnds until TearDown so
        // that the connection does not see its peer hang up.
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        peerEnds.push_back(fds[1]);
        auto* connection = new CGameConnection;
        connection->AdoptSocket(fds[0]);
        connection->SetShardReadyFlag(ready);
        auto link = std::make_unique<CShardLink>();
        link->name = name;
        link->connection = connection;
        // Makes this the connection that CurrentGameConnection() returns. At most one link in a
        // test should ask for it.
        if (primary)
            SetPrimaryGameConnection(connection);
        // The link list takes ownership. The returned pointer is good only while the link stays in
        // the list.
        return AddShardLink(std::move(link));
    }

    platform::FakeClock clock { 777, 0, 5000 };
    worldkit::WorldEnvironment world;
    std::vector<std::thread> threads;
    std::vector<int> peerEnds;
    std::vector<std::string> lines;
};

// Runs the whole path over real sockets: Alpha is set up by hand as a link already in the game,
// Beta logs in beside it, and two switches must each park one side, restore the other and send a
// placement request.
TEST_F(ShardLinksTest, ASecondShardJoinedByNameAndASwitchThereAndBackRestoreEachSide)
{
    Peer login, alpha, beta;
    GetSession().loginServers = { Loopback(login.shard.Port()) };
    // Joining by name opens nothing until an address is resolved. The call also returns the
    // primary connection to the login phase, so it must come before the SetGamePhase(true) below.
    ASSERT_TRUE(ResolveLoginServerAddress(false));

    // The primary link, in the game on shard Alpha.
    CGameConnection* primary = CurrentGameConnection();
    primary->SetGameServerFlag(true);
    ASSERT_EQ(primary->Connect(kLoopbackAddress, alpha.shard.Port()), 1);
    primary->SetGamePhase(true);
    primary->SetShardReadyFlag(true);
    auto alphaRecord = std::make_unique<CShardLink>();
    alphaRecord->name = "Alpha";
    alphaRecord->connection = primary;
    alphaRecord->playerSerial = kAlphaSerial;
    CShardLink* alphaLink = AddShardLink(std::move(alphaRecord));
    // Range 15 and facet 1 differ from the 18 and 0 expected on Beta's side, so a value that leaks
    // through the switch is noticed.
    const Parked alphaState { 100, 200, 5, 15, 1, 2, { 11, 12, 13, 14, 15 } };
    SetPlayerState(alphaState);
    // An object of Alpha's world: it must survive Beta's login in the background and disappear
    // only when the view switches.
    CDynamicItem* coins = AllocDynamicItem(0x40000100, 0x0EED, 0);
    coins->PlaceAt(101, 200, 5);

    // Each peer stores its message before it sets its flag, and the main thread reads the message
    // only after seeing the flag. The atomic gives that order without a lock.
    std::optional<Bytes> alphaTeleport, betaTeleport;
    std::atomic<bool> alphaDone { false }, betaDone { false };
    Run([&] {
        if (!alpha.shard.AcceptClient()) {
            alpha.error = "no client";
            return;
        }
        alpha.shard.SetGameServer(true);
        alpha.shard.SetServerGamePhase(true);
        // This link never performs a game login, so Alpha begins with the stream cipher alone, the
        // state Beta reaches after its 0x91 message.
        alpha.shard.SetClientCiphers(fakeshard::kClientStream);
        // Blocks until the switch back, as nothing is sent to Alpha before that. The long wait
        // covers Beta's whole login and the first switch.
        alphaTeleport = alpha.shard.ReadMessage(20000);
        alphaDone = true;
    });
    // The login server of the second link: account login, the list, the choice by name, the redirect.
    Run([&] {
        if (!login.shard.AcceptClient()) {
            login.error = "no client";
            return;
        }
        if (login.shard.Seed() != kLoginSeed)
            login.error = "login seed";
        if (login.Expect(Msg(0x80).Text(kAccount, 30).Text(kPassword, 30).U8(42).Fixed())) {
            Msg list(0xA8, true);
            list.U8(7).U16(2);
            // The wanted shard is second and spelled in capitals. The client must match "Beta"
            // without regard to case and answer with that entry's number, 9, rather than its
            // position.
            list.U16(3).Text("Gamma", 32).U8(10).U8(0).U32(kLoopbackAddress);
            list.U16(9).Text("BETA", 32).U8(10).U8(0).U32(kLoopbackAddress);
            login.Send(list.Var());
        }
        if (login.Expect(Msg(0xA0).U16(9).Fixed()))
            login.Send(Msg(0x8C).U32(kLoopbackAddress).U16(beta.shard.Port()).U32(kBetaSeed).Fixed());
    });
    // The game server of the second link: the game login under both ciphers, the first character
    // played on its own, the confirmation; later the switch's placement request.
    Run([&] {
        if (!beta.shard.AcceptClient()) {
            beta.error = "no client";
            return;
        }
        if (beta.shard.Seed() != kBetaSeed)
            beta.error = "game seed is not the redirect's key";
        beta.shard.SetGameServer(true);
        beta.shard.SetServerGamePhase(true);
        // The ciphers must be set before the read: the 0x91 login is under both, and what follows
        // is under the stream cipher alone.
        beta.shard.SetClientCiphers(fakeshard::kClientLogin | fakeshard::kClientStream);
        if (!beta.Expect(Msg(0x91).U32(kBetaSeed).Text(kAccount, 30).Text(kPassword, 30).Fixed()))
            return;
        beta.shard.SetClientCiphers(fakeshard::kClientStream);
        Msg list(0xA9, true);
        // Five slots of 60 bytes: slot 0 is blank, "Bob" with a blank 30-byte field is slot 1, and
        // the loop adds three more. The client has to skip the blank slot, hence the U32(1) in the
        // expected 0x5D.
        list.U8(2).Text("", 60).Text("Bob", 30).Text("", 30);
        for (int i = 0; i < 3; ++i)
            list.Text("", 60);
        beta.Send(list.U8(0).U32(0).Var());
        Bytes block(30, 0);
        block[5] = 0x07;
        Msg play(0x5D);
        play.U32(0xEDEDEDED).Text(kAccount, 30).Raw(block).U32(1).U32(GetLocalIPv4Address());
        if (!beta.Expect(play.Fixed()))
            return;
        beta.Send(LoginConfirm(kBetaSerial, 300, 400, 10, 4));
        // The next message arrives only when the player switches to this link, so this read also
        // shows that the confirmation alone sent nothing before it.
        betaTeleport = beta.shard.ReadMessage(20000);
        betaDone = true;
    });

    // The link is listed as soon as this returns; the login itself advances only while the network
    // is pumped. The menuId of -1 is what keeps the later confirmation from switching to the link.
    ConnectToShardByNameDefault("Beta");
    ASSERT_EQ(GetShardLinks().size(), 2u);
    CShardLink* betaLink = GetShardLinks()[1].get();
    EXPECT_EQ(betaLink->name, "Beta");
    EXPECT_EQ(betaLink->menuId, -1);
    ASSERT_TRUE(PumpUntil([&] { return betaLink->connection && betaLink->connection->ShardReadyFlag(); }))
        << login.error << beta.error;
    EXPECT_TRUE(Said("Logging into Beta. (0,3)"));
    EXPECT_TRUE(Said("Connected to Beta with Bob (0,3)"));
    EXPECT_TRUE(Said("Login confirm on Beta (55,3)"));
    // The second link only records where its shard put the player.
    EXPECT_EQ(CurrentGameConnection(), primary);
    EXPECT_EQ(betaLink->playerSerial, kBetaSerial);
    EXPECT_EQ(std::make_tuple(betaLink->x, betaLink->y, betaLink->z), std::make_tuple(300, 400, 10));
    // The player and the coins still belong to Alpha, although Beta's confirmation has already
    // been handled.
    EXPECT_EQ(GetPlayer()->GetSerial(), kAlphaSerial);
    EXPECT_EQ(FindObjectBySerial(0x40000100), coins);

    // Links are picked by socket handle, and the call returns that handle when it switches.
    const int betaSocket = betaLink->connection->Handle();
    EXPECT_EQ(SelectShardLinkBySocket(betaSocket), betaSocket);
    EXPECT_TRUE(Said("Switching server! (0,3)"));
    EXPECT_EQ(CurrentGameConnection(), betaLink->connection);
    // The live state was copied into Alpha's link before Beta's took its place; in the other order
    // Alpha's values would be lost.
    EXPECT_EQ(ParkedIn(*alphaLink), alphaState);
    EXPECT_EQ(FindObjectBySerial(0x40000100), nullptr);
    EXPECT_EQ(GetSession().playerSerial, kBetaSerial);
    EXPECT_EQ(GetPlayer()->GetSerial(), kBetaSerial);
    // Alpha's range of 15 and facet of 1 must not follow the player to Beta.
    EXPECT_EQ(GetPlayer()->GetUpdateRange(), 18);
    EXPECT_EQ(GetCurrentFacet(), 0);
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online - tester (Beta)");
    ASSERT_TRUE(PumpUntil([&] { return betaDone.load(); })) << beta.error;
    ASSERT_TRUE(betaTeleport);
    // The placement request is ordinary speech built from the coordinates the link recorded at its
    // confirmation.
    EXPECT_EQ(*betaTeleport, Speech("=tp (300 400 10)"));

    // The shard moved the player; the switch back parks that and restores Alpha's side exactly.
    const Parked betaState { 310, 410, 12, 12, 0, 3, { 21, 22, 23, 24, 25 } };
    // Every field differs from alphaState, so a value left over from the wrong side fails one of
    // the comparisons below.
    SetPlayerState(betaState);
    const int alphaSocket = primary->Handle();
    EXPECT_EQ(SelectShardLinkBySocket(alphaSocket), alphaSocket);
    EXPECT_EQ(CurrentGameConnection(), primary);
    EXPECT_EQ(ParkedIn(*betaLink), betaState);
    Parked restored = PlayerState();
    restored.x = alphaState.x; // the position comes back through the shard's placement
    restored.y = alphaState.y;
    restored.z = alphaState.z;
    // With the position taken out, this checks range 15, facet 1, season 2 and walk keys 11 to 15.
    EXPECT_EQ(restored, alphaState);
    EXPECT_EQ(GetPlayer()->GetSerial(), kAlphaSerial);
    // The session keeps its own copy of the facet, which has to follow the switch too.
    EXPECT_EQ(GetSession().facet, 1);
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online - tester (Alpha)");
    ASSERT_TRUE(PumpUntil([&] { return alphaDone.load(); })) << alpha.error;
    ASSERT_TRUE(alphaTeleport);
    EXPECT_EQ(*alphaTeleport, Speech("=tp (100 200 5)"));

    // The peers write their error strings without a lock, so the threads must have ended before
    // the strings are read.
    for (std::thread& t : threads)
        t.join();
    threads.clear();
    EXPECT_EQ(login.error, "");
    EXPECT_EQ(beta.error, "");
    EXPECT_EQ(alpha.error, "");
}

// A name already in the list never adds a second link. Without a menu id only a notice is shown;
// with one, the id is stored and the link becomes current.
TEST_F(ShardLinksTest, ConnectingByNameToAKnownShardSwitchesOnlyWithAMenuId)
{
    std::vector<Bytes> sent;
    // The sink records outgoing game messages, so an empty list proves that no placement request
    // was sent.
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    CShardLink* alpha = AddAttachedLink("Alpha", true, true);
    CShardLink* beta = AddAttachedLink("Beta", true);

    // Lower case still finds "Beta", so the lookup among existing links ignores case.
    ConnectToShardByNameDefault("beta");
    EXPECT_TRUE(Said("You are already connected to that shard! (0,3)"));
    EXPECT_EQ(GetShardLinks().size(), 2u);
    EXPECT_EQ(CurrentGameConnection(), alpha->connection);
    EXPECT_EQ(beta->menuId, -1);

    // Already the current link: nothing to switch.
    ConnectToShardByName("ALPHA", 3);
    // The id is stored even though no switch follows.
    EXPECT_EQ(alpha->menuId, 3);
    EXPECT_EQ(CurrentGameConnection(), alpha->connection);
    EXPECT_TRUE(sent.empty());

    ConnectToShardByName("Beta", 7);
    EXPECT_EQ(beta->menuId, 7);
    EXPECT_EQ(CurrentGameConnection(), beta->connection);
    // The single message is the placement request, speech of type 0xAD as in the test above.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xAD);
    EXPECT_EQ(GetShardLinks().size(), 2u);
}

TEST_F(ShardLinksTest, ALinkByNameThatCannotConnectIsDroppedWithoutTouchingThePrimary)
{
    CShardLink* alpha = AddAttachedLink("Alpha", true, true);
    // No login server address known yet: nothing is opened.
    ConnectToShardByNameDefault("Beta");
    EXPECT_EQ(GetShardLinks().size(), 1u);

    // Nothing listens on this port, so the address resolves but the connection attempt fails.
    GetSession().loginServers = { Loopback(ClosedPort()) };
    ASSERT_TRUE(ResolveLoginServerAddress(false));
    alpha->connection->SetGamePhase(true); // the address step put the primary back in the login phase
    ConnectToShardByNameDefault("Beta");
    // The failed link stays listed until the next pump removes it. Code that runs between the two
    // must expect a link without a working connection.
    ASSERT_EQ(GetShardLinks().size(), 2u);
    EXPECT_NE(GetLastReportText().find("Could not reach the login server for Beta"), std::string::npos);
    PumpNetwork();
    ASSERT_EQ(GetShardLinks().size(), 1u);
    EXPECT_EQ(GetShardLinks()[0].get(), alpha);
    EXPECT_EQ(CurrentGameConnection(), alpha->connection);
    EXPECT_FALSE(Said("Switching server! (0,3)"));
}

TEST_F(ShardLinksTest, TheMenuOffersOnlyLinksThatCanBeChosenAndClosingALinkGoesThroughThePump)
{
    std::vector<ShardLinkMenuItem> shown;
    int answer = 0;
    // Stands in for the menu: it keeps the items it was given and returns answer. Both are
    // captured by reference, so changing answer steers the next menu.
    SetShardLinksMenuHook([&](const std::vector<ShardLinkMenuItem>& items) {
        shown = items;
        return answer;
    });
    // The first link has no name of its own, so the menu shows it under the session's shard name.
    GetSession().shardName = "Alpha";
    CShardLink* alpha = AddAttachedLink("", false, true); // the login link, its login not confirmed yet
    CShardLink* beta = AddAttachedLink("Beta", true);
    CShardLink* gamma = AddAttachedLink("Gamma", false);

    // While the primary connection is not ready every link waits.
    EXPECT_EQ(SelectShardLinkBySocket(-1), 0);
    ASSERT_EQ(shown.size(), 3u);
    // This includes Beta, whose own connection is ready: its text also says "(connecting)" until
    // the primary is ready.
    for (const ShardLinkMenuItem& item : shown)
        EXPECT_FALSE(item.enabled) << item.text;
    EXPECT_EQ(shown[0].text, "Alpha (connecting)");
    EXPECT_EQ(shown[1].text, "Beta (connecting)");
    EXPECT_EQ(shown[1].id, beta->connection->Handle());

    alpha->connection->SetShardReadyFlag(true);
    GetPlayer()->MoveTo(120, 130, 7);
    // An item that cannot be chosen is never taken, whatever the menu answers.
    answer = gamma->connection->Handle();
    EXPECT_EQ(SelectShardLinkBySocket(-1), 0);
    EXPECT_EQ(shown[0].text, "Alpha");
    EXPECT_FALSE(shown[0].enabled); // the current link, disabled for a switch
    EXPECT_EQ(shown[1].text, "Beta");
    EXPECT_TRUE(shown[1].enabled);
    EXPECT_EQ(shown[2].text, "Gamma (connecting)");
    EXPECT_FALSE(shown[2].enabled);
    // Showing the menu parks the current link's state.
    EXPECT_EQ(std::make_tuple(alpha->x, alpha->y, alpha->z), std::make_tuple(120, 130, 7));
    EXPECT_EQ(CurrentGameConnection(), alpha->connection);

    answer = beta->connection->Handle();
    EXPECT_EQ(SelectShardLinkBySocket(-1), answer);
    EXPECT_EQ(CurrentGameConnection(), beta->connection);

    // Closing the current link: the pump closes it, drops the link and, since it held the primary
    // connection, switches to the first link left.
    answer = beta->connection->Handle();
    // Uses the same hook, but enables items by a different rule. Choosing one only sets
    // closeRequested; the closing is left to the network pump.
    ChooseShardLinkToClose();
    EXPECT_TRUE(shown[1].enabled); // the current link may be closed
    EXPECT_TRUE(beta->closeRequested);
    PumpNetwork();
    PumpNetwork();
    // The list owned Beta's link, so the beta pointer must not be used from here on.
    ASSERT_EQ(GetShardLinks().size(), 2u);
    EXPECT_EQ(GetShardLinks()[0].get(), alpha);
    EXPECT_EQ(CurrentGameConnection(), alpha->connection);
    EXPECT_TRUE(Said("Switching server! (0,3)"));

    // A dismissed menu closes nothing.
    answer = 0;
    ChooseShardLinkToClose();
    EXPECT_FALSE(alpha->closeRequested);
    EXPECT_FALSE(gamma->closeRequested);
}

// The counterpart of the background login: a menuId other than -1 makes the login confirmation
// itself switch the view.
TEST_F(ShardLinksTest, AConfirmationOnALinkOpenedFromAMenuMakesItTheCurrentLink)
{
    std::vector<Bytes> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    CShardLink* alpha = AddAttachedLink("Alpha", true, true);
    CShardLink* beta = AddAttachedLink("Beta", false);
    beta->menuId = 4;
    beta->connection->SetGamePhase(true);
    // This position must end up parked in Alpha's link when the confirmation switches away from
    // it.
    GetPlayer()->MoveTo(50, 60, 0);

    Bytes confirm = LoginConfirm(kBetaSerial, 300, 400, 10, 4);
    // Hands the confirmation straight to Beta's connection, so no socket traffic or pumping is
    // involved.
    beta->connection->HandlePacket(confirm);

    EXPECT_EQ(CurrentGameConnection(), beta->connection);
    EXPECT_EQ(std::make_tuple(alpha->x, alpha->y, alpha->z), std::make_tuple(50, 60, 0));
    // The rest of the confirmation ran for the new current link: the player is placed and the
    // client's notices follow the placement request.
    EXPECT_TRUE(IsInWorld());
    EXPECT_EQ(GetPlayer()->GetSerial(), kBetaSerial);
    EXPECT_EQ(GetPlayer()->m_x, 300);
    // More notices may follow, so only a minimum is required; the order of the first two is what
    // counts.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], fakeshard::Delivered(Speech("=tp (300 400 10)"))); // as handed to the sender
    EXPECT_EQ(sent[1][0], 0x34);
}

// Covers things worn by the player, a loose item and a house with components, since each is held
// in the world in a different way.
TEST_F(ShardLinksTest, ClearingTheWorldKeepsOnlyThePlayer)
{
    CPlayerMobile* player = GetPlayer();
    player->MoveTo(50, 50, 0);
    // A range other than 18, so that the reset to 18 is visible afterwards.
    player->SetUpdateRange(9);
    CDynamicItem* horse = CreateServerObject(0x40000020, 0x3EA0, 0);
    ASSERT_TRUE(horse->AttachToLayer(player, kMountLayer));
    ASSERT_TRUE(CreateServerObject(0x40000021, 0x1517, 0)->AttachToLayer(player, 5));
    CDynamicItem* coins = AllocDynamicItem(0x40000022, 0x0EED, 0);
    coins->PlaceAt(51, 50, 0);
    const DesignRecord design[] = { { 100, 0, 0, 0, 0 }, { 200, 5, 1, 1, 0 }, { 201, 6, 2, 2, 0 } };
    CDynamicItem* house = AllocDynamicItem(0x40000023, 1, 0);
    house->PlaceAt(55, 55, 0);
    // Gives the house a component list, so the clear has to deal with that as well as the house
    // itself.
    ApplyMultiComponentsFromCache(house, 3, design);
    ASSERT_NE(house->m_componentList, nullptr);

    ClearWorldExceptPlayer();
    EXPECT_EQ(player->GetLayer(kMountLayer), nullptr);
    EXPECT_EQ(player->GetLayer(5), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000022), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000023), nullptr);
    EXPECT_EQ(GetWorldLists().multiHead, nullptr);
    // The player must be both head and tail of the placed list, which leaves no link to a removed
    // object.
    EXPECT_EQ(GetWorldLists().placedHead, player);
    EXPECT_EQ(player->m_placedNext, nullptr);
    EXPECT_FALSE(player->IsOffWorld());
    EXPECT_EQ(player->GetUpdateRange(), 18);
    const char* problem = nullptr;
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

} // namespace
