#include <chrono>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "comms/speech_entry_line.h"
#include "gump/gump.h"
#include "net/login_confirm_messages.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "render/ascii_fonts.h"
#include "render/frame.h"
#include "session_test_support.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/displaykit/real_display.h"

namespace {

using namespace platform;

// A gump over the whole window that remembers where it was pressed.
class PressedGump final : public CGump {
public:
    PressedGump()
        : CGump(0, 0, nullptr, nullptr, 0, 640, 480)
    {
    }
    void OnLeftButtonDown(int px, int py) override
    {
        pressed = true;
        pressX = px;
        pressY = py;
    }
    bool pressed = false;
};

// The real window on a real display (the virtual one `make test` starts), driven through the main
// loop: it opens, takes a key and a click typed from outside, and presents frames at the frame tick.
class MainWindowDisplayTest : public session_test::SessionFixture { };

TEST_F(MainWindowDisplayTest, OpensTakesInputAndPresentsFramesThroughTheMainLoop)
{
    const std::string savedNamespace = GetMarkerNamespace();
    if (std::string why = displaykit::OpenRealDisplay("test-main-window-display-"); !why.empty())
        GTEST_SKIP() << why;
    ResetMainWindowForTest();
    ResetMainLoopForTest();
    MainMessageQueue().Clear();
    CreateSpeechEntryLine();
    // The speech line takes characters in the world, and only those its font can show.
    SetInWorldFlag(true);
    LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
    SetHookTracing(true);

    ASSERT_TRUE(CreateMainWindow(0));
    MainWindow& window = GetMainWindow();
    window.Raise();
    EXPECT_EQ(GetMainWindowState().clientWidth, 640);
    StartFramePacing();

    const uint64_t framesBefore = GetRenderedFrameCount();
    auto runFor = [&](std::chrono::milliseconds span, auto done) {
        const auto deadline = std::chrono::steady_clock::now() + span;
        int code = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (!RunMainLoopPass(code))
                return false;
            MainMessageQueue().WaitForMessage(10);
        }
        return true;
    };
    // About a second of frames at the 50 ms tick.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(runFor(std::chrono::milliseconds(1000), [] { return false; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const uint64_t frames = GetRenderedFrameCount() - framesBefore;
    // How many frames a loaded machine manages is not this test's business (the frame benchmark
    // measures speed); that frames are drawn and never faster than the 50 ms tick allows is.
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, uint64_t(seconds * 20 + 3));

    // The click reaches the gump under the pointer.
    auto* pressed = new PressedGump;
    pressed->AddToParent(nullptr, 0);
    const std::string title = displaykit::UniqueTestTitle(window.Id());
    window.SetTitle(std::string_view(title));
    if (!displaykit::TypeAndClickFromOutside(title, 'h'))
        GTEST_SKIP() << "xdotool could not drive the display";

    auto typed = [] { return GetSpeechEntryLine()->GetText().find(u'h') != std::u16string::npos; };
    ASSERT_TRUE(runFor(std::chrono::seconds(10), [&] { return pressed->pressed && typed(); }));
    EXPECT_EQ(pressed->pressX, 25);
    EXPECT_EQ(pressed->pressY, 35);
    EXPECT_TRUE(typed());
    delete pressed;

    // Closing outside the game destroys the window, which ends the loop with the quit message.
    window.Send(WM_CLOSE);
    EXPECT_FALSE(window.Exists());
    EXPECT_FALSE(runFor(std::chrono::seconds(2), [] { return false; }));

    SetHookTracing(false);
    DestroySpeechEntryLine();
    SetInWorldFlag(false);
    FreeAsciiFonts();
    ResetMainWindowForTest();
    ResetMainLoopForTest();
    MainMessageQueue().Clear();
    SetMarkerNamespace(savedNamespace);
}

// A window's frame cannot change while it is full screen: leaving full screen gives the window its
// frame back only when the frame is restored after leaving.
TEST_F(MainWindowDisplayTest, LeavingFullScreenGivesTheWindowItsFrameBack)
{
    const std::string savedNamespace = GetMarkerNamespace();
    if (std::string why = displaykit::OpenRealDisplay("test-main-window-frame-"); !why.empty())
        GTEST_SKIP() << why;
    ResetMainWindowForTest();
    MainMessageQueue().Clear();
    ASSERT_TRUE(CreateMainWindow(0));
    MainWindow& window = GetMainWindow();
    const auto borderless = [&window] { return (SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_BORDERLESS) != 0; };
    EXPECT_FALSE(borderless());
    SetFullScreen(true);
    if (!window.IsFullScreen())
        GTEST_SKIP() << "no full screen on this display";
    EXPECT_TRUE(borderless());
    SetFullScreen(false);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(borderless());

    ResetMainWindowForTest();
    MainMessageQueue().Clear();
    SetMarkerNamespace(savedNamespace);
}

} // namespace
