// The login windows on a real display: the built client runs against the runnable test shard, and
// xdotool types the account and password and presses Enter through the server list and the
// character selection, or clicks the quit button; the test reads the shard's log of what the client
// sent and the client's exit code.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "client_process.h"
#include "testkit/datakit/datakit.h"

namespace {

namespace fs = std::filesystem;
using client_test::ClientProcess;
using client_test::ReadText;

const fs::path kShard = fs::path(VH_BINARY_DIR) / "testshard";
const fs::path kClient = fs::path(VH_BINARY_DIR) / "vhclient";

// A port free at the moment (UDP for the shard's ping echo, TCP for its game server).
uint16_t FreePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(fd);
    return ntohs(at.sin_port);
}

// Runs xdotool with the arguments; false when it failed or took more than 20 s.
bool Xdotool(const std::string& arguments)
{
    return std::system(("timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class LoginDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        datakit::WriteDemoInstall(install_);
        log_ = fs::path(scratch_.Path()) / "sent.log";
        const std::string ping = std::to_string(FreePort(SOCK_DGRAM));
        const std::string game = std::to_string(FreePort(SOCK_STREAM));
        shard_ = std::make_unique<ClientProcess>(kShard, fs::path(scratch_.Path()) / "shard", "unused-");
        ASSERT_TRUE(shard_->Start({ "--port", "0", "--game-port", game, "--ping-port", ping, "--log", log_.string() }));
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        // The port is taken out while the text it points into is still alive.
        std::string port;
        for (int i = 0; i < 2000 && port.empty(); ++i) {
            const std::string out = shard_->Stdout();
            std::smatch match;
            if (std::regex_search(out, match, listening))
                port = match[1].str();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(port.empty()) << shard_->Stderr();
        const std::string login = "LoginServer=127.0.0.1," + port + "\n";
        install_.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));

        client_ = std::make_unique<ClientProcess>(
            kClient, fs::path(scratch_.Path()) / "client", client_test::UniqueMarkerNamespace("login-display"));
        client_->SetEnv("SDL_VIDEODRIVER", "x11");
        client_->SetEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        client_->SetEnv("VH_TEST_SPLASH_MS", "0");
        client_->SetEnv("VH_PING_PORT", ping);
        ASSERT_TRUE(client_->Start({ "-r", install_.Path() }));
        ASSERT_TRUE(client_->WaitForTrace("splash finished")) << client_->Stderr();
        // The demo install's first start plays the introduction; a key skips it to the login screen.
        ASSERT_TRUE(Keys("key Escape"));
        ASSERT_TRUE(client_->WaitForTrace("intro movie ended")) << client_->Stderr();
    }
    void TearDown() override
    {
        client_.reset();
        shard_.reset();
    }

    // The client's window, found by its title (the login steps add the account and the shard).
    bool WaitForTitle(const std::string& pattern)
    {
        return Xdotool("search --sync --onlyvisible --name '" + pattern + "'");
    }
    // Types into the client's window, which is given the focus first.
    bool Keys(const std::string& actions)
    {
        return Xdotool("search --sync --onlyvisible --name '^Varnhold Online' windowfocus --sync %1 " + actions);
    }
    // Clicks at a point of the 640 x 480 login screen.
    bool ClickAt(int x, int y)
    {
        return Xdotool("search --sync --onlyvisible --name '^Varnhold Online' windowfocus --sync %1 mousemove "
                       "--window %1 "
            + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
    }
    bool LogInToCharacterList()
    {
        return Keys("type --delay 20 demo") && Keys("key Tab") && Keys("type --delay 20 demo") && Keys("key Return")
            && WaitForTitle("Online - demo $") && Keys("key Return") && WaitForTitle("demo +\\(Caldora\\)$");
    }
    // The first byte of every message the client sent, in order.
    std::string SentIds() const
    {
        std::string ids;
        for (const std::string& line : ReadLines(ReadText(log_)))
            ids += line.substr(0, 2) + " ";
        return ids;
    }
    static std::vector<std::string> ReadLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    datakit::TempInstallFolder install_;
    datakit::TempInstallFolder scratch_;
    fs::path log_;
    std::unique_ptr<ClientProcess> shard_;
    std::unique_ptr<ClientProcess> client_;
};

TEST_F(LoginDisplayTest, TypingTheAccountAndEnterThroughTheWindowsReachesTheWorld)
{
    ASSERT_TRUE(LogInToCharacterList()) << SentIds() << client_->Stderr();
    ASSERT_TRUE(Keys("key Return"));
    for (int i = 0; i < 2000 && SentIds().find("5D") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string ids = SentIds();
    // The hardware report goes once, when the shard list arrives.
    EXPECT_EQ(ids.rfind("80 D9 A0 91 5D ", 0), 0u) << ids;
    EXPECT_TRUE(WaitForTitle("Aldric \\(Caldora\\)$"));
    // The account line carries what was typed.
    EXPECT_NE(ReadText(log_).find("80 62 80 64 65 6D 6F 00"), std::string::npos);
    client_->Terminate();
    EXPECT_EQ(client_->Wait(), 0);
}

// The quit button (top right of every login screen) ends the program with code 0.
TEST_F(LoginDisplayTest, QuitFromTheLoginScreenExitsWithZero)
{
    ASSERT_TRUE(ClickAt(580, 14));
    EXPECT_EQ(client_->Wait(), 0) << client_->Stderr();
    EXPECT_EQ(SentIds(), "");
}

TEST_F(LoginDisplayTest, QuitFromTheCharacterSelectionExitsWithZero)
{
    ASSERT_TRUE(LogInToCharacterList()) << SentIds() << client_->Stderr();
    ASSERT_TRUE(ClickAt(580, 14));
    EXPECT_EQ(client_->Wait(), 0) << client_->Stderr();
    EXPECT_EQ(SentIds().find("5D"), std::string::npos);
}

} // namespace
