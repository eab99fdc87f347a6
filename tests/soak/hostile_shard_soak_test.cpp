// The hostile-shard soak: the client, started as vhclient starts it (headless, demo install, in this
// process), logs in to the test shard in its hostile mode and takes its stream of well-framed messages of
// every id the dispatcher knows, with random and boundary contents, through the real main loop. Nothing
// may crash, hang or read out of bounds (the sanitizer build checks those), the client logs in again
// whenever a message ends its session, and no message gives more than one error line.
//
// VH_SOAK_MESSAGES sets the length of the stream (10,000 by default; scripts/hostile-soak runs a million)
// and VH_SOAK_SEED its seed (1 by default, so that a failure here fails the same way again).

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/startup.h"
#include "gump/gump_services_stand_in.h"
#include "gump/message_box.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/exit_handlers.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/hostile_messages.h"
#include "tests/main/client_process.h"
#include "tests/main/in_process_client.h"
#include "world/world_store.h"

namespace {

namespace fs = std::filesystem;
using client_test::ClientProcess;
using client_test::WaitForShardPort;

const fs::path kShard = fs::path(VH_BINARY_DIR) / "testshard";

uint64_t EnvNumber(const char* name, uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

class HostileShardSoak : public client_test::InProcessClientSuite<HostileShardSoak> {
public:
    static constexpr const char* kMarkerTag = "soak";
};

// How many messages the connection has taken, so that lines of one message can be told apart.
uint64_t MessagesReceived(const CGameConnection* connection)
{
    uint64_t messages = 0;
    if (connection)
        for (const auto& [id, entry] : connection->ReceivedStats().Entries())
            messages += entry.count;
    return messages;
}

// Every error line with the message the connection delivered last before it, so that two lines of one
// message can be found.
struct ErrorLines {
    struct Line {
        int login; // a login makes a new connection, which may take the place of a deleted one
        const CGameConnection* connection;
        uint64_t message;
        std::string text;
    };
    std::vector<Line> lines;
    int login = 0;

    void Record(const char* caption, const char* text)
    {
        if (std::string(caption) != "error: ")
            return;
        // The dispatcher makes the delivering connection's link the current one.
        const CShardLink* link = GetCurrentShardLink();
        const CGameConnection* connection = link && link->connection ? link->connection : CurrentGameConnection();
        lines.push_back({ login, connection, MessagesReceived(connection), text });
    }
    // Every message that gave more than one error line: the number of lines and the first two.
    std::vector<std::string> Repeats() const
    {
        std::map<std::tuple<int, const CGameConnection*, uint64_t>, std::vector<std::string>> byMessage;
        for (const Line& line : lines)
            byMessage[{ line.login, line.connection, line.message }].push_back(line.text);
        std::vector<std::string> repeats;
        for (const auto& [message, texts] : byMessage) {
            if (texts.size() >= 2)
                repeats.push_back(std::to_string(texts.size()) + " lines: " + texts[0] + " / " + texts[1]);
        }
        return repeats;
    }
};

TEST_F(HostileShardSoak, EveryMessageOfTheStreamIsHandledOrDroppedWithOneErrorLine)
{
    const uint64_t count = EnvNumber("VH_SOAK_MESSAGES", 10000);
    const uint64_t seed = EnvNumber("VH_SOAK_SEED", 1);
    ClientProcess shard(kShard, fs::path(scratch_->Path()) / "shard", "soak-shard-");
    ASSERT_TRUE(shard.Start({ "--port", "0", "--once", "--hostile", std::to_string(count), "--seed",
        std::to_string(seed), "--log", (fs::path(scratch_->Path()) / "sent.log").string() }));
    const uint16_t port = WaitForShardPort(shard);
    ASSERT_NE(port, 0) << shard.Stderr();

    GetSession().loginServers = { ServerAddress { "", fakeshard::kLoopbackAddress, port } };
    // The pause after each loss report passes at once here.
    CNetworkServices services = GetNetworkServices();
    services.sleep = [](uint32_t) {};
    const CNetworkServices saved = SetNetworkServices(services);
    ErrorLines errors;
    SetReportLineObserver([&](const char* caption, const char* text) { errors.Record(caption, text); });
    SetReportEcho(false);

    // The main loop's passes, with the player's part of each login when the client asks for it. The
    // bound only stops a client that hangs; each pass waits on the socket, not on time.
    const uint64_t passLimit = 200 * count + 200000;
    uint64_t passes = 0;
    int logins = 0;
    bool quit = false;
    for (; passes < passLimit && !FindObjectBySerial(fakeshard::kHostileSentinelSerial); ++passes) {
        // A connection whose peer has gone stays open until a send fails; the player logs in again.
        CGameConnection* connection = CurrentGameConnection();
        if (!connection || !connection->IsOpen() || !connection->WantsToReceive()) {
            SetConnectionLossNotice(false);
            CloseGameConnection();
            ASSERT_LT(uint64_t(logins), count / 20 + 100) << "the client cannot log in again";
            DeleteLoginWaitBox();
            // Lists the stream opened in the session before are not this login's to answer.
            DeleteServerListGump();
            DeleteLoginGump();
            ASSERT_TRUE(ConnectToLoginServer());
            ASSERT_TRUE(LoginToAccount("tester", "secret", 0));
            errors.login = ++logins;
        }
        // The player answers each server list and character list the client shows, and closes it: a list
        // that is there later is a new one.
        if (CServerListGump* list = ServerListGumpGlobal()) {
            list->ChooseServer(0);
            DeleteServerListGump();
        }
        if (CLoginGump* list = LoginGumpGlobal(); list && list->GetCharacterCount()) {
            list->OnLogin();
            DeleteLoginGump();
        }
        int exitCode = 0;
        try {
            if (!RunMainLoopPass(exitCode)) {
                quit = true;
                break;
            }
        } catch (const platform::ProcessExitRequested& end) {
            FAIL() << "the client ended with code " << end.code << " after " << passes
                   << " passes: " << GetLastReportText();
        }
    }
    EXPECT_FALSE(quit) << "the client quit";
    const bool finished = FindObjectBySerial(fakeshard::kHostileSentinelSerial) != nullptr;

    // The client says it has the end and leaves; the shard then reports what it sent and ends.
    if (finished) {
        std::array<uint8_t, 2> ping {};
        ASSERT_TRUE(BuildPingMessage(ping, fakeshard::kHostileEndSeen));
        SendGameMessage(ping);
        if (CGameConnection* connection = CurrentGameConnection())
            connection->FlushOutput();
    }
    SetConnectionLossNotice(false);
    CloseGameConnection();
    for (int i = 0; i < 10; ++i) {
        int exitCode = 0;
        RunMainLoopPass(exitCode);
    }
    SetReportLineObserver(nullptr);
    SetNetworkServices(saved);
    (void)TakeShownMessageBoxes();
    const auto code = shard.Wait(std::chrono::seconds(120));
    const std::string report = shard.Stdout();
    ASSERT_TRUE(finished) << "the stream did not reach its end in " << passes << " passes\n"
                          << report.substr(report.size() > 4000 ? report.size() - 4000 : 0);
    ASSERT_TRUE(code.has_value()) << "the shard did not end";
    EXPECT_EQ(*code, 0) << shard.Stderr();
    EXPECT_NE(report.find("hostile: sent " + std::to_string(count) + " messages"), std::string::npos) << report;

    // Every id the client has a handler for was in the stream.
    for (unsigned id = 0; id < 256; ++id) {
        if (!GetMessageHandler(static_cast<uint8_t>(id)))
            continue;
        char line[40];
        std::snprintf(line, sizeof line, "hostile: id 0x%02X sent", id);
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(errors.Repeats(), std::vector<std::string> {});
    RecordProperty("messages", std::to_string(count));
    RecordProperty("error_lines", std::to_string(errors.lines.size()));
    RecordProperty("logins", std::to_string(logins));
    std::printf("soak: %llu messages, %d logins, %zu error lines, %llu passes\n",
        static_cast<unsigned long long>(count), logins, errors.lines.size(), static_cast<unsigned long long>(passes));
}

} // namespace
