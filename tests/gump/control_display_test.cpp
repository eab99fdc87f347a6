// The controls on a real display (the virtual one `make test` starts): xdotool types into the
// client's window from outside; the text, a character outside ASCII among it, lands in a 16-bit
// field through the desktop's text input, Enter and Escape reach the field's window, and a message
// box goes on its OK button and on Enter.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "control_fixture.h"
#include "control_window.h"
#include "gump/button_gump.h"
#include "gump/message_box.h"
#include "gump/unicode_input_control.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "testkit/displaykit/real_display.h"

namespace {

using namespace gump_test;

class ControlDisplayTest : public ControlFixture {
protected:
    void SetUp() override
    {
        savedNamespace_ = platform::GetMarkerNamespace();
        ControlFixture::SetUp();
        ResetMainWindowForTest();
        ResetMainLoopForTest();
        platform::MainMessageQueue().Clear();
    }
    void TearDown() override
    {
        (void)TakeShownMessageBoxes();
        CloseAllGumpsExceptView();
        ResetMainWindowForTest();
        ResetMainLoopForTest();
        platform::MainMessageQueue().Clear();
        platform::SetMarkerNamespace(savedNamespace_);
        ControlFixture::TearDown();
    }
    std::string savedNamespace_;
    // Opens the client's window on the display; empty, or why the test is skipped.
    std::string OpenWindow()
    {
        if (std::string why = displaykit::OpenRealDisplay("test-control-display-"); !why.empty())
            return why;
        if (!CreateMainWindow(0))
            return "no window";
        platform::MainWindow& window = GetMainWindow();
        window.Raise();
        RecreateBackBufferDC();
        title = displaykit::UniqueTestTitle(window.Id());
        window.SetTitle(std::string_view(title));
        return {};
    }
    // Runs the main loop (the settable clock moving with it) until `done` or the time is up.
    template <typename Done> bool RunFor(std::chrono::milliseconds span, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + span;
        int code = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            clock_.Advance(10);
            if (!RunMainLoopPass(code))
                return false;
            platform::MainMessageQueue().WaitForMessage(5);
        }
        return done();
    }

    std::string title;
};

TEST_F(ControlDisplayTest, TypedTextLandsInAWideFieldAndEnterAndEscapeReachItsWindow)
{
    if (std::string why = OpenWindow(); !why.empty())
        GTEST_SKIP() << why;
    auto* form = new ControlWindow(0, 0, 640, 480);
    auto* field = CUnicodeInputControl::CUnicodeInputControlSized(20, 20, 300, 24, 0, 40, 1, 902, true, false, false);
    field->AddToParent(form, 0);
    SetKeyboardFocus(field);

    // xdotool's type takes every word after it as text, so the keys follow in a run of their own.
    ASSERT_TRUE(displaykit::StartActionsFromOutside(title, "type --delay 120 'Ore 7\u00e9'"));
    EXPECT_TRUE(RunFor(std::chrono::seconds(15), [&] { return field->GetText().size() >= 6; }));
    EXPECT_EQ(field->GetText(), u"Ore 7\u00e9");
    // xdotool types the accented letter through a key it maps for the moment and maps back after; a key
    // sent while the display still tells its clients about that change can be read with the old map.
    ASSERT_TRUE(displaykit::StartActionsFromOutside(title, "sleep 0.5 key --delay 120 Return Escape"));
    const auto told = [form] {
        std::vector<std::string> keys;
        for (const std::string& line : form->log)
            if (line == "enter" || line == "escape")
                keys.push_back(line);
        return keys;
    };
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return told().size() >= 2; }));
    EXPECT_EQ(field->GetText(), u"Ore 7\u00e9"); // Enter and Escape are no text
    EXPECT_EQ(told(), (std::vector<std::string> { "enter", "escape" }));
}

TEST_F(ControlDisplayTest, AMessageBoxGoesOnItsOkButtonAndOnEnter)
{
    if (std::string why = OpenWindow(); !why.empty())
        GTEST_SKIP() << why;
    CWaitingGump* box = ShowMessageBox("Clicked away");
    const CButtonGump* ok = box->Button();
    const auto [bx, by] = At(ok, ok->width / 2, ok->height / 2);
    ASSERT_TRUE(displaykit::StartActionsFromOutside(
        title, "mousemove --window %1 " + std::to_string(bx) + " " + std::to_string(by) + " sleep 0.2 click 1"));
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return !IsValidGump(box); }));

    // Escape leaves the box; Enter is its button.
    box = ShowMessageBox("Entered away");
    ASSERT_TRUE(displaykit::StartActionsFromOutside(title, "key --delay 150 Escape Return"));
    EXPECT_TRUE(RunFor(std::chrono::seconds(10), [&] { return !IsValidGump(box); }));
    EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "Clicked away", "Entered away" }));
}

} // namespace
