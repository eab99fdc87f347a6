// The GM chat and messenger link: the socket's line framing at every split point of a stream, the
// bounds of a line, the send queue's room, the once-a-minute reconnection on the settable clock, a
// service that ends its side or sends a line without its end, and the commands both ways.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_store.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "platform/clock.h"
#include "speech_fixture.h"
#include "testkit/fakeshard/link_service.h"

namespace {

using speech_test::SpeechFixture;

constexpr int64_t kStart = 1'000'000;

std::string Encode(std::u16string_view line)
{
    std::string bytes;
    for (char16_t c : line) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

class GmLinkTest : public SpeechFixture {
protected:
    void SetUp() override
    {
        SpeechFixture::SetUp();
        clock_.SetCalendarSeconds(kStart);
        SetReportLineObserver([this](const char* caption, const char* text) {
            if (std::string(caption) == "error: ")
                errors_.push_back(text);
        });
        ResetGmLinkAttemptTime();
        MessengerUserId() = 5;
        CreateGmChatLink();
        SetHookTracing(true);
    }
    void TearDown() override
    {
        SetHookTracing(false);
        DeleteGmChatLink();
        SetGmLinkHostResolver(nullptr);
        MessengerUserId() = -1;
        GetOptions().userCentral = {};
        DestroyAllConnections();
        if (peer_ >= 0)
            ::close(peer_);
        if (gamePeer_ >= 0)
            ::close(gamePeer_);
        SetReportLineObserver(nullptr);
        SetMessengerListState(kMessengerListUnavailable);
        SpeechFixture::TearDown();
    }

    // The link over a socketpair: the test writes the service's bytes into `peer_`.
    void AdoptPair()
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        GetGmLink()->AdoptSocket(fds[0]);
        peer_ = fds[1];
    }
    void Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                done += static_cast<size_t>(n);
            // The pair's buffer is smaller than a long test stream: the link reads as it comes.
            GetGmLink()->Poll();
        }
        GetGmLink()->Poll();
    }
    // What the link sent to the peer so far, as lines.
    std::vector<std::u16string> ReadPeerLines()
    {
        std::vector<std::u16string> lines;
        char chunk[65536];
        ssize_t got = 0;
        std::string bytes;
        while ((got = ::recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            bytes.append(chunk, static_cast<size_t>(got));
        std::u16string line;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char16_t unit
                = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            if (unit == 0) {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(unit);
            }
        }
        return lines;
    }
    // An open game connection (the link connects only beside one).
    void OpenGameConnection()
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        CreateGameConnection()->AdoptSocket(fds[0]);
        gamePeer_ = fds[1];
    }
    void PointAt(const fakeshard::LinkService& service)
    {
        GetOptions().userCentral = ServerAddress { "", 0x7F000001, service.Port() };
    }
    // Polls until the condition holds (real sockets need a moment), at most two seconds.
    template <typename Condition> bool PollUntil(Condition condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            PollGmChatLink();
            ::usleep(1000);
        }
        return condition();
    }

    platform::FakeClock clock_;
    platform::ScopedFakeClock scoped_ { clock_ };
    std::vector<std::string> errors_;
    int peer_ = -1;
    int gamePeer_ = -1;
};

TEST_F(GmLinkTest, LinesAreFramedAtEverySplitPoint)
{
    // Two lines, a run of zero units between lines, a line in capitals and one after an odd cut.
    const std::vector<std::string> pieces
        = { Encode(u"/K one"), Encode(u"/K two"), std::string(4, '\0') + Encode(u"/k three"), Encode(u"/K 4") };
    std::string stream;
    // The byte count after which each line is complete.
    std::vector<size_t> ends;
    for (const std::string& piece : pieces) {
        stream += piece;
        ends.push_back(stream.size());
    }
    const std::vector<std::string> all { "one", "two", "three", "4" };
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        JournalStartup();
        AdoptPair();
        Write(stream.substr(0, split));
        // Only the lines whose terminator has come are handled.
        const auto complete = std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= split; });
        EXPECT_EQ(Journal(), std::vector<std::string>(all.begin(), all.begin() + complete));
        Write(stream.substr(split));
        EXPECT_EQ(Journal(), all);
        EXPECT_EQ(GetGmLink()->ReceiveLength(), 0);
        ::close(peer_);
        peer_ = -1;
    }
}

TEST_F(GmLinkTest, LinesThatComeAFewBytesAtATimeAreFramedOnce)
{
    // Pieces of odd and even sizes cut lines, their terminators and the runs of zero units between
    // them anywhere; a long line comes in many pieces. What was already searched of a line is not
    // searched again, and none of it is lost or taken for an end.
    const std::u16string longText = u"/K " + std::u16string(20000, u'x');
    const std::string stream = Encode(u"/K one") + std::string(6, '\0') + Encode(longText) + Encode(u"/k three")
        + std::string(4, '\0') + Encode(u"/K 4");
    const std::vector<std::string> all { "one", std::string(20000, 'x'), "three", "4" };
    for (size_t piece : { 1, 2, 3, 5, 4096 }) {
        SCOPED_TRACE(piece);
        JournalStartup();
        AdoptPair();
        // Each piece is read by the poll after it (it is there at once: no poll waits).
        for (size_t at = 0; at < stream.size(); at += piece) {
            const std::string bytes = stream.substr(at, piece);
            ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
            GetGmLink()->Poll();
        }
        EXPECT_EQ(Journal(), all);
        EXPECT_EQ(GetGmLink()->ReceiveLength(), 0);
        ::close(peer_);
        peer_ = -1;
    }
}

// Only a zero unit ends a line: two zero bytes of two neighbouring units (a unit below 256 and one
// that is a multiple of 256) are text, wherever they fall in the stream.
TEST_F(GmLinkTest, ZeroBytesOfTwoNeighbouringUnitsEndNoLine)
{
    AdoptPair();
    for (size_t lead = 0; lead < 8; ++lead) {
        SCOPED_TRACE(lead);
        Write(Encode(u"/K " + std::u16string(lead, u'x') + u"a\u0100b\u0200\u0003c"));
        EXPECT_EQ(Journal().back(), std::string(lead, 'x') + "a?b?\x03" "c");
    }
    EXPECT_EQ(Journal().size(), 8u);
}

TEST_F(GmLinkTest, ALineOfThirtyThousandUnitsIsHandledOneMoreIsIgnored)
{
    AdoptPair();
    const std::u16string head = u"/K ";
    const std::u16string exact = head + std::u16string(30000 - head.size(), u'x');
    const std::u16string over = exact + u"y";
    Write(Encode(exact) + Encode(over) + Encode(u"/K after"));
    const std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], std::string(30000 - head.size(), 'x'));
    EXPECT_EQ(journal[1], "after");
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(GmLinkTest, AMegabyteWithoutALineEndIsDroppedWithOneErrorAndTheLinkGoesOn)
{
    AdoptPair();
    Write(std::string(1 << 20, 'a'));
    EXPECT_TRUE(GetGmLink()->IsOpen());
    EXPECT_LE(GetGmLink()->ReceiveLength(), CGMSSock::kLongestLineBytes + 2);
    // The end of the long line, then a line that counts.
    Write(std::string(1000, 'b') + std::string(2, '\0') + Encode(u"/K next"));
    EXPECT_EQ(Journal(), std::vector<std::string> { "next" });
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(GetGmLink()->IsOpen());
}

TEST_F(GmLinkTest, HalfALineWaitsAndUnknownOrShortLinesDoNothing)
{
    AdoptPair();
    Write(Encode(u"/z: what") + Encode(u"/") + Encode(u"K") + Encode(u"/K") + std::string("/\0K\0 ", 5));
    EXPECT_EQ(Journal(), std::vector<std::string> { "" });
    EXPECT_EQ(GetGmLink()->ReceiveLength(), 5);
    // The rest of the half line, a byte at a time.
    for (char c : std::string("\0x\0\0\0", 5))
        Write(std::string(1, c));
    EXPECT_EQ(Journal(), (std::vector<std::string> { "", "x" }));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GmLinkTest, HalfALineOfAnEndedConnectionIsNoPartOfTheNext)
{
    AdoptPair();
    Write(Encode(u"/K lost").substr(0, 6));
    EXPECT_EQ(GetGmLink()->ReceiveLength(), 6);
    ::close(peer_);
    AdoptPair();
    Write(Encode(u"/K fresh"));
    EXPECT_EQ(Journal(), std::vector<std::string> { "fresh" });
}

TEST_F(GmLinkTest, TheSendQueueTakesATextThatFitsExactlyAndDropsOneUnitMore)
{
    CGMSSock& link = *GetGmLink();
    // The free space is 65536 bytes: 32767 units and the terminator fill it.
    const std::u16string fits(CGMSSock::kSendSize / 2 - 1, u'a');
    const std::u16string over = fits + u"a";
    EXPECT_EQ(link.QueueLine(over.c_str()), 0);
    EXPECT_EQ(link.SendLength(), 0);
    EXPECT_EQ(link.QueueLine(fits.c_str()), CGMSSock::kSendSize);
    EXPECT_EQ(link.QueueLine(u""), 0);
    EXPECT_EQ(link.SendLength(), CGMSSock::kSendSize);
}

TEST_F(GmLinkTest, WithoutAGameConnectionOrAMessengerIdAPollNeverConnects)
{
    fakeshard::LinkService service;
    PointAt(service);
    SetMessengerListState(kMessengerListReceived);
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), 0);
    EXPECT_FALSE(GetGmLink()->IsOpen());
    EXPECT_EQ(GetMessengerListState(), kMessengerListUnavailable);

    OpenGameConnection();
    MessengerUserId() = -1;
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), 0);
    EXPECT_EQ(service.ClientCount(), 0);
}

TEST_F(GmLinkTest, AttemptsComeAtMostOncePerMinuteAndFollowAServiceThatLeft)
{
    fakeshard::LinkService service;
    PointAt(service);
    OpenGameConnection();
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), kStart);
    ASSERT_TRUE(PollUntil([&] { return service.ClientCount() == 1 && !GetGmLink()->IsConnecting(); }));

    // The service ends its side: the link closes, and the next attempt waits for the minute.
    service.DropClients();
    ASSERT_TRUE(PollUntil([&] { return !GetGmLink()->IsOpen(); }));
    clock_.SetCalendarSeconds(kStart + 60);
    PollGmChatLink();
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), kStart);
    EXPECT_FALSE(GetGmLink()->IsOpen());

    clock_.SetCalendarSeconds(kStart + 61);
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), kStart + 61);
    EXPECT_TRUE(PollUntil([&] { return service.ClientCount() == 1 && GetGmLink()->IsOpen(); }));
}

TEST_F(GmLinkTest, TwoFailedPollsWithinAMinuteMakeOneAttempt)
{
    // A port nobody listens on: the connection is refused.
    uint16_t closedPort = 0;
    {
        fakeshard::LinkService gone;
        closedPort = gone.Port();
    }
    GetOptions().userCentral = ServerAddress { "", 0x7F000001, closedPort };
    OpenGameConnection();
    PollGmChatLink();
    ASSERT_TRUE(PollUntil([&] { return !GetGmLink()->IsOpen(); }));
    clock_.SetCalendarSeconds(kStart + 30);
    PollGmChatLink();
    EXPECT_EQ(GmLinkLastAttemptSeconds(), kStart);
}

// A host name is looked up on a thread of its own: a resolver that takes its time stalls nothing,
// and the polls connect once it has answered. A name it does not know leaves the link closed.
TEST_F(GmLinkTest, TheServiceHostIsLookedUpAwayFromTheMainLoop)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::thread::id askedOn;
    };
    // Shared with the lookup's thread, which may outlive a failing test.
    const auto gate = std::make_shared<Gate>();
    SetGmLinkHostResolver([gate](const std::string& host, uint32_t& address) {
        std::unique_lock lock(gate->mutex);
        gate->askedOn = std::this_thread::get_id();
        // Bounded, so that a lookup made on the main loop's own thread cannot hang the test.
        gate->changed.wait_for(lock, std::chrono::seconds(5), [&] { return gate->open; });
        address = 0x7F000001;
        return host == "service.test";
    });
    fakeshard::LinkService service;
    GetOptions().userCentral = ServerAddress { "service.test", 0, service.Port() };
    ASSERT_TRUE(GetGmLink()->Connect(CGMSSock::kServicePort));
    EXPECT_TRUE(GetGmLink()->IsConnecting());
    GetGmLink()->Poll();
    EXPECT_FALSE(GetGmLink()->IsOpen());
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    EXPECT_TRUE(PollUntil([&] { return service.ClientCount() == 1 && !GetGmLink()->IsConnecting(); }));
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_NE(gate->askedOn, std::this_thread::get_id());
    }

    GetOptions().userCentral = ServerAddress { "nowhere.test", 0, service.Port() };
    ASSERT_TRUE(GetGmLink()->Connect(CGMSSock::kServicePort));
    EXPECT_TRUE(PollUntil([&] { return !GetGmLink()->IsConnecting(); }));
    EXPECT_FALSE(GetGmLink()->IsOpen());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("\"nowhere.test\" is not known"), std::string::npos) << errors_[0];
}

TEST_F(GmLinkTest, LinesBothWaysThroughTheService)
{
    fakeshard::LinkService service;
    service.SetCommandHandler(u's',
        [](fakeshard::LinkClient& client, const std::u16string&) { client.outgoing.push_back(u"/K list asked"); });
    PointAt(service);
    OpenGameConnection();
    ASSERT_TRUE(PollUntil([&] { return service.ClientCount() == 1 && !GetGmLink()->IsConnecting(); }));
    // "/p": the list state waits and command 9 goes out; the service's answer comes back.
    service.SendToAll(u"/p: ");
    ASSERT_TRUE(PollUntil([&] { return Journal().size() == 1; }));
    EXPECT_EQ(Journal(), std::vector<std::string> { "list asked" });
    EXPECT_EQ(service.LinesHeard(), std::vector<std::u16string> { u"/s \r\n" });
    EXPECT_EQ(GetMessengerListState(), kMessengerListWaiting);
}

TEST_F(GmLinkTest, CommandsAreFormattedByType)
{
    struct Case {
        int type;
        const char16_t* payload;
        const char16_t* line;
    };
    const Case cases[] = {
        { 0, u"leaving", u"ECHO: leaving\r\n" },
        { 16, u"x", u"ECHO: x\r\n" },
        { -1, u"x", u"ECHO: x\r\n" },
        { 1, u"http://a/b", u"/g http://a/b\r\n" },
        { 2, u"ignored", u"/b \r\n" },
        { 6, u"12", u"/r 12\r\n" },
        { 7, u"mail", u"/x\r\nmail\r\n" },
        { 9, u"ignored", u"/s \r\n" },
        { 10, u"7 Aldric", u"/i 7 Aldric\r\n" },
        { 12, u"7 Aldric hi", u"/m 7 Aldric hi\r\n" },
        { 13, nullptr, u"/y \r\n" },
        { 14, u"12 1", u"/j 12 1\r\n" },
        { 15, u"q", u"/q q\r\n" },
    };
    for (const Case& c : cases) {
        std::u16string out;
        FormatGmsCommand(&out, c.type, c.payload);
        EXPECT_EQ(out, c.line) << c.type;
    }
    FormatGmsCommand(nullptr, 1, u"x");
}

TEST_F(GmLinkTest, SendsNeedTheLinkObjectAndAMailWithoutSenderUsesTheMessengerId)
{
    DeleteGmChatLink();
    EXPECT_EQ(SendGmsCommand(1, u"x"), 0);
    EXPECT_EQ(SendGmsCommandA(1, "x"), 0);
    EXPECT_EQ(SendMessengerMail(false, u"9", u"Ann", false, false, u"Hi", false, u"Body", u"t", nullptr), 0);
    // "/p" without a link object: the list waits, nothing is sent.
    const std::string ping = Encode(u"/p: ");
    HandleGmsLine(reinterpret_cast<const uint8_t*>(ping.data()), ping.size());
    EXPECT_EQ(GetMessengerListState(), kMessengerListWaiting);

    CreateGmChatLink();
    AdoptPair();
    MessengerUserId() = -1;
    GetSession().shardName = "Ashfall";
    GetSession().characterName = "Mira";
    EXPECT_GT(SendMessengerMail(false, u"9", u"Ann", false, false, u"Hi", false, u"Body", u"t", nullptr), 0);
    EXPECT_GT(SendGmsCommandA(6, "\xE9"), 0);
    GetGmLink()->SendPending();
    const std::vector<std::u16string> lines = ReadPeerLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
        u"/x\r\nTo: <9> \"Ann\" (dummy)\r\nFrom: <-1@" + std::u16string(MessengerMailDomain())
            + u"> \"Mira of Ashfall\"\r\nSubject: Hi\r\n\r\nBody\r\n");
    EXPECT_EQ(lines[1], u"/r \u00E9\r\n");
}

TEST_F(GmLinkTest, StoreLinesReachTheMessengerInTheirOrder)
{
    AdoptPair();
    Write(Encode(u"/S: 1\r\nFrom: <a@x> \"a\"") + Encode(u"/b: <1@x> \"A\" (d)") + Encode(u"/r: 1\r\n\r\nbody"));
    ASSERT_EQ(MessengerMessageCount(), 1);
    EXPECT_EQ(GetMessengerMessage(0)->fromName, u"a");
    ASSERT_EQ(MessengerAddressCount(), 1);
    EXPECT_EQ(GetMessengerAddress(0)->name, u"A");
    // "/r" waits for the Messages window, which is not open.
    EXPECT_EQ(GetMessengerMessage(0)->bodyLoaded, 0);
    EXPECT_EQ(GetMessengerListState(), kMessengerListReceived);
    ClearMessengerMessages();
    ClearMessengerAddresses();
}

} // namespace
