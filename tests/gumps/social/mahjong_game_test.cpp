// The mahjong table's model and its message, through the wired 0xDA handler: the board frame turned
// from the server's (seats and places, both ways), the seat records, the table state, the changes
// the pieces send, how the board closes, glides, the drawing order, and faulty records skipped one
// by one with one error line.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "mahjong_fixture.h"

namespace {

using namespace mahjong_test;

uint16_t Field16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
uint32_t Field32(const Bytes& b, size_t at) { return uint32_t(Field16(b, at)) << 16 | Field16(b, at + 2); }

class MahjongGameTest : public MahjongFixture { };

TEST_F(MahjongGameTest, TheServersPlaceIsTurnedSoTheOwnSeatIsAtTheBottomAndTurnedBackWhenSent)
{
    // The local player at the server's left seat: the board turns a quarter.
    Open();
    Seats({ { kPlayer, 1, 0 } });
    ASSERT_EQ(Game()->orientation, 0);
    Tiles({ { 5, 7, 0, 200, 0, 0 } });
    const CMahjongTile* tile = Tile(5);
    EXPECT_EQ(tile->x, 200);
    EXPECT_EQ(tile->y, 640);
    EXPECT_EQ(tile->direction, 1);
    TakeSent();

    Game()->FlipTile(5);
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].serial, kTable);
    EXPECT_EQ(sent[0].command, kMahjongTileMove);
    // Number, old and new direction, old and new face-up, old x, y, level, new x, y, level.
    EXPECT_EQ(sent[0].fields, (Bytes { 5, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0 }));
}

TEST_F(MahjongGameTest, EveryPlaceTurnsIntoTheBoardAndBackUnchanged)
{
    CMahjongGame game(1);
    struct Size {
        int w, h;
    };
    for (int orientation = 0; orientation < 6; ++orientation) {
        game.orientation = static_cast<uint8_t>(orientation);
        for (const Size size : { Size { 20, 30 }, Size { 40, 20 }, Size { 25, 25 } })
            for (int direction = 0; direction < 4; ++direction)
                for (int x = 0; x <= 640; x += 35)
                    for (int y = 0; y <= 640; y += 45) {
                        int bx = x, by = y, bd = direction;
                        game.ToBoardFrame(&bx, &by, bd, size.w, size.h);
                        const MahjongSize laid = GetMahjongFootprint(bd, size.w, size.h);
                        const MahjongSize server = GetMahjongFootprint(direction, size.w, size.h);
                        if (x + server.width <= 670 && y + server.height <= 670) {
                            EXPECT_TRUE(bx >= 0 && by >= 0 && bx + laid.width <= 670 && by + laid.height <= 670)
                                << orientation << " " << direction << " " << x << "," << y;
                        }
                        game.ToServerFrame(&bx, &by, bd, size.w, size.h);
                        ASSERT_EQ(bx, x) << orientation << " " << direction << " " << y;
                        ASSERT_EQ(by, y) << orientation << " " << direction << " " << x;
                        ASSERT_EQ(bd, direction);
                    }
    }
}

TEST_F(MahjongGameTest, SeatsTurnWithTheLocalPlayersSeatWhereverItStandsInTheList)
{
    // Server seat of the local player -> the board seat of server seats 0, 1, 2 and 3.
    struct Case {
        uint8_t own;
        int board[4];
    };
    const Case cases[] = { { 0, { 1, 2, 3, 0 } }, { 1, { 0, 1, 2, 3 } }, { 2, { 3, 0, 1, 2 } }, { 3, { 2, 3, 0, 1 } } };
    for (const Case& c : cases) {
        Open();
        std::vector<Seat> seats;
        for (uint8_t s = 0; s < 4; ++s)
            if (s != c.own)
                seats.push_back({ 0x3000u + s, 2, s });
        // Last in the list: the others were read before the board turned.
        seats.push_back({ kPlayer, 1, c.own });
        Seats(seats);
        ASSERT_EQ(Game()->orientation, c.own);
        for (uint8_t s = 0; s < 4; ++s) {
            const CMahjongPlayer* p = Game()->FindPlayerBySerial(s == c.own ? kPlayer : 0x3000u + s);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->seat, c.board[s]) << "own " << int(c.own) << " server seat " << int(s);
        }
        EXPECT_EQ(Game()->FindLocalPlayer()->seat, kMahjongOwnSeat);
        // A seat sent back goes out in the server's numbering.
        TakeSent();
        Game()->SendSeatCommand(kMahjongSeatCommand1, c.board[3]);
        const std::vector<Sent> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].fields, Bytes { 3 });
        CloseMahjongBoardQuietly();
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(MahjongGameTest, OneSeatReplacesTheRecordAtItsSeatAListKeepsBothOfASeat)
{
    Open();
    Seats({ { kPlayer, 1, 1 }, { kOther, 2, 0, 10 }, { 0x3000, 2, 0, 20 } });
    EXPECT_EQ(Game()->players.size(), 3u);
    Wire one = Table(kMahjongPlayerRecord);
    PutSeat(one, { 0x4000, 1, 0, 30, 0, "New" });
    Deliver(one.Var());
    ASSERT_EQ(Game()->players.size(), 3u);
    EXPECT_EQ(Game()->FindPlayerAtSeat(0)->serial, 0x4000u);
    EXPECT_EQ(Game()->FindPlayerBySerial(kOther), nullptr);
    EXPECT_EQ(Game()->FindPlayerBySerial(0x3000)->score, 20);
    // The name is cut at 29 characters.
    Wire longName = Table(kMahjongPlayerRecord);
    PutSeat(longName, { 0x5000, 2, 3, 0, 0, std::string(30, 'x') });
    Deliver(longName.Var());
    EXPECT_EQ(Game()->FindPlayerBySerial(0x5000)->Name(), std::string(29, 'x'));
}

TEST_F(MahjongGameTest, TheTableStateKeepsEightOptionBitsAndSendsThemBackWithTheChangedOne)
{
    OpenSeated();
    State(0x1FF, 3, 5, 7, 300, 300, 1, 100, 100);
    EXPECT_EQ(Game()->options, 0xFFu);
    EXPECT_EQ(Game()->die1, 3);
    EXPECT_EQ(Game()->die2, 5);
    // A dealer value past 3 is kept; the first change sends the next value of 0 to 3.
    EXPECT_EQ(Game()->dealer.value, 7);
    EXPECT_EQ(Board()->dice->Value(0), 3);
    EXPECT_EQ(Board()->dice->Value(1), 5);
    TakeSent();
    Game()->SetOption(1, false);
    Game()->AdvanceDealer();
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, kMahjongOptions);
    EXPECT_EQ(Field32(sent[0].fields, 0), 0xFEu);
    EXPECT_EQ(sent[1].command, kMahjongDealerMove);
    EXPECT_EQ(sent[1].fields, (Bytes { 1, 0, 1, 44, 1, 44 }));
}

TEST_F(MahjongGameTest, FlippingLeavesOnlyTheFaceUpFlag)
{
    OpenSeated();
    Tiles({ { 9, 4, 300, 300, 0, 1, 0x13 } });
    TakeSent();
    Game()->FlipTile(9);
    EXPECT_EQ(Tile(9)->flags, 0);
    Game()->FlipTile(9);
    EXPECT_EQ(Tile(9)->flags, kMahjongFaceUpFlag);
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].fields[3], 1); // old face-up
    EXPECT_EQ(sent[0].fields[4], 0);
    EXPECT_EQ(sent[1].fields[3], 0);
    EXPECT_EQ(sent[1].fields[4], 1);
}

TEST_F(MahjongGameTest, OnlyTheServersCloseGoesWithoutALeaveMessage)
{
    const auto leaves = [this](uint32_t serial) {
        int count = 0;
        for (const Sent& s : TakeSent())
            count += s.command == kMahjongLeave && s.fields.empty() && s.serial == serial;
        return count;
    };
    OpenSeated();
    Deliver(Table(kMahjongClose).Var());
    EXPECT_EQ(Board(), nullptr);
    EXPECT_TRUE(TakeSent().empty());

    OpenSeated();
    CloseMahjongBoard();
    EXPECT_EQ(leaves(kTable), 1);

    // A new table replaces the open one.
    OpenSeated();
    Open(0x40006000);
    EXPECT_EQ(leaves(kTable), 1);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->serial, 0x40006000u);
    CloseMahjongBoardQuietly();

    // The table object: an update that places it again keeps the board; its removal closes it.
    OpenSeated();
    const Bytes table = Wire(0x1A, true).U32(kTable).U16(0x0B7C).U16(101).U16(100).U8(0).Var();
    GetMessageHandler(0x1A)(fakeshard::Delivered(table));
    GetMessageHandler(0x1A)(fakeshard::Delivered(table));
    EXPECT_NE(Board(), nullptr);
    EXPECT_EQ(leaves(kTable), 0);
    GetMessageHandler(0x1D)(fakeshard::Delivered(Wire(0x1D).U32(kTable).Fixed()));
    EXPECT_EQ(Board(), nullptr);
    EXPECT_EQ(leaves(kTable), 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(MahjongGameTest, PointsGoOutOnlyFromASeatedPlayer)
{
    // The local player at the server's right seat: board seat 0 is the server's seat 1.
    OpenSeated(1, 2);
    TakeSent();
    for (int32_t amount : { 0, -5 })
        Game()->SendScoreTransfer(0, amount);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(errors, 2);
    // More than the score shown goes too: the table judges it against the score it holds.
    Game()->SendScoreTransfer(0, 500);
    Game()->SendScoreTransfer(0, 501);
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, kMahjongScoreTransfer);
    EXPECT_EQ(sent[0].fields, (Bytes { 1, 0, 0, 1, 0xF4 }));
    EXPECT_EQ(sent[1].fields, (Bytes { 1, 0, 0, 1, 0xF5 }));
    EXPECT_EQ(errors, 2);
}

TEST_F(MahjongGameTest, OthersMovesGlideTheOwnAndTheTurnOfTheBoardDoNot)
{
    OpenSeated();
    Tiles({ { 3, 1, 100, 300, 0, 1 } });
    CMahjongTileGump* gump = Tile(3)->gump;
    gump->PlaceAtRecord();
    const auto draw = [gump] { gump->Draw({ 0, 0, 0, 0 }); };
    Tiles({ { 3, 1, 300, 100, 0, 1 } });
    draw();
    EXPECT_EQ(gump->x, 100);
    EXPECT_EQ(gump->y, 300);
    clock_.Advance(500);
    // The local player's record again (a new score), at the same seat: nothing turns, the glide
    // goes on.
    Wire again = Table(kMahjongPlayerRecord);
    PutSeat(again, { kPlayer, 1, 1, 900 });
    Deliver(again.Var());
    EXPECT_TRUE(gump->IsGliding());
    draw();
    EXPECT_EQ(gump->x, 200);
    EXPECT_EQ(gump->y, 200);
    clock_.Advance(500);
    draw();
    EXPECT_EQ(gump->x, 300);
    EXPECT_EQ(gump->y, 100);
    EXPECT_FALSE(gump->IsGliding());

    Game()->SendTileMove(3, 1, false, 400, 400, 0);
    EXPECT_EQ(gump->x, 400);
    EXPECT_FALSE(gump->IsGliding());
    // The local player's own record turns the board a half: every piece jumps.
    Wire me = Table(kMahjongPlayerRecord);
    PutSeat(me, { kPlayer, 1, 3 });
    Deliver(me.Var());
    EXPECT_EQ(gump->x, 670 - 400 - 20);
    EXPECT_FALSE(gump->IsGliding());
}

TEST_F(MahjongGameTest, HigherTilesAreDrawnOverLowerOnesAndTheWallBreakOverAll)
{
    OpenSeated();
    Tiles({ { 0, 1, 300, 300, 1, 1 }, { 1, 1, 300, 300, 0, 1 }, { 2, 1, 200, 200, 2, 1 } });
    std::vector<CGump*> order; // front first
    for (CGump* g = Board()->firstChild; g; g = g->next)
        order.push_back(g);
    const auto at = [&](const CGump* g) { return std::find(order.begin(), order.end(), g) - order.begin(); };
    EXPECT_LT(at(Board()->wallBreakGump), at(Board()->dice));
    EXPECT_LT(at(Board()->dice), at(Tile(2)->gump));
    EXPECT_LT(at(Tile(2)->gump), at(Tile(0)->gump));
    EXPECT_LT(at(Tile(0)->gump), at(Tile(1)->gump));
    EXPECT_LT(at(Tile(1)->gump), at(Board()->dealerGump));
    EXPECT_LT(at(Board()->dealerGump), at(Board()->textPane));
}

TEST_F(MahjongGameTest, EveryPieceKeepsItsPlaceInTheDrawingOrderWhateverMovedBefore)
{
    // Front first: the wall break marker, the dice, the tiles from the highest level down and in
    // number order within a level, the dealer marker, the pane, then the check box.
    const auto expectOrder = [](const char* when) {
        SCOPED_TRACE(when);
        std::vector<const CMahjongTile*> tiles;
        for (const auto& t : Game()->tiles)
            tiles.push_back(t.get());
        std::stable_sort(tiles.begin(), tiles.end(),
            [](const CMahjongTile* a, const CMahjongTile* b) { return a->level > b->level; });
        std::vector<const CGump*> want { Board()->wallBreakGump, Board()->dice };
        for (const CMahjongTile* t : tiles)
            want.push_back(t->gump);
        want.insert(want.end(), { Board()->dealerGump, Board()->textPane, Board()->checkBox });
        std::vector<const CGump*> shown;
        for (const CGump* g = Board()->firstChild; g; g = g->next)
            shown.push_back(g);
        EXPECT_EQ(shown, want);
    };
    Open();
    expectOrder("opened");
    // Tiles raised, lowered and raised again, each brought to the front by its own update first.
    Tiles({ { 100, 1, 300, 300, 3, 1 }, { 7, 1, 300, 300, 1, 1 }, { 20, 1, 300, 300, 0, 1 } });
    expectOrder("after a list");
    Tiles({ { 100, 1, 300, 300, 0, 1 }, { 135, 1, 200, 200, 5, 1 } });
    ASSERT_EQ(Tile(135)->level, 5);
    expectOrder("after a second list");
    // A piece the player pressed comes to the front of everything; the next message puts it back.
    Tile(50)->gump->BringToFront();
    Board()->checkBox->BringToFront();
    Seats({ { kOther, 2, 0 } });
    expectOrder("after a press and a seat list");
    // The local player's seat turns the board: every piece at once, and still in order.
    Seats({ { kPlayer, 1, 3 } });
    expectOrder("after a turn");
}

TEST_F(MahjongGameTest, AStrayTileRecordCostsItselfAloneNotTheList)
{
    OpenSeated();
    // All 136 tiles dealt in one list, with a record that names no tile among them.
    Wire w = Table(kMahjongTileList);
    w.U16(137);
    for (int n = 0; n < 136; ++n) {
        if (n == 68)
            PutTile(w, { 200, 1, 300, 300, 0, 1 });
        PutTile(w, { uint8_t(n), uint8_t(n % 34), uint16_t(10 + n % 30 * 20), uint16_t(10 + n / 30 * 40), 0, 1 });
    }
    errors = 0;
    Deliver(w.Var());
    EXPECT_EQ(errors, 1);
    for (int n = 0; n < 136; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Tile(n)->x, 10 + n % 30 * 20);
        EXPECT_EQ(Tile(n)->y, 10 + n / 30 * 40);
        EXPECT_EQ(Tile(n)->face, n % 34);
    }
}

TEST_F(MahjongGameTest, EachRecordIsJudgedOnItsOwnWithOneErrorLineForWhatIsSkipped)
{
    const auto tiles = [](std::vector<TileRecord> list, int count = -1) {
        Wire w = Table(kMahjongTileList);
        w.U16(static_cast<uint16_t>(count < 0 ? list.size() : size_t(count)));
        for (const TileRecord& t : list)
            PutTile(w, t);
        return w.Var();
    };
    const auto state = [](uint16_t dx, uint16_t dy, uint8_t direction, uint16_t wx, uint16_t wy) {
        return Table(kMahjongTableState).U32(0).U8(6).U8(6).U8(2).U16(dx).U16(dy).U8(direction).U16(wx).U16(wy).Var();
    };
    const auto seats = [](std::vector<Seat> list, int count = -1) {
        Wire w = Table(kMahjongPlayerList);
        w.U16(static_cast<uint16_t>(count < 0 ? list.size() : size_t(count)));
        for (const Seat& s : list)
            PutSeat(w, s);
        return w.Var();
    };
    Bytes cutSeat = [] {
        Wire w = Table(kMahjongPlayerRecord);
        PutSeat(w, { kOther, 2, 2 });
        return w.Var();
    }();
    cutSeat.resize(cutSeat.size() - 10);
    Bytes cutState = state(10, 20, 1, 30, 40);
    cutState.resize(cutState.size() - 3);
    struct Case {
        const char* what;
        Bytes message;
        int errors;
        // Tile 1's place and direction, the dealer's place and the players, after the message.
        int tileX, tileY, tileDirection;
        int dealerX, dieOne;
        size_t players;
    };
    // Before each case: tile 1 at (300, 300) facing 1, the dealer at (300, 300), die 1 showing 2,
    // two players; the own seat is the server's 1, so both frames agree.
    const std::vector<Case> cases {
        { "not a sub-command the client reads", Table(9).Var(), 1, 300, 300, 1, 300, 2, 2 },
        { "a sub-command only the client sends", Table(0x17).U8(1).Var(), 1, 300, 300, 1, 300, 2, 2 },
        { "a number past 135 changes nothing", tiles({ { 136, 1, 100, 100, 0, 1 } }), 1, 300, 300, 1, 300, 2, 2 },
        { "a tile off the board", tiles({ { 1, 1, 651, 300, 0, 1 } }), 1, 300, 300, 1, 300, 2, 2 },
        { "a place wrapped past the board", tiles({ { 1, 1, 0xFFF0, 300, 0, 1 } }), 1, 300, 300, 1, 300, 2, 2 },
        { "a direction turns with its low bits", tiles({ { 1, 1, 100, 100, 0, 6 } }), 0, 100, 100, 2, 300, 2, 2 },
        { "a tile named twice takes its later place", tiles({ { 1, 1, 100, 100, 0, 1 }, { 1, 1, 200, 200, 0, 3 } }), 0,
            200, 200, 3, 300, 2, 2 },
        { "the sound records of a list are applied", tiles({ { 1, 1, 100, 100, 0, 1 }, { 2, 1, 651, 0, 0, 1 } }), 1,
            100, 100, 1, 300, 2, 2 },
        { "records missing past the end", tiles({ { 1, 1, 100, 100, 0, 1 } }, 3), 1, 100, 100, 1, 300, 2, 2 },
        { "a tile cut short reads 0", Table(kMahjongTileRecord).U8(1).U8(1).U16(120).Var(), 0, 120, 0, 0, 300, 2, 2 },
        { "a seat turns with its low bits", seats({ { kPlayer, 1, 1 }, { kOther, 2, 6 } }), 0, 300, 300, 1, 300, 2, 2 },
        { "a seat record cut short is not taken", cutSeat, 1, 300, 300, 1, 300, 2, 2 },
        { "a list keeps its whole records", seats({ { kPlayer, 1, 1 } }, 3), 1, 300, 300, 1, 300, 2, 1 },
        { "a dealer direction turns with its low bits", state(10, 10, 5, 10, 10), 0, 300, 300, 1, 10, 6, 2 },
        { "the table state cut short reads 0", cutState, 0, 300, 300, 1, 10, 6, 2 },
        { "the dealer off the board", state(640, 10, 1, 10, 10), 1, 300, 300, 1, 300, 2, 2 },
        { "the wall break off the board", state(10, 10, 1, 646, 10), 1, 300, 300, 1, 300, 2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSeated();
        Tiles({ { 1, 3, 300, 300, 0, 1 } });
        State(1, 2, 3, 1, 300, 300, 1, 100, 100);
        errors = 0;
        Deliver(c.message);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(Tile(1)->x, c.tileX);
        EXPECT_EQ(Tile(1)->y, c.tileY);
        EXPECT_EQ(Tile(1)->direction, c.tileDirection);
        EXPECT_EQ(Game()->dealer.x, c.dealerX);
        EXPECT_EQ(Game()->die1, c.dieOne);
        EXPECT_EQ(Game()->players.size(), c.players);
        for (const auto& player : Game()->players)
            EXPECT_LE(player->seat, 3);
    }
    // Another table's message, or one with no board, is not this board's business: no error.
    errors = 0;
    Deliver(Table(9, 0x40009999).Var());
    Deliver(tiles({ { 1, 1, 100, 100, 0, 1 } }));
    EXPECT_EQ(Tile(1)->x, 100);
    CloseMahjongBoardQuietly();
    Deliver(tiles({ { 1, 1, 100, 100, 0, 1 } }));
    EXPECT_EQ(errors, 0);
}

} // namespace
