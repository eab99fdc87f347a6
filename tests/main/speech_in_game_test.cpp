// A line typed into the window in the game reaches the shard as speech. A child process runs the
// client's own start-up on the demo install, logs in to loopback shards playing the demo world,
// types a yell with trailing blanks and Enter through the window procedure, and closes the window;
// the test reads what the game server received.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "demo_session.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"

namespace {

using namespace demo_session;

enum SpeechStop : int {
    kNotInWorld = kFirstOwnStop,
    kCloseReturned,
};

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "speech");
    if (!PumpUntil(IsInWorld))
        _exit(kNotInWorld);
    platform::MainWindow& window = GetMainWindow();
    for (char16_t c : std::u16string(u"! Hello there  \r"))
        MainWindowProc(window, platform::WM_CHAR, c, 0);
    // The line leaves with the next network passes.
    for (int i = 0; i < 100; ++i)
        PumpNetwork();
    MainWindowProc(window, platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(SpeechInGame, ALineTypedIntoTheWindowIsSaidToTheShard)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    const Outcome outcome = RunAgainstDemoShards(install, [&] { RunClientChild(install.Path(), scratch.Path()); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    std::vector<uint8_t> said;
    for (const std::vector<uint8_t>& m : outcome.received)
        if (!m.empty() && m[0] == 0xAD)
            said = m;
    ASSERT_GE(said.size(), 12u) << "no speech request reached the shard";
    EXPECT_EQ(said[3], 9); // yell
    std::u16string text;
    for (size_t i = 12; i + 1 < said.size(); i += 2)
        text.push_back(static_cast<char16_t>((said[i] << 8) | said[i + 1]));
    // Without the trailing blanks, with its terminating unit.
    EXPECT_EQ(text, std::u16string(u"Hello there") + char16_t(0));
}

} // namespace
