// Closing the window in the game keeps what the player changed in play. A child process runs the
// client's own start-up on the demo install, logs in to a loopback shard that plays the demo world,
// enters the game, changes a setting through the window and closes the window; the test then reads
// the process's exit code and vh.cfg.
//
// There is no mouse in the headless child, so it takes the login windows' steps itself: it calls the
// login steps with the account, chooses the preselected shard and plays the first character.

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
#include "forked_client.h"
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

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    try {
        if (!client_test::EnterForkedClientSurroundings(scratch, "quit"))
            _exit(kNotStarted);
        if (!StartClient({ "vhclient", "-r", install }))
            _exit(kNotStarted);

        // What the account login window does with what the player typed.
        GetSession().acctId = "tester";
        GetSession().acctPassword = "secret";
        if (!ConnectToLoginServer() || !LoginToAccount("tester", "secret", 0))
            _exit(kNoLoginServer);
        if (!client_test::PumpUntil([] { return ServerListGumpGlobal() != nullptr; }))
            _exit(kNoServerList);
        ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
        if (!client_test::PumpUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() > 0; }))
            _exit(kNoCharacterList);
        LoginGumpGlobal()->OnLogin();
        if (!client_test::PumpUntil(IsInGame))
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
    const int status = client_test::WaitForForkedChild(child);
    server.join();

    ASSERT_TRUE(WIFEXITED(status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "shard: " << shardError;
    const std::string settings = client_test::ReadText(install.PathOf("vh.cfg"));
    EXPECT_NE(settings.find("Footsteps=off"), std::string::npos) << settings;
}

} // namespace
