// The runnable test shard: listens on 127.0.0.1, takes each client in turn, plays a script and
// then logs what the client sends until it leaves.
//
//   testshard [--port N] [--game-port N] [--ping-port N] [--script FILE] [--game-server] [--once]
//             [--install DIR] [--log FILE] [--walk ...] (walk_mode.h)
//
// Without a script it plays the demo world: a client that connects with a fresh seed gets the
// login server's part, which redirects to the game port (this port unless --game-port names
// another, served alongside); the reconnect (seeded with the redirect's key) gets the game
// server's part. UDP ping probes to the ping port (12000 unless --ping-port names another; 0 turns
// the echo off) are sent back unchanged. --install writes a login.cfg naming this shard
// into the install folder when that folder has none. --log writes every message the clients send to
// FILE, one line each: the id as two hex digits, the length in decimal, then the bytes in hex.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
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
    WalkMode walk;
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
        } else {
            std::fprintf(stderr,
                "usage: %s [--port N] [--game-port N] [--ping-port N] [--script FILE] [--game-server] [--once] "
                "[--install DIR] [--log FILE] "
                "[--walk] [--walk-delay PCT] [--walk-refuse PCT] [--walk-force PCT] [--walk-resync PCT] "
                "[--walk-seed N]\n",
                argv[0]);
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
    std::printf("testshard: listening on 127.0.0.1:%u\n", shard.Port());
    std::fflush(stdout);
    if (!installDir.empty()) {
        const std::filesystem::path loginFile = std::filesystem::path(installDir) / "login.cfg";
        if (!std::filesystem::exists(loginFile))
            std::ofstream(loginFile) << "LoginServer=127.0.0.1," << shard.Port() << "\n";
    }
    const bool demoWorld = scriptPath.empty();

    auto serve = [&](fakeshard::FakeShard& server, uint16_t redirectPort) {
        do {
            if (!server.AcceptClient(-1))
                continue;
            std::printf("client connected on %u, seed 0x%08X\n", server.Port(), server.Seed());
            std::string error;
            bool played = true;
            const bool gameLogin = demoWorld && server.Seed() == fakeshard::kDemoGameKey;
            if (demoWorld) {
                server.SetGameServer(gameLogin);
                server.SetServerGamePhase(false);
                played = server.Play(
                    gameLogin ? fakeshard::DemoGameScript() : fakeshard::DemoLoginScript(redirectPort), &error, 60000);
            } else {
                server.SetGameServer(gameServer);
                played = server.Play(script, &error, 60000);
            }
            if (!played)
                std::printf("script stopped: %s\n", error.c_str());
            const auto referee = walk.MakeReferee(gameLogin, !demoWorld);
            ServeClient(server, referee.get(), [](const std::vector<uint8_t>& message) {
                std::printf("client message 0x%02X, %zu bytes\n", message[0], message.size());
                std::fflush(stdout);
            });
            server.CloseClient();
            std::printf("client gone\n");
            std::fflush(stdout);
        } while (!once);
    };

    if (pingPort != 0)
        std::thread(ServePingEchoes, pingPort).detach();

    std::unique_ptr<fakeshard::FakeShard> gameShard;
    std::thread gameThread;
    if (gamePort != 0 && demoWorld) {
        gameShard = std::make_unique<fakeshard::FakeShard>(gamePort);
        if (!gameShard->IsListening()) {
            std::fprintf(stderr, "testshard: cannot listen on 127.0.0.1:%u\n", gamePort);
            return 1;
        }
        if (log.IsOpen())
            gameShard->SetMessageLog(&log);
        std::printf("testshard: game server on 127.0.0.1:%u\n", gameShard->Port());
        std::fflush(stdout);
        gameThread = std::thread([&] { serve(*gameShard, gameShard->Port()); });
    }
    serve(shard, gameShard ? gameShard->Port() : shard.Port());
    // With --once the game server serves its one client too.
    if (gameThread.joinable())
        gameThread.join();
    std::fflush(stdout);
    return 0;
}
