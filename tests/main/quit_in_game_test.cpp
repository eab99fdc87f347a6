// Closing the window in the game keeps what the player changed in play. A child process runs the
// client's own start-up on the demo install, logs in to a loopback shard that plays the demo world,
// enters the game, changes a setting through the window and closes the window; the test then reads
// the process's exit code and vh.cfg.

#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "demo_session.h"
#include "platform/accelerators.h"
#include "platform/input_messages.h"

namespace {

using namespace demo_session;

enum QuitStop : int {
    kCloseReturned = kFirstOwnStop,
};

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "quit");
    // In play: Ctrl+Shift+F turns the footsteps off, then the window is closed.
    platform::MainWindow& window = GetMainWindow();
    MainWindowProc(window, platform::WM_COMMAND, platform::kCommandToggleFootsteps, 0);
    MainWindowProc(window, platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(QuitInGame, ClosingTheWindowInTheGameSavesTheSettingsChangedInPlay)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    ASSERT_EQ(client_test::ReadText(install.PathOf("vh.cfg")).find("Footsteps=off"), std::string::npos);

    const Outcome outcome = RunAgainstDemoShards(install, [&] { RunClientChild(install.Path(), scratch.Path()); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    const std::string settings = client_test::ReadText(install.PathOf("vh.cfg"));
    EXPECT_NE(settings.find("Footsteps=off"), std::string::npos) << settings;
}

} // namespace
