/*
 * Runs a mahjong table as its server: it holds the seats, 136 tiles, dice, dealer marker and wall
 * marker, and checks what the player's client asks for. The constructor seats both players and
 * deals; Start() opens the table and sends its full state. From then on OnClientMessage() changes
 * that state by sub-command and answers with the message for the part concerned, often also after
 * a refusal, so that the client falls back to the server's state. A legal move of a tile to
 * another place makes the wanderer discard in turn.
 */
#include "testkit/fakeshard/demo_mahjong.h"

#include <algorithm>
#include <cstdio>

#include "testkit/fakeshard/demo_effects.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    constexpr uint8_t kId = 0xDA;
    constexpr int kBoard = 670;
    constexpr uint8_t kFaceUp = 0x10;
    constexpr size_t kHeader = 9; // id, length, serial, sub-command

    // The seats' hand strips, corners inclusive, as the table cuts its square.
    struct Box {
        int x1, y1, x2, y2;
    };
    // Indexed by seat: left, bottom, right, top. The corners belong to the strip, so the left one
    // is 35 wide (0 to 34).
    constexpr Box kStrips[4]
        = { { 0, 150, 34, 519 }, { 150, 635, 519, 669 }, { 635, 150, 669, 519 }, { 150, 0, 519, 34 } };

    struct Size {
        int w, h;
    };
    // A tile facing left or right (0 or 2) lies on its side, 30 by 20; facing the bottom or the
    // top it is 20 by 30.
    Size TileSize(int direction) { return direction == 0 || direction == 2 ? Size { 30, 20 } : Size { 20, 30 }; }

    bool Overlaps(int x, int y, Size s, const Box& b)
    {
        // The last pixel covered is x + w - 1, so tiles or strips that only touch do not overlap:
        // a tile 20 wide at x 200 ends at 219 and leaves 220 free.
        return x <= b.x2 && b.x1 <= x + s.w - 1 && y <= b.y2 && b.y1 <= y + s.h - 1;
    }

    bool Overlaps(const DemoMahjong::Tile& a, const DemoMahjong::Tile& b)
    {
        const Size sa = TileSize(a.direction), sb = TileSize(b.direction);
        return a.x <= b.x + sb.w - 1 && b.x <= a.x + sa.w - 1 && a.y <= b.y + sb.h - 1 && b.y <= a.y + sa.h - 1;
    }

    // No bounds check here: the callers compare the message's size with the fields they read
    // first.
    uint16_t Big16(const std::vector<uint8_t>& m, size_t at) { return uint16_t((m[at] << 8) | m[at + 1]); }
    uint32_t Big32(const std::vector<uint8_t>& m, size_t at)
    {
        return (uint32_t(Big16(m, at)) << 16) | Big16(m, at + 2);
    }

    // The level a tile would have at a place: one above the highest other tile under it.
    int LevelAt(const std::array<DemoMahjong::Tile, 136>& tiles, int number, const DemoMahjong::Tile& at)
    {
        int level = 0;
        // The tile itself is skipped, or it would count as lying under itself. Even a partial
        // overlap lifts the tile: over a wall stack with levels 0 and 1 the result is 2, over bare
        // table 0.
        for (size_t n = 0; n < tiles.size(); ++n)
            if (static_cast<int>(n) != number && Overlaps(at, tiles[n]))
                level = std::max(level, tiles[n].level + 1);
        return level;
    }

    // The dealer marker before a seat, in that seat's side area, facing it.
    struct MarkerPlace {
        int x, y;
        uint8_t direction;
    };
    constexpr MarkerPlace kDealerPlaces[4] = { { 100, 480, 0 }, { 470, 605, 1 }, { 550, 480, 2 }, { 170, 45, 3 } };

} // namespace

DemoMahjong::DemoMahjong()
{
    seats_.push_back({ kDemoPlayerSerial, 1, kPlayerSeat, kStartingScore, 0, "Aldric" });
    seats_.push_back({ kDemoWandererSerial, 2, kWandererSeat, kStartingScore, 0, "Wanderer" });
    Deal();
}

int DemoMahjong::Random(int below)
{
    // A linear congruential step. The 16 low bits are dropped because they repeat after a short
    // cycle in such a generator. The same starting value gives the same deals and dice; below must
    // be greater than 0.
    random_ = random_ * 1103515245u + 12345u;
    return static_cast<int>((random_ >> 16) % static_cast<uint32_t>(below));
}

void DemoMahjong::Deal()
{
    // Four of each of the 34 faces, shuffled.
    std::vector<uint8_t> faces;
    for (int face = 1; face <= 34; ++face)
        for (int i = 0; i < 4; ++i)
            faces.push_back(static_cast<uint8_t>(face));
    // Walks down from the last face and swaps each with one at or before it, Random(i + 1) giving
    // 0 to i, so every face has a place to go and none is lost. The 34 * 4 = 136 faces match the
    // number of tiles.
    for (size_t i = faces.size() - 1; i > 0; --i)
        std::swap(faces[i], faces[static_cast<size_t>(Random(static_cast<int>(i + 1)))]);
    for (size_t n = 0; n < tiles_.size(); ++n)
        tiles_[n] = Tile { faces[n], 0, 0, 0, 0, 0 };
    // The hands hold tile numbers, not tiles, and discards_ counts how far the wanderer has got
    // through his, so these must be reset together. Scores, seats and options are left as they
    // are.
    playerHand_.clear();
    wandererHand_.clear();
    discards_ = 0;
    // The hands lie in their strips facing their seats: the wanderer's (left) face down, the
    // player's (right) face up.
    int n = 0;
    // n runs on through both hands and the wall, so each tile number is used once: the wanderer
    // has the lowest numbers, then the player, and the rest form the wall.
    for (int i = 0; i < kHandSize; ++i, ++n) {
        tiles_[static_cast<size_t>(n)] = Tile { faces[static_cast<size_t>(n)], 0, 200 + 20 * i, 0, 0, 0 };
        wandererHand_.push_back(n);
    }
    for (int i = 0; i < kHandSize; ++i, ++n) {
        tiles_[static_cast<size_t>(n)] = Tile { faces[static_cast<size_t>(n)], 635, 200 + 20 * i, 0, 2, kFaceUp };
        playerHand_.push_back(n);
    }
    // The wall: stacks of two in each seat's side area, in front of its hand, bottom, right, top,
    // left; the inner strips stay free for the coins and the names, the middle for the discards.
    for (int stack = 0; n < static_cast<int>(tiles_.size()); ++stack) {
        // Fourteen stacks to a side: stack 30 is side 2, j 2, so it stands at the top at x 195 +
        // 40 = 235, y 75.
        const int side = stack / 14, j = stack % 14;
        Tile base { 0, 0, 0, 0, 1, 0 };
        switch (side) {
        case 0:
            base.x = 195 + 20 * j, base.y = 565, base.direction = 1;
            break;
        case 1:
            base.x = 580, base.y = 185 + 20 * j, base.direction = 2;
            break;
        case 2:
            base.x = 195 + 20 * j, base.y = 75, base.direction = 3;
            break;
        default:
            base.x = 60, base.y = 185 + 20 * j, base.direction = 0;
            break;
        }
        // The lower tile of a stack gets the lower number and level 0, the upper one level 1, so
        // the upper must be taken away first.
        for (int level = 0; level < 2 && n < static_cast<int>(tiles_.size()); ++level, ++n) {
            Tile t = base;
            t.face = faces[static_cast<size_t>(n)];
            t.level = level;
            tiles_[static_cast<size_t>(n)] = t;
        }
    }
    dice_ = { static_cast<uint8_t>(Random(6) + 1), static_cast<uint8_t>(Random(6) + 1) };
    dealerValue_ = 1;
    dealerX_ = kDealerPlaces[kPlayerSeat].x;
    dealerY_ = kDealerPlaces[kPlayerSeat].y;
    dealerDirection_ = kDealerPlaces[kPlayerSeat].direction;
    wallX_ = 330;
    wallY_ = 115;
}

Message DemoMahjong::OpenMessage() const { return Wire(kId, true).U32(kTableSerial).U16(25).Var(); }

Message DemoMahjong::SeatsMessage() const
{
    Wire w(kId, true);
    w.U32(kTableSerial).U16(2).U16(static_cast<uint16_t>(seats_.size()));
    for (const Seat& s : seats_)
        w.U32(s.serial).U8(s.state).U8(s.seat).U32(static_cast<uint32_t>(s.score)).U32(s.flags).Text(s.name, 30).U8(0);
    return w.Var();
}

Message DemoMahjong::TileMessage(int number) const
{
    // The number is the tile's index in tiles_ and goes out as one byte, which is enough for 136
    // tiles. The face is sent for tiles lying face down too; the flags tell which side shows.
    const Tile& t = TileAt(number);
    return Wire(kId, true)
        .U32(kTableSerial)
        .U16(3)
        .U8(static_cast<uint8_t>(number))
        .U8(t.face)
        .U16(static_cast<uint16_t>(t.x))
        .U16(static_cast<uint16_t>(t.y))
        .U8(static_cast<uint8_t>(t.level))
        .U8(t.direction)
        .U8(t.flags)
        .Var();
}

Message DemoMahjong::TilesMessage() const
{
    Wire w(kId, true);
    // The tiles follow the count in the order of their numbers, each with the same fields as in
    // TileMessage().
    w.U32(kTableSerial).U16(4).U16(static_cast<uint16_t>(tiles_.size()));
    for (size_t n = 0; n < tiles_.size(); ++n) {
        const Tile& t = tiles_[n];
        w.U8(static_cast<uint8_t>(n)).U8(t.face).U16(static_cast<uint16_t>(t.x)).U16(static_cast<uint16_t>(t.y));
        w.U8(static_cast<uint8_t>(t.level)).U8(t.direction).U8(t.flags);
    }
    return w.Var();
}

Message DemoMahjong::StateMessage() const
{
    return Wire(kId, true)
        .U32(kTableSerial)
        .U16(5)
        .U32(options_)
        .U8(dice_[0])
        .U8(dice_[1])
        .U8(dealerValue_)
        .U16(static_cast<uint16_t>(dealerX_))
        .U16(static_cast<uint16_t>(dealerY_))
        .U8(dealerDirection_)
        .U16(static_cast<uint16_t>(wallX_))
        .U16(static_cast<uint16_t>(wallY_))
        .Var();
}

std::vector<Message> DemoMahjong::Start()
{
    // Each time the word is said the table starts afresh.
    if (open_)
        Deal();
    open_ = true;
    return { OpenMessage(), SeatsMessage(), TilesMessage(), StateMessage(),
        DemoSystemLine("The wanderer sits down at the mahjong table with you.") };
}

DemoMahjong::Seat* DemoMahjong::SeatOf(uint8_t seat)
{
    // Gives null for an empty seat, which callers use both to refuse a transfer and to find a free
    // seat. The pointer leads into seats_, so a change made through it shows in the next
    // SeatsMessage().
    for (Seat& s : seats_)
        if (s.seat == seat)
            return &s;
    return nullptr;
}

DemoMahjong::Seat* DemoMahjong::SeatBySerial(uint32_t serial)
{
    for (Seat& s : seats_)
        if (s.serial == serial)
            return &s;
    return nullptr;
}

bool DemoMahjong::IsLegalMove(int number, const std::vector<uint8_t>& m, std::string& why) const
{
    // Must come first, since TileAt() is used right after it. The caller has made sure that the
    // message has all 24 bytes, the last read here being m[23].
    if (number >= static_cast<int>(tiles_.size())) {
        why = "no such tile";
        return false;
    }
    const Tile& t = TileAt(number);
    const bool faceUp = (t.flags & kFaceUp) != 0;
    // The message carries the tile's old direction, side, place and level next to the new ones. If
    // one of them differs from the table's, the client worked from an outdated picture and the
    // move is refused.
    if (m[10] != t.direction || m[12] != (faceUp ? 1 : 0) || Big16(m, 14) != t.x || Big16(m, 16) != t.y
        || m[18] != t.level) {
        why = "the tile is not where the client thinks";
        return false;
    }
    // A tile can be taken only from the top: one with a higher level that overlaps it, even
    // partly, holds it down.
    for (size_t n = 0; n < tiles_.size(); ++n)
        if (static_cast<int>(n) != number && tiles_[n].level > t.level && Overlaps(t, tiles_[n])) {
            why = "another tile lies on it";
            return false;
        }
    const Tile to { t.face, Big16(m, 19), Big16(m, 21), m[23], m[11], t.flags };
    const Size size = TileSize(to.direction);
    // Places go in steps of 5 and the whole tile must lie on the board. One 30 wide may start at x
    // 640 (640 + 30 = 670), but not at 645.
    if (to.direction > 3 || to.x % 5 != 0 || to.y % 5 != 0 || to.x + size.w > kBoard || to.y + size.h > kBoard) {
        why = "off the grid or the board";
        return false;
    }
    // The player may put tiles in his own strip, but not in another, whether or not somebody sits
    // there.
    for (uint8_t seat = 0; seat < 4; ++seat)
        if (seat != kPlayerSeat && Overlaps(to.x, to.y, size, kStrips[seat])) {
            why = "in another seat's strip";
            return false;
        }
    // The level the client names must be the one the tiles at the new place give, so a tile can
    // neither float nor sink into another.
    if (to.level != LevelAt(tiles_, number, to)) {
        why = "not at the level where it lands";
        return false;
    }
    return true;
}

std::vector<Message> DemoMahjong::WandererDiscards(std::vector<std::string>& notes)
{
    // He gives away his hand in the order it was dealt and draws nothing, so once it is used up he
    // no longer answers until the next deal.
    if (discards_ >= wandererHand_.size())
        return {};
    const int number = wandererHand_[discards_];
    const int k = static_cast<int>(discards_++);
    Tile& t = tiles_[static_cast<size_t>(number)];
    // His discards lie face up in rows in the middle, in front of his seat.
    t.x = 200 + 25 * (k % 6);
    t.y = 200 + 35 * (k / 6);
    t.direction = 1;
    t.flags = kFaceUp;
    t.level = 0;
    // Worked out after the new place and direction are set, since these decide what lies under the
    // tile: if the player has put one there, the discard lands on top of it.
    t.level = LevelAt(tiles_, number, t);
    notes.push_back("mahjong: the wanderer discards tile " + std::to_string(number));
    return { TileMessage(number) };
}

std::vector<Message> DemoMahjong::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    // Nothing is answered while the table is closed or for another table's serial. The size test
    // covers the header only; each command with arguments checks its own length.
    if (!open_ || m.size() < kHeader || m[0] != kId || Big32(m, 3) != kTableSerial)
        return {};
    const uint16_t command = Big16(m, 7);
    const auto note = [&](const std::string& text) { notes.push_back("mahjong: " + text); };
    switch (command) {
    case 0x06:
        open_ = false;
        note("the player left the table");
        return {};
    case 0x0A: {
        if (m.size() < kHeader + 5)
            return {};
        Seat* giver = SeatBySerial(kDemoPlayerSerial);
        Seat* taker = SeatOf(m[9]);
        // Read as signed, so 0xFFFFFFFF becomes -1 and is refused like 0. The amount may not
        // exceed the giver's score, which therefore never drops below 0 through a transfer. The
        // scores go back in either case.
        const int32_t amount = static_cast<int32_t>(Big32(m, 10));
        if (giver && taker && taker != giver && amount > 0 && amount <= giver->score) {
            giver->score -= amount;
            taker->score += amount;
            note(std::to_string(amount) + " points to " + taker->name);
        } else {
            note("a score transfer refused");
        }
        return { SeatsMessage() };
    }
    case 0x0B: {
        dice_ = { static_cast<uint8_t>(Random(6) + 1), static_cast<uint8_t>(Random(6) + 1) };
        note("dice rolled " + std::to_string(dice_[0]) + " and " + std::to_string(dice_[1]));
        return { StateMessage(),
            DemoSystemLine("Aldric rolls " + std::to_string(dice_[0]) + " and " + std::to_string(dice_[1]) + ".") };
    }
    case 0x0C:
        Deal();
        note("dealt again");
        return { TilesMessage(), StateMessage() };
    case 0x0D:
        for (Seat& s : seats_)
            s.score = kStartingScore;
        note("scores reset");
        return { SeatsMessage() };
    case 0x0F:
    case 0x10: {
        if (m.size() < kHeader + 1 || m[9] > 3)
            return {};
        const uint8_t seat = m[9];
        if (command == 0x0F) {
            // The wanderer moves only to a free seat, so two never share one. The player's own
            // seat counts as taken, and the unchanged seats are sent if nothing happens.
            if (Seat* wanderer = SeatBySerial(kDemoWandererSerial); wanderer && !SeatOf(seat)) {
                wanderer->seat = seat;
                note("the wanderer moves to seat " + std::to_string(seat));
            }
            return { SeatsMessage() };
        }
        // Goes round 0 to 3: after 3 comes 0. The marker then moves to the place set out for the
        // chosen seat.
        dealerValue_ = static_cast<uint8_t>((dealerValue_ + 1) & 3);
        dealerX_ = kDealerPlaces[seat].x;
        dealerY_ = kDealerPlaces[seat].y;
        dealerDirection_ = kDealerPlaces[seat].direction;
        note("the deal passes to seat " + std::to_string(seat));
        return { StateMessage() };
    }
    case 0x11:
        // Only the low byte of the options is kept. A message too short for them changes nothing,
        // but still gets the current state in reply.
        if (m.size() >= kHeader + 4)
            options_ = Big32(m, 9) & 0xFF;
        note("options " + std::to_string(options_));
        return { StateMessage() };
    case 0x15:
        if (m.size() >= kHeader + 4) {
            wallX_ = Big16(m, 9);
            wallY_ = Big16(m, 11);
        }
        note("the wall breaks at (" + std::to_string(wallX_) + ", " + std::to_string(wallY_) + ")");
        return { StateMessage() };
    case 0x16:
        if (Seat* player = SeatBySerial(kDemoPlayerSerial); player && m.size() >= kHeader + 4) {
            // All the flags are kept and sent back with the seats; bit 0 is the one reported as
            // ready.
            player->flags = Big32(m, 9);
            note(std::string("ready: ") + ((player->flags & 1) ? "yes" : "no"));
        }
        return { SeatsMessage() };
    case 0x17: {
        if (m.size() < kHeader + 15)
            return {};
        const int number = m[9];
        std::string why;
        if (!IsLegalMove(number, m, why)) {
            note("tile " + std::to_string(number) + " refused: " + why);
            // The refused tile is sent as the table has it, so that the client puts it back. For a
            // number of 136 or more there is no tile to send.
            return number < static_cast<int>(tiles_.size()) ? std::vector<Message> { TileMessage(number) }
                                                            : std::vector<Message> {};
        }
        Tile& t = tiles_[static_cast<size_t>(number)];
        t.direction = m[11];
        t.flags = m[13] ? kFaceUp : 0;
        t.x = Big16(m, 19);
        t.y = Big16(m, 21);
        t.level = m[23];
        note("tile " + std::to_string(number) + " to (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") level "
            + std::to_string(t.level));
        // The tile already holds its new place, so the old one is taken from the message;
        // IsLegalMove() found it equal to the tile's place before the move. Turning a tile or
        // flipping it over where it lies thus brings no discard.
        std::vector<Message> out { TileMessage(number) };
        // Only a move to somewhere else is a turn the wanderer answers.
        if (Big16(m, 14) != t.x || Big16(m, 16) != t.y)
            for (Message& discard : WandererDiscards(notes))
                out.push_back(std::move(discard));
        return out;
    }
    case 0x18:
        // Six bytes: direction, value, then x and y of two bytes each. Unlike passing the deal,
        // this puts the marker wherever the client says.
        if (m.size() >= kHeader + 6 && m[9] <= 3) {
            dealerDirection_ = m[9];
            dealerValue_ = m[10];
            dealerX_ = Big16(m, 11);
            dealerY_ = Big16(m, 13);
            note("the dealer marker moves");
        }
        return { StateMessage() };
    default:
        return {};
    }
}

} // namespace fakeshard
