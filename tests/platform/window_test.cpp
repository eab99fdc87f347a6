/*
 * Drives the window, its presenter, the clipboard and the desktop facts from inside the process.
 * The fixture gives each window test a queue and a marker namespace of its own, and skips when
 * video cannot start. Events reach a window test by two paths: calls to the procedure it
 * installed, and messages it takes from the queue. The tests without the fixture need no window;
 * they install replacements through local objects or call plain conversions.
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

class WindowTest : public ::testing::Test {
protected:
    // GoogleTest runs TearDown even when SetUp skips, so the old namespace is saved before
    // anything can skip.
    void SetUp() override
    {
        savedNamespace_ = GetMarkerNamespace();
        // The test's own name goes into the prefix, as in "test-FullScreenReportsThePictureSize-",
        // so markers of different tests do not meet.
        SetMarkerNamespace(std::string("test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
        if (!InitVideo())
            GTEST_SKIP() << "no video: " << SDL_GetError();
    }
    void TearDown() override
    {
        // A test's window is a local of its body and is gone by now; the queue is a member and
        // outlives it, along with any messages still waiting.
        queue.Clear();
        SetMarkerNamespace(savedNamespace_);
    }

    std::string savedNamespace_;

    MessageQueue queue;
};

TEST_F(WindowTest, CreateSendsCreateAndHoldsTheMarkerUntilDestroyed)
{
    // Declared before the window, so it is destroyed after it and the procedure can still append
    // while the window goes away.
    std::vector<uint32_t> seen;
    MainWindow window;
    // Installed before Create, because the two messages checked below are sent to it during that
    // call.
    window.SetProcedure([&](const WindowMessage& m) {
        seen.push_back(m.id);
        return DefaultWindowProcedure(window, m);
    });
    ASSERT_TRUE(window.Create("Varnhold Online", 640, 480, queue));
    EXPECT_TRUE(NamedMarker::Exists(kMainWindowMarker));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_CREATE);
    EXPECT_EQ(seen[1], WM_SIZE);
    // Set as UTF-16 and read back as UTF-8: U+00F6 becomes the two bytes C3 B6.
    window.SetTitle(std::u16string(u"Varnhold Online - J\u00F6rg"));
    EXPECT_EQ(window.Title(), "Varnhold Online - J\xC3\xB6rg");
    int w, h;
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // A close the procedure leaves alone destroys the window.
    EXPECT_EQ(window.Dispatch(WindowMessage { window.Id(), WM_CLOSE, 0, 0, 0 }), 0);
    EXPECT_FALSE(window.Exists());
    EXPECT_EQ(seen.back(), WM_DESTROY);
    EXPECT_FALSE(NamedMarker::Exists(kMainWindowMarker));
}

TEST_F(WindowTest, DraggedSizeIsCorrectedThroughThePositionChangingMessage)
{
    MainWindow window;
    window.SetProcedure([&](const WindowMessage& m) -> intptr_t {
        if (m.id == WM_WINDOWPOSCHANGING) {
            // lParam carries the address of a WindowPos that the procedure edits in place; the
            // window takes the size from it afterwards.
            auto* pos = reinterpret_cast<WindowPos*>(m.lParam);
            // Rounds up to a multiple of 4: 701 + 3 = 704 stays 704, and 531 + 3 = 534 drops to
            // 532.
            pos->cx = (pos->cx + 3) & ~3;
            pos->cy = (pos->cy + 3) & ~3;
        }
        return 0;
    });
    ASSERT_TRUE(window.Create("Varnhold Online", 640, 480, queue));
    // Drops the messages from creation, so a WM_SIZE found below comes from the pushed event.
    queue.Clear();

    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window.Id();
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 701;
    e.window.data2 = 531;
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    WindowMessage m;
    bool sized = false;
    while (queue.Take(m))
        if (m.id == WM_SIZE && m.lParam == MakeLParam(704, 532))
            sized = true;
    EXPECT_TRUE(sized);
    int w, h;
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 532);
}

TEST_F(WindowTest, FullScreenReportsThePictureSize)
{
    MainWindow window;
    window.SetProcedure([](const WindowMessage&) { return intptr_t(0); });
    ASSERT_TRUE(window.Create("Varnhold Online", 800, 600, queue));
    // The mode differs from the 800 by 600 window on purpose: the client size has to follow the
    // picture, not the old window.
    if (!window.EnterFullScreen(640, 480))
        GTEST_SKIP() << "no full screen here";
    EXPECT_TRUE(window.IsFullScreen());
    int w, h;
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(window.LeaveFullScreen());
    EXPECT_FALSE(window.IsFullScreen());
}

TEST_F(WindowTest, BackBufferIsPresentedInBothFormats)
{
    MainWindow window;
    window.SetProcedure([](const WindowMessage&) { return intptr_t(0); });
    ASSERT_TRUE(window.Create("Varnhold Online", 640, 480, queue));
    BackBuffer buffer;
    // The same buffer is created again for the second format, so Present also has to cope with a
    // format change.
    for (PixelFormat16 format : { PixelFormat16::Rgb555, PixelFormat16::Rgb565 }) {
        ASSERT_TRUE(buffer.Create(640, 480, format));
        buffer.View().FillRect({ 10, 10, 100, 100 }, 0x7C00);
        EXPECT_TRUE(window.Presenter().Present(buffer));
    }
    // Partial uploads clip to the texture.
    EXPECT_TRUE(window.Presenter().Upload({ 600, 440, 700, 500 }, buffer.Pixels(), buffer.PitchBytes()));
    EXPECT_TRUE(window.Presenter().Show());
    uint16_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(window.Presenter().Lock(pixels, pitch));
    // The pitch is in bytes and may include padding: 640 pixels of 2 bytes need at least 1280.
    EXPECT_GE(pitch, 640 * 2);
    EXPECT_FALSE(window.Presenter().Show()); // not while locked
    window.Presenter().Unlock();
    EXPECT_TRUE(window.Presenter().Show());

    // After a device reset the renderer and texture are made again on the next present.
    window.Presenter().MarkLost(true);
    EXPECT_TRUE(window.Presenter().Present(buffer));
    EXPECT_FALSE(window.Presenter().Lost());
}

TEST_F(WindowTest, ClipboardTextRoundTripsWithCrLfLineBreaks)
{
    ASSERT_TRUE(SetClipboardText(u"one\r\ntwo \u20AC"));
    auto text = GetClipboardText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u"one\r\ntwo \u20AC");
}

TEST(ClipboardTest, FakeReplacesTheDesktopClipboard)
{
    FakeClipboard fake;
    // No text is reported as an empty optional, not as an empty string.
    EXPECT_FALSE(GetClipboardText().has_value());
    ASSERT_TRUE(SetClipboardText(u"a\rb"));
    EXPECT_EQ(GetClipboardText(), std::u16string(u"a\rb"));
    fake.Empty();
    EXPECT_FALSE(GetClipboardText().has_value());
}

TEST(ClipboardTest, LineBreaksAreConverted)
{
    // Only a bare \n gains a \r; the pair already after b is not doubled.
    EXPECT_EQ(ToCrLfLineBreaks(u"a\nb\r\nc\n"), u"a\r\nb\r\nc\r\n");
    EXPECT_EQ(ToCrLfLineBreaks(u"\n"), u"\r\n");
    // Only the pair \r\n shrinks to \n. A \r with no \n behind it stays, also as the very last
    // character.
    EXPECT_EQ(ToLfLineBreaks(u"a\r\nb\rc\r"), u"a\nb\rc\r");
}

TEST(DisplayFactsTest, InstalledFactsReplaceTheDesktops)
{
    {
        ScopedDisplayFacts facts({ 8, 640, 480 });
        auto got = GetDisplayFacts();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->bitsPerPixel, 8);
        EXPECT_EQ(got->desktopWidth, 640);
    }
    // Without a desktop there are no facts to check. The bound of 15 rules out the installed 8, so
    // this also shows that the replacement ended with its scope.
    if (auto real = GetDisplayFacts()) {
        EXPECT_GE(real->bitsPerPixel, 15);
        EXPECT_GT(real->desktopWidth, 0);
    }
}

// A real window on a real display (the virtual one `make test` starts): it opens, takes a key
// and a click typed from outside, and presents a frame.
} // namespace
