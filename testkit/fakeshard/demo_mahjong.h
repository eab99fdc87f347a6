#pragma once
// "demo mahjong": the demo shard as a simple mahjong table server. The word opens the board of the
// table in the demo house (0xDA sub-command 25), seats the player (at the right, seat 2, so the
// client turns the board) and the wanderer (at the left, seat 0), deals the 136 tiles (each hand of
// 13 in its strip, the player's face up, the rest as a wall of stacks of two before each seat)
// and sends the table state.
//
// Then it follows the client's table messages: a tile move that is legal (the tile as the shard
// has it, on the 5-unit grid, on the board, out of the other seats' strips, nothing on it, at the
// level where it lands) is taken and relayed, and the wanderer answers with a discard from his
// hand; an illegal one is answered with the tile as it was. It rolls the dice, moves the markers,
// hands points between seats, keeps the options and the player's check box, deals again and resets
// the scores (the panel's two buttons), moves the wanderer or passes the deal to a seat (the
// panel's two seat buttons). Everything is kept in the shard's own frame.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"

namespace fakeshard {

class DemoMahjong : public DemoFeature {
public:
    static constexpr uint32_t kTableSerial = kDemoMahjongTableSerial;
    static constexpr uint8_t kPlayerSeat = 2;
    static constexpr uint8_t kWandererSeat = 0;
    static constexpr int32_t kStartingScore = 2000;
    static constexpr int kHandSize = 13;

    struct Tile {
        uint8_t face = 0;
        int x = 0;
        int y = 0;
        int level = 0;
        uint8_t direction = 0;
        uint8_t flags = 0;
    };
    struct Seat {
        uint32_t serial = 0;
        uint8_t state = 0;
        uint8_t seat = 0;
        int32_t score = 0;
        uint32_t flags = 0;
        std::string name;
    };

    DemoMahjong();
    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

    const Tile& TileAt(int number) const { return tiles_[static_cast<size_t>(number)]; }
    const std::vector<Seat>& Seats() const { return seats_; }
    uint8_t Die(int index) const { return dice_[static_cast<size_t>(index & 1)]; }
    // The tile numbers of a seat's hand as dealt (the wanderer's first discard is the first of his).
    const std::vector<int>& Hand(uint8_t seat) const { return seat == kPlayerSeat ? playerHand_ : wandererHand_; }

    // The messages of the table as the shard sends them.
    Message OpenMessage() const;
    Message SeatsMessage() const;
    Message TileMessage(int number) const;
    Message TilesMessage() const;
    Message StateMessage() const;

private:
    void Deal();
    int Random(int below);
    bool IsLegalMove(int number, const std::vector<uint8_t>& m, std::string& why) const;
    std::vector<Message> WandererDiscards(std::vector<std::string>& notes);
    Seat* SeatOf(uint8_t seat);
    Seat* SeatBySerial(uint32_t serial);

    std::array<Tile, 136> tiles_ {};
    std::vector<Seat> seats_;
    std::vector<int> playerHand_;
    std::vector<int> wandererHand_;
    size_t discards_ = 0;
    uint32_t options_ = 1;
    std::array<uint8_t, 2> dice_ { 1, 1 };
    uint8_t dealerValue_ = 1;
    int dealerX_ = 0;
    int dealerY_ = 0;
    uint8_t dealerDirection_ = 2;
    int wallX_ = 0;
    int wallY_ = 0;
    uint32_t random_ = 0x2545F491;
    bool open_ = false;
};

} // namespace fakeshard
