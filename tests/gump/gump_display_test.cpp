// The gump layer on a real display (the virtual one `make test` starts): xdotool clicks and drags in
// the client's window from outside, and the gumps under the pointer receive them through the window
// procedure and the frame tick's hover update.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/session_test_support.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "comms/speech_entry_line.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump_fixture.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "testkit/displaykit/real_display.h"

namespace {

class GumpDisplayTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        savedNamespace_ = platform::GetMarkerNamespace();
        SessionFixture::SetUp();
        ResetMainWindowForTest();
        ResetMainLoopForTest();
        platform::MainMessageQueue().Clear();
        MouseStartup();
        GumpSystemStartup();
        CreateSpeechEntryLine();
    }
    void TearDown() override
    {
        GumpSystemShutdown();
        MouseShutdown();
        DestroySpeechEntryLine();
        ResetMainWindowForTest();
        ResetMainLoopForTest();
        platform::MainMessageQueue().Clear();
        platform::SetMarkerNamespace(savedNamespace_);
        SessionFixture::TearDown();
    }
    std::string savedNamespace_;
    // Runs the main loop until `done` or the time is up; false when the loop ended.
    template <typename Done> static bool RunFor(std::chrono::milliseconds span, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + span;
        int code = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (!RunMainLoopPass(code))
                return false;
            platform::MainMessageQueue().WaitForMessage(5);
        }
        return done();
    }
};

TEST_F(GumpDisplayTest, ClicksAndDragsFromOutsideReachTheGumpUnderThePointer)
{
    if (std::string why = displaykit::OpenRealDisplay("test-gump-display-"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(CreateMainWindow(0));
    platform::MainWindow& window = GetMainWindow();
    window.Raise();
    RecreateBackBufferDC();
    EnableSoftwareCursor(true);
    StartFramePacing();
    auto* target = new gump_test::DraggableGump(10, 20, 60, 40);
    target->AllocateFrame(0, 60, 40)->pixels.assign(60 * 40, 0x7C00);
    const std::string title = displaykit::UniqueTestTitle(window.Id());
    window.SetTitle(std::string_view(title));

    // The presses and releases the gump received (it logs its hover too).
    auto buttons = [target] {
        std::vector<std::string> out;
        for (const std::string& e : target->events)
            if (e.rfind("down", 0) == 0 || e.rfind("up", 0) == 0)
                out.push_back(e);
        return out;
    };
    if (!displaykit::TypeAndClickFromOutside(title, 'x'))
        GTEST_SKIP() << "xdotool could not drive the display";
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return buttons().size() >= 2; }));
    EXPECT_EQ(buttons(), (std::vector<std::string> { "down 15,15", "up 15,15" }));
    EXPECT_EQ(GetMouseCapture(), nullptr);

    // A drag by 100 x 60 moves the gump by as much once the release has come.
    target->events.clear();
    ASSERT_TRUE(displaykit::StartDragFromOutside(title, 30, 30, 130, 90));
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return buttons().size() >= 2; }));
    RunFor(std::chrono::milliseconds(100), [] { return false; });
    ASSERT_EQ(buttons().size(), 2u);
    EXPECT_EQ(buttons()[0], "down 20,10");
    EXPECT_EQ(target->x, 110);
    EXPECT_EQ(target->y, 80);
    EnableSoftwareCursor(false);
}

} // namespace
