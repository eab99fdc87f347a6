/*
 * Holds the state of one mahjong table and builds the 0xDA messages that ask the server to change
 * it. Server data enters through the Set and Update methods, which store places as given, so they
 * must already be in the board frame. The player's actions go the other way: a rule check where
 * one applies, then a Send method that turns copies of the values to the server frame and sends
 * them. The tile and marker senders also write the new state into the record at once, refresh the
 * gump and restack. All turning depends on orientation, so a new seat must go through
 * SetOrientation.
 */
#include "gumps/social/mahjong_game.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "app/report.h"
#include "gump/gump.h"
#include "gumps/social/dice_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_pieces.h"
#include "gumps/social/mahjong_text_gump.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kMahjongMessageId = 0xDA;
constexpr int kFirstCentre = 323;
constexpr int kFacesPerSuit = 34;

using Buffer = std::array<uint8_t, 64>;

// Gives 0 while there is no player object; 0 is also the serial of an empty seat record, so
// callers have to test the seat's state as well.
uint32_t LocalPlayerSerial()
{
    const CPlayerMobile* player = GetPlayer();
    return player ? player->GetSerial() : 0;
}

// The quarter turns from the server frame to the board frame for an orientation; -1 leaves
// everything as it is.
int TurnsFor(int orientation)
{
    // Each case carries the local seat to board seat 1 by (seat + turns) & 3: 0 + 1, 1 + 0, 2 + 3
    // = 5 and 3 + 2 = 5 all give 1.
    switch (orientation) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return -1;
    }
}

// Shared by the two marker records, whose gumps point back through a member called marker. Both
// links are cut before the delete, so nothing that runs during it can follow a pointer to the
// dying record.
template <typename Record> void DestroyGumpOf(Record& record)
{
    if (auto* gump = std::exchange(record.gump, nullptr)) {
        gump->marker = nullptr;
        if (IsValidGump(gump))
            delete gump;
    }
}

} // namespace

// ---- Records ----

std::string CMahjongPlayer::Name() const
{
    // Bounds the scan to the first 29 bytes, so a name that fills the field without a NUL still
    // ends there.
    const size_t used = kMahjongNameBytes - 1;
    return std::string(name, strnlen(name, used));
}

CMahjongTile::CMahjongTile(int n)
    : number(static_cast<uint8_t>(n))
{
}

CMahjongTile::~CMahjongTile()
{
    // The same steps as DestroyGumpOf, written out because a tile's gump points back through tile,
    // not marker.
    if (CMahjongTileGump* shown = std::exchange(gump, nullptr)) {
        shown->tile = nullptr;
        if (IsValidGump(shown))
            delete shown;
    }
}

CMahjongDealerIndicator::~CMahjongDealerIndicator() { DestroyGumpOf(*this); }
CMahjongWallBreakIndicator::~CMahjongWallBreakIndicator() { DestroyGumpOf(*this); }

// ---- The game ----

CMahjongGame::CMahjongGame(uint32_t tableSerial)
    : serial(tableSerial)
{
    // Only the tiles need building; the other members start from the defaults in their
    // declarations.
    CreateTiles();
}

CMahjongGame::~CMahjongGame()
{
    // A token in flight belongs to this table; it has nothing to give once the table is gone.
    if (CMahjongScoreDragGump* token = std::exchange(scoreToken, nullptr); token && IsValidGump(token)) {
        // The token sets and clears scoreToken itself, so it is detached first and cannot reach
        // back into a game that is being destroyed. The tiles and markers follow after this body,
        // when their own destructors take down their gumps.
        token->game = nullptr;
        delete token;
    }
}

// Can be called again on a filled table: clearing the list destroys the old records and, through
// their destructors, the gumps that show them. Pointers got earlier from FindTile are then dead.
void CMahjongGame::CreateTiles()
{
    // One direction for each run of 34 tile numbers, so the index n / 34 stays within 0 to 3 for
    // the numbers 0 to 135.
    static constexpr uint8_t kDirections[4] = { 3, 1, 0, 2 };
    tiles.clear();
    tiles.reserve(kMahjongTileCount);
    for (int n = 0; n < kMahjongTileCount; ++n) {
        auto tile = std::make_unique<CMahjongTile>(n);
        tile->x = tile->y = kFirstCentre;
        // The first 17 numbers of each run lie on level 0 and the next 17 on level 1. Tile 50 is
        // 50 % 34 = 16, so level 0, and 50 / 34 = 1, so direction 1; tile 51 has the same
        // direction but level 1.
        tile->level = static_cast<int16_t>((n % kFacesPerSuit) / 17);
        tile->direction = kDirections[n / kFacesPerSuit];
        tiles.push_back(std::move(tile));
    }
}

void CMahjongGame::ClearPlayers() { players.clear(); }

// Does not look for a record with the same seat, so a full list is loaded by calling ClearPlayers
// first. A null player is ignored.
void CMahjongGame::AppendPlayer(std::unique_ptr<CMahjongPlayer> player)
{
    if (player)
        players.push_back(std::move(player));
}

void CMahjongGame::AddOrReplacePlayer(std::unique_ptr<CMahjongPlayer> player)
{
    if (!player)
        return;
    for (std::unique_ptr<CMahjongPlayer>& existing : players) {
        // Compares the seat alone, whatever the state or serial, so a record for an emptied seat
        // also pushes out the player who sat there. The old record is destroyed here, and pointers
        // to it from the Find methods die with it.
        if (existing->seat == player->seat) {
            existing = std::move(player);
            return;
        }
    }
    players.push_back(std::move(player));
}

// Records that are not seated are passed over, so a seat held only by an empty record counts as
// free and gives null.
CMahjongPlayer* CMahjongGame::FindPlayerAtSeat(int boardSeat) const
{
    for (const std::unique_ptr<CMahjongPlayer>& p : players)
        if (p->IsSeated() && p->seat == boardSeat)
            return p.get();
    return nullptr;
}

CMahjongPlayer* CMahjongGame::FindLocalPlayer() const
{
    const uint32_t own = LocalPlayerSerial();
    for (const std::unique_ptr<CMahjongPlayer>& p : players)
        if (p->IsSeated() && p->serial == own)
            return p.get();
    return nullptr;
}

// Unlike FindLocalPlayer this does not ask for a seated state, so the record found may have any
// state.
CMahjongPlayer* CMahjongGame::FindPlayerBySerial(uint32_t wanted) const
{
    for (const std::unique_ptr<CMahjongPlayer>& p : players)
        if (p->serial == wanted)
            return p.get();
    return nullptr;
}

bool CMahjongGame::MayLocalPlayerWorkTable() const
{
    const CMahjongPlayer* local = FindLocalPlayer();
    return local && local->state == 1;
}

CMahjongTile* CMahjongGame::FindTile(int number) const
{
    for (const std::unique_ptr<CMahjongTile>& tile : tiles)
        if (tile->number == number)
            return tile.get();
    return nullptr;
}

// Expects x, y and direction in the board frame and narrows each value to the width of its field.
// The pieces are not restacked here, so after a change of level the caller needs RestackGumps to
// bring the drawing order into line.
void CMahjongGame::UpdateTile(int number, int face, int x, int y, int level, int direction, int flags)
{
    CMahjongTile* tile = FindTile(number);
    if (!tile)
        return;
    tile->face = static_cast<uint8_t>(face);
    tile->x = static_cast<int16_t>(x);
    tile->y = static_cast<int16_t>(y);
    tile->level = static_cast<int16_t>(level);
    tile->direction = static_cast<uint8_t>(direction);
    tile->flags = static_cast<uint8_t>(flags);
    if (tile->gump)
        tile->gump->Update();
}

void CMahjongGame::SetOptions(uint32_t value) { options = value & 0xFF; }

void CMahjongGame::SetDice(int first, int second)
{
    die1 = static_cast<uint8_t>(first);
    die2 = static_cast<uint8_t>(second);
}

void CMahjongGame::SetDealerValue(int value)
{
    dealer.value = static_cast<uint8_t>(value);
    if (dealer.gump)
        dealer.gump->Update();
}

void CMahjongGame::SetDealerPosition(int x, int y)
{
    dealer.x = static_cast<int16_t>(x);
    dealer.y = static_cast<int16_t>(y);
    // A marker lies on the table itself, so a new position also resets its level.
    dealer.level = 0;
    if (dealer.gump)
        dealer.gump->Update();
}

void CMahjongGame::SetDealerDirection(int direction)
{
    dealer.direction = static_cast<uint8_t>(direction);
    if (dealer.gump)
        dealer.gump->Update();
}

void CMahjongGame::SetWallBreakPosition(int x, int y)
{
    wallBreak.x = static_cast<int16_t>(x);
    wallBreak.y = static_cast<int16_t>(y);
    wallBreak.level = 0;
    if (wallBreak.gump)
        wallBreak.gump->Update();
}

// ---- Frames ----

void CMahjongGame::ToBoardFrame(int* x, int* y, int& direction, int width, int height) const
{
    const int turns = TurnsFor(orientation);
    if (turns < 0)
        return;
    if (x && y) {
        // The size as the object lies in the server frame.
        const MahjongSize size = GetMahjongFootprint(direction, width, height);
        const int sx = *x, sy = *y;
        switch (orientation) {
        case 0:
            *x = sy;
            *y = kMahjongBoardSize - sx - size.width;
            break;
        case 2:
            *x = kMahjongBoardSize - sy - size.height;
            *y = sx;
            break;
        case 3:
            *x = kMahjongBoardSize - sx - size.width;
            *y = kMahjongBoardSize - sy - size.height;
            break;
        default:
            break;
        }
    }
    // Done without x and y too, which is how a bare seat number is turned; the mask wraps 3 + 1
    // round to 0.
    direction = (direction + turns) & 3;
}

// The exact inverse of ToBoardFrame for the same orientation; a change to one must be matched in
// the other, or pieces drift with every message.
void CMahjongGame::ToServerFrame(int* x, int* y, int& direction, int width, int height) const
{
    const int turns = TurnsFor(orientation);
    if (turns < 0)
        return;
    if (x && y) {
        // The size as the object lies in the board frame.
        const MahjongSize size = GetMahjongFootprint(direction, width, height);
        const int bx = *x, by = *y;
        switch (orientation) {
        case 0:
            *x = kMahjongBoardSize - by - size.height;
            *y = bx;
            break;
        case 2:
            *x = by;
            *y = kMahjongBoardSize - bx - size.width;
            break;
        case 3:
            *x = kMahjongBoardSize - bx - size.width;
            *y = kMahjongBoardSize - by - size.height;
            break;
        default:
            break;
        }
    }
    // Adding 4 first keeps the difference from going below zero: direction 0 with one turn gives
    // 3.
    direction = (direction + 4 - turns) & 3;
}

// Turns every tile and both markers in place under the current orientation. The dealer's value and
// the seats in the player records are left as they are.
void CMahjongGame::TurnAll(bool toServer)
{
    const auto turn = [&](int16_t& x, int16_t& y, int& direction, int width, int height) {
        // The frame methods work on int while the records hold int16_t, so the values pass through
        // temporaries and are written back.
        int px = x, py = y;
        if (toServer)
            ToServerFrame(&px, &py, direction, width, height);
        else
            ToBoardFrame(&px, &py, direction, width, height);
        x = static_cast<int16_t>(px);
        y = static_cast<int16_t>(py);
    };
    for (std::unique_ptr<CMahjongTile>& tile : tiles) {
        int direction = tile->direction;
        turn(tile->x, tile->y, direction, kMahjongTileWidth, kMahjongTileHeight);
        tile->direction = static_cast<uint8_t>(direction);
    }
    int direction = dealer.direction;
    turn(dealer.x, dealer.y, direction, kMahjongDealerWidth, kMahjongDealerHeight);
    dealer.direction = static_cast<uint8_t>(direction);
    // The wall break marker has no direction and is square, so a throwaway 0 gives the right size
    // whichever way the table lies.
    int none = 0;
    turn(wallBreak.x, wallBreak.y, none, kMahjongWallBreakSize, kMahjongWallBreakSize);
}

void CMahjongGame::ShowTurnedPieces()
{
    for (std::unique_ptr<CMahjongTile>& tile : tiles)
        if (tile->gump)
            tile->gump->ShowTurnedRecord();
    if (dealer.gump)
        dealer.gump->Update();
    if (wallBreak.gump)
        wallBreak.gump->Update();
    RestackGumps();
}

void CMahjongGame::SetOrientation(int serverSeat)
{
    // The local player's record sent again for a score or a flag turns nothing: the pieces keep
    // their pictures and any glide goes on.
    if (static_cast<uint8_t>(serverSeat) == orientation)
        return;
    // The order matters: the pieces go back to the server frame under the old orientation, and
    // only then does the new one turn them out again. Changing orientation first would undo a turn
    // that was never made and leave every piece in the wrong place.
    TurnAll(true);
    orientation = static_cast<uint8_t>(serverSeat);
    TurnAll(false);
    // A turn of the whole table is no move anybody made: the pieces take their places at once.
    ShowTurnedPieces();
}

// ---- Drawing order ----

std::vector<MahjongTileState> CMahjongGame::TileStates() const
{
    std::vector<MahjongTileState> states;
    states.reserve(tiles.size());
    for (const std::unique_ptr<CMahjongTile>& t : tiles)
        states.push_back({ t->number, t->x, t->y, t->level, t->direction });
    return states;
}

size_t CMahjongGame::TilesInDrawingOrder(std::array<uint8_t, kMahjongTileCount>& order) const
{
    // A tile's key: its level, highest first, then its place in the list.
    std::array<uint32_t, kMahjongTileCount> keys;
    const size_t count = std::min(tiles.size(), keys.size());
    // Packs level and index into one number so that a plain ascending sort does both jobs. A tile
    // on level 1 gets 0x7FFE in the upper part and one on level 0 gets 0x7FFF, so the higher tile
    // comes first; equal levels fall back to the index. The index fits the low 8 bits because
    // there are at most 136 tiles.
    for (size_t i = 0; i < count; ++i)
        keys[i] = uint32_t(0x7FFF - tiles[i]->level) << 8 | uint32_t(i);
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    for (size_t k = 0; k < count; ++k)
        order[k] = static_cast<uint8_t>(keys[k] & 0xFF);
    // Entries of order from this count on are not written and must not be read.
    return count;
}

void CMahjongGame::RestackGumps()
{
    if (!board)
        return;
    // The board's own pieces front first: the wall break marker, the dice, the tiles from the
    // highest level down (in number order within a level), the dealer marker and the journal pane.
    std::array<CGump*, kMahjongTileCount + 4> order;
    size_t count = 0;
    // Skips a piece that is not shown or that currently hangs under another parent, since linking
    // it among the board's children would break the order.
    const auto place = [&](CGump* gump) {
        if (gump && IsValidGump(gump) && gump->parent == board)
            order[count++] = gump;
    };
    place(wallBreak.gump);
    place(board->dice);
    std::array<uint8_t, kMahjongTileCount> stack;
    const size_t tileCount = TilesInDrawingOrder(stack);
    // A tile and its gump name each other until either goes.
    for (size_t k = 0; k < tileCount; ++k)
        if (CGump* gump = tiles[stack[k]]->gump; gump && gump->parent == board)
            order[count++] = gump;
    place(dealer.gump);
    place(board->textPane);
    // Restacking follows the server's messages too: it never takes the keyboard focus away. Only
    // the pieces out of their order move: from the back, each goes in front of the one it should
    // precede; the whole run then leads the board's children, else it is brought there piece by
    // piece.
    for (size_t i = count; i-- > 1;)
        if (order[i - 1]->next != order[i])
            order[i - 1]->PlaceInFrontOf(order[i]);
    if (count > 0 && board->firstChild != order[0])
        for (size_t i = count; i-- > 0;)
            order[i]->BringToFront(1);
    // Comes after the pieces, which would otherwise cover the notice.
    if (board->notice && IsValidGump(board->notice))
        board->notice->BringToFront(1);
}

// ---- Changes ----

namespace {

// A message of the table: the id, the serial and the sub-command, ready for its fields.
bool BeginMahjongMessage(Buffer& buffer, uint32_t serial, uint16_t command)
{
    // Stops at the first part that fails. The senders chain their own fields on with && in the
    // same way, so a message that could not be filled completely is not sent.
    return BeginMessage(buffer, kMahjongMessageId) && AppendUInt32(buffer, serial) && AppendUInt16(buffer, command);
}

void SendBare(uint32_t serial, uint16_t command)
{
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, command))
        SendGameMessage(buffer);
}

} // namespace

void CMahjongGame::MoveTile(int number, int x, int y, int level)
{
    CMahjongTile* tile = FindTile(number);
    if (!tile)
        return;
    const std::vector<MahjongTileState> states = TileStates();
    // The states still contain the tile at its old place, so its number goes along to tell the
    // rule which entry is the one being moved.
    if (!MahjongMayMoveTile(
            states, kMahjongOwnSeat, tile->direction, tile->Place(), tile->direction, { x, y, level }, number)) {
        // Nothing in the record has changed, so refreshing from it takes the gump back to where
        // the tile really lies.
        if (tile->gump)
            tile->gump->Update();
        return;
    }
    SendTileMove(number, tile->direction, tile->FaceUp(), x, y, level);
}

void CMahjongGame::RotateTile(int number)
{
    CMahjongTile* tile = FindTile(number);
    if (!tile)
        return;
    const int direction = tile->direction;
    const int turned = (direction + 1) & 3;
    // The corner moves so that the tile keeps its centre.
    const bool lying = direction == 0 || direction == 2;
    // The sides of a tile differ by 10, so half of that, 5, goes on one axis and comes off the
    // other. A lying tile at (100, 100) wants (105, 95) once it stands upright.
    const MahjongPlace wanted { tile->x + (lying ? 5 : -5), tile->y + (lying ? -5 : 5), tile->level };
    MahjongPlace place;
    // The rule may settle on a place other than the wanted one, and that place is what gets sent;
    // it is used only when the rule succeeds.
    if (!MahjongDropTile(TileStates(), kMahjongOwnSeat, turned, tile->Place(), wanted, number, place)) {
        if (tile->gump)
            tile->gump->Update();
        return;
    }
    SendTileMove(number, turned, tile->FaceUp(), place.x, place.y, place.level);
}

// Place and direction stay the same, so no placement rule is asked; only the face-up state is
// inverted.
void CMahjongGame::FlipTile(int number)
{
    if (const CMahjongTile* tile = FindTile(number))
        SendTileMove(number, tile->direction, !tile->FaceUp(), tile->x, tile->y, tile->level);
}

void CMahjongGame::SendTileMove(int number, int direction, bool faceUp, int x, int y, int level)
{
    CMahjongTile* tile = FindTile(number);
    if (!tile)
        return;
    // The message carries the old state beside the new one, so the old values must be read and
    // turned before the record is overwritten below. Each state is turned with its own direction
    // because a rotation changes the footprint.
    int oldX = tile->x, oldY = tile->y, oldDirection = tile->direction;
    ToServerFrame(&oldX, &oldY, oldDirection, kMahjongTileWidth, kMahjongTileHeight);
    int newX = x, newY = y, newDirection = direction;
    ToServerFrame(&newX, &newY, newDirection, kMahjongTileWidth, kMahjongTileHeight);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongTileMove) && AppendByte(buffer, tile->number)
        && AppendByte(buffer, static_cast<uint8_t>(oldDirection))
        && AppendByte(buffer, static_cast<uint8_t>(newDirection)) && AppendByte(buffer, tile->FaceUp() ? 1 : 0)
        && AppendByte(buffer, faceUp ? 1 : 0) && AppendUInt16(buffer, static_cast<uint16_t>(oldX))
        && AppendUInt16(buffer, static_cast<uint16_t>(oldY)) && AppendByte(buffer, static_cast<uint8_t>(tile->level))
        && AppendUInt16(buffer, static_cast<uint16_t>(newX)) && AppendUInt16(buffer, static_cast<uint16_t>(newY))
        && AppendByte(buffer, static_cast<uint8_t>(level)))
        SendGameMessage(buffer);
    // The record keeps the board frame values, not the turned ones, and does not wait for an
    // answer; a later UpdateTile for this tile overwrites them.
    tile->x = static_cast<int16_t>(x);
    tile->y = static_cast<int16_t>(y);
    tile->level = static_cast<int16_t>(level);
    tile->direction = static_cast<uint8_t>(direction);
    // Replaces the whole flag byte, so of the earlier flags only the face-up bit carries over, in
    // its new state.
    tile->flags = faceUp ? kMahjongFaceUpFlag : 0;
    if (tile->gump) {
        // The player's own move shows where it ends at once.
        tile->gump->PlaceAtRecord();
        tile->gump->Update();
    }
    RestackGumps();
}

void CMahjongGame::MoveDealerIndicator(int x, int y)
{
    // Upright (40 x 20) it keeps x <= 630 and y <= 650; lying, the other way round.
    const MahjongSize size = GetMahjongFootprint(dealer.direction, kMahjongDealerWidth, kMahjongDealerHeight);
    // The lower bound is applied last. For the upright marker x = 700 becomes 630 and x = -5
    // becomes 0.
    x = std::max(std::min(x, kMahjongBoardSize - size.width), 0);
    y = std::max(std::min(y, kMahjongBoardSize - size.height), 0);
    SendDealerIndicator(dealer.direction, dealer.value, x, y);
}

void CMahjongGame::RotateDealerIndicator()
{
    const int direction = dealer.direction;
    const bool upright = direction == 1 || direction == 3;
    // Keeps the centre as RotateTile does, with half the difference between 40 and 20. Upright at
    // (100, 100) the centre is (120, 110); lying 20 x 40 at (110, 90) it is the same.
    const MahjongPlace wanted { dealer.x + (upright ? 10 : -10), dealer.y + (upright ? -10 : 10), 0 };
    const int turned = (direction + 1) & 3;
    // Near an edge the wanted corner can fall off the board, as y = 5 does when it becomes -5, so
    // the place is fitted using the new direction's footprint.
    const MahjongPlace place = MahjongSnapToBoard(turned, kMahjongDealerWidth, kMahjongDealerHeight, 1, 1, wanted);
    SendDealerIndicator(turned, dealer.value, place.x, place.y);
}

void CMahjongGame::AdvanceDealer()
{
    // The value runs 0, 1, 2, 3 and back to 0, while the marker stays where it is.
    SendDealerIndicator(dealer.direction, (dealer.value + 1) & 3, dealer.x, dealer.y);
}

void CMahjongGame::SendDealerIndicator(int direction, int value, int x, int y)
{
    // Copies are turned so that x, y and direction remain in the board frame for the record. The
    // value is sent unturned, since it is already in the server's numbering.
    int sx = x, sy = y, sd = direction;
    ToServerFrame(&sx, &sy, sd, kMahjongDealerWidth, kMahjongDealerHeight);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongDealerMove) && AppendByte(buffer, static_cast<uint8_t>(sd))
        && AppendByte(buffer, static_cast<uint8_t>(value)) && AppendUInt16(buffer, static_cast<uint16_t>(sx))
        && AppendUInt16(buffer, static_cast<uint16_t>(sy)))
        SendGameMessage(buffer);
    dealer.x = static_cast<int16_t>(x);
    dealer.y = static_cast<int16_t>(y);
    dealer.direction = static_cast<uint8_t>(direction);
    dealer.value = static_cast<uint8_t>(value);
    if (dealer.gump)
        dealer.gump->Update();
    if (board)
        board->Refresh();
    RestackGumps();
}

void CMahjongGame::SendWallBreakPosition(int x, int y)
{
    // The message has no direction field; none only satisfies the call. The place is not clamped
    // here as it is in MoveDealerIndicator, so x and y must already lie on the board.
    int sx = x, sy = y, none = 0;
    ToServerFrame(&sx, &sy, none, kMahjongWallBreakSize, kMahjongWallBreakSize);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongWallBreakMove) && AppendUInt16(buffer, static_cast<uint16_t>(sx))
        && AppendUInt16(buffer, static_cast<uint16_t>(sy)))
        SendGameMessage(buffer);
    wallBreak.x = static_cast<int16_t>(x);
    wallBreak.y = static_cast<int16_t>(y);
    if (wallBreak.gump)
        wallBreak.gump->Update();
    RestackGumps();
}

void CMahjongGame::SendScoreTransfer(int boardSeat, int32_t amount)
{
    // Only a seated player gives points, and only a positive amount. Whether the player still holds
    // them is the table's to judge: the score shown may be older than the server's.
    const CMahjongPlayer* local = FindLocalPlayer();
    if (!local || amount <= 0) {
        ReportError("CMahjongGame::SendScoreTransfer - %d points refused (%s)", amount,
            local ? "not a positive amount" : "the player is not seated");
        return;
    }
    int seat = boardSeat;
    // With null places only the seat is turned and the sizes are not read. Under orientation 0,
    // board seat 3 becomes (3 + 4 - 1) & 3 = 2. No score is changed here; new scores come with the
    // player records.
    ToServerFrame(nullptr, nullptr, seat, 0, 0);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongScoreTransfer) && AppendByte(buffer, static_cast<uint8_t>(seat))
        && AppendUInt32(buffer, static_cast<uint32_t>(amount)))
        SendGameMessage(buffer);
}

void CMahjongGame::SendLeave() { SendBare(serial, kMahjongLeave); }

void CMahjongGame::SendPanelCommand(int command)
{
    // Any other number is dropped, so a wrong command cannot go out as a different message without
    // its fields.
    if (command == kMahjongPanelCommand1 || command == kMahjongPanelCommand2)
        SendBare(serial, static_cast<uint16_t>(command));
}

void CMahjongGame::SendSeatCommand(int command, int boardSeat)
{
    if (command != kMahjongSeatCommand1 && command != kMahjongSeatCommand2)
        return;
    int seat = boardSeat;
    ToServerFrame(nullptr, nullptr, seat, 0, 0);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, static_cast<uint16_t>(command))
        && AppendByte(buffer, static_cast<uint8_t>(seat)))
        SendGameMessage(buffer);
}

void CMahjongGame::SetOption(uint32_t bit, bool on)
{
    // The parameter bit is a mask, not a bit index. The local options change at once, and the
    // message carries the whole word, not just the changed bit.
    options = on ? (options | bit) : (options & ~bit);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongOptions) && AppendUInt32(buffer, options))
        SendGameMessage(buffer);
}

void CMahjongGame::SetLocalPlayerFlag(bool on)
{
    const CMahjongPlayer* local = FindLocalPlayer();
    if (!local)
        return;
    // Only bit 0 is altered, so the player's other flags go back to the server unchanged. The
    // record itself is not written, so a second call before the answer still starts from the old
    // flags.
    const uint32_t flags = on ? (local->flags | 1u) : (local->flags & ~1u);
    Buffer buffer {};
    if (BeginMahjongMessage(buffer, serial, kMahjongPlayerFlags) && AppendUInt32(buffer, flags))
        SendGameMessage(buffer);
}

void CMahjongGame::SendDiceRoll()
{
    // The dice keep their old faces here; new ones arrive through SetDice.
    if (IsLocalPlayerSeated())
        SendBare(serial, kMahjongDiceRoll);
}

CMahjongGame* GetMahjongGame()
{
    // The board window owns the game, so the pointer is good only while that window is open and
    // should be fetched anew for each use.
    CMahjongBoardGump* board = GetMahjongBoard();
    return board ? board->Game() : nullptr;
}

void SendMahjongDiceRoll()
{
    if (CMahjongGame* game = GetMahjongGame())
        game->SendDiceRoll();
}
