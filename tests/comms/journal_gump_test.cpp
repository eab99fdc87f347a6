// The journal window: following new lines, stepping back and the follow indicator, the empty
// journal, the fixed width and minimum height, and the dropped oldest entry.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "gump/button_gump.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gumps/social/journal_gump.h"
#include "platform/pointer_timer.h"
#include "speech_fixture.h"

namespace {

using speech_test::SpeechFixture;

class JournalGumpTest : public SpeechFixture {
protected:
    void TearDown() override
    {
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
            if (gump->IsJournalGump())
                delete gump;
        });
        SpeechFixture::TearDown();
    }
    CTextGump* Open()
    {
        CGump* gump = CreateGumpByArtId(7);
        return gump && gump->IsJournalGump() ? static_cast<CTextGump*>(gump) : nullptr;
    }
};

TEST_F(JournalGumpTest, AnEmptyJournalShowsNoLinesWhateverIsDone)
{
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->StepUp();
    journal->StepDown();
    journal->OnThumbMoved(10, 100, journal->Thumb());
    journal->PageTrack(journal->width - 30, journal->TextTop() + 10);
    EXPECT_EQ(journal->TopEntry(), nullptr);
    EXPECT_EQ(journal->TopOffset(), 0);
    // The factory hands back the one open journal.
    EXPECT_EQ(Open(), journal);
}

TEST_F(JournalGumpTest, FollowsNewLinesUntilScrolledBackAndTheIndicatorJumpsToTheNewest)
{
    for (int i = 0; i < 60; ++i)
        AddJournalLineA("line " + std::to_string(i), 0);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const auto newestEndsAtTheBottom = [&] {
        int y = journal->TextTop() - journal->TopOffset();
        for (const JournalEntry* e = journal->TopEntry(); e; e = e->newer)
            y += e->lineHeight;
        return y;
    };
    ASSERT_NE(journal->TopEntry(), nullptr);
    EXPECT_EQ(newestEndsAtTheBottom(), journal->TextBottom() - 3);
    AddJournalLineA("newest", 0);
    EXPECT_EQ(newestEndsAtTheBottom(), journal->TextBottom() - 3);

    // One step back: the indicator says so, and a new line leaves the view where it is.
    journal->StepUp();
    EXPECT_TRUE(journal->ScrolledBack());
    const JournalEntry* top = journal->TopEntry();
    const int offset = journal->TopOffset();
    AddJournalLineA("while scrolled back", 0);
    EXPECT_EQ(journal->TopEntry(), top);
    EXPECT_EQ(journal->TopOffset(), offset);
    // Switching the indicator back jumps to the newest line.
    journal->FollowButton()->currentFrame = 0;
    journal->OnFollowClicked();
    EXPECT_EQ(newestEndsAtTheBottom(), journal->TextBottom() - 3);

    // At the top of the oldest entry a step up keeps the offset at 0.
    journal->OnThumbMoved(0, 100, journal->Thumb());
    EXPECT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    journal->StepUp();
    EXPECT_EQ(journal->TopOffset(), 0);
}

TEST_F(JournalGumpTest, TheWheelStepsLikeTheStepButtons)
{
    for (int i = 0; i < 60; ++i)
        AddJournalLineA("line " + std::to_string(i), 0);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const auto view = [&] { return std::pair { journal->TopEntry(), journal->TopOffset() }; };
    // Each turn against the step it stands for, from the newest lines laid out again each time.
    const auto fresh = [&] {
        journal->FollowButton()->currentFrame = 0;
        journal->OnFollowClicked();
    };
    for (const int notches : { 1, 3, -1, -2 }) {
        SCOPED_TRACE(notches);
        fresh();
        for (int i = 0; i < 4; ++i)
            journal->StepUp();
        journal->OnMouseWheel(0, 0, notches);
        const auto turned = view();
        EXPECT_TRUE(journal->ScrolledBack());
        fresh();
        for (int i = 0; i < 4; ++i)
            journal->StepUp();
        notches > 0 ? journal->StepUp() : journal->StepDown();
        EXPECT_EQ(turned, view());
    }
    fresh();
    const auto still = view();
    journal->OnMouseWheel(0, 0, 0);
    EXPECT_EQ(view(), still);
    EXPECT_FALSE(journal->ScrolledBack());
}

TEST_F(JournalGumpTest, NewLinesMoveTheThumbWhetherTheViewFollowsOrNot)
{
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const CThumbGump* thumb = journal->Thumb();
    for (int i = 0; i < 40; ++i)
        AddJournalLineA("line " + std::to_string(i), 0);
    // Following: the view shows the end of a longer journal, so the thumb goes down.
    const int following = thumb->y;
    EXPECT_GT(following, thumb->minY);
    AddJournalLineA("one more", 0);
    AddJournalLineA("and another", 0);
    EXPECT_GT(thumb->y, following);
    // Scrolled back: the view stays, but it is a smaller share of the journal, higher up.
    journal->StepUp();
    const JournalEntry* top = journal->TopEntry();
    const int scrolledBack = thumb->y;
    for (int i = 0; i < 20; ++i)
        AddJournalLineA("while scrolled back " + std::to_string(i), 0);
    EXPECT_EQ(journal->TopEntry(), top);
    EXPECT_LT(thumb->y, scrolledBack);
}

TEST_F(JournalGumpTest, APressHeldOnTheTrackPagesTenEntriesAtATimeUntilTheThumbReachesThePointer)
{
    for (int i = 0; i < 90; ++i)
        AddJournalLineA("line " + std::to_string(i), 0);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const CThumbGump* thumb = journal->Thumb();
    const auto indexOf = [](const JournalEntry* entry) {
        int index = 0;
        for (const JournalEntry* e = GetOldestJournalEntry(); e && e != entry; e = e->newer)
            ++index;
        return index;
    };
    const int start = indexOf(journal->TopEntry());
    ASSERT_GE(start, 30);
    // Held on the track halfway up, far above the thumb.
    const int px = journal->width - 30, py = (thumb->minY + thumb->maxY) / 2 + 8;
    ASSERT_LT(py - 8, thumb->y);
    journal->OnLeftButtonDown(px, py);
    journal->OnMouseTick();
    EXPECT_TRUE(journal->ScrolledBack());
    EXPECT_EQ(indexOf(journal->TopEntry()), start - 10);
    // Every second update pages again.
    journal->OnMouseTick();
    EXPECT_EQ(indexOf(journal->TopEntry()), start - 10);
    journal->OnMouseTick();
    EXPECT_EQ(indexOf(journal->TopEntry()), start - 20);
    // Held on, the paging stops with the thumb at the pointer.
    for (int i = 0; i < 20; ++i)
        journal->OnMouseTick();
    EXPECT_EQ(thumb->y, py - 8);
    journal->OnLeftButtonUp(px, py);
}

TEST_F(JournalGumpTest, ResizingKeepsTheWidthAndAtLeastTheMinimumHeight)
{
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const int width = journal->width;
    journal->Resize(width + 100, 120, 0);
    EXPECT_EQ(journal->width, width);
    EXPECT_EQ(journal->height, 300);
    journal->Resize(width, 420, 0);
    EXPECT_EQ(journal->height, 420);
    EXPECT_EQ(journal->TextBottom(), 420 - 78);
}

TEST_F(JournalGumpTest, TheResizeButtonOpensTheOutlineAndTheReleaseGivesTheNewHeight)
{
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->MoveTo(40, 20, false);
    CButtonGump* resize = nullptr;
    for (CGump* child = journal->firstChild; child; child = child->next)
        if (child->IsButtonGump()
            && static_cast<CButtonGump*>(child)->callback == GumpAction(&CTextGump::BeginHeightResize))
            resize = static_cast<CButtonGump*>(child);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->x, 137);

    const int width = journal->width;
    for (const int pointerY : { 400, 100, 2000 }) {
        // The press on the handle, then its action: the outline takes the capture.
        HandleLeftButtonDown(40 + 137, 20 + journal->height - 5);
        HandleLeftButtonUp(40 + 137, 20 + journal->height - 5);
        CGump* window = journal;
        // Taken out first: the sanitizer's null check misreads a member call through a member read.
        const GumpCallback action = resize->callback;
        (window->*action)();
        CGump* outline = GetMouseCapture();
        ASSERT_NE(outline, nullptr);
        EXPECT_STREQ(outline->GetDebugName(), "resize gump");
        platform::SetPointerPosition(40 + 500, 20 + pointerY);
        UpdateMouseHover();
        HandleLeftButtonDown(0, 0);
        HandleLeftButtonUp(0, 0);
        EXPECT_EQ(GetMouseCapture(), nullptr);
        EXPECT_EQ(journal->width, width);
        // 100 is below the outline's 220 and the window's own 300; 2000 stops 20 above the screen's foot.
        EXPECT_EQ(journal->height,
            pointerY == 400       ? 400
                : pointerY == 100 ? 300
                                  : GetMainWindowState().clientHeight - 20 - 20)
            << pointerY;
    }
}

TEST_F(JournalGumpTest, AWindowOnTheDroppedOldestEntryMovesToTheNext)
{
    for (int i = 0; i < kJournalCapacity; ++i)
        AddJournalLineA("entry " + std::to_string(i), 0);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->OnThumbMoved(0, 100, journal->Thumb());
    ASSERT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    journal->StepUp(); // scrolled back: the new line does not re-lay the view
    AddJournalLineA("one more", 0);
    EXPECT_EQ(journal->TopEntry(), GetOldestJournalEntry());
    EXPECT_EQ(journal->TopEntry()->text, "entry 1");
}

} // namespace
