// The network pump, the connection registry and the dispatcher, driven over socket pairs on the
// settable clock: deferred deletion, lost links, redirects, the keep-alive, the several-shards
// filter and the pause message.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/utilities.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "platform/clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

int g_deleted = 0;

class CountingConnection : public CGameConnection {
public:
    ~CountingConnection() override { ++g_deleted; }
};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the handlers saw, by id.
std::vector<uint8_t> g_handled;
void RecordHandler(std::span<const uint8_t> message) { g_handled.push_back(message[0]); }

// Closes the connection its message came on and schedules it for deletion twice.
void CloseOwnConnectionHandler(std::span<const uint8_t> message)
{
    g_handled.push_back(message[0]);
    CShardLink* link = GetCurrentShardLink();
    ASSERT_NE(link, nullptr);
    CGameConnection* connection = link->connection;
    connection->Close();
    ScheduleConnectionDelete(connection);
    ScheduleConnectionDelete(connection);
}

// Asks for a redirect, as the redirect handler does.
void RedirectHandler(std::span<const uint8_t> message)
{
    g_handled.push_back(message[0]);
    RequestServerRedirect(0x7F000001, 2593);
}

class NetworkPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetConnectionRegistryForTests();
        ResetMessageHandlers();
        g_deleted = 0;
        g_handled.clear();
        for (uint8_t id : { 0x0E, 0x1B, 0x1C, 0x22, 0x8C, 0xBF, 0xA8 })
            RegisterMessageHandler(id, RecordHandler);
        CNetworkServices services;
        services.connectToGameServer = [this](uint32_t address, uint16_t port) {
            redirects.push_back({ address, port });
        };
        services.clearWorldExceptPlayer = [this] { ++worldClears; };
        services.switchToShardLink = [this](CShardLink& link) { switchedTo.push_back(&link); };
        services.isInWorld = [this] { return inWorld; };
        services.isInGame = [this] { return inGame; };
        services.showConnectionLostBox = [this] { ++lostBoxes; };
        services.redrawFrame = [this] { ++redraws; };
        services.sleep = [this](uint32_t ms) { sleeps.push_back(ms); };
        SetNetworkServices(services);
        platform::SetClockSource(&clock);
        TickSeconds(0);
    }

    void TearDown() override
    {
        ResetConnectionRegistryForTests();
        ResetMessageHandlers();
        platform::SetClockSource(nullptr);
        for (int fd : peers)
            ::close(fd);
    }

    // A link with a connection over a socket pair; the other end is returned in peer.
    CShardLink* AddLinkedConnection(CGameConnection* connection, int& peer)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        connection->AdoptSocket(fds[0]);
        peer = fds[1];
        peers.push_back(peer);
        auto link = std::make_unique<CShardLink>();
        link->connection = connection;
        return AddShardLink(std::move(link));
    }

    static void Write(int peer, const Bytes& bytes)
    {
        ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    static Bytes ReadAll(int peer)
    {
        Bytes got(4096);
        const ssize_t n = ::recv(peer, got.data(), got.size(), MSG_DONTWAIT);
        got.resize(n > 0 ? size_t(n) : 0);
        return got;
    }

    // The frame clock as the main loop samples it from the settable clock.
    void TickSeconds(uint32_t seconds)
    {
        clock.Advance(seconds * 1000);
        SetFrameClocks(clock.SystemMilliseconds(), static_cast<uint32_t>(clock.CalendarSeconds()));
    }

    platform::FakeClock clock { 0, 0, 5000 };
    std::vector<int> peers;
    std::vector<std::pair<uint32_t, uint16_t>> redirects;
    std::vector<CShardLink*> switchedTo;
    std::vector<uint32_t> sleeps;
    int worldClears = 0;
    int lostBoxes = 0;
    int redraws = 0;
    bool inWorld = false;
    bool inGame = false;
};

const Bytes kWalkAck = { 0x22, 0x01, 0x00 };

TEST_F(NetworkPumpTest, HandlerClosingItsOwnConnectionLeadsToOneDeletionOnTheNextPass)
{
    RegisterMessageHandler(0x22, CloseOwnConnectionHandler);
    int peer = -1;
    auto* connection = new CountingConnection();
    CShardLink* link = AddLinkedConnection(connection, peer);
    // Two messages in one read: the second must not be delivered once the first closed the connection.
    Write(peer, kWalkAck + kWalkAck);

    PumpNetwork();
    EXPECT_EQ(g_handled, std::vector<uint8_t>({ 0x22 }));
    EXPECT_EQ(g_deleted, 0) << "deleted inside its own callback";
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_TRUE(IsConnectionScheduledForDelete(connection));

    PumpNetwork();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(link->connection, nullptr) << "the link must not keep a freed connection";
    PumpNetwork();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(lostBoxes, 0);
}

TEST_F(NetworkPumpTest, LosingThePrimaryWithASecondLinkSwitchesWithoutABox)
{
    SetConnectionLossNotice(true);
    int peerA = -1, peerB = -1;
    CGameConnection* primary = CreateGameConnection();
    AddLinkedConnection(primary, peerA);
    auto* second = new CountingConnection();
    CShardLink* linkB = AddLinkedConnection(second, peerB);

    primary->Close(); // as a failed send would leave it
    PumpNetwork();
    ASSERT_EQ(GetShardLinks().size(), 1u);
    EXPECT_EQ(GetShardLinks().front().get(), linkB);
    EXPECT_EQ(worldClears, 1);
    ASSERT_EQ(switchedTo.size(), 1u);
    EXPECT_EQ(switchedTo[0], linkB);
    EXPECT_EQ(lostBoxes, 0);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(GetCurrentShardLink(), nullptr);

    // The old primary goes on the next pass; a fresh one takes its place.
    PumpNetwork();
    ASSERT_NE(CurrentGameConnection(), nullptr);
    EXPECT_FALSE(CurrentGameConnection()->IsOpen());
    EXPECT_TRUE(second->IsOpen());
}

TEST_F(NetworkPumpTest, LosingTheOnlyConnectionShowsTheBoxAndCountsRetries)
{
    SetConnectionLossNotice(true);
    int peer = -1;
    CGameConnection* primary = CreateGameConnection();
    AddLinkedConnection(primary, peer);
    primary->Close();
    PumpNetwork();
    EXPECT_TRUE(GetShardLinks().empty());
    EXPECT_EQ(lostBoxes, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(sleeps, std::vector<uint32_t>({ 76 }));
    EXPECT_TRUE(switchedTo.empty());

    // The first report set the counter to 13; the 13th report after it closes the primary
    // connection again outside the world (reports made outside the pump, with no link left).
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    peers.push_back(fds[1]);
    primary->AdoptSocket(fds[0]);
    for (int i = 0; i < 12; ++i)
        primary->OnConnectionLost();
    EXPECT_TRUE(primary->IsOpen());
    primary->OnConnectionLost();
    EXPECT_FALSE(primary->IsOpen());
    EXPECT_EQ(lostBoxes, 14);

    // In the world the report leaves the connection to the loop.
    inGame = true;
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    peers.push_back(fds[1]);
    primary->AdoptSocket(fds[0]);
    for (int i = 0; i < 13; ++i)
        primary->OnConnectionLost();
    EXPECT_TRUE(primary->IsOpen());

    // Without the notice flag nothing is shown.
    SetConnectionLossNotice(false);
    primary->OnConnectionLost();
    EXPECT_EQ(lostBoxes, 27);
}

TEST_F(NetworkPumpTest, KeepAliveGoesOutSixtyOneSecondsAfterLoginAndNeverBefore)
{
    CGameConnection* primary = CreateGameConnection();
    auto pings = [&] { return primary->SendLength() / 2; };

    // Not logged in: the clock keeps being noted, however long it runs.
    for (int i = 0; i < 5; ++i) {
        TickSeconds(100);
        SendKeepAlivePing();
    }
    EXPECT_EQ(pings(), 0u);

    primary->SetGamePhase(true);
    TickSeconds(60);
    SendKeepAlivePing();
    EXPECT_EQ(pings(), 0u) << "60 seconds is not yet more than 60";
    TickSeconds(1);
    SendKeepAlivePing();
    ASSERT_EQ(pings(), 1u);
    EXPECT_EQ(Bytes(primary->SendBuffer(), primary->SendBuffer() + 2), (Bytes { 0x73, 0x00 }));
    TickSeconds(60);
    SendKeepAlivePing();
    EXPECT_EQ(pings(), 1u);
    TickSeconds(1);
    SendKeepAlivePing();
    EXPECT_EQ(pings(), 2u);

    // The in-world flag alone counts as logged in too.
    primary->SetGamePhase(false);
    inWorld = true;
    TickSeconds(61);
    SendKeepAlivePing();
    EXPECT_EQ(pings(), 3u);
}

TEST_F(NetworkPumpTest, ARedirectRequestedByAHandlerRunsOnTheNextPass)
{
    RegisterMessageHandler(0x8C, RedirectHandler);
    int peer = -1;
    CShardLink* link = AddLinkedConnection(new CountingConnection(), peer);
    Bytes redirect(GetFixedMessageLength(0x8C), 0);
    redirect[0] = 0x8C;
    Write(peer, redirect);
    PumpNetwork();
    EXPECT_EQ(g_handled, std::vector<uint8_t>({ 0x8C }));
    EXPECT_TRUE(link->redirectPending);
    EXPECT_TRUE(redirects.empty());
    PumpNetwork();
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0], std::make_pair(0x7F000001u, uint16_t(2593)));
    EXPECT_FALSE(link->redirectPending);

    // Without a current link the request is dropped.
    RequestServerRedirect(1, 2);
    PumpNetwork();
    EXPECT_EQ(redirects.size(), 1u);
}

// A redirect is followed even when the server ends its side right after it, but not once the client has
// closed or deleted the connection it came on: the player has left for the login screen, and following
// it would take over the connection of the next login.
TEST_F(NetworkPumpTest, ARedirectIsDroppedOnceTheClientHasClosedOrDeletedItsConnection)
{
    RegisterMessageHandler(0x8C, RedirectHandler);
    Bytes redirect(GetFixedMessageLength(0x8C), 0);
    redirect[0] = 0x8C;
    enum class After { kPeerEndsItsSide, kClientCloses, kClientDeletes };
    const struct {
        After after;
        bool followed;
    } cases[]
        = { { After::kPeerEndsItsSide, true }, { After::kClientCloses, false }, { After::kClientDeletes, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.after));
        redirects.clear();
        int peer = -1;
        CShardLink* link = AddLinkedConnection(new CountingConnection(), peer);
        Write(peer, redirect);
        if (c.after == After::kPeerEndsItsSide)
            ::shutdown(peer, SHUT_WR);
        PumpNetwork();
        ASSERT_TRUE(link->redirectPending);
        CGameConnection* connection = link->connection;
        if (c.after == After::kPeerEndsItsSide) {
            EXPECT_FALSE(connection->WantsToReceive());
        } else {
            connection->Close();
        }
        if (c.after == After::kClientDeletes)
            ScheduleConnectionDelete(connection);
        PumpNetwork();
        EXPECT_EQ(redirects.size(), c.followed ? 1u : 0u);
    }
}

TEST_F(NetworkPumpTest, AfterEmptyingItsSendBufferALinkIsReadOnTheNextPass)
{
    int peer = -1;
    auto* connection = new CountingConnection();
    AddLinkedConnection(connection, peer);
    Bytes ping = { 0x73, 0x00 };
    ASSERT_TRUE(connection->QueueMessage(ping));
    Write(peer, kWalkAck);
    PumpNetwork();
    EXPECT_EQ(ReadAll(peer), (Bytes { 0x73, 0x00 }));
    EXPECT_TRUE(g_handled.empty());
    PumpNetwork();
    EXPECT_EQ(g_handled, std::vector<uint8_t>({ 0x22 }));
}

// The dispatcher on its own: messages handed to a connection's HandlePacket.
class DispatcherTest : public NetworkPumpTest {
protected:
    void Deliver(CGameConnection& connection, Bytes message)
    {
        LengthFieldToHostOrder(message);
        connection.HandlePacket(message);
    }
    static Bytes Message(uint8_t id)
    {
        const size_t length = IsVariableLengthMessage(id) ? 5 : GetFixedMessageLength(id);
        Bytes m(length, 0);
        m[0] = id;
        if (IsVariableLengthMessage(id))
            m[2] = static_cast<uint8_t>(length); // as it travels, big-endian
        return m;
    }
};

TEST_F(DispatcherTest, SeveralShardsFilterOnASecondaryLinkInTheGamePhase)
{
    CGameConnection* primary = CreateGameConnection();
    auto primaryLink = std::make_unique<CShardLink>();
    primaryLink->connection = primary;
    CShardLink* primaryLinkPtr = AddShardLink(std::move(primaryLink));
    auto* secondary = new CountingConnection();
    auto secondaryLink = std::make_unique<CShardLink>();
    secondaryLink->connection = secondary;
    CShardLink* secondaryLinkPtr = AddShardLink(std::move(secondaryLink));

    struct Case {
        CGameConnection* connection;
        bool gamePhase;
        uint8_t id;
        bool handled;
    };
    const Case cases[] = {
        { secondary, true, 0x1C, false }, // speech is dropped
        { secondary, true, 0xBF, true }, // extended messages pass
        { secondary, true, 0x1B, true }, // login confirmation passes
        { secondary, true, 0x8C, true }, // redirect passes
        { secondary, true, 0xA8, false },
        { secondary, false, 0x1C, true }, // the login phase lets everything through
        { primary, true, 0x1C, true }, // so does the primary connection
        { primary, true, 0xA8, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.id) << (c.connection == primary ? " primary" : " secondary")
                                        << (c.gamePhase ? " game" : " login"));
        g_handled.clear();
        c.connection->SetGamePhase(c.gamePhase);
        const uint64_t counted = c.connection->ReceivedTotals().MessageCount();
        Deliver(*c.connection, Message(c.id));
        EXPECT_EQ(!g_handled.empty(), c.handled);
        EXPECT_EQ(c.connection->ReceivedTotals().MessageCount(), counted + (c.handled ? 1 : 0));
        // The link the message came on stays current after the handler.
        EXPECT_EQ(GetCurrentShardLink(), c.connection == primary ? primaryLinkPtr : secondaryLinkPtr);
    }
    ScheduleConnectionDelete(secondary);
}

TEST_F(DispatcherTest, UnhandledIdsAreCountedAndIgnored)
{
    CGameConnection* primary = CreateGameConnection();
    // 0x0E passes the filter but has no case: counted, never handled even if registered.
    EXPECT_FALSE(RegisterMessageHandler(0x0E, RecordHandler));
    EXPECT_FALSE(RegisterMessageHandler(0x33, RecordHandler));
    EXPECT_FALSE(RegisterMessageHandler(0x0A, RecordHandler));
    EXPECT_FALSE(RegisterMessageHandler(0xE5, RecordHandler));
    g_handled.clear();
    Deliver(*primary, Message(0x0E));
    // An id of 0xE0 or above arrives as a one-byte message in the login phase.
    Deliver(*primary, Bytes { 0xE5 });
    // A case whose handler group is not built yet.
    RegisterMessageHandler(0x1C, nullptr);
    Deliver(*primary, Message(0x1C));
    EXPECT_TRUE(g_handled.empty());
    // Each is counted under its own id with its length.
    const CMessageStats& stats = primary->ReceivedStats();
    EXPECT_EQ(stats.IdsSeen(), (std::set<uint32_t> { 0x0E, 0x1C, 0xE5 }));
    EXPECT_EQ(stats.Entries().at(0x1C).count, 1u);
    EXPECT_EQ(stats.Entries().at(0x1C).bytes, Message(0x1C).size());
    EXPECT_EQ(stats.Entries().at(0x0E).count, 1u);
    EXPECT_EQ(primary->ReceivedTotals().MessageCount(), 3u);
    EXPECT_EQ(GetCurrentShardLink(), nullptr);
}

TEST_F(DispatcherTest, PauseMessage)
{
    CGameConnection* primary = CreateGameConnection();
    // A resume while not paused changes nothing.
    Deliver(*primary, Bytes { 0x33, 0x00 });
    EXPECT_FALSE(primary->IsPaused());
    Deliver(*primary, Bytes { 0x33, 0x01 });
    EXPECT_TRUE(primary->IsPaused());
}

TEST_F(NetworkPumpTest, APausedConnectionHoldsTheNextMessage)
{
    int peer = -1;
    auto* connection = new CountingConnection();
    AddLinkedConnection(connection, peer);
    Write(peer, Bytes { 0x33, 0x01 } + kWalkAck);
    PumpNetwork();
    EXPECT_TRUE(g_handled.empty());
    EXPECT_EQ(connection->HeldMessages(), 1u);
    Write(peer, Bytes { 0x33, 0x00 });
    PumpNetwork();
    EXPECT_EQ(g_handled, std::vector<uint8_t>({ 0x22 }));
}

TEST_F(NetworkPumpTest, ShutDownDeletesScheduledAndPrimaryConnectionsOnce)
{
    auto* scheduled = new CountingConnection();
    ScheduleConnectionDelete(scheduled);
    ScheduleConnectionDelete(scheduled);
    CreateGameConnection();
    ScheduleConnectionDelete(CurrentGameConnection());
    DestroyAllConnections();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(CurrentGameConnection(), nullptr);
    DestroyAllConnections();
    EXPECT_EQ(g_deleted, 1);
}

} // namespace
