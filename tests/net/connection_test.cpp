// Connections against the fake shard over loopback: seed, both client ciphers, framing and
// decoding of replies split at every byte, the pause queue, losses and the send buffer limits.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/options.h"
#include "app/report.h"
#include "net/byte_order.h"
#include "net/login_cipher.h"
#include "net/login_seed.h"
#include "net/message_table.h"
#include "net/stream_connection.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::FakeShard;
using fakeshard::kLoopbackAddress;

// Records what the connection delivers; pauses on 0x33 as the dispatcher does.
class RecordingConnection : public CStreamConnection {
public:
    std::vector<Bytes> delivered;
    int lost = 0;
    // Close the connection from inside the handler of the message with this index.
    int closeOnMessage = -1;
    // Runs inside the handler of every message.
    std::function<void(const Bytes&)> onDeliver;

    void HandlePacket(std::span<uint8_t> message) override
    {
        delivered.emplace_back(message.begin(), message.end());
        if (message[0] == 0x33 && message.size() >= 2 && message[1] != 0)
            SetPaused(true);
        if (static_cast<int>(delivered.size()) - 1 == closeOnMessage)
            Close();
        if (onDeliver)
            onDeliver(delivered.back());
    }
    void OnConnectionLost() override { ++lost; }
};

// A variable-length message as it travels (length field big-endian).
Bytes Variable(uint8_t id, size_t total, uint8_t fill = 0x41)
{
    Bytes m(total, fill);
    m[0] = id;
    StoreBigEndian16(m.data() + 1, static_cast<uint16_t>(total));
    return m;
}

// A fixed-length message of its table length, numbered through its payload.
Bytes Fixed(uint8_t id, uint8_t tag = 0)
{
    Bytes m(GetFixedMessageLength(id), tag);
    m[0] = id;
    return m;
}

// The delivered form: a variable-length field in host order.
Bytes AsDelivered(Bytes m)
{
    LengthFieldToHostOrder(m);
    return m;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        SetConnectionSeed(0x12345678);
        ASSERT_TRUE(shard.IsListening());
    }
    void TearDown() override
    {
        SetConnectionSeed(0);
        GetOptions().hasEditServer = false;
        SetReportEcho(true);
    }

    // Connects a fresh client and lets the shard take it; game phase on both sides if asked.
    std::unique_ptr<RecordingConnection> Open(bool gamePhase = false, bool gameServer = true)
    {
        auto c = std::make_unique<RecordingConnection>();
        c->SetGameServerFlag(gameServer);
        EXPECT_EQ(c->Connect(kLoopbackAddress, shard.Port()), 1);
        EXPECT_TRUE(shard.AcceptClient());
        shard.SetGameServer(gameServer);
        if (gamePhase) {
            c->SetGamePhase(true);
            shard.SetServerGamePhase(true);
            shard.SetClientCiphers(fakeshard::kClientStream);
        }
        return c;
    }

    // Waits for data (never for time; the bound only stops a broken test) and receives once.
    static bool ReceiveOnce(RecordingConnection& c)
    {
        pollfd p { c.Handle(), POLLIN, 0 };
        if (!c.IsOpen() || ::poll(&p, 1, 5000) <= 0)
            return false;
        c.Receive();
        return true;
    }

    static void ReceiveUntilCount(RecordingConnection& c, size_t count)
    {
        while (c.IsOpen() && c.delivered.size() < count && c.lost == 0 && c.WantsToReceive()) {
            if (!ReceiveOnce(c))
                return;
        }
    }

    static void Flush(RecordingConnection& c)
    {
        while (c.SendPending()) {
            pollfd p { c.Handle(), POLLOUT, 0 };
            ::poll(&p, 1, 5000);
        }
    }

    FakeShard shard;
};

TEST_F(ConnectionTest, SeedGoesOutMostSignificantByteFirstAndKeysTheLoginCipher)
{
    auto c = Open();
    EXPECT_EQ(shard.Seed(), 0x12345678u);
    EXPECT_TRUE(c->IsSeeded());
    CLoginCipher expected;
    expected.SetSeed(0x12345678);
    EXPECT_EQ(c->LoginCipher().GetKeyWord0(), expected.GetKeyWord0());
    EXPECT_EQ(c->LoginCipher().GetKeyWord1(), expected.GetKeyWord1());
    // The seed's bytes are the first the sent meter counts.
    ASSERT_EQ(c->SentMeter().Samples().size(), 1u);
    EXPECT_EQ(c->SentMeter().Samples().front(), 4);
}

TEST_F(ConnectionTest, SeedZeroBecomesTheLocalAddressAndStays)
{
    SetConnectionSeed(0);
    auto c = Open();
    EXPECT_EQ(shard.Seed(), GetLocalIPv4Address());
    EXPECT_EQ(GetConnectionSeed(), GetLocalIPv4Address());
    c->Close();
    ASSERT_EQ(c->Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient());
    EXPECT_EQ(shard.Seed(), GetLocalIPv4Address());
}

TEST_F(ConnectionTest, LoginPhaseMessagesAreLoginCipheredAndFramedByTheShard)
{
    auto c = Open();
    Bytes login = Fixed(0x80, 7);
    Bytes variable = Variable(0xBF, 200, 0x5A);
    Bytes built = variable;
    LengthFieldToHostOrder(built); // as a builder leaves it
    ASSERT_TRUE(c->QueueMessage(login));
    ASSERT_TRUE(c->QueueMessage(built));
    Flush(*c);

    auto first = shard.ReadMessage();
    auto second = shard.ReadMessage();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, login);
    EXPECT_EQ(*second, variable);
    EXPECT_EQ((*second)[1], 0x00);
    EXPECT_EQ((*second)[2], 0xC8);
    // On the wire the bytes are not the plain ones.
    ASSERT_EQ(shard.RawReceived().size(), login.size() + variable.size());
    EXPECT_NE(Bytes(shard.RawReceived().begin(), shard.RawReceived().begin() + 62), login);
}

TEST_F(ConnectionTest, GameLoginIsCipheredTwiceThenGameMessagesOnceAcrossAReconnect)
{
    for (uint32_t seed : { 0x12345678u, 0xCAFEF00Du }) {
        SetConnectionSeed(seed);
        auto c = Open();
        // Queued in the login phase, sent after the switch: both ciphers apply.
        Bytes gameLogin = Fixed(0x91, 3);
        StoreBigEndian32(gameLogin.data() + 1, seed);
        ASSERT_TRUE(c->QueueMessage(gameLogin));
        c->SetGamePhase(true);
        Flush(*c);
        shard.SetClientCiphers(fakeshard::kClientLogin | fakeshard::kClientStream);
        auto first = shard.ReadMessage();
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, gameLogin);

        shard.SetClientCiphers(fakeshard::kClientStream);
        std::vector<Bytes> sent;
        for (int i = 0; i < 20; ++i) {
            sent.push_back(Variable(0xBF, 15 + i, static_cast<uint8_t>(i)));
            Bytes built = sent.back();
            LengthFieldToHostOrder(built);
            ASSERT_TRUE(c->QueueMessage(built));
            if (i % 3 == 0)
                Flush(*c); // several sends, so the keystream continues across calls
        }
        Flush(*c);
        for (const Bytes& m : sent) {
            auto got = shard.ReadMessage();
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, m);
        }
        EXPECT_EQ(shard.Seed(), seed);
    }
}

TEST_F(ConnectionTest, GameServerFlagChangesKeystreamAndMask)
{
    auto a = std::make_unique<RecordingConnection>();
    auto b = std::make_unique<RecordingConnection>();
    a->SetGameServerFlag(true);
    b->SetGameServerFlag(false);
    ASSERT_EQ(a->Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient());
    ASSERT_EQ(b->Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient());
    EXPECT_NE(a->ReceiveMask().GetMask(), b->ReceiveMask().GetMask());
    auto ka = a->StreamCipher().GetKeystreamBlock();
    auto kb = b->StreamCipher().GetKeystreamBlock();
    EXPECT_FALSE(std::equal(ka.begin(), ka.end(), kb.begin()));
}

TEST_F(ConnectionTest, PartialSendsAreCipheredExactlyOnce)
{
    auto c = Open(true);
    const int small = 4096;
    ::setsockopt(c->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Queue until a send leaves bytes behind, then queue more on top of the partly sent buffer.
    std::vector<Bytes> sent;
    bool partial = false;
    for (int i = 0; i < 4000 && !partial; ++i) {
        sent.push_back(Variable(0xBF, 1000 + i % 50, static_cast<uint8_t>(i)));
        Bytes built = sent.back();
        LengthFieldToHostOrder(built);
        if (!c->QueueMessage(built)) {
            sent.pop_back();
            break;
        }
        c->SendPending();
        partial = c->SendLength() > 0 && c->SendLength() < c->EncryptedLength() + 1000;
    }
    ASSERT_TRUE(partial) << "the socket never refused bytes";
    EXPECT_LE(c->EncryptedLength(), c->SendLength());
    for (int i = 0; i < 5; ++i) {
        sent.push_back(Variable(0xBF, 30, static_cast<uint8_t>(0xA0 + i)));
        Bytes built = sent.back();
        LengthFieldToHostOrder(built);
        ASSERT_TRUE(c->QueueMessage(built));
    }

    std::vector<Bytes> received;
    std::thread reader([&] {
        for (size_t i = 0; i < sent.size(); ++i) {
            auto m = shard.ReadMessage();
            if (!m)
                return;
            received.push_back(*m);
        }
    });
    Flush(*c);
    reader.join();
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(received[i], sent[i]) << "message " << i;
    EXPECT_EQ(c->lost, 0);
}

TEST_F(ConnectionTest, SendBufferTakesExactly65536Bytes)
{
    RecordingConnection c; // not connected: queuing needs no socket
    Bytes filler = Variable(0xBF, 65530);
    LengthFieldToHostOrder(filler);
    ASSERT_TRUE(c.QueueMessage(filler));
    Bytes seven = Fixed(0x02);
    EXPECT_FALSE(c.QueueMessage(seven));
    EXPECT_EQ(c.SendLength(), 65530u);
    // Counted although dropped.
    EXPECT_EQ(c.SentTotals().MessageCount(), 2u);
    EXPECT_EQ(c.SentTotals().TotalBytes(), 65537u);
    EXPECT_EQ(c.SentStats().Entries().at(0x02).count, 1u);
    EXPECT_EQ(c.SentStats().Entries().at(0x02).bytes, 7u);
    Bytes six = Fixed(0x14);
    EXPECT_TRUE(c.QueueMessage(six));
    EXPECT_EQ(c.SendLength(), 65536u);
    Bytes one = Fixed(0x29);
    EXPECT_FALSE(c.QueueMessage(one));
}

TEST_F(ConnectionTest, ResetClearsTheSendBuffer)
{
    RecordingConnection c;
    const auto sendBufferIsZero = [&c] {
        return std::all_of(c.SendBuffer(), c.SendBuffer() + kSendBufferSize, [](uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(sendBufferIsZero());
    Bytes message = Variable(0xBF, 300, 0x5A);
    LengthFieldToHostOrder(message);
    ASSERT_TRUE(c.QueueMessage(message));
    EXPECT_FALSE(sendBufferIsZero());
    c.Reset();
    EXPECT_EQ(c.SendLength(), 0u);
    EXPECT_TRUE(sendBufferIsZero());
}

TEST_F(ConnectionTest, QueueRefusesAMessageLongerThanItsBuffer)
{
    RecordingConnection c;
    Bytes shortBuffer = Variable(0xBF, 100);
    LengthFieldToHostOrder(shortBuffer);
    shortBuffer.resize(50);
    EXPECT_FALSE(c.QueueMessage(shortBuffer));
    EXPECT_EQ(c.SendLength(), 0u);
}

TEST_F(ConnectionTest, EditServerSendsNoSeedAndNoCipher)
{
    GetOptions().hasEditServer = true;
    RecordingConnection c;
    ASSERT_EQ(c.Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient(5000, false));
    EXPECT_FALSE(c.IsSeeded());
    Bytes m = Fixed(0x80, 9);
    ASSERT_TRUE(c.QueueMessage(m));
    c.SetGamePhase(true);
    Flush(c);
    auto got = shard.ReadMessage();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, m);
    EXPECT_EQ(shard.RawReceived(), m);
}

// ---- Receiving -------------------------------------------------------------------------------

// Sends the stream cut at one byte, receiving between the pieces, for every cut position.
struct SplitCase {
    const char* name;
    bool gamePhase;
};

class SplitTest : public ConnectionTest, public ::testing::WithParamInterface<SplitCase> { };

TEST_P(SplitTest, EveryCutDeliversEachMessageOnceInOrder)
{
    const bool game = GetParam().gamePhase;
    auto c = Open(game);
    const std::vector<Bytes> messages = {
        Variable(0x1A, 19, 0x11),
        Fixed(0x20, 0x22),
        Fixed(0x73, 0x01),
        Variable(0xBF, 3),
        Variable(0xAE, 61, 0xFF),
    };
    // Encoded once per round, so the masks keep running on both sides.
    auto wireOf = [&] {
        Bytes wire;
        for (const Bytes& m : messages) {
            Bytes one = shard.Encode(m);
            wire.insert(wire.end(), one.begin(), one.end());
        }
        return wire;
    };
    size_t wireSize = 0;
    for (const Bytes& m : messages)
        wireSize += game ? fakeshard::HuffmanEncodeMessage(m).size() : m.size();
    c->delivered.clear();
    for (size_t cut = 1; cut < wireSize; ++cut) {
        Bytes wire = wireOf();
        ASSERT_TRUE(shard.SendRaw(std::span<const uint8_t>(wire).first(cut)));
        ReceiveOnce(*c);
        ASSERT_TRUE(shard.SendRaw(std::span<const uint8_t>(wire).subspan(cut)));
        ReceiveUntilCount(*c, cut * messages.size());
        ASSERT_EQ(c->delivered.size(), cut * messages.size())
            << "cut " << cut << " held " << c->HeldCount() << " paused " << c->IsPaused() << " lost " << c->lost;
    }
    for (size_t i = 0; i < c->delivered.size(); ++i)
        ASSERT_EQ(c->delivered[i], AsDelivered(messages[i % messages.size()])) << "message " << i;
    EXPECT_EQ(c->lost, 0);
    EXPECT_TRUE(c->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Phases, SplitTest, ::testing::Values(SplitCase { "login", false }, SplitCase { "game", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, TwoMessagesInOneReadAndInvalidIdsInTheLoginPhase)
{
    auto c = Open();
    Bytes wire = Concat({ Fixed(0x21, 1), Fixed(0x22, 2), Bytes { 0xF0 }, Fixed(0x2C, 3) });
    ASSERT_TRUE(shard.SendRaw(wire));
    ReceiveUntilCount(*c, 4);
    ASSERT_EQ(c->delivered.size(), 4u);
    EXPECT_EQ(c->delivered[0], Fixed(0x21, 1));
    EXPECT_EQ(c->delivered[1], Fixed(0x22, 2));
    EXPECT_EQ(c->delivered[2], Bytes { 0xF0 }); // a one-byte message; the dispatcher ignores it
    EXPECT_EQ(c->delivered[3], Fixed(0x2C, 3));
}

TEST_F(ConnectionTest, ALoginPhaseLengthBelowThreeCountsAsThree)
{
    auto c = Open();
    Bytes wire = Concat({ Bytes { 0xBF, 0x00, 0x01 }, Fixed(0x21, 1) });
    ASSERT_TRUE(shard.SendRaw(wire));
    ReceiveUntilCount(*c, 2);
    ASSERT_EQ(c->delivered.size(), 2u);
    EXPECT_EQ(c->delivered[0].size(), 3u);
    EXPECT_EQ(c->delivered[1], Fixed(0x21, 1));
}

struct PauseCase {
    const char* name;
    bool gamePhase;
};

class PauseTest : public ConnectionTest, public ::testing::WithParamInterface<PauseCase> { };

TEST_P(PauseTest, HeldMessagesAreDeliveredInOrderAfterTheResume)
{
    auto c = Open(GetParam().gamePhase);
    const Bytes pause { 0x33, 0x01 }, resume { 0x33, 0x00 };
    const Bytes a = Variable(0x1A, 20, 0xAA), b = Fixed(0x20, 0xBB), d = Fixed(0x21, 0xDD);
    for (const Bytes& m : { pause, a, pause, b })
        ASSERT_TRUE(shard.SendMessage(m));
    ReceiveUntilCount(*c, 1);
    // Give the held messages every chance to leak out before the resume.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shard.SendMessage(Fixed(0x22, static_cast<uint8_t>(i))));
        ReceiveOnce(*c);
    }
    ASSERT_EQ(c->delivered.size(), 1u);
    EXPECT_EQ(c->delivered[0], pause);
    EXPECT_TRUE(c->IsPaused());
    EXPECT_EQ(c->HeldMessages(), 5u); // a, b and three 0x22; the second pause was dropped

    ASSERT_TRUE(shard.SendMessage(resume));
    ASSERT_TRUE(shard.SendMessage(d));
    ReceiveUntilCount(*c, 7);
    std::vector<Bytes> expected { pause, AsDelivered(a), b, Fixed(0x22, 0), Fixed(0x22, 1), Fixed(0x22, 2), d };
    EXPECT_EQ(c->delivered, expected);
    EXPECT_FALSE(c->IsPaused());
    EXPECT_EQ(c->HeldCount(), 0u);
}

TEST_P(PauseTest, APauseOutgrowingTheBufferEndsByItselfWithNothingLost)
{
    auto c = Open(GetParam().gamePhase);
    ASSERT_TRUE(shard.SendMessage(Bytes { 0x33, 0x01 }));
    ReceiveUntilCount(*c, 1);
    // More held bytes than the active buffer holds (64 KB decoded, 512 KB raw).
    const size_t count = GetParam().gamePhase ? 700 : 5400;
    std::vector<Bytes> sent;
    Bytes burst;
    for (size_t i = 0; i < count; ++i) {
        sent.push_back(Variable(0xBF, 100, static_cast<uint8_t>(i)));
        Bytes one = shard.Encode(sent.back());
        burst.insert(burst.end(), one.begin(), one.end());
    }
    std::thread writer([&] { shard.SendRaw(burst, 10000); });
    ReceiveUntilCount(*c, 1 + count);
    writer.join();
    ReceiveUntilCount(*c, 1 + count);
    ASSERT_EQ(c->delivered.size(), 1 + count);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(c->delivered[1 + i], AsDelivered(sent[i])) << i;
    EXPECT_EQ(c->lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Phases, PauseTest, ::testing::Values(PauseCase { "login", false }, PauseCase { "game", true }),
    [](const auto& info) { return std::string(info.param.name); });

// A pause that spans the switch from the login phase to the game phase: the held messages lie in
// the raw buffer and must not be replayed from the decoded one, nor decoded as game bytes.
TEST_F(ConnectionTest, MessagesHeldAtTheSwitchToTheGamePhaseAreDeliveredFirst)
{
    auto c = Open();
    const Bytes pause { 0x33, 0x01 }, a = Variable(0x1A, 20, 0xAA), b = Fixed(0x20, 0xBB);
    for (const Bytes& m : { pause, a, b })
        ASSERT_TRUE(shard.SendMessage(m));
    while (c->HeldMessages() < 2 && ReceiveOnce(*c)) { }
    ASSERT_EQ(c->HeldMessages(), 2u);

    c->SetGamePhase(true);
    EXPECT_EQ(c->delivered, (std::vector<Bytes> { pause, AsDelivered(a), b }));
    EXPECT_FALSE(c->IsPaused());
    EXPECT_EQ(c->HeldCount(), 0u);

    shard.SetServerGamePhase(true);
    const Bytes d = Variable(0xBF, 9, 0x44);
    ASSERT_TRUE(shard.SendMessage(d));
    ReceiveUntilCount(*c, 4);
    ASSERT_EQ(c->delivered.size(), 4u);
    EXPECT_EQ(c->delivered.back(), AsDelivered(d));
    EXPECT_EQ(c->lost, 0);
}

TEST_F(ConnectionTest, ASwitchMadeByAReplayedHandlerDropsTheRestOfTheHeldMessages)
{
    auto c = Open();
    const Bytes pause { 0x33, 0x01 }, resume { 0x33, 0x00 };
    const Bytes a = Variable(0x1A, 20, 0xAA), b = Fixed(0x20, 0xBB);
    for (const Bytes& m : { pause, a, b })
        ASSERT_TRUE(shard.SendMessage(m));
    while (c->HeldMessages() < 2 && ReceiveOnce(*c)) { }
    ASSERT_EQ(c->HeldMessages(), 2u);
    c->onDeliver = [&](const Bytes& m) {
        if (m[0] == 0x1A)
            c->SetGamePhase(true);
    };
    ASSERT_TRUE(shard.SendMessage(resume));
    ReceiveUntilCount(*c, 2);
    EXPECT_EQ(c->delivered, (std::vector<Bytes> { pause, AsDelivered(a) }));
    EXPECT_NE(GetLastReportText().find("held messages dropped"), std::string::npos);
    EXPECT_TRUE(c->GamePhase());
    EXPECT_EQ(c->HeldCount(), 0u);

    shard.SetServerGamePhase(true);
    const Bytes d = Variable(0xBF, 9, 0x44);
    ASSERT_TRUE(shard.SendMessage(d));
    ReceiveUntilCount(*c, 3);
    ASSERT_EQ(c->delivered.size(), 3u);
    EXPECT_EQ(c->delivered.back(), AsDelivered(d));
    EXPECT_EQ(c->lost, 0);
}

TEST_F(ConnectionTest, AHandlerThatClosesTheConnectionEndsExtraction)
{
    auto c = Open();
    c->closeOnMessage = 1;
    ASSERT_TRUE(shard.SendRaw(Concat({ Fixed(0x21, 1), Fixed(0x22, 2), Fixed(0x2C, 3) })));
    ReceiveOnce(*c);
    EXPECT_EQ(c->delivered.size(), 2u);
    EXPECT_FALSE(c->IsOpen());
    EXPECT_EQ(c->lost, 0); // closed on purpose, not lost
}

// Malformed game-phase streams close the connection with one lost-connection call.
struct MalformedCase {
    const char* name;
    Bytes decoded; // what the bad message decodes to
};

class MalformedTest : public ConnectionTest, public ::testing::WithParamInterface<MalformedCase> { };

TEST_P(MalformedTest, ClosesTheConnectionExactlyOnce)
{
    auto c = Open(true);
    ASSERT_TRUE(shard.SendMessage(Fixed(0x21, 1)));
    ASSERT_TRUE(shard.SendMessage(GetParam().decoded));
    ASSERT_TRUE(shard.SendMessage(Fixed(0x22, 2)));
    ReceiveUntilCount(*c, 3);
    EXPECT_EQ(c->delivered.size(), 1u);
    EXPECT_EQ(c->lost, 1);
    EXPECT_FALSE(c->IsOpen());
    EXPECT_FALSE(c->Receive());
    EXPECT_EQ(c->lost, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTest,
    ::testing::Values(MalformedCase { "InvalidId", Bytes { 0xE5, 1, 2 } },
        MalformedCase { "LengthBelowThree", Bytes { 0xBF, 0x00, 0x02 } },
        MalformedCase { "ShorterThanItsLengthField", Bytes { 0xBF, 0x00 } },
        MalformedCase { "LongerThanItsLength", Concat({ Variable(0xBF, 10), Bytes { 0 } }) },
        MalformedCase { "ShorterThanItsTableLength", Bytes { 0x20, 1, 2 } },
        MalformedCase { "LongerThanTheDecodedBuffer", Bytes(70000, 0) }),
    [](const auto& info) { return std::string(info.param.name); });

// The lists of the login, whole: a count and that many records of one size (the layouts of
// message_layouts.h).
Bytes LoginList(uint8_t id)
{
    Bytes m;
    switch (id) {
    case 0xA8: // key, one server
        m = Concat({ Bytes { 0xA8, 0, 0, 42, 0, 1 }, Bytes(40, 0x20) });
        break;
    case 0xA9: // six slots, one start location, flags
        m = Concat({ Bytes { 0xA9, 0, 0, 6 }, Bytes(6 * 60, 0x20), Bytes { 1 }, Bytes(63, 0x20), Bytes(4, 0) });
        break;
    case 0x81: // five slots, two servers, no start location
        m = Concat({ Bytes { 0x81, 0, 0, 0, 42 }, Bytes(5 * 60, 0x20), Bytes { 2 }, Bytes(2 * 17, 0x20), Bytes { 0 } });
        break;
    default: // 0x86: seven slots
        m = Concat({ Bytes { 0x86, 0, 0, 7 }, Bytes(7 * 60, 0x20) });
        break;
    }
    StoreBigEndian16(m.data() + 1, static_cast<uint16_t>(m.size()));
    return m;
}

// A list whose length word is shorter than its own counts need lies about its length: read as the
// word says, the list would come out empty and its records would be taken for further messages. It
// is dropped with one error line, and the connection is lost as with any framing fault, in either
// phase; the same list whole is delivered.
TEST_F(ConnectionTest, ALoginListShorterThanItsCountsNeedIsAFramingFault)
{
    for (bool gamePhase : { false, true }) {
        for (uint8_t id : { 0xA8, 0xA9, 0x81, 0x86 }) {
            SCOPED_TRACE(testing::Message() << "id " << int(id) << (gamePhase ? " game phase" : " login phase"));
            const Bytes whole = LoginList(id);
            auto c = Open(gamePhase);
            ASSERT_TRUE(shard.SendMessage(whole));
            ReceiveUntilCount(*c, 1);
            EXPECT_EQ(c->delivered, (std::vector<Bytes> { AsDelivered(whole) }));

            // The word one short of the fields, with every byte of the list sent after it.
            Bytes lying = whole;
            StoreBigEndian16(lying.data() + 1, static_cast<uint16_t>(whole.size() - 1));
            std::vector<std::string> errors;
            SetReportLineObserver([&](const char* caption, const char* text) {
                if (std::string(caption) == "error: ")
                    errors.push_back(text);
            });
            if (gamePhase) {
                // The server compresses what its word frames; the rest follows as more messages.
                ASSERT_TRUE(shard.SendMessage(Bytes(lying.begin(), lying.end() - 1)));
                ASSERT_TRUE(shard.SendMessage(Fixed(0x21, 1)));
            } else {
                ASSERT_TRUE(shard.SendRaw(Concat({ lying, Fixed(0x21, 1) })));
            }
            ReceiveUntilCount(*c, 3);
            EXPECT_EQ(c->delivered.size(), 1u);
            EXPECT_EQ(c->lost, 1);
            EXPECT_FALSE(c->IsOpen());
            SetReportLineObserver(nullptr);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("own counts need"), std::string::npos) << errors[0];
        }
    }
}

// The server's end of the stream is the loss of the connection, told at once after what came before
// it, not when a later send fails.
TEST_F(ConnectionTest, APeerCloseIsReportedLostOnceAfterWhatCameBeforeIt)
{
    for (bool gamePhase : { false, true }) {
        SCOPED_TRACE(gamePhase);
        auto c = Open(gamePhase);
        ASSERT_TRUE(shard.SendMessage(Fixed(0x21, 1)));
        shard.CloseClient();
        for (int i = 0; i < 100 && c->IsOpen() && ReceiveOnce(*c); ++i) { }
        EXPECT_EQ(c->delivered, (std::vector<Bytes> { Fixed(0x21, 1) }));
        EXPECT_EQ(c->lost, 1);
        EXPECT_FALSE(c->IsOpen());
        EXPECT_EQ(c->SentTotals().MessageCount(), 0u); // nothing was sent to find it out
    }
}

// A peer gone while nothing was read: sending fails (without a signal, which would end this test
// program), and the failure is reported once.
TEST_F(ConnectionTest, SendingToAGonePeerFailsOnceWithoutSigpipe)
{
    auto c = Open();
    shard.CloseClient();
    ASSERT_TRUE(fakeshard::WaitForEndOfStream(c->Handle()));
    const auto send = [&c] {
        Bytes m = Fixed(0x73, 0);
        c->QueueMessage(m);
        Flush(*c);
    };
    // The first send still leaves: a closed socket answers it with a reset, which the machine may
    // deliver late. The send after the reset has come fails.
    send();
    ASSERT_TRUE(c->IsOpen());
    EXPECT_EQ(c->lost, 0);
    pollfd reset { c->Handle(), 0, 0 };
    ASSERT_EQ(::poll(&reset, 1, 30000), 1);
    send();
    EXPECT_EQ(c->lost, 1);
    EXPECT_FALSE(c->IsOpen());
}

TEST_F(ConnectionTest, ConnectToAPortWithoutListenerFails)
{
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopbackAddress);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length), 0);
    ::close(probe); // the port is now free and nobody listens on it

    RecordingConnection c;
    EXPECT_EQ(c.Connect(kLoopbackAddress, ntohs(at.sin_port)), 0);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(c.lost, 0);
}

TEST_F(ConnectionTest, ConnectGivesUpWhenThePeerDoesNotAnswerInTime)
{
    // A listener whose backlog is full lets further handshakes hang; a zero time-out must still
    // return at once instead of waiting for the kernel's minutes-long retries.
    FakeShard silent;
    std::vector<std::unique_ptr<RecordingConnection>> fillers;
    RecordingConnection c;
    c.SetConnectTimeout(0);
    int result = 1;
    for (int i = 0; i < 64 && result == 1; ++i) {
        fillers.push_back(std::make_unique<RecordingConnection>());
        fillers.back()->SetConnectTimeout(0);
        result = fillers.back()->Connect(kLoopbackAddress, silent.Port());
    }
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(fillers.back()->IsOpen());
}

TEST_F(ConnectionTest, ConnectOnAnOpenConnectionStartsAfresh)
{
    auto c = Open(true);
    c->SetPaused(true);
    ASSERT_EQ(c->Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient());
    EXPECT_FALSE(c->IsPaused());
    EXPECT_FALSE(c->GamePhase()); // closing the old socket cleared every flag
    c->Close();
    c->SetGamePhase(true);
    ASSERT_EQ(c->Connect(kLoopbackAddress, shard.Port()), 1);
    ASSERT_TRUE(shard.AcceptClient());
    EXPECT_TRUE(c->GamePhase()); // flags set on a closed connection survive the connect
}

} // namespace

namespace {

TEST_F(ConnectionTest, AScriptedExchangeRunsThroughLoginAndGamePhases)
{
    // 0x1B: id, four serial bytes, then 32 zero bytes (37 in all).
    std::string confirm = "send 1b 01 02 03 04";
    for (int i = 0; i < 32; ++i)
        confirm += " 00";
    std::string error;
    auto script = fakeshard::ParseScript("expect 80        # account login\n"
                                         "send 82 01\n"
                                         "ciphers login+stream\n"
                                         "expect 91\n"
                                         "phase game\n"
                                         "split 1\n"
                                         "send 22 05 01\n"
            + confirm + "\n",
        &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->size(), 2u);
    EXPECT_FALSE(fakeshard::ParseScript("send zz\n"));

    auto c = Open();
    bool played = false;
    std::thread server([&] { played = shard.Play(*script, &error); });
    Bytes login = Fixed(0x80, 1);
    ASSERT_TRUE(c->QueueMessage(login));
    Flush(*c);
    ReceiveUntilCount(*c, 1);
    Bytes gameLogin = Fixed(0x91, 2);
    ASSERT_TRUE(c->QueueMessage(gameLogin));
    c->SetGamePhase(true);
    Flush(*c);
    ReceiveUntilCount(*c, 3);
    server.join();
    EXPECT_TRUE(played) << error;
    ASSERT_EQ(c->delivered.size(), 3u);
    EXPECT_EQ(c->delivered[0], (Bytes { 0x82, 0x01 }));
    EXPECT_EQ(c->delivered[1], (Bytes { 0x22, 0x05, 0x01 }));
    EXPECT_EQ(c->delivered[2].size(), 37u);
}

} // namespace
