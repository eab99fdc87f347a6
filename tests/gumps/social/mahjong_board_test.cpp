// The mahjong board under the mouse, through the real mouse dispatch: dragging, turning and flipping
// tiles, the dice, handing points over with the amount prompt and the token, the leave notice, the
// control panel's seat pick, the log pane that follows the journal, what a player in state 2 may not
// touch, and the board as the player sees it after the demo shard's deal (a golden picture).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session_commands.h"
#include "comms/messenger_notices.h"
#include "gump/button_gump.h"
#include "gump/gump_redraw.h"
#include "gump/thumb_gump.h"
#include "gump/toggle_control.h"
#include "mahjong_fixture.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "testkit/fakeshard/demo_mahjong.h"
#include "testkit/imagekit/golden.h"

namespace {

using namespace mahjong_test;

class MahjongBoardTest : public MahjongFixture {
protected:
    // The table messages of one kind sent since the last take.
    std::vector<Bytes> Taken(uint16_t command)
    {
        std::vector<Bytes> out;
        for (const Sent& s : TakeSent())
            if (s.command == command)
                out.push_back(s.fields);
        return out;
    }
    static void RightClickAt(const CGump* gump, int lx, int ly)
    {
        const auto [x, y] = At(gump, lx, ly);
        HandleRightButtonDown(x, y);
        HandleRightButtonUp(x, y);
    }
    // A press on one gump and the release over a board point, moving there in hover steps.
    static void DragTo(const CGump* gump, int lx, int ly, int boardX, int boardY)
    {
        int ex = boardX, ey = boardY;
        Board()->LocalToScreen(ex, ey);
        const auto [x, y] = At(gump, lx, ly);
        Drag(gump, lx, ly, ex - x, ey - y);
    }
    static void Redraw() { RedrawGumps({ 0, 0, BackBuffer().width, BackBuffer().height }, 0); }
    // The tiles the server placed glide there for a second; then the pointer finds them.
    void Settle()
    {
        clock_.Advance(1000);
        Redraw();
    }
};

uint16_t Field16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

TEST_F(MahjongBoardTest, ATileDraggedToAFreePlaceIsMovedThereAndSent)
{
    OpenSeated();
    Tiles({ { 10, 5, 300, 640, 0, 1, kMahjongFaceUpFlag } });
    Settle();
    // The own strip lies at the bottom of the board: the board goes up to show it.
    Board()->MoveTo(0, -230, false);
    TakeSent();
    DragTo(Tile(10)->gump, 10, 15, 310, 355);
    const std::vector<Bytes> moves = Taken(kMahjongTileMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][0], 10);
    EXPECT_EQ(Field16(moves[0], 5), 300); // from
    EXPECT_EQ(Field16(moves[0], 7), 640);
    EXPECT_EQ(Field16(moves[0], 10), 300); // to, on the grid
    EXPECT_EQ(Field16(moves[0], 12), 340);
    EXPECT_EQ(Tile(10)->y, 340);
    EXPECT_EQ(Tile(10)->gump->x, 300);
    EXPECT_EQ(Tile(10)->gump->y, 340);
    EXPECT_FALSE(Tile(10)->gump->IsGliding());
}

TEST_F(MahjongBoardTest, ATileReachesTheOwnStripAlsoInASmallWindow)
{
    OpenSeated();
    Tiles({ { 11, 5, 300, 300, 0, 1 } });
    Settle();
    // In a 640 x 480 window the strip's rows lie below 480 in board units: the board's own edges
    // keep the tile, not the screen's.
    Board()->MoveTo(0, -230, false);
    TakeSent();
    DragTo(Tile(11)->gump, 10, 15, 310, 655);
    const std::vector<Bytes> moves = Taken(kMahjongTileMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Field16(moves[0], 12), 640);
    EXPECT_EQ(Tile(11)->y, 640);
}

TEST_F(MahjongBoardTest, APressOnAGlidingTileTakesItWhereItLies)
{
    OpenSeated();
    Tiles({ { 12, 5, 100, 300, 0, 1 } });
    Settle();
    // Another player's move: the tile glides toward (300, 300); halfway it is clicked.
    Tiles({ { 12, 5, 300, 300, 0, 1 } });
    clock_.Advance(500);
    Redraw();
    CMahjongTileGump* gump = Tile(12)->gump;
    ASSERT_EQ(gump->x, 200);
    TakeSent();
    ClickAt(gump, 10, 15);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(gump->x, 300);
    EXPECT_FALSE(gump->IsGliding());
}

TEST_F(MahjongBoardTest, ATileDroppedInAnotherSeatsStripIsPushedOutBeforeItIsSent)
{
    OpenSeated();
    Tiles({ { 30, 5, 300, 300, 0, 1 } });
    Settle();
    TakeSent();
    DragTo(Tile(30)->gump, 10, 15, 310, 35);
    const std::vector<Bytes> moves = Taken(kMahjongTileMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Field16(moves[0], 10), 300);
    EXPECT_EQ(Field16(moves[0], 12), 35);
}

TEST_F(MahjongBoardTest, ATileThatMayNotBeTouchedStaysAndNothingIsSent)
{
    OpenSeated();
    // Tile 21 lies over half of tile 20; tile 22 is in the left seat's strip.
    Tiles({ { 20, 1, 300, 300, 0, 1 }, { 21, 2, 310, 300, 1, 1 }, { 22, 3, 0, 300, 0, 0 } });
    Settle();
    TakeSent();
    DragTo(Tile(20)->gump, 3, 15, 200, 200);
    DragTo(Tile(22)->gump, 15, 10, 200, 200);
    ClickAt(Tile(20)->gump, 3, 15);
    ClickAt(Tile(20)->gump, 3, 15);
    RightClickAt(Tile(20)->gump, 3, 15);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Tile(20)->gump->x, 300);
    EXPECT_EQ(Tile(22)->gump->x, 0);
    // A drop where it started only puts the pieces in order again.
    DragTo(Tile(21)->gump, 10, 15, 322, 316);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Tile(21)->gump->x, 310);
}

TEST_F(MahjongBoardTest, ADoubleClickFlipsTheTopTileAndARightClickTurnsItAboutItsCentre)
{
    OpenSeated();
    Tiles({ { 40, 9, 300, 300, 0, 1 } });
    Settle();
    TakeSent();
    ASSERT_NE(Tile(40)->gump->GetPixels(), nullptr);
    const std::vector<uint16_t> back = Tile(40)->gump->GetFrame(0)->pixels;
    ClickAt(Tile(40)->gump, 10, 15);
    ClickAt(Tile(40)->gump, 10, 15);
    std::vector<Bytes> moves = Taken(kMahjongTileMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][4], 1); // face up now
    EXPECT_TRUE(Tile(40)->FaceUp());
    // Its picture shows the face from then on.
    ASSERT_NE(Tile(40)->gump->GetPixels(), nullptr);
    EXPECT_NE(Tile(40)->gump->GetFrame(0)->pixels, back);

    clock_.Advance(1000);
    RightClickAt(Tile(40)->gump, 10, 15);
    moves = Taken(kMahjongTileMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][1], 1);
    EXPECT_EQ(moves[0][2], 2); // lying now, 30 x 20, about the same centre
    EXPECT_EQ(Field16(moves[0], 10), 295);
    EXPECT_EQ(Field16(moves[0], 12), 305);
    EXPECT_EQ(Tile(40)->gump->width, 30);
}

TEST_F(MahjongBoardTest, TheDiceAskTheServerAndShowOnlyWhatItRolled)
{
    OpenSeated();
    State(1, 2, 3, 1, 300, 300, 1, 100, 100);
    Board()->MoveTo(0, -200, false);
    TakeSent();
    CDiceGump* dice = Board()->dice;
    ClickAt(dice, 5, 5);
    ClickAt(dice, 5, 5);
    EXPECT_EQ(Taken(kMahjongDiceRoll).size(), 1u);
    EXPECT_EQ(dice->Value(0), 2);
    EXPECT_EQ(dice->Value(1), 3);
    State(1, 6, 4, 1, 300, 300, 1, 100, 100);
    EXPECT_EQ(dice->Value(0), 6);
    EXPECT_EQ(dice->Value(1), 4);
}

TEST_F(MahjongBoardTest, CoinsDraggedOutBecomeATokenThatGivesPointsToTheSeatItIsDroppedOn)
{
    OpenSeated();
    // The coins lie at the bottom; the board goes up to show them.
    Board()->MoveTo(0, -100, false);
    TakeSent();
    const auto [cx, cy] = At(Board(), 240, 505);
    MovePointer(cx, cy);
    Press(cx, cy);
    MovePointer(cx + 10, cy - 20);
    UpdateMouseHover();
    CGump* prompt = GetMouseCapture();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->IsStackGump());
    Release(cx + 10, cy - 20);
    for (int key : { int('5'), int('0'), 13 })
        HandleTypedCharacter(key);
    EXPECT_FALSE(IsValidGump(prompt));
    auto* token = static_cast<CMahjongScoreDragGump*>(GetMouseCapture());
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(Game()->scoreToken, token);
    EXPECT_EQ(token->amount, 50);

    // Over the own side nothing goes and the token is gone.
    Click(At(Board(), 300, 600).first, At(Board(), 300, 600).second);
    EXPECT_EQ(Game()->scoreToken, nullptr);
    EXPECT_TRUE(Taken(kMahjongScoreTransfer).empty());

    // Again, over the left side: seat 0 gets the points.
    Board()->CreateScoreToken(50);
    const auto [lx, ly] = At(Board(), 100, 300);
    MovePointer(lx, ly);
    UpdateMouseHover();
    Click(lx, ly);
    const std::vector<Bytes> transfers = Taken(kMahjongScoreTransfer);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0], (Bytes { 0, 0, 0, 0, 50 }));
    EXPECT_EQ(Game()->scoreToken, nullptr);
    // An amount of 0 makes no token.
    Board()->CreateScoreToken(0);
    EXPECT_EQ(Game()->scoreToken, nullptr);
    // A token in flight goes with its table.
    Board()->CreateScoreToken(20);
    CGump* inFlight = Game()->scoreToken;
    ASSERT_NE(inFlight, nullptr);
    Deliver(Table(kMahjongClose).Var());
    EXPECT_FALSE(IsValidGump(inFlight));
    EXPECT_EQ(GetMouseCapture(), nullptr);
    Click(lx, ly);
    EXPECT_TRUE(Taken(kMahjongScoreTransfer).empty());
}

TEST_F(MahjongBoardTest, TheLeaveNoticeClosesTheBoardOnOkAndLeavesItOnCancel)
{
    OpenSeated();
    TakeSent();
    RightClickAt(Board(), 100, 100);
    ASSERT_NE(Board()->notice, nullptr);
    const auto clickButton = [&](int type) {
        const CGump* button = static_cast<CMessengerNoticeGump*>(Board()->notice)->StandardButton(type);
        ASSERT_NE(button, nullptr);
        ClickAt(button, button->width / 2, button->height / 2);
    };
    clickButton(CMessengerGump::kCancelButton);
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Board()->notice, nullptr);
    RightClickAt(Board(), 600, 100);
    ASSERT_NE(Board()->notice, nullptr);
    clickButton(CMessengerGump::kOkButton);
    EXPECT_EQ(Board(), nullptr);
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, kMahjongLeave);
}

TEST_F(MahjongBoardTest, APlayerInStateTwoMovesTilesButNotTheMarkersAndHasNoPanel)
{
    OpenSeated(2);
    State(1, 2, 3, 1, 300, 100, 1, 100, 300);
    Redraw();
    EXPECT_FALSE(Board()->panel->visible);
    TakeSent();
    CGump* dealer = Board()->dealerGump;
    ClickAt(dealer, 5, 5);
    ClickAt(dealer, 5, 5);
    RightClickAt(dealer, 5, 5);
    DragTo(dealer, 5, 5, 200, 200);
    DragTo(Board()->wallBreakGump, 5, 5, 200, 250);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(dealer->x, 300);
    EXPECT_EQ(Board()->wallBreakGump->x, 100);

    // State 1 may: the deal passes on, the marker turns, the panel shows.
    Seats({ { kPlayer, 1, 1 } });
    Redraw();
    EXPECT_TRUE(Board()->panel->visible);
    clock_.Advance(1000);
    ClickAt(dealer, 5, 5);
    ClickAt(dealer, 5, 5);
    clock_.Advance(1000);
    RightClickAt(dealer, 5, 5);
    const std::vector<Bytes> moves = Taken(kMahjongDealerMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], (Bytes { 1, 2, 1, 44, 0, 100 }));
    EXPECT_EQ(moves[1], (Bytes { 2, 2, 1, 54, 0, 90 }));
}

TEST_F(MahjongBoardTest, TheLogPaneFollowsTheJournalUntilLockedAndPagesThroughIt)
{
    for (int i = 0; i < 60; ++i)
        AddJournalLineA("line " + std::to_string(i), 0);
    OpenSeated();
    CMahjongTextGump* pane = Board()->textPane;
    ASSERT_NE(pane, nullptr);
    const auto indexOf = [](const JournalEntry* entry) {
        int index = 0;
        for (const JournalEntry* e = GetOldestJournalEntry(); e && e != entry; e = e->newer)
            ++index;
        return index;
    };
    const auto newestFoot = [&] {
        int y = CMahjongTextGump::kTextTop - pane->TopOffset();
        for (const JournalEntry* e = pane->TopEntry(); e; e = e->newer)
            y += e->lineHeight;
        return y;
    };
    EXPECT_EQ(newestFoot(), CMahjongTextGump::kTextBottom - 3);
    AddJournalLineA("newest", 0);
    EXPECT_EQ(newestFoot(), CMahjongTextGump::kTextBottom - 3);

    // The thumb picks the line at its share of the journal's height and locks the view.
    const int h = GetOldestJournalEntry()->lineHeight;
    ASSERT_GT(h, 0);
    pane->OnThumbMoved(37, 100, pane->Thumb());
    EXPECT_TRUE(pane->ScrolledBack());
    const int target = 37 * 61 * h / 100;
    EXPECT_EQ(indexOf(pane->TopEntry()), target / h);
    EXPECT_EQ(pane->TopOffset(), target % h);
    const JournalEntry* top = pane->TopEntry();
    AddJournalLineA("while locked", 0);
    EXPECT_EQ(pane->TopEntry(), top);

    // A press on the scroll column above the thumb pages ten entries back, below it ten on; off the
    // column nothing moves.
    const int column = pane->width - 30;
    pane->PageTrack(column, CMahjongTextGump::kTextTop);
    EXPECT_EQ(indexOf(pane->TopEntry()), target / h - 10);
    pane->PageTrack(column, CMahjongTextGump::kTextBottom);
    EXPECT_EQ(indexOf(pane->TopEntry()), target / h);
    pane->PageTrack(pane->width - 60, CMahjongTextGump::kTextTop);
    EXPECT_EQ(indexOf(pane->TopEntry()), target / h);

    // The thumb's end shows the newest line's last row; unlocking lays the newest out again.
    pane->OnThumbMoved(100, 100, pane->Thumb());
    EXPECT_EQ(pane->TopEntry(), GetNewestJournalEntry());
    EXPECT_EQ(pane->TopOffset(), h - 1);
    pane->FollowButton()->currentFrame = 0;
    pane->OnFollowClicked();
    EXPECT_FALSE(pane->ScrolledBack());
    EXPECT_EQ(newestFoot(), CMahjongTextGump::kTextBottom - 3);

    // A view on the oldest entry moves to the next when the journal drops it.
    pane->OnThumbMoved(0, 100, pane->Thumb());
    ASSERT_EQ(pane->TopEntry(), GetOldestJournalEntry());
    while (GetJournalEntryCount() < kJournalCapacity)
        AddJournalLineA("more", 0);
    AddJournalLineA("one too many", 0);
    EXPECT_EQ(pane->TopEntry(), GetOldestJournalEntry());
    EXPECT_EQ(pane->TopEntry()->text, "line 1");
}

TEST_F(MahjongBoardTest, TheMarkersDraggedOnTheBoardStayOnItAndSendTheirNewPlace)
{
    OpenSeated();
    State(1, 2, 3, 1, 300, 100, 1, 100, 300);
    Redraw();
    struct Case {
        const char* name;
        CGump* marker;
        uint16_t command;
    };
    for (const Case& c : { Case { "dealer", Board()->dealerGump, kMahjongDealerMove },
             Case { "wall break", Board()->wallBreakGump, kMahjongWallBreakMove } }) {
        SCOPED_TRACE(c.name);
        TakeSent();
        DragTo(c.marker, 5, 5, 205, 215);
        EXPECT_EQ(c.marker->x, 200);
        EXPECT_EQ(c.marker->y, 210);
        EXPECT_EQ(Taken(c.command).size(), 1u);
        // Dragged off the board's corner, it stops at the edge.
        DragTo(c.marker, 5, 5, 2, 3);
        EXPECT_EQ(c.marker->x, 0);
        EXPECT_EQ(c.marker->y, 0);
        EXPECT_EQ(Taken(c.command).size(), 1u);
        clock_.Advance(1000);
        // Let go where it lies, it sends nothing.
        ClickAt(c.marker, 5, 5);
        EXPECT_TRUE(Taken(c.command).empty());
        clock_.Advance(1000);
    }
}

TEST_F(MahjongBoardTest, TheSeatPickTakesTheNextReleaseOnTheBoard)
{
    OpenSeated();
    // The panel hangs at the board's right edge: the board goes left to show it.
    Board()->MoveTo(-300, 32, false);
    Redraw();
    ASSERT_TRUE(Board()->panel->visible);
    TakeSent();
    ClickAt(Board()->panel->buttons[2], 20, 10);
    EXPECT_TRUE(GetTargetModeState().active);
    EXPECT_EQ(TargetCallback(), &PickMahjongSeatForFirstCommand);
    ClickAt(Board(), 300, 100); // the top side
    std::vector<Bytes> picks = Taken(kMahjongSeatCommand1);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], Bytes { 3 });
    EXPECT_FALSE(GetTargetModeState().active);

    // A release on the centre picks nobody and ends the pick.
    ClickAt(Board()->panel->buttons[3], 20, 10);
    ClickAt(Board(), 300, 400);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(GetTargetModeState().active);
    EXPECT_EQ(TargetCallback(), nullptr);

    // A pick in progress ends with the board; a target cursor of the server's does not.
    ClickAt(Board()->panel->buttons[3], 20, 10);
    CloseMahjongBoardQuietly();
    EXPECT_FALSE(GetTargetModeState().active);
    EXPECT_EQ(TargetCallback(), nullptr);
    OpenSeated();
    EnterTargetMode();
    const TargetCallbackFunction servers = [](CWorldObject*) {};
    TargetCallback() = servers;
    CloseMahjongBoardQuietly();
    EXPECT_TRUE(GetTargetModeState().active);
    EXPECT_EQ(TargetCallback(), servers);
    TargetCallback() = nullptr;
    LeaveTargetMode();
}

TEST_F(MahjongBoardTest, TheCheckBoxSendsTheFlagAndShowsWhatTheServerAnswers)
{
    OpenSeated();
    Board()->MoveTo(0, -230, false);
    CToggleControl* box = Board()->checkBox;
    EXPECT_FALSE(box->IsOn()) << "the own record's flag is 0";
    TakeSent();
    ClickAt(box, 5, 5);
    std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, kMahjongPlayerFlags);
    EXPECT_EQ(sent[0].fields, (Bytes { 0, 0, 0, 1 }));
    Seats({ { kPlayer, 1, 1, 500, 1 } });
    EXPECT_TRUE(box->IsOn());
}

class MahjongPictureTest : public MahjongBoardTest {
protected:
    static constexpr int kWidth = 880;
    static constexpr int kHeight = 704;
    void SetUp() override
    {
        MahjongBoardTest::SetUp();
        // A window large enough for the board and its panel.
        GetMainWindowState().clientWidth = kWidth;
        GetMainWindowState().clientHeight = kHeight;
        BackBuffer().width = kWidth;
        BackBuffer().height = kHeight;
        RecreateBackBufferDC();
    }
    imagekit::Image16 Screen()
    {
        std::vector<uint16_t> world(static_cast<size_t>(kWidth) * kHeight, Rgb555(3, 6, 9));
        CopyScreenRectIn({ 0, 0, kWidth, kHeight }, world.data(), kWidth);
        Redraw();
        imagekit::Image16 picture(kWidth, kHeight);
        CopyScreenRectOut({ 0, 0, kWidth, kHeight }, picture.pixels.data(), kWidth);
        return picture;
    }
};

TEST_F(MahjongPictureTest, TheDemoTableAfterTheDeal)
{
    fakeshard::DemoMahjong table;
    for (const Bytes& m : table.Start())
        if (m[0] == 0xDA)
            Deliver(m);
    AddJournalLine(u"The wanderer sits down at the mahjong table with you.", gump_test::kTextHueRecord + 1);
    // The dealt tiles glide out of the middle for a second.
    clock_.Advance(1000);
    ASSERT_NE(Board(), nullptr);
    // The player sits at the server's right: the board turned a quarter.
    EXPECT_EQ(Game()->orientation, fakeshard::DemoMahjong::kPlayerSeat);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/mahjong_board", Screen()));
}

} // namespace
