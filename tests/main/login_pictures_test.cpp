// The login screens as the player sees them on the demo install: a child process runs the client's
// own start-up headless, logs in to a loopback shard playing the demo world, and writes the frame of
// the login screen, the server list and the character selection; the test compares them with the
// golden pictures.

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
#include "app/movie_gump.h"
#include "app/session_commands.h"
#include "app/startup.h"
#include "demo_session.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "net/connection_registry.h"
#include "render/back_buffer.h"
#include "render/view_state.h"
#include "render/frame.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/imagekit/golden.h"

namespace {

namespace fs = std::filesystem;

const char* const kPictures[] = { "login_screen", "server_list", "character_selection" };

// The frame as it is presented, written to the scratch folder.
bool WriteFrame(const fs::path& scratch, const char* name)
{
    // Drawn without presenting: presenting puts back what the gumps covered.
    RedrawGumps(GumpRect { 0, 0, 640, 480 }, 0);
    const BackBufferState& buffer = BackBuffer();
    if (buffer.width < 640 || buffer.height < 480)
        return false;
    imagekit::Image16 picture(640, 480);
    CopyScreenRectOut({ 0, 0, 640, 480 }, picture.pixels.data(), 640);
    return imagekit::WritePng((scratch / (std::string(name) + ".png")).string(), picture);
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    try {
        if (!demo_session::EnterChildSurroundings(scratch, "pictures"))
            _exit(40);
        if (!StartClient({ "vhclient", "-r", install }))
            _exit(41);
        OnSplashFinished(277);
        // The first start's introduction, skipped with a key as a player would.
        if (CMovieGump* movie = GetMovieGump()) {
            movie->OnKey(27);
            RenderFrame();
        }
        if (!WriteFrame(scratch, kPictures[0]))
            _exit(42);
        // What the account panel does with what the player typed.
        CAcctLoginGump* panel = GetAcctLoginGump();
        if (!panel)
            _exit(43);
        panel->AccountField()->SetText("demo");
        panel->PasswordField()->SetText("demo");
        panel->OnLogin();
        if (!demo_session::PumpUntil([] { return ServerListGumpGlobal() != nullptr; })
            || !WriteFrame(scratch, kPictures[1]))
            _exit(44);
        ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
        if (!demo_session::PumpUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() > 0; })
            || !WriteFrame(scratch, kPictures[2]))
            _exit(45);
        _exit(0);
    } catch (...) {
        _exit(46);
    }
}

TEST(LoginPictures, LoginScreenServerListAndCharacterSelectionOnTheDemoInstall)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    // The shards serve the demo world until the client has its character list and leaves without
    // playing.
    const demo_session::Outcome outcome
        = demo_session::RunAgainstDemoShards(install, [&] { RunClientChild(install.Path(), scratch.Path()); });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    ASSERT_EQ(WEXITSTATUS(outcome.status), 0);
    for (const char* name : kPictures) {
        const auto picture = imagekit::ReadPng((fs::path(scratch.Path()) / (std::string(name) + ".png")).string());
        ASSERT_TRUE(picture) << name;
        EXPECT_TRUE(imagekit::MatchesGolden(std::string("gumps/login/") + name, *picture));
    }
}

} // namespace
