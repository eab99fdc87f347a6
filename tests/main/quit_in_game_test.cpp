// In the game, end to end. A child process runs the client's own start-up on the demo install, logs
// in to a loopback shard that plays the demo world, enters the game, plays through the window (a
// setting changed, a line typed and said) and closes the window; the test then reads the process's
// exit code, vh.cfg and what the shard received.
//
// The login windows are not built yet, so the child presses their buttons itself: it calls the
// login steps with the account, chooses the first shard and plays the first character.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "client_process.h"
#include "gumps/login/login_windows_stand_in.h"
#include "net/login_confirm_messages.h"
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

using Play = std::function<void(platform::MainWindow&)>;

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch, const Play& play)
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
        ServerListGumpGlobal()->ChooseServer(0);
        if (!PumpUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() > 0; }))
            _exit(kNoCharacterList);
        LoginGumpGlobal()->OnLogin();
        if (!PumpUntil(IsInGame))
            _exit(kNotInGame);

        platform::MainWindow& window = GetMainWindow();
        play(window);
        MainWindowProc(window, platform::WM_CLOSE, 0, 0);
        _exit(kCloseReturned);
    } catch (...) {
        _exit(kThrew);
    }
}

// The shards' side of the demo world: the login server's part, whose redirect names the game
// server, then the game server's part. Each reads on until its client leaves; the game server's
// messages after the script are kept.
void ServeDemoWorld(fakeshard::FakeShard& loginShard, fakeshard::FakeShard& gameShard, std::string& error,
    std::vector<std::vector<uint8_t>>& inGame)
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
            if (game)
                inGame.push_back(std::move(*message));
        }
        shard->CloseClient();
    }
}

struct InGameRun {
    int status = 0;
    bool exited = false;
    std::string shardError;
    std::string settings;
    std::vector<std::vector<uint8_t>> received;
};

// Runs the client into the demo game, plays, closes the window and waits for the child.
InGameRun RunInGame(const Play& play)
{
    InGameRun run;
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::FakeShard loginShard, gameShard;
    EXPECT_TRUE(loginShard.IsListening() && gameShard.IsListening());
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(loginShard.Port()) + "\n";
    install.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));
    EXPECT_EQ(client_test::ReadText(install.PathOf("vh.cfg")).find("Footsteps=off"), std::string::npos);

    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0)
        RunClientChild(install.Path(), scratch.Path(), play);

    std::thread server([&] { ServeDemoWorld(loginShard, gameShard, run.shardError, run.received); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &run.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.join();
    run.exited = WIFEXITED(run.status);
    run.settings = client_test::ReadText(install.PathOf("vh.cfg"));
    return run;
}

TEST(QuitInGame, ClosingTheWindowInTheGameSavesTheSettingsChangedInPlay)
{
    // In play: Ctrl+Shift+F turns the footsteps off.
    const InGameRun run = RunInGame([](platform::MainWindow& window) {
        MainWindowProc(window, platform::WM_COMMAND, platform::kCommandToggleFootsteps, 0);
    });
    ASSERT_TRUE(run.exited) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << "shard: " << run.shardError;
    EXPECT_NE(run.settings.find("Footsteps=off"), std::string::npos) << run.settings;
}

TEST(SpeechInGame, ALineTypedIntoTheWindowIsSaidToTheShard)
{
    // Characters and Enter as the window gets them: a yell prefix, the text with trailing blanks.
    const InGameRun run = RunInGame([](platform::MainWindow& window) {
        if (!PumpUntil(IsInWorld))
            _exit(kNotInGame);
        for (char16_t c : std::u16string(u"! Hello there  \r"))
            MainWindowProc(window, platform::WM_CHAR, c, 0);
        for (int i = 0; i < 100; ++i)
            PumpNetwork();
    });
    ASSERT_TRUE(run.exited) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << "shard: " << run.shardError;
    std::vector<uint8_t> said;
    for (const std::vector<uint8_t>& m : run.received)
        if (!m.empty() && m[0] == 0xAD)
            said = m;
    ASSERT_GE(said.size(), 12u) << "no speech request reached the shard";
    EXPECT_EQ(said[3], 9); // yell
    std::u16string text;
    for (size_t i = 12; i + 1 < said.size(); i += 2)
        text.push_back(static_cast<char16_t>((said[i] << 8) | said[i + 1]));
    EXPECT_EQ(text, std::u16string(u"Hello there") + char16_t(0));
}

} // namespace
