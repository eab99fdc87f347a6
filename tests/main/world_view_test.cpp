// After login the demo world is drawn round the player. A child process runs the client's own
// start-up on the demo install, logs in to a loopback shard that plays the demo world, draws a few
// frames and writes its back buffer to a picture; the test then looks at the picture.
//
// The login windows are not built yet, so the child presses their buttons itself, as the quit test
// does.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/session.h"
#include "app/startup.h"
#include "client_process.h"
#include "gumps/login/login_windows_stand_in.h"
#include "net/connection_registry.h"
#include "render/frame_stand_in.h"
#include "render/view_state.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/imagekit/imagekit.h"
#include "world/world_helpers.h"
#include "world/world_store.h"

namespace {

namespace fs = std::filesystem;

enum ChildStop : int {
    kNotStarted = 40,
    kNoLoginServer,
    kNoServerList,
    kNoCharacterList,
    kNotInGame,
    kNoWorld,
    kNoPicture,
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
        setenv("VH_TEST_MARKER_NAMESPACE", client_test::UniqueMarkerNamespace("view").c_str(), 1);
        setenv("VH_REGISTRY_FILE", (fs::path(scratch) / "registry.ini").c_str(), 1);
        setenv("VH_PROTECT_KEY_FILE", (fs::path(scratch) / "protect.key").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!StartClient({ "vhclient", "-r", install }))
            _exit(kNotStarted);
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
        // The last of the demo's mobiles has arrived.
        if (!PumpUntil([] { return FindObjectBySerial(0x203) != nullptr; }))
            _exit(kNoWorld);
        for (int i = 0; i < 3; ++i)
            RenderFrame();
        const BackBufferState& buffer = BackBuffer();
        const int width = std::min(GetGameWindowWidth(), buffer.width);
        const int height = std::min(GetGameWindowHeight(), buffer.height);
        imagekit::Image16 picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.At(x, y) = buffer.pixels[static_cast<size_t>(y * buffer.width + x)];
        if (!imagekit::WritePng((fs::path(scratch) / "view.png").string(), picture))
            _exit(kNoPicture);
        _exit(0);
    } catch (...) {
        _exit(kThrew);
    }
}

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

TEST(WorldView, TheDemoWorldIsDrawnRoundThePlayerAfterLogin)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::FakeShard loginShard, gameShard;
    ASSERT_TRUE(loginShard.IsListening() && gameShard.IsListening());
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(loginShard.Port()) + "\n";
    install.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));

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
    loginShard.CloseClient();
    gameShard.CloseClient();
    server.join();
    ASSERT_TRUE(WIFEXITED(status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "shard: " << shardError;

    const std::optional<imagekit::Image16> view = imagekit::ReadPng((fs::path(scratch.Path()) / "view.png").string());
    ASSERT_TRUE(view.has_value());
    if (const char* keep = std::getenv("VH_KEEP_VIEW"))
        fs::copy_file(fs::path(scratch.Path()) / "view.png", keep, fs::copy_options::overwrite_existing);
    // The whole view is drawn (only the odd shadow over black leaves a pixel at 0) and it is a varied
    // picture, not one colour.
    std::set<uint16_t> colours;
    int empty = 0;
    for (uint16_t p : view->pixels) {
        colours.insert(p);
        empty += p == 0;
    }
    EXPECT_LT(empty, 100);
    EXPECT_GT(colours.size(), 200u);
}

} // namespace
