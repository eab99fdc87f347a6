// The hostile-shard soak: the client, started as vhclient starts it (headless, demo install, in this
// process), logs in to the test shard in its hostile mode and takes its stream of messages of every id the
// dispatcher knows, with random and boundary contents, through the real main loop; now and then a message
// is mis-framed (a length word that lies either way, a compressed message cut short), and one login in
// three meets a hostile login phase (lists with lying counts and lengths, redirects, denials). Nothing may
// crash, hang or read out of bounds (the sanitizer build checks those), the client logs in again whenever
// its session ends, no message gives more than one error line, and afterwards the world holds together:
// its lists and index agree, and the windows and objects are as many as a stream can leave.
//
// VH_SOAK_MESSAGES sets the length of the stream (10,000 by default; scripts/hostile-soak runs a million)
// and VH_SOAK_SEED its seed (1 by default, so that a failure here fails the same way again).

#include <array>
#include <cctype>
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
#include "gump/gump.h"
#include "gump/gump_manager.h"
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
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/hostile_messages.h"
#include "tests/main/client_process.h"
#include "tests/main/in_process_client.h"
#include "world/world_objects.h"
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

// The gump tree holds together: every gump alive, the links both ways, each child's parent its own, no
// cycle, and the modal and focused gumps in the tree. Empty when it does, else the first problem.
std::string CheckGumpTree(size_t& count)
{
    count = 0;
    bool modalFound = !ModalGump(), focusFound = !KeyboardFocusGump();
    std::vector<std::pair<const CGump*, const CGump*>> pending; // a sibling list's head and its parent
    pending.push_back({ TopLevelGumpList(), nullptr });
    while (!pending.empty()) {
        const auto [head, parent] = pending.back();
        pending.pop_back();
        const CGump* previous = nullptr;
        for (const CGump* gump = head; gump; gump = gump->next) {
            if (!IsValidGump(gump))
                return "a gump in the tree is not alive";
            if (gump->prev != previous)
                return "a gump's back link is wrong";
            if (gump->parent != parent)
                return "a gump's parent is not the gump it lies in";
            if (++count > 100000)
                return "the gump tree has a cycle";
            modalFound = modalFound || gump == ModalGump();
            focusFound = focusFound || gump == KeyboardFocusGump();
            if (gump->firstChild)
                pending.push_back({ gump->firstChild, gump });
            previous = gump;
        }
    }
    if (!modalFound)
        return "the modal gump is not in the tree";
    if (!focusFound)
        return "the focused gump is not in the tree";
    return {};
}

// The number on the shard's report line that ends with `label` (": 12 label"), or -1.
long long ReportedNumber(const std::string& report, const std::string& label)
{
    const size_t at = report.find(" " + label);
    if (at == std::string::npos)
        return -1;
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(report[start - 1])))
        --start;
    return start < at ? std::stoll(report.substr(start, at - start)) : -1;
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
        // The framer refuses a message before it is counted: its line belongs to the message after
        // the last one delivered.
        const bool refused = std::string(text).rfind("Connection closed: malformed message", 0) == 0;
        lines.push_back({ login, connection, MessagesReceived(connection) + (refused ? 1 : 0), text });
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
        // A connection that the server ended, or that the client dropped: the player logs in again.
        CGameConnection* connection = CurrentGameConnection();
        if (!connection || !connection->IsOpen()) {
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

    // The world after the stream: its lists, places and index agree, and the player stands where the
    // end of the stream put him. What is left is the world around one point (the client drops what lies
    // beyond the update range) and the windows of a few dozen objects: a count past these bounds is a
    // leak, however long the stream.
    const char* problem = "";
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
    ASSERT_NE(GetPlayer(), nullptr);
    EXPECT_EQ(FindObjectBySerial(fakeshard::kDemoPlayerSerial), GetPlayer());
    constexpr size_t kSaneObjects = 500;
    constexpr size_t kSaneGumps = 200;
    size_t objects = 0;
    for (const CDynamicItem* object = GetWorldLists().worldHead; object && objects <= kSaneObjects;
         object = object->m_worldNext)
        ++objects;
    EXPECT_LE(objects, kSaneObjects);
    EXPECT_LE(GetMobileCount(), static_cast<int>(objects));
    size_t gumps = 0;
    EXPECT_EQ(CheckGumpTree(gumps), "");
    EXPECT_LE(gumps, kSaneGumps);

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
    // The stream had its mis-framed messages and the logins their hostile phases.
    EXPECT_GT(ReportedNumber(report, "mis-framed messages"), 0) << report;
    EXPECT_GT(ReportedNumber(report, "hostile login phases"), 0) << report;
    RecordProperty("messages", std::to_string(count));
    RecordProperty("error_lines", std::to_string(errors.lines.size()));
    RecordProperty("logins", std::to_string(logins));
    std::printf("soak: %llu messages, %d logins, %zu error lines, %llu passes, %zu objects, %zu gumps\n",
        static_cast<unsigned long long>(count), logins, errors.lines.size(), static_cast<unsigned long long>(passes),
        objects, gumps);
}

} // namespace
