/*
 * Checks the mouse cursor from the requested kind to the table row it is drawn from. The kind
 * depends on the in-game flag and the busy counter; for the automatic kind, the row also depends
 * on where the pointer lies in the game view and on the player's war mode. This state lives
 * outside the fixture's members, so the tests set the in-game flag before they ask for game
 * cursors. The last test covers the timer that follows the platform's pointer and posts move
 * messages.
 */
#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/session.h"
#include "audio/sound_lock.h"
#include "gump/cursor.h"
#include "gump_fixture.h"
#include "platform/message_queue.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace gump_test;

class CursorTest : public GumpFixture { };

TEST_F(CursorTest, KindsFollowTheGameAndTheBusyCounter)
{
    SetCursorKind(kCursorTarget);
    EXPECT_EQ(GetCursorKind(), kCursorNormal); // outside the game
    SetInGameFlag(true);
    SetCursorKind(kCursorTarget);
    EXPECT_EQ(GetCursorKind(), kCursorTarget);
    SetCursorKind(kCursorBusy);
    // Asking for busy while already busy doesn't count again: the counter stays at 1, so one pop
    // is enough to end it.
    SetCursorKind(kCursorBusy);
    EXPECT_EQ(GetBusyCounter(), 1);
    // While the counter is above 0 the target request still yields the busy kind, which is why the
    // test asks for it again after the pops.
    SetCursorKind(kCursorTarget);
    EXPECT_EQ(GetCursorKind(), kCursorBusy);
    PopBusyCursor();
    PopBusyCursor(); // never below 0
    EXPECT_EQ(GetBusyCounter(), 0);
    SetCursorKind(kCursorTarget);
    EXPECT_EQ(GetCursorKind(), kCursorTarget);
    PushBusyCursor();
    SetCursorKind(kCursorNormal);
    EXPECT_EQ(GetCursorKind(), kCursorBusy);
    PopBusyCursor();
    // A change marks the image dirty until the next present takes the cursor out.
    RemoveCursorFromBackBuffer();
    EXPECT_FALSE(IsCursorImageDirty());
    // The flag was just seen clear, so the dirty mark checked next comes from this call.
    SetCursorKind(kCursorNormal);
    EXPECT_TRUE(IsCursorImageDirty());
}

TEST_F(CursorTest, DirectionArrowsAroundTheGameView)
{
    SetInGameFlag(true);
    SetCursorKind(kCursorAutomatic);
    // The game view is 640 x 480 at the top left: its centre is (320, 240).
    struct Case {
        int x, y;
        int direction;
    };
    // Directions go clockwise in eight steps from 0 at the top, with y growing downwards: (450,
    // 100) is 130 right of and 140 above the centre, so 1. The centre itself gives 0.
    const Case cases[] = {
        { 320, 240, 0 },
        { 320, 100, 0 },
        { 450, 100, 1 },
        { 500, 240, 2 },
        { 450, 400, 3 },
        { 320, 400, 4 },
        { 150, 400, 5 },
        { 100, 240, 6 },
        { 150, 100, 7 },
    };
    for (const Case& c : cases) {
        SetPointerPosition(c.x, c.y);
        EXPECT_EQ(GetDirectionFromMouse(false), c.direction) << c.x << "," << c.y;
    }
    // 60 pixels past the view's right edge: false answers -1 there, while true still gives the
    // direction, 2 for right.
    SetPointerPosition(700, 240);
    EXPECT_EQ(GetDirectionFromMouse(false), -1);
    EXPECT_EQ(GetDirectionFromMouse(true), 2);
}

TEST_F(CursorTest, RowsForWarAndPeaceModeNearAndFarFromTheCentre)
{
    SetInGameFlag(true);
    CPlayerMobile* player = CreatePlayerMobile();
    struct Case {
        bool war;
        int kind;
        int x, y;
        int row;
    };
    // Each peace row here is its war row plus 23: 8 and 31, 17 and 40, 19 and 42. At (320, 100)
    // the pointer is 140 above the centre, and 16 * 140^2 = 313600 stays under 409600, so it
    // counts as near.
    const Case cases[] = {
        { true, kCursorAutomatic, 320, 240, 8 }, // on the centre: near, direction 0
        { false, kCursorAutomatic, 320, 240, 31 },
        { true, kCursorAutomatic, 320, 30, 0 }, // far above: 16 * 210^2 > 409600
        { true, kCursorAutomatic, 320, 100, 8 },
        { true, kCursorAutomatic, 700, 240, 17 }, // outside the view: the normal pointer
        { false, kCursorAutomatic, 700, 240, 40 },
        { true, kCursorTarget, 320, 240, 19 },
        { false, kCursorTarget, 320, 240, 42 },
    };
    for (const Case& c : cases) {
        player->m_warMode = c.war;
        // The mode was written straight into the player, so the cursor's context is refreshed
        // before the row is read.
        RefreshCursorContext();
        SetCursorKind(c.kind);
        SetPointerPosition(c.x, c.y);
        EXPECT_EQ(GetCurrentCursorRow(), c.row) << c.war << " " << c.kind << " " << c.x << "," << c.y;
    }
    // A kind beyond the table leaves the row as it was.
    SetCursorKind(60);
    UpdateCursorImage();
    // 42 is left from the last case, the target in peace mode.
    EXPECT_EQ(GetCurrentCursorRow(), 42);
    player->Destroy();
}

TEST_F(CursorTest, TheTableNamesTheCursorArts)
{
    EXPECT_EQ(GetCursorRow(0).firstArt, 24659);
    EXPECT_EQ(GetCursorRow(15).firstArt, 24666);
    EXPECT_EQ(GetCursorRow(17).lastArt, 24669);
    EXPECT_EQ(GetCursorRow(20).firstArt, 24672);
    EXPECT_EQ(GetCursorRow(23).firstArt, 24682);
    EXPECT_EQ(GetCursorRow(38).firstArt, 24689);
    EXPECT_EQ(GetCursorRow(40).lastArt, 24692);
    EXPECT_EQ(GetCursorRow(45).firstArt, 24697);
    // 45 is the last row with art here; an index past it or below 0 gives a row whose firstArt is
    // -1.
    EXPECT_EQ(GetCursorRow(46).firstArt, -1);
    EXPECT_EQ(GetCursorRow(-1).firstArt, -1);
}

TEST_F(CursorTest, TheTimerSkipsWhileAnotherTimerCallbackRunsAndPostsOneMovePerBurst)
{
    SetInGameFlag(true);
    EnableSoftwareCursor(true);
    SetPointerPosition(10, 10);
    platform::MessageQueue& queue = platform::MainMessageQueue();
    queue.Clear();
    // Moves the platform's pointer alone; the cursor's own position stays at (10, 10) until
    // MouseTimerCallback copies it over.
    platform::SetPointerPosition(50, 60);
    ASSERT_TRUE(TryEnterSoundTimer());
    MouseTimerCallback();
    // Must come before the next callback, which would otherwise be skipped as well.
    LeaveSoundTimer();
    int x = 0, y = 0;
    GetMouseHotSpot(x, y);
    EXPECT_EQ(x, 10); // skipped: the sound module's timer was busy
    MouseTimerCallback();
    GetMouseHotSpot(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    platform::SetPointerPosition(70, 60);
    MouseTimerCallback();
    // The queue hasn't been read since it was cleared, so the moves to (50, 60) and (70, 60) share
    // one message.
    EXPECT_EQ(queue.Size(), 1u);
    platform::WindowMessage message;
    ASSERT_TRUE(queue.Take(message));
    EXPECT_EQ(message.id, kCursorMovedMessage);
    // The software cursor setting and the main queue outlive the test, so both are put back for
    // the next one.
    EnableSoftwareCursor(false);
    queue.Clear();
}

} // namespace
