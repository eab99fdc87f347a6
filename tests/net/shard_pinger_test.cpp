// The shard pinger against a UDP peer the test owns: probes go out only to listed addresses once
// their interval has passed, echoes are counted only for the entry whose address sent them, and the
// list is bounded.

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/shard_pinger.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kLocal = 0x7F000001; // 127.0.0.1
constexpr uint32_t kOtherLocal = 0x7F000002; // 127.0.0.2: also this computer, but another address

// A UDP socket on 127.0.0.1 (any port, or the one given).
int BoundSocket(uint32_t address, uint16_t port = 0)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t PortOf(int fd)
{
    sockaddr_in at {};
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

struct Datagram {
    std::vector<uint8_t> bytes;
    sockaddr_in from {};
};

// The next datagram on the socket; nothing when none comes within a second.
std::optional<Datagram> Receive(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    if (::poll(&p, 1, 1000) != 1)
        return std::nullopt;
    Datagram d;
    d.bytes.resize(128);
    socklen_t length = sizeof d.from;
    const ssize_t got
        = ::recvfrom(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.from), &length);
    if (got < 0)
        return std::nullopt;
    d.bytes.resize(static_cast<size_t>(got));
    return d;
}

void SendTo(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in& to)
{
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

class ShardPingerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        echo_ = BoundSocket(kLocal);
        ASSERT_GE(echo_, 0);
        setenv("VH_PING_PORT", std::to_string(PortOf(echo_)).c_str(), 1);
        platform::SetClockSource(&clock_);
    }
    void TearDown() override
    {
        platform::SetClockSource(nullptr);
        unsetenv("VH_PING_PORT");
        ::close(echo_);
    }

    int echo_ = -1;
    platform::FakeClock clock_ { 100000, 0, 0 };
};

TEST_F(ShardPingerTest, EchoesCountOnlyFromTheEntrysOwnAddress)
{
    CShardPinger pinger;
    ASSERT_EQ(pinger.AddServer(kOtherLocal), 1);
    ASSERT_EQ(pinger.AddServer(kLocal), 2);

    // Not due yet: the first probe waits a whole interval after the entry was added.
    pinger.Service();
    clock_.Advance(CShardPinger::kProbeIntervalMs);
    pinger.Service();
    EXPECT_EQ(pinger.GetEntry(1)->sent, 0u);

    clock_.Advance(1);
    pinger.Service();
    const std::optional<Datagram> probe = Receive(echo_);
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->bytes.size(), CShardPinger::kProbeSize);
    EXPECT_EQ(probe->bytes[2], 1); // entry 1's probe; entry 0's went to the other address
    EXPECT_EQ(pinger.GetEntry(0)->sent, 1u);
    EXPECT_EQ(pinger.GetEntry(1)->sent, 1u);

    // From 127.0.0.1: forged answers for entry 0 (whose address is another), for indices past the
    // list and below zero, and one too short to hold a tick; then the real echo of entry 1.
    std::vector<uint8_t> forged = probe->bytes;
    forged[2] = 0;
    SendTo(echo_, forged, probe->from);
    for (uint8_t index : { uint8_t(2), uint8_t(127), uint8_t(0xFF) }) {
        std::vector<uint8_t> outside = probe->bytes;
        outside[2] = index;
        SendTo(echo_, outside, probe->from);
    }
    SendTo(echo_, std::vector<uint8_t>(probe->bytes.begin(), probe->bytes.begin() + 6), probe->from);
    clock_.Advance(7);
    SendTo(echo_, probe->bytes, probe->from);

    // Loop until the real echo has been read.
    for (int i = 0; i < 1000 && pinger.GetEntry(1)->replies == 0; ++i) {
        pollfd p { echo_, 0, 0 };
        ::poll(&p, 1, 1);
        pinger.Service();
    }
    const CShardPingEntry* other = pinger.GetEntry(0);
    const CShardPingEntry* local = pinger.GetEntry(1);
    EXPECT_EQ(other->replies, 0u);
    EXPECT_EQ(local->replies, 1u);
    EXPECT_EQ(local->meanMs, 7u);
    EXPECT_EQ(local->minimumMs, 7u);
    EXPECT_EQ(local->maximumMs, 7u);
}

// A flood of datagrams is read a bounded number per pass, so the worker lets go of the lock between them.
TEST_F(ShardPingerTest, APassReadsAtMostItsShareOfWaitingDatagrams)
{
    CShardPinger pinger;
    ASSERT_EQ(pinger.AddServer(kLocal), 1);
    clock_.Advance(CShardPinger::kProbeIntervalMs + 1);
    pinger.Service();
    const std::optional<Datagram> probe = Receive(echo_);
    ASSERT_TRUE(probe);

    // A pass's share of answers too short to count, then the real echo behind them.
    const std::vector<uint8_t> junk(probe->bytes.begin(), probe->bytes.begin() + 6);
    for (int i = 0; i < CShardPinger::kMaxRepliesPerPass; ++i)
        SendTo(echo_, junk, probe->from);
    SendTo(echo_, probe->bytes, probe->from);

    pinger.Service();
    EXPECT_EQ(pinger.GetEntry(0)->replies, 0u);
    pinger.Service();
    EXPECT_EQ(pinger.GetEntry(0)->replies, 1u);
}

// From the entry's own address, but not an echo of a probe sent: a tick from the future, and a second
// echo of the one probe. Neither changes the figures. (A datagram sent on the loopback is waiting when
// sendto returns, so one pass reads it.)
TEST_F(ShardPingerTest, EchoesWithAFutureTickOrBeyondTheProbesSentAreIgnored)
{
    CShardPinger pinger;
    ASSERT_EQ(pinger.AddServer(kLocal), 1);
    clock_.Advance(CShardPinger::kProbeIntervalMs + 1);
    pinger.Service();
    const std::optional<Datagram> probe = Receive(echo_);
    ASSERT_TRUE(probe);

    std::vector<uint8_t> future = probe->bytes;
    const uint32_t ahead = clock_.TickCount() + 3000;
    for (size_t b = 0; b < 4; ++b)
        future[3 + b] = static_cast<uint8_t>(ahead >> (8 * b));
    SendTo(echo_, future, probe->from);
    pinger.Service();
    EXPECT_EQ(pinger.GetEntry(0)->replies, 0u);
    EXPECT_EQ(pinger.GetEntry(0)->maximumMs, 0u);

    clock_.Advance(12);
    SendTo(echo_, probe->bytes, probe->from);
    pinger.Service();
    ASSERT_EQ(pinger.GetEntry(0)->replies, 1u);
    EXPECT_EQ(pinger.GetEntry(0)->meanMs, 12u);

    clock_.Advance(500);
    SendTo(echo_, probe->bytes, probe->from);
    pinger.Service();
    const CShardPingEntry* entry = pinger.GetEntry(0);
    EXPECT_EQ(entry->replies, 1u);
    EXPECT_EQ(entry->sent, 1u);
    EXPECT_EQ(entry->meanMs, 12u);
    EXPECT_EQ(entry->maximumMs, 12u);
}

TEST_F(ShardPingerTest, TheListHoldsAtMost128ServersAndOutOfRangeEntriesAreNull)
{
    CShardPinger pinger;
    for (int i = 1; i <= CShardPinger::kMaxEntries; ++i)
        ASSERT_EQ(pinger.AddServer(kLocal), i);
    EXPECT_EQ(pinger.AddServer(kLocal), -1);
    EXPECT_EQ(pinger.Count(), CShardPinger::kMaxEntries);
    EXPECT_NE(pinger.GetEntry(127), nullptr);
    EXPECT_EQ(pinger.GetEntry(128), nullptr);
    EXPECT_EQ(pinger.GetEntry(-1), nullptr);
}

TEST(ShardProbe, CarriesThePortTheIndexAndTheTickLittleEndian)
{
    uint8_t probe[CShardPinger::kProbeSize];
    std::memset(probe, 0xAA, sizeof probe);
    BuildShardProbe(probe, 5, 0x11223344);
    const uint8_t head[] = { 0x2E, 0xE0, 5, 0x44, 0x33, 0x22, 0x11 };
    EXPECT_EQ(std::vector<uint8_t>(probe, probe + 7), std::vector<uint8_t>(head, head + 7));
    for (size_t i = 7; i < sizeof probe; ++i)
        EXPECT_EQ(probe[i], 0) << i;
}

} // namespace
