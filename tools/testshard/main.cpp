// The runnable test shard: listens on 127.0.0.1, takes each client in turn, plays a script and
// then logs what the client sends until it leaves.
//
//   testshard [--port N] [--game-port N] [--ping-port N] [--script FILE] [--game-server] [--once]
//             [--install DIR] [--log FILE] [--walk ...] (walk_mode.h) [--hostile COUNT [--seed N]]
//             [--billing-port N] [--billing-log FILE] [--link-port N] [--link-log FILE]
//
// Without a script it plays the demo world: a connection that starts with the account login gets the
// login server's part, whose redirect names the game port (this port unless --game-port names
// another, served alongside); one that starts with the game login gets the game server's part. UDP ping probes to the
// ping port (12000 unless --ping-port names another; 0 turns the echo off) are sent back unchanged. --install writes a
// login.cfg naming this shard into the install folder when that folder has none. --log writes every message the clients
// send to FILE, one line each: the id as two hex digits, the length in decimal, then the bytes in hex.
//
// In the demo world a player's speech line that starts with "demo " asks for a feature; the words are
// listed in the usage text (testkit/fakeshard/demo_words.h), and what a feature notes (the answer of
// its window) is printed. "demo igr" names the test billing service, which listens on --billing-port (any
// free port unless given) and logs each report it hears to stdout and to --billing-log FILE. The GM chat and
// messenger link service (testkit/fakeshard/link_service.h) listens on --link-port (any free port unless given;
// the client finds it through its UserCentral setting, else on the game server's address at port 5300) and logs
// every line it hears and sends to stdout and to --link-log FILE; "demo gm" has its GM ask for a chat, "demo mail" fills
// its mailbox.
//
// --hostile plays the demo world, then sends COUNT hostile messages (testkit/fakeshard/hostile_messages.h)
// to the game login, and ends the stream with the sentinel item. A message that ends the session (a login
// denial, a redirect, a mis-framed message) ends that connection; the stream goes on with the client's next
// game login. One login in three gets a hostile login phase in place of the login server's part: lists,
// redirects and denials, some of them mis-framed, and then the end of the connection. With --once the shard
// stops when the stream has ended and its client has left.

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testkit/fakeshard/billing_service.h"
#include "testkit/fakeshard/demo_gm.h"
#include "testkit/fakeshard/demo_mail.h"
#include "testkit/fakeshard/demo_object_info.h"
#include "testkit/fakeshard/demo_shell_words.h"
#include "testkit/fakeshard/demo_texts.h"
#include "testkit/fakeshard/demo_spells.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/hostile_messages.h"
#include "testkit/fakeshard/link_service.h"
#include "testkit/fakeshard/message_log.h"
#include "tools/testshard/walk_mode.h"

namespace {

// Echoes every datagram that reaches the ping port on 127.0.0.1, as a game server's ping responder.
void ServePingEchoes(uint16_t pingPort)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(pingPort);
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "testshard: ping port %u is taken; no ping echoes\n", pingPort);
        ::close(s);
        return;
    }
    for (;;) {
        uint8_t probe[256];
        sockaddr_in from {};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(s, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got > 0)
            ::sendto(s, probe, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

constexpr int kStepTimeoutMs = 60000;
// The game part waits this long for the player to pick or create a character (creating one takes a
// few windows of choices).
constexpr int kPlayerChoiceTimeoutMs = 600000;
// The hostile stream's client logs in again many times: one that has sent nothing for this long is sent
// away, and logs in once more, sooner than after a whole step time-out.
constexpr int kHostileLoginTimeoutMs = 10000;

__attribute__((format(printf, 1, 2))) void Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Reads and reports what the client has sent so far, without waiting.
void DrainClient(fakeshard::FakeShard& shard)
{
    while (auto message = shard.ReadMessage(0))
        Say("client message 0x%02X, %zu bytes\n", (*message)[0], message->size());
}

// Reads and reports until the client leaves or stays silent past the silence limit, answering its walking
// when there is a referee; true when the client sent the ping that says it has the hostile stream's end.
bool UntilClientLeaves(fakeshard::FakeShard& shard, fakeshard::WalkReferee* referee = nullptr,
    fakeshard::DemoVitals* vitals = nullptr, fakeshard::DemoParty* party = nullptr,
    fakeshard::DemoPaperdoll* paperdoll = nullptr, fakeshard::DemoWords* words = nullptr,
    fakeshard::DemoCourseMap* courseMap = nullptr, fakeshard::DemoObjectInfo* objectInfo = nullptr,
    fakeshard::DemoTexts* texts = nullptr)
{
    bool endSeen = false;
    // The demo words' later messages go out when they fall due.
    std::function<int()> due;
    if (words)
        due = [&] {
            const auto now = std::chrono::steady_clock::now();
            for (const fakeshard::Message& later : words->TakeDue(now))
                shard.SendMessage(later);
            return words->MillisecondsUntilDue(now);
        };
    ServeClient(shard, referee, [&](const std::vector<uint8_t>& message) {
        Say("client message 0x%02X, %zu bytes\n", message[0], message.size());
        endSeen = endSeen || message == std::vector<uint8_t> { 0x73, fakeshard::kHostileEndSeen };
        if (vitals) {
            for (const fakeshard::Message& reply : vitals->OnClientMessage(message))
                shard.SendMessage(reply);
            for (const fakeshard::Message& reply : fakeshard::DemoWorkshopReplies(message))
                shard.SendMessage(reply);
            for (const fakeshard::Message& reply : fakeshard::DemoSpellbookReplies(message))
                shard.SendMessage(reply);
        }
        if (party)
            for (const fakeshard::Message& reply : party->OnClientMessage(message))
                shard.SendMessage(reply);
        if (paperdoll)
            for (const fakeshard::Message& reply : paperdoll->OnClientMessage(message))
                shard.SendMessage(reply);
        if (words) {
            std::vector<std::string> notes;
            for (const fakeshard::Message& reply : words->OnClientMessage(message, notes))
                shard.SendMessage(reply);
            for (const std::string& note : notes)
                Say("%s\n", note.c_str());
            // A shard that keeps the settings files confirms the logout that waits for it.
            for (const fakeshard::Message& reply : fakeshard::DemoServerFilesReplies(message))
                shard.SendMessage(reply);
            // The help request opens the help window at the topic about asking for help.
            for (const fakeshard::Message& reply : fakeshard::DemoHelpReplies(message))
                shard.SendMessage(reply);
        }
        if (courseMap)
            for (const fakeshard::Message& reply : courseMap->OnClientMessage(message))
                shard.SendMessage(reply);
        if (objectInfo) {
            std::vector<std::string> notes;
            for (const fakeshard::Message& reply : objectInfo->OnClientMessage(message, notes))
                shard.SendMessage(reply);
            for (const std::string& note : notes)
                Say("%s\n", note.c_str());
        }
        if (texts) {
            std::vector<std::string> notes;
            for (const fakeshard::Message& reply : texts->OnClientMessage(message, notes))
                shard.SendMessage(reply);
            for (const std::string& note : notes)
                Say("%s\n", note.c_str());
        }
    }, due);
    shard.CloseClient();
    Say("client gone\n");
    return endSeen;
}

// The demo world's login and game parts for one connection; true when the game part has played. A
// connection that starts with the account login gets the login part; after its redirect the client either
// connects again for its game login, or, when the redirect names the server it is on, goes on with the game
// login on the same connection. A connection that starts with anything else is a game login.
bool PlayDemo(fakeshard::FakeShard& shard, uint16_t redirectPort, int timeoutMs = kStepTimeoutMs,
    int choiceTimeoutMs = kPlayerChoiceTimeoutMs)
{
    constexpr uint8_t kAccountLogin = 0x80;
    // A client keys its stream cipher when it connects, in the game server's form only when it connected
    // to a game server; one that stays on the login connection keeps the login server's form. The first
    // message is read in the login server's form: the cipher is still keyed as for the client before.
    shard.SetGameServer(false);
    const std::optional<uint8_t> first = shard.PeekId(fakeshard::kClientLogin, timeoutMs);
    if (!first)
        return false;
    constexpr uint8_t kIgrAccountLogin = 0xCF;
    const bool accountLogin = *first == kAccountLogin || *first == kIgrAccountLogin;
    shard.SetGameServer(!accountLogin);
    shard.SetServerGamePhase(false);
    std::string error;
    if (accountLogin && !shard.Play(fakeshard::DemoLoginScript(redirectPort), &error, timeoutMs)) {
        Say("script stopped: %s\n", error.c_str());
        return false;
    }
    // After "demo config" the shard keeps the settings files from the next character login on.
    const bool serverFiles = fakeshard::GetDemoShardState().serverFiles;
    if (!shard.Play(serverFiles ? fakeshard::DemoGameScriptWithServerFiles() : fakeshard::DemoGameScript(), &error,
            choiceTimeoutMs)) {
        if (!shard.ClientClosed())
            Say("script stopped: %s\n", error.c_str());
        return false;
    }
    return true;
}

// A hostile login phase in place of the login server's part, for a client whose first message is the
// account login: the phase's messages, then the end of the connection. False (nothing read or sent) for a
// game login, or when the source gives an ordinary login this time.
bool PlayHostileLoginPhase(fakeshard::FakeShard& shard, fakeshard::HostileMessageSource& source)
{
    constexpr uint8_t kAccountLogin = 0x80;
    shard.SetGameServer(false);
    const std::optional<uint8_t> first = shard.PeekId(fakeshard::kClientLogin, kHostileLoginTimeoutMs);
    if (!first || *first != kAccountLogin)
        return false;
    const std::vector<std::vector<uint8_t>> phase = source.LoginPhase();
    if (phase.empty())
        return false;
    shard.SetServerGamePhase(false);
    shard.SetClientCiphers(fakeshard::kClientLogin);
    if (!shard.ReadMessage(kHostileLoginTimeoutMs))
        return false;
    for (const std::vector<uint8_t>& message : phase)
        if (!shard.SendRaw(message))
            break;
    // What the client answers meanwhile is read and left; then the shard ends the connection.
    DrainClient(shard);
    shard.CloseClient();
    return true;
}

int RunHostile(fakeshard::FakeShard& shard, uint64_t count, uint32_t seed, bool once)
{
    fakeshard::HostileMessageSource source(seed, shard.Port());
    uint64_t sent = 0;
    uint64_t sessions = 0;
    uint64_t perId[256] = {};
    uint64_t misframed = 0;
    uint64_t hostileLogins = 0;
    bool ended = false;
    while (!(ended && once)) {
        if (!shard.AcceptClient(-1))
            continue;
        Say("client connected, seed 0x%08X\n", shard.Seed());
        if (PlayHostileLoginPhase(shard, source)) {
            ++hostileLogins;
            Say("client sent away after a hostile login phase\n");
            continue;
        }
        if (!PlayDemo(shard, shard.Port(), kHostileLoginTimeoutMs, kHostileLoginTimeoutMs)) {
            // A client that did not follow the script is sent away; it logs in again.
            shard.CloseClient();
            Say("client sent away\n");
            continue;
        }
        ++sessions;
        bool connected = true;
        while (sent < count && connected) {
            std::vector<uint8_t> message = source.Next();
            const fakeshard::Framing framing = source.NextFraming();
            source.Misframe(message, framing);
            // A compressed message cut short: its end code and the byte before it stay out.
            connected = framing == fakeshard::Framing::kCutCompression ? shard.SendRaw(shard.EncodeCut(message, 2))
                                                                      : shard.SendMessage(message);
            if (!connected)
                break;
            ++sent;
            ++perId[message[0]];
            if (framing != fakeshard::Framing::kWhole)
                ++misframed;
            if (sent % 64 == 0)
                DrainClient(shard);
            if (sent % 10000 == 0)
                Say("hostile: %llu messages sent\n", static_cast<unsigned long long>(sent));
        }
        // The end of the stream, again in each session until the client says it has it.
        if (connected && sent == count)
            for (const std::vector<uint8_t>& message : fakeshard::HostileMessageSource::Ending())
                connected = connected && shard.SendMessage(message);
        Say("hostile: session %llu ended after %llu messages\n", static_cast<unsigned long long>(sessions),
            static_cast<unsigned long long>(sent));
        ended = UntilClientLeaves(shard);
    }
    Say("hostile: sent %llu messages in %llu game sessions\n", static_cast<unsigned long long>(sent),
        static_cast<unsigned long long>(sessions));
    Say("hostile: %llu mis-framed messages, %llu hostile login phases\n", static_cast<unsigned long long>(misframed),
        static_cast<unsigned long long>(hostileLogins));
    for (unsigned id = 0; id < 256; ++id)
        if (perId[id])
            Say("hostile: id 0x%02X sent %llu times\n", id, static_cast<unsigned long long>(perId[id]));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    uint16_t port = 2593;
    uint16_t gamePort = 0;
    uint16_t pingPort = 12000;
    std::string scriptPath;
    bool gameServer = false;
    bool once = false;
    std::string installDir;
    std::string logPath;
    uint64_t hostileCount = 0;
    uint32_t seed = 1;
    WalkMode walk;
    uint16_t billingPort = 0;
    std::string billingLogPath;
    uint16_t linkPort = 0;
    std::string linkLogPath;
    for (int i = 1; i < argc; ++i) {
        if (walk.ParseOption(argc, argv, i)) {
            continue;
        } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--game-port") && i + 1 < argc) {
            gamePort = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--ping-port") && i + 1 < argc) {
            pingPort = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--game-server")) {
            gameServer = true;
        } else if (!std::strcmp(argv[i], "--once")) {
            once = true;
        } else if (!std::strcmp(argv[i], "--install") && i + 1 < argc) {
            installDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--log") && i + 1 < argc) {
            logPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--hostile") && i + 1 < argc) {
            hostileCount = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--billing-port") && i + 1 < argc) {
            billingPort = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--billing-log") && i + 1 < argc) {
            billingLogPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--link-port") && i + 1 < argc) {
            linkPort = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--link-log") && i + 1 < argc) {
            linkLogPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr,
                "usage: %s [--port N] [--game-port N] [--ping-port N] [--script FILE] [--game-server] [--once] "
                "[--install DIR] [--log FILE] "
                "[--walk] [--walk-delay PCT] [--walk-refuse PCT] [--walk-force PCT] [--walk-resync PCT] "
                "[--walk-seed N] [--hostile COUNT [--seed N]] [--billing-port N] [--billing-log FILE] "
                "[--link-port N] [--link-log FILE]\n"
                "In the demo world, say one of these in the game:\n%s",
                argv[0], fakeshard::DemoWordsUsage().c_str());
            return 2;
        }
    }

    std::vector<fakeshard::ScriptStep> script;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        if (!in) {
            std::fprintf(stderr, "testshard: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = fakeshard::ParseScript(text.str(), &error);
        if (!parsed) {
            std::fprintf(stderr, "testshard: %s: %s\n", scriptPath.c_str(), error.c_str());
            return 1;
        }
        script = std::move(*parsed);
    }

    fakeshard::MessageLog log;
    if (!logPath.empty() && !log.Open(logPath)) {
        std::fprintf(stderr, "testshard: cannot write %s\n", logPath.c_str());
        return 1;
    }

    fakeshard::FakeShard shard(port);
    if (!shard.IsListening()) {
        std::fprintf(stderr, "testshard: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (log.IsOpen())
        shard.SetMessageLog(&log);
    Say("testshard: listening on 127.0.0.1:%u\n", shard.Port());
    if (!installDir.empty()) {
        const std::filesystem::path loginFile = std::filesystem::path(installDir) / "login.cfg";
        if (!std::filesystem::exists(loginFile))
            std::ofstream(loginFile) << "LoginServer=127.0.0.1," << shard.Port() << "\n";
    }
    if (hostileCount > 0)
        return RunHostile(shard, hostileCount, seed, once);

    // The game room's billing service that "demo igr" names, with its log of what it heard.
    fakeshard::BillingService billing(billingPort);
    fakeshard::GetDemoShardState().billingPort = billing.Port();
    std::mutex billingLogMutex;
    std::ofstream billingLog;
    if (!billingLogPath.empty())
        billingLog.open(billingLogPath, std::ios::app);
    billing.SetLogSink([&](const std::string& line) {
        std::lock_guard lock(billingLogMutex);
        Say("%s\n", line.c_str());
        if (billingLog)
            billingLog << line << std::endl;
    });
    if (billing.IsListening())
        Say("testshard: billing service on 127.0.0.1:%u\n", billing.Port());

    // The GM chat and messenger link service, with its log of every line.
    fakeshard::LinkServiceWithDesk link(linkPort);
    std::mutex linkLogMutex;
    std::ofstream linkLog;
    if (!linkLogPath.empty())
        linkLog.open(linkLogPath, std::ios::app);
    link.Service().SetLogSink([&](const std::string& line) {
        std::lock_guard lock(linkLogMutex);
        Say("%s\n", line.c_str());
        if (linkLog)
            linkLog << line << std::endl;
    });
    if (link.Service().IsListening()) {
        fakeshard::DemoGmDesk() = &link.Desk();
        fakeshard::DemoLinkMailbox() = &link.Mailbox();
        Say("testshard: GM chat link service on 127.0.0.1:%u\n", link.Service().Port());
    } else {
        std::fprintf(stderr, "testshard: the GM chat link service cannot listen on port %u\n", linkPort);
    }

    auto serve = [&](fakeshard::FakeShard& server, uint16_t redirectPort) {
        do {
            if (!server.AcceptClient(-1))
                continue;
            Say("client connected on %u, seed 0x%08X\n", server.Port(), server.Seed());
            bool demoGame = false;
            if (scriptPath.empty()) {
                demoGame = PlayDemo(server, redirectPort);
            } else {
                server.SetGameServer(gameServer);
                std::string error;
                if (!server.Play(script, &error, kStepTimeoutMs))
                    Say("script stopped: %s\n", error.c_str());
            }
            const auto referee = walk.MakeReferee(demoGame, !scriptPath.empty());
            // The demo player's status bar opens and follows the hits the shard sends; the wanderer
            // beside him invites him to a party.
            fakeshard::DemoVitals vitals;
            fakeshard::DemoParty party;
            // The objects about carry property lists; the wanderer has a context menu.
            fakeshard::DemoObjectInfo objectInfo;
            if (demoGame) {
                for (const fakeshard::Message& message : vitals.Opening())
                    server.SendMessage(message);
                for (const fakeshard::Message& message : party.Opening())
                    server.SendMessage(message);
                for (const fakeshard::Message& message : objectInfo.Opening())
                    server.SendMessage(message);
            }
            // The player's paperdoll opens on request and wears what is dropped on it; the demo words
            // ask for the other features; the map in the backpack shows its course.
            fakeshard::DemoPaperdoll paperdoll;
            fakeshard::DemoWords words;
            if (referee)
                words.SetPlayerPositionSource([&referee] { return referee->Position(); });
            fakeshard::DemoCourseMap courseMap;
            // The books, the bulletin board, the sign and the profiles answer as they are used.
            fakeshard::DemoTexts texts;
            UntilClientLeaves(server, referee.get(), demoGame ? &vitals : nullptr, demoGame ? &party : nullptr,
                demoGame ? &paperdoll : nullptr, demoGame ? &words : nullptr, demoGame ? &courseMap : nullptr,
                demoGame ? &objectInfo : nullptr, demoGame ? &texts : nullptr);
        } while (!once);
    };

    if (pingPort != 0)
        std::thread(ServePingEchoes, pingPort).detach();

    std::unique_ptr<fakeshard::FakeShard> gameShard;
    std::thread gameThread;
    if (gamePort != 0 && scriptPath.empty()) {
        gameShard = std::make_unique<fakeshard::FakeShard>(gamePort);
        if (!gameShard->IsListening()) {
            std::fprintf(stderr, "testshard: cannot listen on 127.0.0.1:%u\n", gamePort);
            return 1;
        }
        if (log.IsOpen())
            gameShard->SetMessageLog(&log);
        Say("testshard: game server on 127.0.0.1:%u\n", gameShard->Port());
        gameThread = std::thread([&] { serve(*gameShard, gameShard->Port()); });
    }
    serve(shard, gameShard ? gameShard->Port() : shard.Port());
    // With --once the game server serves its one client too.
    if (gameThread.joinable())
        gameThread.join();
    return 0;
}
