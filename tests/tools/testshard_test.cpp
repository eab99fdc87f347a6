// The runnable test shard as a program: its --log file lists every message a client sent, those the
// script waited for and those after it, one line each.

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/message_log.h"
#include "tests/main/client_process.h"

namespace {

namespace fs = std::filesystem;
using client_test::ClientProcess;
using client_test::ReadText;
using client_test::WaitForShardPort;

// The tests run the built program itself as a child process, so it has to be in the build
// directory.
const fs::path kShard = fs::path(VH_BINARY_DIR) / "testshard";

// One send call has to take the whole buffer: a short count is reported as failure, not retried.
// MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a signal that would end
// the test program.
bool SendAll(int fd, const std::vector<uint8_t>& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

TEST(TestShardLog, ListsEveryClientMessageOneLineEach)
{
    datakit::TempInstallFolder scratch;
    const fs::path script = fs::path(scratch.Path()) / "script.txt";
    const fs::path log = fs::path(scratch.Path()) / "sent.log";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the shard starts.
    std::ofstream(script) << "ciphers plain\nexpect 73\nsend 73 01\n";

    ClientProcess shard(kShard, fs::path(scratch.Path()) / "shard", "unused-");
    // Port 0 lets the system pick a free port, which is why the real number has to be fetched
    // before connecting.
    ASSERT_TRUE(shard.Start({ "--port", "0", "--once", "--script", script.string(), "--log", log.string() }));
    const uint16_t port = WaitForShardPort(shard);
    ASSERT_NE(port, 0) << shard.Stderr();

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The seed; the one the script waits for; then a variable-length one and a fixed-length one after
    // the script, the first sent in two pieces.
    ASSERT_TRUE(SendAll(fd, { 0x01, 0x02, 0x03, 0x04, 0x73, 0x00 }));
    uint8_t reply[2] = {};
    // This answer is the script's last line, so its arrival proves that whatever is sent next
    // comes after the script.
    ASSERT_EQ(::recv(fd, reply, sizeof reply, MSG_WAITALL), 2);
    EXPECT_EQ(reply[1], 0x01);
    ASSERT_TRUE(SendAll(fd, { 0xBD, 0x00, 0x06 }));
    // The first three bytes complete the 0xBD message, whose length field 00 06 counts all six
    // bytes; the other ten are the 0x34 message.
    ASSERT_TRUE(SendAll(fd, { 0x35, 0x2E, 0x30, 0x34, 0xED, 0xED, 0xED, 0xED, 0x05, 0x00, 0x00, 0x0A, 0xBC }));
    ::close(fd);
    // The log is read only after the shard has exited, and the socket is closed first so that it
    // can.
    auto code = shard.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << shard.Stderr();

    // Each line is the id in hex, the length in decimal, then every byte including the id. The
    // four seed bytes get no line.
    EXPECT_EQ(ReadText(log), "73 2 73 00\nBD 6 BD 00 06 35 2E 30\n34 10 34 ED ED ED ED 05 00 00 0A BC\n");
    const auto messages = fakeshard::ReadMessageLog(log.string());
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], (std::vector<uint8_t> { 0xBD, 0x00, 0x06, 0x35, 0x2E, 0x30 }));
}

// The shard after a plain script: the caller connects, sends the seed and the ping the script
// waits for, and reads its answer.
class TestShardWalking : public ::testing::Test {
protected:
    // Returns false at the first failure. Reading the two-byte answer here leaves the stream at
    // the first walking reply.
    bool Start(std::vector<std::string> walkOptions)
    {
        std::ofstream(script_) << "ciphers plain\nexpect 73\nsend 73 01\n";
        std::vector<std::string> args { "--port", "0", "--once", "--script", script_.string(), "--walk" };
        args.insert(args.end(), walkOptions.begin(), walkOptions.end());
        if (!shard_.Start(args))
            return false;
        const uint16_t port = WaitForShardPort(shard_);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (port == 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            return false;
        return SendAll(fd_, { 0x01, 0x02, 0x03, 0x04, 0x73, 0x00 }) && Read(2).size() == 2;
    }
    // Blocks until count bytes have come, the peer closes or an error occurs. The last two give a
    // shorter or empty vector, so callers compare sizes.
    std::vector<uint8_t> Read(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        const ssize_t n = ::recv(fd_, bytes.data(), count, MSG_WAITALL);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
    void TearDown() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Waiting comes after the close, since the shard serves this one connection until it ends.
        shard_.Wait();
    }

    // Declared first because the script path and the shard's folder are built from it; it is also
    // destroyed last.
    datakit::TempInstallFolder scratch_;
    fs::path script_ = fs::path(scratch_.Path()) / "script.txt";
    ClientProcess shard_ { kShard, fs::path(scratch_.Path()) / "shard", "unused-" };
    int fd_ = -1;
};

TEST_F(TestShardWalking, AcknowledgesStepsAndOpensTheDemoBag)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(SendAll(fd_, { 0x02, 0x04, 0x00, 0, 0, 0, 0 }));
    EXPECT_EQ(Read(3), (std::vector<uint8_t> { 0x22, 0x00, 0x01 }));
    ASSERT_TRUE(SendAll(fd_, { 0x02, 0x84, 0x01, 0, 0, 0, 0 }));
    EXPECT_EQ(Read(3), (std::vector<uint8_t> { 0x22, 0x01, 0x01 }));
    // Using the bag on the ground opens it with its four items.
    ASSERT_TRUE(SendAll(fd_, { 0x06, 0x40, 0x00, 0x01, 0x01 }));
    EXPECT_EQ(Read(7), (std::vector<uint8_t> { 0x24, 0x40, 0x00, 0x01, 0x01, 0x00, 0x3C }));
    // Five header bytes and four records of 19 make 81; reading them all keeps the next reply
    // aligned.
    const std::vector<uint8_t> contents = Read(5 + 4 * 19);
    ASSERT_EQ(contents.size(), 5u + 4 * 19);
    EXPECT_EQ(contents[0], 0x3C);
    EXPECT_EQ(contents[4], 4);

    // Splitting the twelve ingots: the rest stays in the bag; the five lifted go into the box with a
    // serial of their own.
    ASSERT_TRUE(SendAll(fd_, { 0x07, 0x40, 0x00, 0x01, 0x11, 0x00, 0x05 }));
    const std::vector<uint8_t> rest = Read(20);
    ASSERT_EQ(rest.size(), 20u);
    EXPECT_EQ(rest[0], 0x25);
    EXPECT_EQ(std::vector<uint8_t>(rest.begin() + 1, rest.begin() + 5), (std::vector<uint8_t> { 0x40, 0, 0x01, 0x11 }));
    // Lifting 5 of 12 leaves 7.
    EXPECT_EQ(rest[9], 7);
    // The drop still names the serial that was lifted; only the reply shows the new one.
    ASSERT_TRUE(SendAll(fd_, { 0x08, 0x40, 0x00, 0x01, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x40, 0x00, 0x01, 0x20 }));
    const std::vector<uint8_t> dropped = Read(20);
    ASSERT_EQ(dropped.size(), 20u);
    EXPECT_EQ(dropped[0], 0x25);
    EXPECT_NE(
        std::vector<uint8_t>(dropped.begin() + 1, dropped.begin() + 5), (std::vector<uint8_t> { 0x40, 0, 0x01, 0x11 }));
    EXPECT_EQ(dropped[9], 5);
    EXPECT_EQ(std::vector<uint8_t>(dropped.begin() + 14, dropped.begin() + 18),
        (std::vector<uint8_t> { 0x40, 0, 0x01, 0x20 }));
}

TEST_F(TestShardWalking, RefusesWithTheShardsPositionOnRequest)
{
    ASSERT_TRUE(Start({ "--walk-refuse", "100" }));
    ASSERT_TRUE(SendAll(fd_, { 0x02, 0x02, 0x00, 0, 0, 0, 0 }));
    const uint16_t x = datakit::kDemoStartX;
    const uint16_t y = datakit::kDemoStartY;
    // The step asked for direction 2, but the reply carries 4, the shard's own facing. Coordinates
    // go high byte first.
    EXPECT_EQ(Read(8),
        (std::vector<uint8_t> {
            0x21, 0x00, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), 4, uint8_t(datakit::kDemoStartZ) }));
}

TEST(TestShardLog, LinesThatDoNotHoldOneWholeMessageAreRefused)
{
    EXPECT_TRUE(fakeshard::ParseMessageLogLine("73 2 73 0a"));
    // Among these, "73 3 73 00" promises three bytes and holds two, and "73 2 74 00" starts with a
    // byte that differs from its id.
    for (const char* line : { "", "73", "73 2", "73 3 73 00", "73 2 74 00", "7 2 73 00", "73 2 73 0", "73 2 73 zz",
             "73 -2 73 00", "73 2x 73 00" })
        EXPECT_FALSE(fakeshard::ParseMessageLogLine(line)) << line;
}

} // namespace
