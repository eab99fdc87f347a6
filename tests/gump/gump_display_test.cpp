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
#include "comms/speech_stand_in.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "testkit/displaykit/real_display.h"

namespace {

// Records presses and releases; a press on it starts moving it with the pointer until the release.
class DraggableGump final : public CGump {
public:
    DraggableGump(int x, int y, int width, int height)
        : CGump(x, y, nullptr, nullptr, 1, width, height)
    {
        AllocateFrame(0, width, height)->pixels.assign(static_cast<size_t>(width) * height, 0x7C00);
        AddToParent(nullptr, 0);
    }
    void OnLeftButtonDown(int x, int y) override
    {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        BringToFront(0);
        pressX = x;
        pressY = y;
        dragging = true;
    }
    void HandleCapturedMouseMove(int x, int y) override
    {
        if (dragging)
            MoveBy(x - pressX, y - pressY, true);
    }
    void OnLeftButtonUp(int x, int y) override
    {
        events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        dragging = false;
    }
    std::vector<std::string> events;
    bool dragging = false;
};

class GumpDisplayTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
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
        platform::SetMarkerNamespace("");
        SessionFixture::TearDown();
    }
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
    auto* target = new DraggableGump(10, 20, 60, 40);
    const std::string title = displaykit::UniqueTestTitle(window.Id());
    window.SetTitle(std::string_view(title));

    if (!displaykit::TypeAndClickFromOutside(title, 'x'))
        GTEST_SKIP() << "xdotool could not drive the display";
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return target->events.size() >= 2; }));
    EXPECT_EQ(target->events, (std::vector<std::string> { "down 15,15", "up 15,15" }));
    EXPECT_EQ(GetMouseCapture(), nullptr);

    // A drag by 100 x 60 moves the gump by as much once the release has come.
    target->events.clear();
    ASSERT_TRUE(displaykit::StartDragFromOutside(title, 30, 30, 130, 90));
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return target->events.size() >= 2; }));
    RunFor(std::chrono::milliseconds(100), [] { return false; });
    ASSERT_EQ(target->events.size(), 2u);
    EXPECT_EQ(target->events[0], "down 20,10");
    EXPECT_EQ(target->x, 110);
    EXPECT_EQ(target->y, 80);
    EnableSoftwareCursor(false);
}

} // namespace
