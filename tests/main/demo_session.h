#pragma once
// A client child process that logs in to loopback shards playing the demo world: the child's start-up
// and login, the shards' side, and the parent's wait for the child. There is no mouse in the headless
// child, so it takes the login windows' steps itself: it calls the login steps with the account,
// chooses the preselected shard and plays the first character.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/session.h"
#include "app/startup.h"
#include "client_process.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "net/connection_registry.h"
#include "platform/named_marker.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"

namespace demo_session {

namespace fs = std::filesystem;

// Exit codes of the child when it stops on the way in; a test's own stops come after them.
enum ChildStop : int {
    kNotStarted = 40,
    kNoLoginServer,
    kNoServerList,
    kNoCharacterList,
    kNotInGame,
    kThrew,
    kFirstOwnStop,
};

inline bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && !done(); ++i)
        PumpNetwork();
    return done();
}

// In the child: its current folder and per-user stores are the scratch folder's, its markers a
// namespace of its own, and it runs without a window or sound device. False when the folder can't be
// entered.
inline bool EnterChildSurroundings(const std::string& scratch, const char* tag)
{
    if (chdir(scratch.c_str()) != 0)
        return false;
    setenv("CI", "1", 1);
    // The marker namespace is read from the environment when a process starts, so a forked child
    // sets its own directly; without it, two test runs at once would count each other as copies.
    const std::string markers = client_test::UniqueMarkerNamespace(tag);
    setenv("VH_TEST_MARKER_NAMESPACE", markers.c_str(), 1);
    platform::SetMarkerNamespace(markers);
    setenv("VH_REGISTRY_FILE", (fs::path(scratch) / "registry.ini").c_str(), 1);
    setenv("VH_PROTECT_KEY_FILE", (fs::path(scratch) / "protect.key").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

// In the child: the test's own stores and markers, the client's start-up on the install, then the
// way into the game. Ends the process with a stop code when a step fails.
inline void EnterDemoGame(const std::string& install, const std::string& scratch, const char* tag)
{
    if (!EnterChildSurroundings(scratch, tag))
        _exit(kNotStarted);
    if (!StartClient({ "vhclient", "-r", install }))
        _exit(kNotStarted);
    // What the account login window does with what the player typed.
    GetSession().acctId = "tester";
    GetSession().acctPassword = "secret";
    if (!ConnectToLoginServer() || !LoginToAccount("tester", "secret", 0))
        _exit(kNoLoginServer);
    if (!PumpUntil([] { return ServerListGumpGlobal() != nullptr; }))
        _exit(kNoServerList);
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    if (!PumpUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() > 0; }))
        _exit(kNoCharacterList);
    LoginGumpGlobal()->OnLogin();
    if (!PumpUntil(IsInGame))
        _exit(kNotInGame);
}

// The shards' side of the demo world: the login server's part, whose redirect names the game
// server, then the game server's part. Each reads on until its client leaves; what the client sends
// the game server after its script is kept.
// A game server's answers to what the client sends after the script (none when empty).
using GameResponder = std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>& message)>;

inline void ServeDemoWorld(fakeshard::FakeShard& loginShard, fakeshard::FakeShard& gameShard, std::string& error,
    std::vector<std::vector<uint8_t>>& inGame, const GameResponder& respond = {})
{
    for (fakeshard::FakeShard* shard : { &loginShard, &gameShard }) {
        const bool game = shard == &gameShard;
        if (!shard->AcceptClient(30000)) {
            error = game ? "no game login" : "no account login";
            return;
        }
        shard->SetGameServer(game);
        if (!shard->Play(
                game ? fakeshard::DemoGameScript() : fakeshard::DemoLoginScript(gameShard.Port()), &error, 30000))
            return;
        while (shard->HasClient()) {
            std::optional<std::vector<uint8_t>> message = shard->ReadMessage(30000);
            if (!message)
                break;
            if (!game)
                continue;
            if (respond)
                for (const std::vector<uint8_t>& reply : respond(*message))
                    shard->SendMessage(reply);
            inGame.push_back(std::move(*message));
        }
        shard->CloseClient();
    }
}

struct Outcome {
    int status = 0; // as waitpid gives it
    std::string shardError;
    std::vector<std::vector<uint8_t>> received; // by the game server, after its script
};

// Points the install's login.cfg at two loopback shards, runs `child` in a child process while the
// shards serve it (the game server answering through `respond` when given), and waits for it (three
// minutes at most, then it is killed: a sanitizer build on a busy machine needs far more than the
// few seconds a plain one takes). A thread of the test's own that runs while the child is forked must
// be a fakeshard::ForkSafeThread: the child would otherwise inherit the sanitizers' allocator locks
// as that thread held them (fork_safe_thread.h).
inline Outcome RunAgainstDemoShards(
    const datakit::InstallFolder& install, const std::function<void()>& child, const GameResponder& respond = {})
{
    Outcome outcome;
    fakeshard::FakeShard loginShard, gameShard;
    if (!loginShard.IsListening() || !gameShard.IsListening()) {
        outcome.shardError = "no listening shard";
        return outcome;
    }
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(loginShard.Port()) + "\n";
    install.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.shardError = "no child";
        return outcome;
    }
    if (pid == 0) {
        try {
            child();
        } catch (...) {
            _exit(kThrew);
        }
        _exit(0);
    }
    std::thread server([&] { ServeDemoWorld(loginShard, gameShard, outcome.shardError, outcome.received, respond); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (waitpid(pid, &outcome.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &outcome.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    loginShard.CloseClient();
    gameShard.CloseClient();
    server.join();
    return outcome;
}

} // namespace demo_session
