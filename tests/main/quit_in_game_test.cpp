// Closing the window in the game keeps what the player changed in play. A child process runs the
// client's own start-up on the demo install, logs in to a loopback shard that plays the demo world,
// enters the game, changes a setting through the window and closes the window; the test then reads
// the process's exit code and vh.cfg.
//
// The login windows are not built yet, so the child presses their buttons itself: it calls the
// login steps with the account, chooses the first shard and plays the first character.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "client_process.h"
#include "gumps/login/char_creation_stand_in.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "net/connection_registry.h"
#include "platform/accelerators.h"
#include "platform/input_messages.h"
#include "platform/named_marker.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"

namespace {

namespace fs = std::filesystem;

// Exit codes of the child when it stops before the close.
enum ChildStop : int {
    kNotStarted = 40,
    kNoLoginServer,
    kNoServerList,
    kNoCharacterList,
    kNotInGame,
    kCloseReturned,
    kThrew,
};

bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && !done(); ++i)
        PumpNetwork();
    return done();
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    try {
        if (chdir(scratch.c_str()) != 0)
            _exit(kNotStarted);
        setenv("CI", "1", 1);
        // The namespace was read when this process started, so the forked child sets it directly too.
        const std::string markers = client_test::UniqueMarkerNamespace("quit");
        setenv("VH_TEST_MARKER_NAMESPACE", markers.c_str(), 1);
        platform::SetMarkerNamespace(markers);
        setenv("VH_REGISTRY_FILE", (fs::path(scratch) / "registry.ini").c_str(), 1);
        setenv("VH_PROTECT_KEY_FILE", (fs::path(scratch) / "protect.key").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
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

        // In play: Ctrl+Shift+F turns the footsteps off, then the window is closed.
        platform::MainWindow& window = GetMainWindow();
        MainWindowProc(window, platform::WM_COMMAND, platform::kCommandToggleFootsteps, 0);
        MainWindowProc(window, platform::WM_CLOSE, 0, 0);
        _exit(kCloseReturned);
    } catch (...) {
        _exit(kThrew);
    }
}

// The shards' side of the demo world: the login server's part, whose redirect names the game
// server, then the game server's part. Each reads on until its client leaves.
void ServeDemoWorld(fakeshard::FakeShard& loginShard, fakeshard::FakeShard& gameShard, std::string& error)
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
        while (shard->HasClient() && shard->ReadMessage(30000)) { }
        shard->CloseClient();
    }
}

TEST(QuitInGame, ClosingTheWindowInTheGameSavesTheSettingsChangedInPlay)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::FakeShard loginShard, gameShard;
    ASSERT_TRUE(loginShard.IsListening() && gameShard.IsListening());
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(loginShard.Port()) + "\n";
    install.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));
    ASSERT_EQ(client_test::ReadText(install.PathOf("vh.cfg")).find("Footsteps=off"), std::string::npos);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        RunClientChild(install.Path(), scratch.Path());

    std::string shardError;
    std::thread server([&] { ServeDemoWorld(loginShard, gameShard, shardError); });
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.join();

    ASSERT_TRUE(WIFEXITED(status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "shard: " << shardError;
    const std::string settings = client_test::ReadText(install.PathOf("vh.cfg"));
    EXPECT_NE(settings.find("Footsteps=off"), std::string::npos) << settings;
}

} // namespace
