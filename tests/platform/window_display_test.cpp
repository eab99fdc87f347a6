/*
 * Opens one window on a real display, presents a 16-bit frame and checks that a key and a click
 * sent from outside the process arrive as messages. The window posts to a queue that the test
 * drains in two timed loops: first until the window paints, sizes or activates, then until key,
 * character and click have been seen. The title is how the outside tool finds the window, so it is
 * set before any input is sent.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/back_buffer.h"
#include "platform/clipboard.h"
#include "platform/display.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "platform/window.h"
#include "testkit/displaykit/real_display.h"

namespace {

using namespace platform;

TEST(RealWindowTest, OpensTakesInputAndPresents)
{
    // Read before the display is opened with its own marker prefix, so the last line can put the
    // earlier value back.
    const std::string savedNamespace = GetMarkerNamespace();
    if (std::string why = displaykit::OpenRealDisplay("test-real-window-"); !why.empty())
        GTEST_SKIP() << why;

    MessageQueue queue;
    MainWindow window;
    window.SetProcedure([](const WindowMessage&) { return intptr_t(0); });
    ASSERT_TRUE(window.Create("Varnhold Online", 640, 480, queue));
    window.Show();
    window.Raise();
    BackBuffer buffer;
    ASSERT_TRUE(buffer.Create(640, 480, PixelFormat16::Rgb565));
    // 0x07E0 sets the six green bits of Rgb565 and nothing else.
    buffer.View().FillRect({ 0, 0, 640, 480 }, 0x07E0);
    EXPECT_TRUE(window.Presenter().Present(buffer));

    // Let the window map before typing into it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    WindowMessage m;
    bool painted = false;
    // Running out of time is not a failure here; the test goes on to send the input.
    while (!painted && std::chrono::steady_clock::now() < deadline) {
        queue.WaitForMessage(100);
        while (queue.Take(m))
            painted = painted || m.id == WM_PAINT || m.id == WM_SIZE || m.id == WM_ACTIVATE;
    }

    // The title makes the window findable from outside.
    const std::string title = displaykit::UniqueTestTitle(window.Id());
    window.SetTitle(std::string_view(title));
    if (!displaykit::TypeAndClickFromOutside(title, 'a'))
        GTEST_SKIP() << "xdotool could not drive the display";

    bool key = false, click = false, text = false;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(key && click && text) && std::chrono::steady_clock::now() < deadline) {
        queue.WaitForMessage(100);
        while (queue.Take(m)) {
            // WM_KEYDOWN names the key, 'A' in either case, while WM_CHAR carries the typed
            // character, so one keystroke must set both flags.
            if (m.id == WM_KEYDOWN && m.wParam == 'A')
                key = true;
            if (m.id == WM_CHAR && m.wParam == 'a')
                text = true;
            if (m.id == WM_LBUTTONDOWN) {
                click = true;
                EXPECT_EQ(LParamX(m.lParam), 25);
                EXPECT_EQ(LParamY(m.lParam), 35);
            }
        }
        window.Presenter().Present(buffer);
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(text);
    EXPECT_TRUE(click);
    window.Destroy();
    // Video stays up until the process ends: stopping it unloads the GL driver, whose few
    // start-up allocations the leak checker would then report with no module to name.
    SetMarkerNamespace(savedNamespace);
}

} // namespace
