// After login the demo world is drawn round the player. A child process runs the client's own
// start-up on the demo install, logs in to a loopback shard that plays the demo world, draws a few
// frames and writes its back buffer to a picture; the test then looks at the picture.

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

#include "demo_session.h"
#include "render/frame_stand_in.h"
#include "render/view_state.h"
#include "testkit/imagekit/imagekit.h"
#include "world/world_helpers.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum ViewStop : int {
    kNoWorld = kFirstOwnStop,
    kNoPicture,
};

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "view");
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
}

TEST(WorldView, TheDemoWorldIsDrawnRoundThePlayerAfterLogin)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    const Outcome outcome = RunAgainstDemoShards(install, [&] { RunClientChild(install.Path(), scratch.Path()); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;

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
