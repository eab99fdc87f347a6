// The test shard's mahjong table: "demo mahjong" opens, seats and deals; a legal tile move is taken
// and relayed and answered with the wanderer's discard, an illegal one is answered with the tile as
// it was; the dice, points and options go to the table.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/fakeshard/demo_mahjong.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/wire.h"

namespace {

using fakeshard::DemoMahjong;
using fakeshard::Message;
using fakeshard::Wire;

uint16_t Big16(const Message& m, size_t at) { return uint16_t(m[at] << 8 | m[at + 1]); }

// 0x17 as the client sends it: the tile as the shard dealt it, and where it goes.
Message Move(const DemoMahjong& table, int number, int x, int y, int level, int direction)
{
    const DemoMahjong::Tile& t = table.TileAt(number);
    const bool faceUp = (t.flags & 0x10) != 0;
    return Wire(0xDA, true)
        .U32(DemoMahjong::kTableSerial)
        .U16(0x17)
        .U8(uint8_t(number))
        .U8(t.direction)
        .U8(uint8_t(direction))
        .U8(faceUp)
        .U8(faceUp)
        .U16(uint16_t(t.x))
        .U16(uint16_t(t.y))
        .U8(uint8_t(t.level))
        .U16(uint16_t(x))
        .U16(uint16_t(y))
        .U8(uint8_t(level))
        .Var();
}

Message Bare(uint16_t command) { return Wire(0xDA, true).U32(DemoMahjong::kTableSerial).U16(command).Var(); }

TEST(DemoMahjong, TheWordOpensSeatsDealsAndSendsTheTableState)
{
    DemoMahjong table;
    const std::vector<Message> start = table.Start();
    ASSERT_EQ(start.size(), 5u);
    std::vector<uint16_t> commands;
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(start[i][0], 0xDA);
        commands.push_back(Big16(start[i], 7));
    }
    EXPECT_EQ(commands, (std::vector<uint16_t> { 25, 2, 4, 5 }));
    EXPECT_EQ(Big16(start[2], 9), 136);
    // Four of each face.
    std::vector<int> faces(35);
    for (int n = 0; n < 136; ++n)
        ++faces[table.TileAt(n).face];
    for (int face = 1; face <= 34; ++face)
        EXPECT_EQ(faces[face], 4) << face;
    EXPECT_EQ(table.Hand(DemoMahjong::kPlayerSeat).size(), 13u);
    EXPECT_TRUE(table.TileAt(table.Hand(DemoMahjong::kPlayerSeat)[0]).flags & 0x10);
    EXPECT_FALSE(table.TileAt(table.Hand(DemoMahjong::kWandererSeat)[0]).flags & 0x10);
}

TEST(DemoMahjong, ALegalMoveIsTakenAndAnsweredAnIllegalOneIsSentBackAsItWas)
{
    DemoMahjong table;
    table.Start();
    std::vector<std::string> notes;
    const int own = table.Hand(DemoMahjong::kPlayerSeat)[0];
    std::vector<Message> out = table.OnClientMessage(Move(table, own, 400, 350, 0, 2), notes);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0][9], own);
    EXPECT_EQ(Big16(out[0], 11), 400);
    EXPECT_EQ(table.TileAt(own).x, 400);
    // The wanderer's discard: his first tile, face up in the middle.
    const int discard = table.Hand(DemoMahjong::kWandererSeat)[0];
    EXPECT_EQ(out[1][9], discard);
    EXPECT_TRUE(table.TileAt(discard).flags & 0x10);

    struct Refused {
        int number, x, y, level, direction;
    };
    const int covered = 26; // the lower tile of the wall's first stack
    const Refused refused[] = { { own, 402, 350, 0, 2 }, { own, 300, 10, 0, 1 }, { own, 650, 350, 0, 2 },
        { own, 300, 300, 1, 1 }, { covered, 300, 300, 0, 1 } };
    for (const Refused& r : refused) {
        const DemoMahjong::Tile before = table.TileAt(r.number);
        out = table.OnClientMessage(Move(table, r.number, r.x, r.y, r.level, r.direction), notes);
        ASSERT_EQ(out.size(), 1u) << r.x << "," << r.y;
        EXPECT_EQ(Big16(out[0], 11), before.x);
        EXPECT_EQ(table.TileAt(r.number).x, before.x);
    }
    // A move from a place the shard does not know is refused too.
    Message stale = Move(table, own, 300, 300, 0, 1);
    stale[15] ^= 1;
    EXPECT_EQ(table.OnClientMessage(stale, notes).size(), 1u);
    EXPECT_EQ(table.TileAt(own).x, 400);
}

TEST(DemoMahjong, TheDicePointsAndOptionsGoToTheTable)
{
    DemoMahjong table;
    table.Start();
    std::vector<std::string> notes;
    std::vector<Message> out = table.OnClientMessage(Bare(0x0B), notes);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Big16(out[0], 7), 5);
    EXPECT_EQ(out[0][13], table.Die(0));
    EXPECT_GE(table.Die(0), 1);
    EXPECT_LE(table.Die(0), 6);
    // 300 points to the wanderer's seat; more than the player has are refused.
    out = table.OnClientMessage(
        Wire(0xDA, true).U32(DemoMahjong::kTableSerial).U16(0x0A).U8(DemoMahjong::kWandererSeat).U32(300).Var(), notes);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(table.Seats()[0].score, DemoMahjong::kStartingScore - 300);
    EXPECT_EQ(table.Seats()[1].score, DemoMahjong::kStartingScore + 300);
    table.OnClientMessage(
        Wire(0xDA, true).U32(DemoMahjong::kTableSerial).U16(0x0A).U8(DemoMahjong::kWandererSeat).U32(99999).Var(),
        notes);
    EXPECT_EQ(table.Seats()[0].score, DemoMahjong::kStartingScore - 300);
    out = table.OnClientMessage(Wire(0xDA, true).U32(DemoMahjong::kTableSerial).U16(0x11).U32(0x102).Var(), notes);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][12], 2); // the options' low byte
    // Once the player left, the table answers nothing.
    table.OnClientMessage(Bare(0x06), notes);
    EXPECT_TRUE(table.OnClientMessage(Bare(0x0B), notes).empty());
}

TEST(DemoMahjong, TheWordIsInTheTable)
{
    EXPECT_NE(fakeshard::DemoWordsUsage().find("demo mahjong"), std::string::npos);
}

} // namespace
