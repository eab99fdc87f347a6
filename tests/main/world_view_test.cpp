// After login the demo world is drawn round the player. A child process runs the client's own
// start-up on the demo install, logs in to a loopback shard that plays the demo world, draws a few
// frames and writes its back buffer to a picture; the test then looks at the picture. Then it walks a
// few steps and writes the scrolled picture beside a whole redraw of the same moment.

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
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/frame.h"
#include "render/view_state.h"
#include "testkit/imagekit/imagekit.h"
#include "world/movement/walk_queue.h"
#include "world/world_helpers.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum ViewStop : int {
    kNoWorld = kFirstOwnStop,
    kNoPicture,
    kNotScrolled,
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
    // Read as the screen shows it: the buffer is a ring.
    CopyScreenRectOut({ 0, 0, width, height }, picture.pixels.data(), width);
    if (!imagekit::WritePng((fs::path(scratch) / "view.png").string(), picture))
        _exit(kNoPicture);

    // Walking scrolls the ring and redraws only the uncovered strips and what moved: the picture
    // must be the one a whole redraw gives.
    for (int step = 0; step < 6; ++step) {
        RequestWalkStep(step < 4 ? 4 : 3, 0, true);
        for (int frame = 0; frame < 12; ++frame) {
            PumpNetwork();
            AdvancePlayerWalk();
            RenderFrame();
        }
    }
    if (ScreenStart() == 0)
        _exit(kNotScrolled);
    CopyScreenRectOut({ 0, 0, width, height }, picture.pixels.data(), width);
    RequestFullRedraw();
    RenderFrame();
    imagekit::Image16 whole(width, height);
    CopyScreenRectOut({ 0, 0, width, height }, whole.pixels.data(), width);
    if (!imagekit::WritePng((fs::path(scratch) / "walked.png").string(), picture)
        || !imagekit::WritePng((fs::path(scratch) / "redrawn.png").string(), whole))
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

    const std::optional<imagekit::Image16> walked
        = imagekit::ReadPng((fs::path(scratch.Path()) / "walked.png").string());
    const std::optional<imagekit::Image16> redrawn
        = imagekit::ReadPng((fs::path(scratch.Path()) / "redrawn.png").string());
    ASSERT_TRUE(walked.has_value() && redrawn.has_value());
    int differing = 0;
    for (size_t i = 0; i < walked->pixels.size(); ++i)
        differing += walked->pixels[i] != redrawn->pixels[i];
    EXPECT_EQ(differing, 0) << "after walking, the scrolled picture differs from a whole redraw";
}

} // namespace
