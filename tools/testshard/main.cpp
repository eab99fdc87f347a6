// The runnable test shard: listens on 127.0.0.1, takes each client in turn, plays a script and
// then logs what the client sends until it leaves.
//
//   testshard [--port N] [--script FILE] [--game-server] [--once] [--install DIR] [--log FILE]
//             [--walk ...] (walk_mode.h)
//
// Without a script it plays the demo world: a client that connects with a fresh seed gets the
// login server's part, which redirects back to this port; the reconnect (seeded with the
// redirect's key) gets the game server's part. --install writes a login.cfg naming this shard
// into the install folder when that folder has none. --log writes every message the clients send to
// FILE, one line each: the id as two hex digits, the length in decimal, then the bytes in hex.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/message_log.h"
#include "tools/testshard/walk_mode.h"

int main(int argc, char** argv)
{
    uint16_t port = 2593;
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
                "usage: %s [--port N] [--script FILE] [--game-server] [--once] [--install DIR] [--log FILE] "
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

    do {
        if (!shard.AcceptClient(-1))
            continue;
        std::printf("client connected, seed 0x%08X\n", shard.Seed());
        std::string error;
        bool played = true;
        const bool gameLogin = demoWorld && shard.Seed() == fakeshard::kDemoGameKey;
        if (demoWorld) {
            shard.SetGameServer(gameLogin);
            shard.SetServerGamePhase(false);
            played = shard.Play(
                gameLogin ? fakeshard::DemoGameScript() : fakeshard::DemoLoginScript(shard.Port()), &error, 60000);
        } else {
            shard.SetGameServer(gameServer);
            played = shard.Play(script, &error, 60000);
        }
        if (!played)
            std::printf("script stopped: %s\n", error.c_str());
        const auto referee = walk.MakeReferee(gameLogin, !demoWorld);
        ServeClient(shard, referee.get(), [](const std::vector<uint8_t>& message) {
            std::printf("client message 0x%02X, %zu bytes\n", message[0], message.size());
            std::fflush(stdout);
        });
        shard.CloseClient();
        std::printf("client gone\n");
        std::fflush(stdout);
    } while (!once);
    return 0;
}
