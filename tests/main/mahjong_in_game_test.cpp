// "demo mahjong" in the game: a child process runs the client's own start-up on the demo install,
// logs in to loopback shards playing the demo world with its demo words, says "demo mahjong", and
// works the board through the mouse dispatch: a press on a tile of the wanderer's hand (which may
// not be touched), a tile of its own hand dragged to the middle, and a double click on the dice. The
// test reads what the game server received; the child checks that the table took the shard's
// answer (the wanderer's discard).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "demo_session.h"
#include "gump/mouse_input.h"
#include "gumps/social/dice_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "gumps/social/mahjong_pieces.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "testkit/fakeshard/demo_mahjong.h"
#include "testkit/fakeshard/demo_words.h"

namespace {

using namespace demo_session;
using fakeshard::DemoMahjong;

enum MahjongStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoBoard,
    kNoDiscard,
    kCloseReturned,
};

// The first tile of each hand as the demo shard deals it.
constexpr int kWandererTile = 0;
constexpr int kOwnTile = DemoMahjong::kHandSize;

bool Dealt()
{
    const CMahjongGame* game = GetMahjongGame();
    return game && game->IsLocalPlayerSeated() && game->FindTile(kOwnTile)->FaceUp();
}

// A press on a board point, the pointer moved to another in hover steps, the release there.
void DragOnBoard(int fromX, int fromY, int toX, int toY)
{
    CMahjongBoardGump* board = GetMahjongBoard();
    board->LocalToScreen(fromX, fromY);
    board->LocalToScreen(toX, toY);
    platform::SetPointerPosition(fromX, fromY);
    HandleLeftButtonDown(fromX, fromY);
    for (int step = 1; step <= 4; ++step) {
        platform::SetPointerPosition(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
        UpdateMouseHover();
    }
    HandleLeftButtonUp(toX, toY);
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "mahjong");
    if (!PumpUntil(IsInWorld))
        _exit(kNotInWorld);
    platform::MainWindow& window = GetMainWindow();
    for (char16_t c : std::u16string(u"demo mahjong\r"))
        MainWindowProc(window, platform::WM_CHAR, c, 0);
    if (!PumpUntil(Dealt))
        _exit(kNoBoard);
    // The dealt tiles glide out of the middle for a second.
    const uint32_t dealt = platform::GetTickCount32();
    PumpUntil([dealt] { return platform::GetTickCount32() - dealt > 1100; });
    CMahjongGame* game = GetMahjongGame();
    for (const auto& tile : game->tiles)
        tile->gump->Draw({ 0, 0, 0, 0 });

    // The wanderer's hand lies in the top strip: it stays where it is.
    const CMahjongTile* theirs = game->FindTile(kWandererTile);
    DragOnBoard(theirs->x + 10, theirs->y + 15, 300, 300);
    // The own hand lies at the bottom: the board goes up to show it.
    GetMahjongBoard()->MoveTo(5, -250, false);
    const CMahjongTile* own = game->FindTile(kOwnTile);
    DragOnBoard(own->x + 10, own->y + 15, 310, 415);
    CDiceGump* dice = GetMahjongBoard()->dice;
    for (int click = 0; click < 2; ++click) {
        int x = 5, y = 5;
        dice->LocalToScreen(x, y);
        HandleLeftButtonDown(x, y);
        HandleLeftButtonUp(x, y);
    }
    // The wanderer answers the move with a discard into the middle, face up.
    if (!PumpUntil([game] { return game->FindTile(kWandererTile)->FaceUp(); }))
        _exit(kNoDiscard);
    for (int i = 0; i < 100; ++i)
        PumpNetwork();
    MainWindowProc(window, platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

uint16_t Big16(const std::vector<uint8_t>& m, size_t at) { return uint16_t(m[at] << 8 | m[at + 1]); }
uint32_t Big32(const std::vector<uint8_t>& m, size_t at) { return uint32_t(Big16(m, at)) << 16 | Big16(m, at + 2); }

TEST(MahjongInGame, AMoveAndARollReachTheTableAndAnUntouchableTileSendsNothing)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::DemoWords words;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            return words.OnClientMessage(message, notes);
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    std::vector<std::vector<uint8_t>> moves;
    int rolls = 0;
    for (const std::vector<uint8_t>& m : outcome.received) {
        if (m.size() < 9 || m[0] != 0xDA || Big32(m, 3) != DemoMahjong::kTableSerial)
            continue;
        if (Big16(m, 7) == kMahjongTileMove)
            moves.push_back(m);
        rolls += Big16(m, 7) == kMahjongDiceRoll;
    }
    ASSERT_EQ(moves.size(), 1u) << "only the own tile moves";
    // Tile 13 from its place in the right strip (the shard's frame) to the middle, face up.
    EXPECT_EQ(moves[0][9], kOwnTile);
    EXPECT_EQ(Big16(moves[0], 14), 635);
    EXPECT_EQ(Big16(moves[0], 16), 200);
    EXPECT_EQ(moves[0][13], 1);
    EXPECT_EQ(rolls, 1);
}

} // namespace
