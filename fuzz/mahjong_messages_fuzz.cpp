// Arbitrary mahjong table messages (0xDA) against an open board, mixed with the changes the board's
// pieces ask for: every field is read inside its message, tile numbers and seats stay in their
// tables, every place the model keeps lies on the board, and the board, its pieces and the gump
// list stay sound whatever the server says (opening, closing and replacing the table included).
//
// Input: a stream of records {selector, length, length bytes}. The selector's low four bits pick a
// sub-command (or, from 10 on, a change of the pieces made with the bytes); bit 4 sends the message
// for another table. Only the first three opens of an input are sent: each builds the same fresh
// board of 140 pieces, and further ones added nothing but hit counts of that building, which drew
// the fuzzer to inputs of dozens of opens that took most of its time.
//
// The board is opened once per process. After each input the table is put back as it was opened,
// redoing only what the input changed (a board the input opened again for the table is put back
// alike); an input that closed the board, left another table's open, or left a window of its own,
// gets a board opened afresh (after a check that closing it leaves nothing behind).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/toggle_control.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "gumps/social/mahjong_pieces.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kTable = 0x40005000;
constexpr uint32_t kPlayer = 0x1000;
constexpr uint16_t kCommands[] = { 1, 2, 3, 4, 5, 25, 26, 0x17, 9, 0xFFFF };
constexpr int kOpensPerInput = 3;

uint8_t At(std::span<const uint8_t> bytes, size_t i) { return i < bytes.size() ? bytes[i] : 0; }
int Word(std::span<const uint8_t> bytes, size_t i) { return int16_t(At(bytes, i) << 8 | At(bytes, i + 1)); }

// A change the pieces could ask for, with its arguments from the bytes.
void Change(CMahjongGame& game, uint8_t which, std::span<const uint8_t> b)
{
    switch (which % 8) {
    case 0:
        game.MoveTile(At(b, 0), Word(b, 1), Word(b, 3), At(b, 5));
        break;
    case 1:
        game.RotateTile(At(b, 0));
        break;
    case 2:
        game.FlipTile(At(b, 0));
        break;
    case 3:
        game.MoveDealerIndicator(Word(b, 0), Word(b, 2));
        break;
    case 4:
        game.RotateDealerIndicator();
        game.AdvanceDealer();
        break;
    case 5:
        game.SendScoreTransfer(At(b, 0), Word(b, 1) << 16 | Word(b, 3));
        break;
    case 6:
        game.SetOption(1u << (At(b, 0) % 8), At(b, 1) & 1);
        game.SetLocalPlayerFlag(At(b, 2) & 1);
        break;
    default:
        RefreshMahjongBoard();
        break;
    }
}

bool PlacesOnBoard(const CMahjongGame& game)
{
    for (const auto& tile : game.tiles) {
        const MahjongSize size = GetMahjongFootprint(tile->direction, kMahjongTileWidth, kMahjongTileHeight);
        if (tile->direction > 3 || tile->x < 0 || tile->y < 0 || tile->x + size.width > kMahjongBoardSize
            || tile->y + size.height > kMahjongBoardSize)
            return false;
    }
    for (const auto& player : game.players)
        if (player->seat > 3)
            return false;
    const MahjongSize dealer = GetMahjongFootprint(game.dealer.direction, kMahjongDealerWidth, kMahjongDealerHeight);
    if (game.dealer.x < 0 || game.dealer.y < 0 || game.dealer.x + dealer.width > kMahjongBoardSize
        || game.dealer.y + dealer.height > kMahjongBoardSize)
        return false;
    return game.tiles.size() == kMahjongTileCount;
}

// The table as the board opened it: what a reset puts back.
struct TileStart {
    uint8_t face, direction, flags;
    int16_t x, y, level;
};
struct TableStart {
    size_t gumps = 0;
    std::vector<TileStart> tiles;
    uint32_t options = 0;
    uint8_t die1 = 0, die2 = 0, orientation = 0;
    bool checked = false;
    uint8_t dealerValue = 0, dealerDirection = 0;
    int16_t dealerX = 0, dealerY = 0, wallX = 0, wallY = 0;
};

TableStart& Start()
{
    static TableStart start;
    return start;
}

// One table message as the dispatcher delivers it (its length word in host order), built in a
// buffer kept for the process.
void Deliver(uint32_t table, uint16_t command, std::span<const uint8_t> fields = {})
{
    static std::vector<uint8_t> message;
    const size_t length = 9 + fields.size();
    message.resize(length);
    const uint8_t head[9] = { 0xDA, uint8_t(length >> 8), uint8_t(length), uint8_t(table >> 24), uint8_t(table >> 16),
        uint8_t(table >> 8), uint8_t(table), uint8_t(command >> 8), uint8_t(command) };
    std::copy(std::begin(head), std::end(head), message.begin());
    std::copy(fields.begin(), fields.end(), message.begin() + 9);
    LengthFieldToHostOrder(message);
    GetMessageHandler(0xDA)(message);
}

// A board opened afresh for the table, and what it opened with remembered. Closing the one before
// must leave no board and no runaway gumps.
void OpenFresh()
{
    CloseMahjongBoard();
    if (GetMahjongGame() || LiveGumpCount() > 2048)
        std::abort();
    CloseAllGumpsExceptView();
    Deliver(kTable, kMahjongOpen);
    TableStart& start = Start();
    const CMahjongGame* game = GetMahjongGame();
    if (!game)
        std::abort();
    start.gumps = LiveGumpCount();
    start.tiles.clear();
    for (const auto& t : game->tiles)
        start.tiles.push_back({ t->face, t->direction, t->flags, t->x, t->y, t->level });
    start.options = game->options;
    start.die1 = game->die1;
    start.die2 = game->die2;
    start.orientation = game->orientation;
    start.dealerValue = game->dealer.value;
    start.dealerDirection = game->dealer.direction;
    start.dealerX = game->dealer.x;
    start.dealerY = game->dealer.y;
    start.wallX = game->wallBreak.x;
    start.wallY = game->wallBreak.y;
    const CMahjongBoardGump* board = GetMahjongBoard();
    start.checked = board->checkBox && board->checkBox->IsOn();
}

// The table put back as it was opened: only what differs is redone. A board the input opened again
// for the table is put back alike, as every board of it opens the same.
void ResetTable()
{
    const TableStart& start = Start();
    CMahjongBoardGump* board = GetMahjongBoard();
    CMahjongGame* game = GetMahjongGame();
    if (!board || !game || game->serial != kTable || LiveGumpCount() != start.gumps) {
        OpenFresh();
        return;
    }
    bool changed = !game->players.empty();
    game->ClearPlayers();
    if (game->orientation != start.orientation) {
        game->SetOrientation(start.orientation);
        changed = true;
    }
    for (size_t i = 0; i < game->tiles.size(); ++i) {
        CMahjongTile& t = *game->tiles[i];
        const TileStart& s = start.tiles[i];
        const bool gliding = t.gump && t.gump->IsGliding();
        if (t.face == s.face && t.direction == s.direction && t.flags == s.flags && t.x == s.x && t.y == s.y
            && t.level == s.level && !gliding)
            continue;
        t.face = s.face;
        t.direction = s.direction;
        t.flags = s.flags;
        t.x = s.x;
        t.y = s.y;
        t.level = s.level;
        if (t.gump) {
            t.gump->PlaceAtRecord();
            t.gump->Update();
        }
        changed = true;
    }
    if (game->options != start.options || game->die1 != start.die1 || game->die2 != start.die2) {
        game->SetOptions(start.options);
        game->SetDice(start.die1, start.die2);
        changed = true;
    }
    const CMahjongDealerIndicator& d = game->dealer;
    if (d.value != start.dealerValue || d.x != start.dealerX || d.y != start.dealerY
        || d.direction != start.dealerDirection) {
        game->SetDealerValue(start.dealerValue);
        game->SetDealerPosition(start.dealerX, start.dealerY);
        game->SetDealerDirection(start.dealerDirection);
        changed = true;
    }
    if (game->wallBreak.x != start.wallX || game->wallBreak.y != start.wallY) {
        game->SetWallBreakPosition(start.wallX, start.wallY);
        changed = true;
    }
    if (board->checkBox && board->checkBox->IsOn() != start.checked)
        board->checkBox->SetOn(start.checked);
    if (changed) {
        game->RestackGumps();
        board->Refresh();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetReportEcho(false);
        static auto* env = new worldkit::WorldEnvironment;
        (void)env;
        InstallClientWiring();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        GetSession().playerSerial = kPlayer;
        CreatePlayerMobile();
        OpenFresh();
        return true;
    }();
    (void)ready;

    size_t at = 0;
    int opens = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::span<const uint8_t> bytes(data + at + 2, length);
        at += 2 + length;
        if ((selector & 0x0F) >= 10) {
            if (CMahjongGame* game = GetMahjongGame())
                Change(*game, selector >> 4, bytes);
            continue;
        }
        const uint16_t command = kCommands[selector & 0x0F];
        if (command == kMahjongOpen && ++opens > kOpensPerInput)
            continue;
        Deliver(selector & 0x10 ? kTable + 1 : kTable, command, bytes);
    }
    // Whatever the server sent and the pieces asked for, everything lies on the board.
    if (const CMahjongGame* game = GetMahjongGame(); game && !PlacesOnBoard(*game))
        std::abort();
    ResetTable();
    return 0;
}
