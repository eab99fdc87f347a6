// The message box: modal, the keyboard focus taken and given back, its button and Enter, the large
// please-wait box, dragging, the return to the login screen, the busy cursor, the text's limits and
// its picture.

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "control_fixture.h"
#include "control_window.h"
#include "gump/button_gump.h"
#include "gump/message_box.h"
#include "gump/unicode_input_control.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "platform/input_messages.h"
#include "testkit/imagekit/golden.h"
#include "world/world_helpers.h"

namespace {

using namespace gump_test;
using platform::MakeLParam;

// Send and Type go through MainWindowProc, so these tests also cover how modality, capture and
// keyboard focus steer a message, not just the box's own handlers.
class MessageBoxTest : public ControlFixture {
protected:
    // Drains the record of shown boxes so the next test's TakeShownMessageBoxes lists only its
    // own, and restores 640x480 because one test switches to 800x600 and the centring checks
    // depend on the size.
    void TearDown() override
    {
        (void)TakeShownMessageBoxes();
        SetGameWindowSize(640, 480);
        ControlFixture::TearDown();
    }
    // Through the real window procedure, as the window layer hands input over.
    static void Send(uint32_t id, int x, int y, uintptr_t wParam = 0)
    {
        // The pointer is set as well as the coordinates in lParam, because a later message such as
        // the wheel is sent with no coordinates of its own.
        platform::SetPointerPosition(x, y);
        MainWindowProc(GetMainWindow(), id, wParam, MakeLParam(x, y));
    }
    // The character code travels in wParam, so Enter is typed as 13 and Escape as 27.
    static void Type(char16_t c) { MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 1); }
    static std::pair<int, int> ButtonCentre(const CWaitingGump* box)
    {
        // The button's middle is given in its own coordinates and At turns it into a screen point,
        // so the result holds wherever the box was centred.
        const CButtonGump* button = box->Button();
        return At(button, button->width / 2, button->height / 2);
    }
};

TEST_F(MessageBoxTest, AModalBoxTakesEveryPressAndTheKeysAndGivesTheFocusBackWhenItGoes)
{
    auto* window = new ControlWindow(0, 0, 640, 480);
    auto* field = CUnicodeInputControl::CUnicodeInputControlSized(20, 20, 200, 24, 0, 40, 1, 902, true, false, false);
    field->AddToParent(window, 0);
    ClickAt(field, 5, 5);
    ASSERT_EQ(KeyboardFocusGump(), field);
    // Drops whatever the focusing click left behind; from here on any event in the window means
    // that input got past the box.
    window->events.clear();

    CWaitingGump* box = ShowLoginWaitBox("Stop", nullptr, true);
    EXPECT_EQ(ModalGump(), box);
    EXPECT_EQ(KeyboardFocusGump(), box);
    // 115 is the inner width of a small box; the frame adds one corner on each side.
    EXPECT_EQ(box->width, 115 + 2 * datakit::kMessageFrameCorner);
    // Centred on the login screen before the game.
    EXPECT_EQ(box->x, 320 - box->width / 2);
    // The point lies on the window but outside the box, so without modality the window would
    // record these presses.
    Send(platform::WM_LBUTTONDOWN, 5, 5);
    Send(platform::WM_LBUTTONUP, 5, 5);
    Send(platform::WM_RBUTTONDOWN, 5, 5);
    Send(platform::WM_RBUTTONUP, 5, 5);
    // The wheel distance sits in the high word of wParam; 120 is one notch.
    MainWindowProc(GetMainWindow(), platform::WM_MOUSEWHEEL, uintptr_t(uint16_t(120)) << 16, 0);
    Type(u'x');
    EXPECT_TRUE(window->events.empty());
    EXPECT_TRUE(field->GetText().empty());

    Type(27); // Escape leaves it
    EXPECT_TRUE(IsValidGump(box));
    Type(13);
    EXPECT_FALSE(IsValidGump(box));
    EXPECT_EQ(CurrentWaitBox(), nullptr); // the box empties its slot as it goes
    EXPECT_EQ(ModalGump(), nullptr);
    EXPECT_EQ(KeyboardFocusGump(), field);
    Type(u'y');
    EXPECT_EQ(field->GetText(), u"y");

    // Its button closes it too; the window behind takes presses again.
    box = ShowLoginWaitBox("Again", nullptr, true);
    // Worked out before the click, since the box and its button are gone afterwards.
    const auto [bx, by] = ButtonCentre(box);
    Send(platform::WM_LBUTTONDOWN, bx, by);
    Send(platform::WM_LBUTTONUP, bx, by);
    EXPECT_FALSE(IsValidGump(box));
    Send(platform::WM_LBUTTONDOWN, 600, 400);
    // Exactly one entry also shows that the click on the second box's button never reached the
    // window. The window starts at 0,0, so its local coordinates equal the screen's.
    EXPECT_EQ(window->events, (std::vector<std::string> { "down 600,400" }));
    Send(platform::WM_LBUTTONUP, 600, 400);
    EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "Stop", "Again" }));
}

TEST_F(MessageBoxTest, AHiddenButtonLeavesAWaitBoxThePlayerCannotClose)
{
    CWaitingGump* box = ShowLoginWaitBox("Entering Caldora...", nullptr, false);
    const auto [bx, by] = ButtonCentre(box);
    // Clicks where the button would be, then tries Enter: neither way of closing may work while it
    // is hidden.
    Click(bx, by);
    Type(13);
    EXPECT_TRUE(IsValidGump(box));
    DeleteLoginWaitBox();
    EXPECT_FALSE(IsValidGump(box));
}

TEST_F(MessageBoxTest, ASmallNoticeDragsByItsPixelsAndALargeWaitBoxCatchesEverythingAndStays)
{
    CWaitingGump* notice = ShowMessageBox("Moved");
    const int x0 = notice->x, y0 = notice->y;
    const auto [px, py] = At(notice, 10, 10);
    Press(px, py);
    MovePointer(px + 30, py + 20);
    // The drag is applied in the hover update, so it has to run between the move and the release.
    UpdateMouseHover();
    Release(px + 30, py + 20);
    EXPECT_EQ(notice->x, x0 + 30);
    EXPECT_EQ(notice->y, y0 + 20);
    delete notice;

    CWaitingGump* wait = ShowMessageBox("Connecting... ", nullptr, true);
    EXPECT_EQ(wait->width, 320 + 2 * datakit::kMessageFrameCorner);
    EXPECT_EQ(GumpAtPoint(2, 2, nullptr, true), wait); // anywhere on the screen
    const int wx = wait->x;
    Press(2, 2);
    MovePointer(60, 60);
    UpdateMouseHover();
    Release(60, 60);
    EXPECT_EQ(wait->x, wx);
    EXPECT_TRUE(IsValidGump(wait));
    delete wait;
}

TEST_F(MessageBoxTest, ConnectionLostLeadsBackToTheLoginScreen)
{
    // Set first because the flag decides where the box is centred, and so that its clearing below
    // can be put down to closing the box.
    SetInGameFlag(true);
    SetGameWindowSize(800, 600); // GamePlayWindowSize 800x600
    ShowConnectionLostBox();
    CWaitingGump* box = CurrentWaitBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->ReturnsToLogin());
    // In the game the box is centred on the game view.
    EXPECT_EQ(box->x, 400 - box->width / 2);
    EXPECT_EQ(box->y, 300 - box->height / 2);
    ShowConnectionLostBox(); // a second loss report shows no second box
    EXPECT_EQ(CurrentWaitBox(), box);
    Type(13);
    EXPECT_FALSE(IsValidGump(box));
    EXPECT_FALSE(IsInGame());
    EXPECT_NE(GetMainMenuGump(), nullptr);
    // A single entry shows that the second report was not even recorded as a shown box.
    EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "Connection lost" }));
}

TEST_F(MessageBoxTest, ALargeBoxWithTheWaitingButtonShowsTheBusyCursorTillItGoes)
{
    SetInGameFlag(true);
    auto* window = new ControlWindow(0, 0, 50, 50);
    auto* box = new CWaitingGump(0, 0, "Please wait", window, 1, true, false, false);
    box->AddToParent(nullptr, 0);
    EXPECT_EQ(GetBusyCounter(), 1);
    EXPECT_EQ(GetCursorKind(), kCursorBusy);
    EXPECT_EQ(box->Button()->artId, 1150);
    // Hidden by hand, so that it can only be visible again through the button's handler.
    window->visible = false;
    box->OnMessageBoxButton();
    EXPECT_TRUE(window->visible); // the owner shows again
    EXPECT_EQ(GetBusyCounter(), 0);
    EXPECT_EQ(GetCursorKind(), kCursorNormal);
}

TEST_F(MessageBoxTest, TextsAreCutToTheField)
{
    CWaitingGump* narrow = ShowMessageBox(std::string(2000, 'a'));
    EXPECT_EQ(narrow->TextForDisplay().size(), CWaitingGump::kMaxText8);
    CWaitingGump* wide = ShowMessageBox(std::u16string(2000, u'\u00e9'));
    std::string cut;
    // Each é is one 16-bit unit but two UTF-8 bytes, so the limit counts units and the expected
    // string has twice kMaxText16 bytes.
    for (size_t i = 0; i < CWaitingGump::kMaxText16; ++i)
        cut += "\xc3\xa9";
    EXPECT_EQ(wide->TextForDisplay(), cut);
    delete wide;
    delete narrow;
}

// A small box grows to its text (within the large box's size): every pixel of the text lies above
// the button and inside the box; a text too long even for that is cut at the button.
TEST_F(MessageBoxTest, ALongTextStaysAboveTheButtonInABoxThatGrowsToIt)
{
    const std::string unable = "Couldn't connect to Varnhold Online.  Please try again in a few moments.";
    std::string endless;
    // Whole sentences are added until the length reaches 1000 or more.
    while (endless.size() < 1000)
        endless += "The servers are down for their weekly care; please try again later. ";
    const int corner = datakit::kMessageFrameCorner;
    const auto check = [&](CWaitingGump* box, const std::string& what) {
        EXPECT_LE(box->width, 320 + 2 * corner) << what;
        EXPECT_LE(box->height, 200 + 2 * corner) << what;
        // Frame 0 is the finished picture and frame 1 the same box without its text, so pixels
        // that differ belong to the text.
        const GumpImage* shown = box->GetFrame(0);
        const GumpImage* background = box->GetFrame(1);
        // A failed ASSERT leaves only this lambda; the loop below still deletes the box.
        ASSERT_TRUE(shown && background) << what;
        int textPixels = 0, lowest = -1;
        for (int y = 0; y < box->height; ++y)
            for (int x = 0; x < box->width; ++x)
                if (shown->At(x, y) != background->At(x, y)) {
                    ++textPixels;
                    // Rows run from top to bottom, so the last value stored is the lowest text
                    // row.
                    lowest = y;
                }
        // Without this a box with no text would pass, as lowest would stay at -1.
        EXPECT_GT(textPixels, 0) << what;
        EXPECT_LT(lowest, box->Button()->y) << what;
        // Nor on the frame's lower edge.
        EXPECT_LT(lowest, box->height - corner) << what;
    };
    for (const std::string& text : { unable, endless }) {
        CWaitingGump* narrow = ShowMessageBox(text);
        check(narrow, text.substr(0, 20) + " (8-bit)");
        delete narrow;
        // Copying character by character is enough to widen the text because it is plain ASCII.
        CWaitingGump* wide = ShowMessageBox(std::u16string(text.begin(), text.end()));
        check(wide, text.substr(0, 20) + " (16-bit)");
        delete wide;
    }
    // A short notice keeps the small size.
    CWaitingGump* notice = ShowMessageBox("Connection lost");
    EXPECT_EQ(notice->width, 115 + 2 * corner);
    EXPECT_EQ(notice->height, 33 + 2 * corner);
    delete notice;
}

TEST_F(MessageBoxTest, ANoticeLooksAsItShould)
{
    CWaitingGump* box = ShowMessageBox("Passwords did not match!");
    // Set directly, so the picture shows the hovered button without moving the pointer.
    box->Button()->hovered = true;
    imagekit::Image16 picture(box->width, box->height, 0);
    const GumpRect rect = box->ScreenRect();
    RedrawGumps(rect, 0);
    // The buffer holds the whole screen row by row. With a width of 640 and the box at left 200,
    // top 100, its pixel 3,2 is at 102 * 640 + 203 = 65483.
    const BackBufferState& buffer = BackBuffer();
    for (int y = 0; y < box->height; ++y)
        for (int x = 0; x < box->width; ++x)
            picture.View().SetPixel(x, y,
                buffer.pixels[static_cast<size_t>(rect.top + y) * buffer.width + static_cast<size_t>(rect.left + x)]);
    EXPECT_TRUE(imagekit::MatchesGolden("gump/message_box", picture));
    delete box;
}

} // namespace
