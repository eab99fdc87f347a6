// The resize outline: its limits (even widths, the maximum never below the minimum), following the
// pointer under the capture, and handing the size to the window at the release.

#include <gtest/gtest.h>

#include "../../gump/gump_fixture.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/resize_gump.h"
#include "platform/pointer_timer.h"

namespace {

// Checks the resize outline from opening to release, using a window that records the size it is
// given. The fixture puts that window in the top-level list, presses the mouse to set the start
// point, moves the pointer, then releases. The outline works out the size while it holds the mouse
// capture, and the release passes it to the window's Resize. The recorder leaves its own width and
// height alone, so it stays 300 x 300 at (100, 50) through every case of a table.
class RecordingWindow : public CGump {
public:
    RecordingWindow()
        : CGump(100, 50, nullptr, nullptr, 0, 300, 300)
    {
    }
    void Resize(int newWidth, int newHeight, int flag) override
    {
        resized = { newWidth, newHeight, flag };
        ++calls;
    }
    struct {
        int width = 0, height = 0, flag = 0;
    } resized;
    int calls = 0;
};

class ResizeGumpTest : public gump_test::GumpFixture {
protected:
    // Presses at a point of the window (its local place), so the outline starts there.
    void PressAt(int lx, int ly)
    {
        // Down and up come together, so the button is already up when the outline opens; it
        // follows the pointer through the capture, not through a held button.
        HandleLeftButtonDown(window_->x + lx, window_->y + ly);
        HandleLeftButtonUp(window_->x + lx, window_->y + ly);
    }
    void MovePointerTo(int lx, int ly)
    {
        platform::SetPointerPosition(window_->x + lx, window_->y + ly);
        UpdateMouseHover();
    }
    void Release()
    {
        // The point (0, 0) does not affect the result: the window still receives the size set by
        // the last MovePointerTo.
        HandleLeftButtonDown(0, 0);
        HandleLeftButtonUp(0, 0);
    }
    void SetUp() override
    {
        gump_test::GumpFixture::SetUp();
        window_ = new RecordingWindow();
        window_->AddToParent(nullptr);
    }
    RecordingWindow* window_ = nullptr;
};

TEST_F(ResizeGumpTest, TheOutlineFollowsThePointerWithinItsLimitsAndTheReleaseResizesTheWindow)
{
    struct Case {
        const char* what;
        int minWidth, minHeight, maxWidth, maxHeight;
        int pointerX, pointerY;
        int width, height;
    };
    // Limits apply before the width is made even, so a maximum of 301 ends at 302. A maximum below
    // the minimum gives way to it: 100 x 150 against 200 x 220 yields 200 x 220.
    for (const Case c : {
             Case { "inside the limits", 100, 100, 400, 400, 250, 260, 250, 260 },
             Case { "an odd width is rounded up", 93, 100, 400, 400, 101, 200, 102, 200 },
             Case { "above and left of the corner", 100, 120, 400, 400, -40, -30, 100, 120 },
             Case { "beyond the maximum", 100, 100, 301, 350, 900, 900, 302, 350 },
             Case { "a maximum below the minimum", 200, 220, 100, 150, 500, 500, 200, 220 },
         }) {
        // The press point differs from the later pointer position, for example (126, 131) against
        // (250, 260), so the move has a distance to cover.
        PressAt(c.pointerX / 2 + 1, c.pointerY / 2 + 1);
        CResizeGump* outline = OpenResizeGump(window_, c.minWidth, c.minHeight, c.maxWidth, c.maxHeight, 7);
        ASSERT_NE(outline, nullptr) << c.what;
        EXPECT_EQ(GetMouseCapture(), outline) << c.what;
        EXPECT_EQ(outline->x, window_->x);
        MovePointerTo(c.pointerX, c.pointerY);
        EXPECT_EQ(outline->OutlineWidth(), c.width) << c.what;
        EXPECT_EQ(outline->OutlineHeight(), c.height) << c.what;
        // The window is shared by all cases, so the count is compared with its value just before
        // the release; exactly one Resize must follow.
        const int calls = window_->calls;
        Release();
        EXPECT_EQ(window_->calls, calls + 1) << c.what;
        EXPECT_EQ(window_->resized.width, c.width) << c.what;
        EXPECT_EQ(window_->resized.height, c.height) << c.what;
        EXPECT_EQ(window_->resized.flag, 7);
        EXPECT_EQ(TopLevelGumpList(), window_) << c.what << ": the outline is gone after the release";
        EXPECT_EQ(GetMouseCapture(), nullptr);
    }
}

TEST_F(ResizeGumpTest, AWindowClosedWhileTheOutlineIsOpenIsNotResized)
{
    PressAt(10, 10);
    ASSERT_NE(OpenResizeGump(window_, 100, 100, 400, 400), nullptr);
    // The window goes first, while the outline still refers to it. The release must then neither
    // call Resize nor leave the outline in the list.
    delete window_;
    window_ = nullptr;
    Release();
    EXPECT_EQ(TopLevelGumpList(), nullptr);
    EXPECT_EQ(OpenResizeGump(nullptr, 100, 100, 400, 400), nullptr);
}

TEST_F(ResizeGumpTest, EachHandleKindGivesItsRowOfSizesAndExtraValue)
{
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    struct Case {
        const char* what;
        ResizeHandleKind kind;
        ResizeHandleLimits limits;
    };
    // The window stands at (100, 50), 300 x 300; the split starts at 120 x 90.
    for (const Case& c : {
             // Equal minimum and maximum widths of 300 lock the width for the first two kinds.
             // Only the chat split starts from the passed 120 x 90; its maximum comes from the
             // window, 300 - 60 = 240 by 300 - 8 = 292.
             Case { "height", ResizeHandleKind::kHeight, { 300, 300, 300, 220, 300, screenHeight - 50 - 20, 0 } },
             Case { "message window", ResizeHandleKind::kMessageWindow,
                 { 300, 300, 300, 260, 300, screenHeight - 50 - 20, 0 } },
             Case { "free window", ResizeHandleKind::kFreeWindow,
                 { 300, 300, 93, 98, screenWidth - 100, screenHeight - 50, 0 } },
             Case { "chat split", ResizeHandleKind::kChatSplit, { 120, 90, 39, 80, 300 - 60, 300 - 8, 1 } },
         }) {
        const ResizeHandleLimits l = ResizeLimitsForHandle(*window_, c.kind, 120, 90);
        EXPECT_EQ(l.startWidth, c.limits.startWidth) << c.what;
        EXPECT_EQ(l.startHeight, c.limits.startHeight) << c.what;
        EXPECT_EQ(l.minWidth, c.limits.minWidth) << c.what;
        EXPECT_EQ(l.minHeight, c.limits.minHeight) << c.what;
        EXPECT_EQ(l.maxWidth, c.limits.maxWidth) << c.what;
        EXPECT_EQ(l.maxHeight, c.limits.maxHeight) << c.what;
        EXPECT_EQ(l.extra, c.limits.extra) << c.what;

        // The launcher opens the outline at the window's place; the release hands over the extra value.
        PressAt(10, 10);
        CResizeGump* outline = BeginResizeFromHandle(window_, c.kind, 120, 90);
        ASSERT_NE(outline, nullptr) << c.what;
        EXPECT_EQ(outline->x, window_->x) << c.what;
        EXPECT_EQ(outline->y, window_->y) << c.what;
        EXPECT_EQ(GetMouseCapture(), outline) << c.what;
        // Far past the limits, so the height handed over at the release is the row's maximum.
        MovePointerTo(5000, 5000);
        Release();
        EXPECT_EQ(window_->resized.flag, c.limits.extra) << c.what;
        EXPECT_EQ(window_->resized.height, c.limits.maxHeight) << c.what;
    }
    EXPECT_EQ(BeginResizeFromHandle(nullptr, ResizeHandleKind::kHeight), nullptr);
}

} // namespace
