// The actions the journal, tips and profile windows attach to their controls, driven through the
// mouse: the journal's six-pixel steps, their stops and the scroll lock, the tips buttons, and the
// height-only resize handles.

#include <string>

#include <gtest/gtest.h>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/journal_gump.h"
#include "gumps/social/profile_gump.h"
#include "gumps/social/tips_gump.h"
#include "platform/pointer_timer.h"
#include "render/art.h"
#include "text_window_fixture.h"

namespace {

using namespace text_window_test;

class WindowActionsTest : public TextWindowFixture {
protected:
    WindowActionsTest()
    {
        // The scroll lock's mark comes with the status bar's art.
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddJournalArt(gumps);
            datakit::AddTextWindowArt(gumps);
            datakit::AddStatusBarArt(gumps);
        };
    }
    void SetUp() override
    {
        TextWindowFixture::SetUp();
        JournalStartup();
    }
    void TearDown() override
    {
        TextWindowFixture::TearDown();
        JournalShutdown();
    }
    CTextGump* OpenJournal()
    {
        CGump* gump = CreateGumpByArtId(7);
        return gump && gump->IsJournalGump() ? static_cast<CTextGump*>(gump) : nullptr;
    }
    // The window's button whose action is the given one, or null.
    static CButtonGump* Control(CGump* window, GumpCallback action)
    {
        for (CGump* child = window->firstChild; child; child = child->next)
            if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == action)
                return static_cast<CButtonGump*>(child);
        return nullptr;
    }
    // A press and release on the first drawn pixel of a control, through the mouse dispatch.
    static void ClickControl(const CButtonGump* control)
    {
        // The lock toggle has no art of its own: its mark is the pressed art.
        const int art = control->artId ? control->artId : control->pressedArt;
        for (int ly = 0; ly < control->height; ++ly)
            for (int lx = 0; lx < control->width; ++lx)
                if (GetGumpArtPixel(art, lx, ly) != 0) {
                    int sx = lx, sy = ly;
                    control->LocalToScreen(sx, sy);
                    Press(sx, sy);
                    Release(sx, sy);
                    return;
                }
        ADD_FAILURE() << "the control has no pixel to click: art " << art << ", " << control->width << " x "
                      << control->height;
    }
    // Clicks a height handle, drags the outline to a pointer y (screen) and releases.
    static void ResizeThroughHandle(CGump* window, const CButtonGump* handle, int pointerY)
    {
        ClickControl(handle);
        CGump* outline = GetMouseCapture();
        ASSERT_NE(outline, nullptr);
        ASSERT_STREQ(outline->GetDebugName(), "resize gump");
        platform::SetPointerPosition(window->x + 900, pointerY);
        UpdateMouseHover();
        Press(0, 0);
        Release(0, 0);
        EXPECT_EQ(GetMouseCapture(), nullptr);
    }
};

struct ControlCase {
    const char* name;
    GumpCallback action;
    int mode, art, pressedArt;
};

TEST_F(WindowActionsTest, TheJournalsStepButtonsLockToggleAndResizeHandleCarryTheirActions)
{
    CTextGump* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    const ControlCase cases[] = {
        { "step up", GumpAction(&CTextGump::StepUp), CButtonGump::kRepeat, 2084, 2084 },
        { "step down", GumpAction(&CTextGump::StepDown), CButtonGump::kRepeat, 2085, 2085 },
        { "scroll lock", GumpAction(&CTextGump::OnFollowClicked), CButtonGump::kToggle, 0, 2092 },
        { "resize", GumpAction(&CTextGump::BeginHeightResize), CButtonGump::kPush, 2094, 2094 },
    };
    for (const ControlCase& c : cases) {
        const CButtonGump* control = Control(journal, c.action);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->mode, c.mode) << c.name;
        EXPECT_EQ(control->artId, c.art) << c.name;
        EXPECT_EQ(control->pressedArt, c.pressedArt) << c.name;
    }
    EXPECT_EQ(Control(journal, GumpAction(&CTextGump::OnFollowClicked)), journal->FollowButton());
}

TEST_F(WindowActionsTest, JournalStepsStopOnTheLastLinesFootAndTheFirstLinesHeadAndAlwaysLock)
{
    // Nothing to scroll: a step still switches the lock on.
    CTextGump* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    CButtonGump* up = Control(journal, GumpAction(&CTextGump::StepUp));
    CButtonGump* down = Control(journal, GumpAction(&CTextGump::StepDown));
    ASSERT_TRUE(up && down);
    ClickControl(up);
    EXPECT_TRUE(journal->ScrolledBack());
    EXPECT_EQ(journal->TopOffset(), 0);
    journal->FollowButton()->currentFrame = 0;
    ClickControl(down);
    EXPECT_TRUE(journal->ScrolledBack());
    EXPECT_EQ(journal->TopEntry(), nullptr);

    // Three short lines: the view starts on the oldest at offset 0. Steps down run six pixels at a
    // time through every line and stop one pixel above the newest line's foot.
    for (const char* text : { "first", "second", "third" })
        AddJournalLineA(text, 0);
    journal->FollowButton()->currentFrame = 0;
    journal->OnFollowClicked();
    ASSERT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    ASSERT_EQ(journal->TopOffset(), 0);
    ASSERT_GT(GetOldestJournalEntry()->lineHeight, 6);
    ClickControl(down);
    EXPECT_EQ(journal->TopOffset(), 6);
    EXPECT_TRUE(journal->ScrolledBack());
    for (int i = 0; i < 40; ++i)
        ClickControl(down);
    EXPECT_EQ(journal->TopEntry(), GetNewestJournalEntry());
    EXPECT_EQ(journal->TopOffset(), GetNewestJournalEntry()->lineHeight - 1);
    // And up again to the head of the oldest line.
    for (int i = 0; i < 40; ++i)
        ClickControl(up);
    EXPECT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    EXPECT_EQ(journal->TopOffset(), 0);

    // Switching the lock off through its mark lays the newest lines out again.
    for (int i = 0; i < 3; ++i)
        ClickControl(down);
    ASSERT_NE(journal->TopOffset(), 0);
    ClickControl(journal->FollowButton());
    EXPECT_FALSE(journal->ScrolledBack());
    EXPECT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    EXPECT_EQ(journal->TopOffset(), 0);
}

TEST_F(WindowActionsTest, EitherTipsButtonClosesTheTipsWindow)
{
    for (const bool right : { true, false }) {
        auto* tips = new CTipsGump(60, 40, { "A tip." }, true);
        const GumpCallback action
            = right ? GumpAction(&CTipsGump::OnRightButton) : GumpAction(&CTipsGump::OnLeftButton);
        const CButtonGump* button = Control(tips, action);
        ASSERT_NE(button, nullptr) << right;
        EXPECT_EQ(button->mode, CButtonGump::kRepeat);
        EXPECT_EQ(button->artId, right ? 2509 : 2508);
        // The right-hand button stands right of the left-hand one.
        const CButtonGump* other
            = Control(tips, right ? GumpAction(&CTipsGump::OnLeftButton) : GumpAction(&CTipsGump::OnRightButton));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(button->x > other->x, right);
        ClickControl(button);
        EXPECT_FALSE(IsValidGump(tips)) << right;
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(WindowActionsTest, HeightHandlesKeepTheWidthAndBoundTheHeightFrom220ToTheScreensFootLess20)
{
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    CTextGump* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    journal->MoveTo(40, 30, false);
    auto* tips = new CTipsGump(60, 40, { "A notice." }, false);
    auto* profile = new CProfileGump("Ann", u"", u"A profile.", false, 0x1234);
    if (!profile->parent && TopLevelGumpList() != profile)
        profile->AddToParent(nullptr);
    struct Case {
        const char* name;
        CGump* window;
        GumpCallback action;
        // The window's own least height, where it is above the handle's 220.
        int windowMinimum;
    };
    for (const Case& c : {
             Case { "journal", journal, GumpAction(&CTextGump::BeginHeightResize), 300 },
             Case { "tips", tips, GumpAction(&CTipsGump::BeginHeightResize), 220 },
             Case { "profile", profile, GumpAction(&CProfileGump::BeginHeightResize), 220 },
         }) {
        const CButtonGump* handle = Control(c.window, c.action);
        ASSERT_NE(handle, nullptr) << c.name;
        EXPECT_EQ(handle->mode, CButtonGump::kPush) << c.name;
        EXPECT_EQ(handle->artId, 2094) << c.name;
        c.window->BringToFront();
        const int width = c.window->width;
        // Far below the screen: the height stops 20 above the screen's foot.
        ResizeThroughHandle(c.window, handle, 5000);
        EXPECT_EQ(c.window->width, width) << c.name;
        EXPECT_EQ(c.window->height, screenHeight - c.window->y - 20) << c.name;
        // Far above the window: the outline stops at 220.
        const CButtonGump* moved = Control(c.window, c.action);
        ResizeThroughHandle(c.window, moved, 0);
        EXPECT_EQ(c.window->width, width) << c.name;
        EXPECT_EQ(c.window->height, std::max(220, c.windowMinimum)) << c.name;
    }
}

} // namespace
