#pragma once
// The client's model of one mahjong table: 136 tiles, the seated players, the dealer and wall break
// markers, two dice and the table options, and every change the board's pieces ask for, each sent
// to the server as message 0xDA.
//
// The server numbers seats and places in its own frame (seat 0 at the left edge, 1 at the bottom, 2
// at the right, 3 at the top); the model keeps everything in the board frame, the server frame turned
// in quarter turns so that the local player's seat is at the bottom (board seat 1). Incoming places
// are turned with ToBoardFrame, outgoing ones with ToServerFrame.
//
// 0xDA, both ways: u32 table serial, u16 sub-command, then the sub-command's fields (big-endian).
// From the server: 1 one player record; 2 u16 count + player records; 3 one tile record; 4 u16 count
// + tile records; 5 the table state; 25 open; 26 close. Player record (45 bytes): u32 serial, byte
// state, byte seat, u32 score, u32 flags, 30-byte name (the 30th byte counts as NUL), byte name
// flags. Tile record (9 bytes): byte number, byte face, u16 x, u16 y, byte level, byte direction,
// byte flags. To the server: see the Send operations below.
//
// At most one table is open; the board window (mahjong_board.h) owns its game.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gumps/social/mahjong_rules.h"

class CMahjongBoardGump;
class CMahjongDealerIndicatorGump;
class CMahjongScoreDragGump;
class CMahjongTileGump;
class CMahjongWallBreakIndicatorGump;

inline constexpr int kMahjongTileCount = 136;
inline constexpr uint8_t kMahjongFaceUpFlag = 0x10;
inline constexpr size_t kMahjongNameBytes = 30;
// The local player's board seat: every rule is asked for it.
inline constexpr int kMahjongOwnSeat = 1;

enum MahjongCommand : uint16_t {
    kMahjongPlayerRecord = 1,
    kMahjongPlayerList = 2,
    kMahjongTileRecord = 3,
    kMahjongTileList = 4,
    kMahjongTableState = 5,
    kMahjongLeave = 0x06,
    kMahjongScoreTransfer = 0x0A,
    kMahjongDiceRoll = 0x0B,
    kMahjongPanelCommand1 = 0x0C,
    kMahjongPanelCommand2 = 0x0D,
    kMahjongSeatCommand1 = 0x0F,
    kMahjongSeatCommand2 = 0x10,
    kMahjongOptions = 0x11,
    kMahjongWallBreakMove = 0x15,
    kMahjongPlayerFlags = 0x16,
    kMahjongTileMove = 0x17,
    kMahjongDealerMove = 0x18,
    kMahjongOpen = 0x19,
    kMahjongClose = 0x1A,
};

// One seat.
class CMahjongPlayer {
public:
    virtual ~CMahjongPlayer() = default;
    // State 1 (seated, may work the markers and the control panel) or 2 (seated).
    bool IsSeated() const { return state == 1 || state == 2; }
    // The name up to its NUL (at most 29 characters).
    std::string Name() const;

    uint32_t serial = 0; // 0: the seat is empty
    uint8_t state = 0;
    uint8_t seat = 0; // board frame
    int32_t score = 0;
    uint32_t flags = 0; // bit 0: the board's check box
    char name[kMahjongNameBytes] = {};
    uint8_t nameFlags = 0; // bit 0: the name in square brackets
};

// One of the 136 tiles. Destroying the record destroys the gump that shows it; a gump destroyed first
// clears the link.
class CMahjongTile {
public:
    explicit CMahjongTile(int number);
    virtual ~CMahjongTile();
    CMahjongTile(const CMahjongTile&) = delete;
    CMahjongTile& operator=(const CMahjongTile&) = delete;

    MahjongPlace Place() const { return { x, y, level }; }
    bool FaceUp() const { return (flags & kMahjongFaceUpFlag) != 0; }

    CMahjongTileGump* gump = nullptr;
    uint8_t number = 0;
    uint8_t face = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t level = 0;
    uint8_t direction = 0;
    uint8_t flags = 0;
};

class CMahjongDealerIndicator {
public:
    CMahjongDealerIndicator() = default;
    virtual ~CMahjongDealerIndicator();
    CMahjongDealerIndicator(const CMahjongDealerIndicator&) = delete;
    CMahjongDealerIndicator& operator=(const CMahjongDealerIndicator&) = delete;

    CMahjongDealerIndicatorGump* gump = nullptr;
    // In the server's numbering; never turned with the board.
    uint8_t value = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t level = 0;
    uint8_t direction = 0;
};

class CMahjongWallBreakIndicator {
public:
    CMahjongWallBreakIndicator() = default;
    virtual ~CMahjongWallBreakIndicator();
    CMahjongWallBreakIndicator(const CMahjongWallBreakIndicator&) = delete;
    CMahjongWallBreakIndicator& operator=(const CMahjongWallBreakIndicator&) = delete;

    CMahjongWallBreakIndicatorGump* gump = nullptr;
    int16_t x = 0;
    int16_t y = 0;
    int16_t level = 0;
};

class CMahjongGame {
public:
    // 136 tiles face down in the middle, no players, dice 1 and 1, orientation 1, options 0.
    explicit CMahjongGame(uint32_t serial);
    // Destroys every record and with them every piece gump; a score token in flight goes too.
    ~CMahjongGame();
    CMahjongGame(const CMahjongGame&) = delete;
    CMahjongGame& operator=(const CMahjongGame&) = delete;

    void CreateTiles();

    // ---- Players ----
    void ClearPlayers();
    void AppendPlayer(std::unique_ptr<CMahjongPlayer> player);
    // Replaces the first record of the same board seat, else appends.
    void AddOrReplacePlayer(std::unique_ptr<CMahjongPlayer> player);
    // The seated player (state 1 or 2) at a board seat, or null.
    CMahjongPlayer* FindPlayerAtSeat(int boardSeat) const;
    // The seated record of the local player, or null.
    CMahjongPlayer* FindLocalPlayer() const;
    CMahjongPlayer* FindPlayerBySerial(uint32_t serial) const;
    bool IsLocalPlayerSeated() const { return FindLocalPlayer() != nullptr; }
    // Seated in state 1: may move the markers and use the control panel.
    bool MayLocalPlayerWorkTable() const;

    // ---- Server state ----
    CMahjongTile* FindTile(int number) const;
    // A number that names no tile changes nothing.
    void UpdateTile(int number, int face, int x, int y, int level, int direction, int flags);
    // Only the low 8 bits are kept.
    void SetOptions(uint32_t value);
    void SetDice(int first, int second);
    void SetDealerValue(int value);
    void SetDealerPosition(int x, int y);
    void SetDealerDirection(int direction);
    void SetWallBreakPosition(int x, int y);
    // The local player's seat as the server numbers it: re-frames every tile and marker at once.
    void SetOrientation(int serverSeat);

    // Convert in place; without x and y only the direction (or a seat number passed in its place) is
    // turned. Width and height are the object's upright size.
    void ToBoardFrame(int* x, int* y, int& direction, int width, int height) const;
    void ToServerFrame(int* x, int* y, int& direction, int width, int height) const;

    // The tiles' places in the list, front first: from the highest level down, in number order
    // within a level. Returns how many were written.
    size_t TilesInDrawingOrder(std::array<uint8_t, kMahjongTileCount>& order) const;
    // Puts the pieces at the front in drawing order, moving only those out of their place: the
    // journal pane, the dealer marker, the tiles from the lowest level up, the dice and the wall
    // break marker above them all; then the leave notice to the front.
    void RestackGumps();
    // What the placement rules read of the tiles.
    std::vector<MahjongTileState> TileStates() const;

    // ---- Changes the pieces ask for (each refused silently when its condition fails) ----
    // Keeps the direction and face; checked by the move rule, else the tile returns.
    void MoveTile(int number, int x, int y, int level);
    // A quarter turn about the centre, through the drop rule.
    void RotateTile(int number);
    void FlipTile(int number);
    // 0x17: byte number, byte old direction, byte new direction, byte old face-up, byte new face-up,
    // u16 old x, u16 old y, byte old level, u16 new x, u16 new y, byte new level. The tile takes the
    // new state at once.
    void SendTileMove(int number, int direction, bool faceUp, int x, int y, int level);
    // Kept on the board, then sent.
    void MoveDealerIndicator(int x, int y);
    void RotateDealerIndicator();
    void AdvanceDealer();
    // 0x18: byte direction, byte value, u16 x, u16 y. The marker takes the new state at once.
    void SendDealerIndicator(int direction, int value, int x, int y);
    // 0x15: u16 x, u16 y. The marker takes the new place at once.
    void SendWallBreakPosition(int x, int y);
    // 0x0A: byte seat, u32 amount. Only a seated player's own points, more than 0, go out.
    void SendScoreTransfer(int boardSeat, int32_t amount);
    // 0x06, no fields.
    void SendLeave();
    // 0x0C or 0x0D, no fields.
    void SendPanelCommand(int command);
    // 0x0F or 0x10: byte seat.
    void SendSeatCommand(int command, int boardSeat);
    // 0x11: u32 options.
    void SetOption(uint32_t bit, bool on);
    // 0x16: u32 the local player's flags with bit 0 set or cleared; the record waits for the answer.
    void SetLocalPlayerFlag(bool on);
    // 0x0B, no fields.
    void SendDiceRoll();

    uint32_t serial = 0;
    // The open score token, or null (the token sets and clears it).
    CMahjongScoreDragGump* scoreToken = nullptr;
    uint32_t options = 0;
    uint8_t die1 = 1;
    uint8_t die2 = 1;
    // The local player's seat as the server numbers it.
    uint8_t orientation = 1;
    CMahjongDealerIndicator dealer;
    CMahjongWallBreakIndicator wallBreak;
    std::vector<std::unique_ptr<CMahjongTile>> tiles;
    std::vector<std::unique_ptr<CMahjongPlayer>> players;
    // The window that shows the table; null for a game without one.
    CMahjongBoardGump* board = nullptr;

private:
    void TurnAll(bool toServer);
    // The pieces at their turned places and in their order, at once.
    void ShowTurnedPieces();
};

// The game of the open board, or null.
CMahjongGame* GetMahjongGame();
// Sends the dice roll of the open table when the local player is seated there.
void SendMahjongDiceRoll();
