// The quest arrow in the game: a child process runs the client's own start-up on the demo install,
// logs in to loopback shards playing the demo world, says "demo arrow" and clicks the arrow that
// shows at the game area's edge through the mouse dispatch; the shard takes the arrow away again.
// The test reads the click's answer from what the game server received.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "demo_session.h"
#include "gump/mouse_input.h"
#include "gump/pointer_gump.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/frame.h"
#include "testkit/fakeshard/demo_words.h"
#include "world/world_helpers.h"

namespace {

using namespace demo_session;

enum ArrowStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoArrow,
    kArrowStayed,
};

bool RunUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "arrow");
    if (!RunUntil(IsInWorld))
        _exit(kNotInWorld);
    for (char16_t c : std::u16string(u"demo arrow\r"))
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
    if (!RunUntil([] { return GetPointerGump() && GetPointerGump()->visible; }))
        _exit(kNoArrow);
    RenderFrame();
    // A click on the arrow's middle (its art is solid there).
    CPointerGump* arrow = GetPointerGump();
    const int x = arrow->x + arrow->width / 2, y = arrow->y + arrow->height / 2;
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
    if (!RunUntil([] { return !GetPointerGump()->visible; }, 5000))
        _exit(kArrowStayed);
    _exit(0);
}

TEST(ArrowInGame, TheQuestArrowShowsAndItsClickReachesTheShard)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::DemoWords words;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&words](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            return words.OnClientMessage(message, notes);
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    bool clicked = false;
    for (const std::vector<uint8_t>& m : outcome.received)
        clicked = clicked || (m.size() == 6 && m[0] == 0xBF && m[3] == 0 && m[4] == 0x07 && m[5] == 0);
    EXPECT_TRUE(clicked) << "the left click answers 0xBF 0x07 with 0";
}

} // namespace
