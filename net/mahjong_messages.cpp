#include "net/mahjong_messages.h"

#include <bitset>
#include <cstring>
#include <memory>
#include <vector>

#include "app/report.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

struct PlayerRecord {
    uint32_t serial = 0;
    uint8_t state = 0;
    uint8_t seat = 0;
    int32_t score = 0;
    uint32_t flags = 0;
    char name[kMahjongNameBytes] = {};
    uint8_t nameFlags = 0;
};

struct TileRecord {
    uint8_t number = 0;
    uint8_t face = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t level = 0;
    uint8_t direction = 0;
    uint8_t flags = 0;
};

struct TableState {
    uint32_t options = 0;
    uint8_t die1 = 0;
    uint8_t die2 = 0;
    uint8_t dealerValue = 0;
    uint16_t dealerX = 0;
    uint16_t dealerY = 0;
    uint8_t dealerDirection = 0;
    uint16_t wallX = 0;
    uint16_t wallY = 0;
};

// The first fault of a message, for its one error line; null while it is sound.
struct Fault {
    const char* what = nullptr;
    void Set(const char* text)
    {
        if (!what)
            what = text;
    }
};

PlayerRecord ReadPlayer(CMessageReader& reader, Fault& fault)
{
    PlayerRecord p;
    p.serial = reader.UInt32();
    p.state = reader.Byte();
    p.seat = reader.Byte();
    p.score = static_cast<int32_t>(reader.UInt32());
    p.flags = reader.UInt32();
    // The name is taken only when all its 30 bytes lie in the message; the 30th always ends it.
    const std::span<const uint8_t> name = reader.ReadBytes(kMahjongNameBytes);
    if (name.size() == kMahjongNameBytes)
        std::memcpy(p.name, name.data(), kMahjongNameBytes - 1);
    p.nameFlags = reader.Byte();
    if (p.seat > 3)
        fault.Set("a seat past 3");
    return p;
}

// The object's footprint in the server frame lies on the board.
bool OnBoard(int x, int y, int direction, int width, int height)
{
    const MahjongSize size = GetMahjongFootprint(direction, width, height);
    return x >= 0 && y >= 0 && x + size.width <= kMahjongBoardSize && y + size.height <= kMahjongBoardSize;
}

TileRecord ReadTile(CMessageReader& reader, Fault& fault)
{
    TileRecord t;
    t.number = reader.Byte();
    t.face = reader.Byte();
    t.x = reader.UInt16();
    t.y = reader.UInt16();
    t.level = reader.Byte();
    t.direction = reader.Byte();
    t.flags = reader.Byte();
    if (t.number >= kMahjongTileCount)
        fault.Set("a tile number past 135");
    else if (t.direction > 3)
        fault.Set("a tile direction past 3");
    else if (!OnBoard(t.x, t.y, t.direction, kMahjongTileWidth, kMahjongTileHeight))
        fault.Set("a tile off the board");
    return t;
}

std::unique_ptr<CMahjongPlayer> MakePlayer(const PlayerRecord& r)
{
    auto p = std::make_unique<CMahjongPlayer>();
    p->serial = r.serial;
    p->state = r.state;
    p->seat = r.seat;
    p->score = r.score;
    p->flags = r.flags;
    std::memcpy(p->name, r.name, kMahjongNameBytes);
    p->nameFlags = r.nameFlags;
    return p;
}

uint32_t LocalPlayerSerial()
{
    const CPlayerMobile* player = GetPlayer();
    return player ? player->GetSerial() : 0;
}

int BoardSeat(const CMahjongGame& game, int serverSeat)
{
    int seat = serverSeat;
    game.ToBoardFrame(nullptr, nullptr, seat, 0, 0);
    return seat;
}

void ApplyTile(CMahjongGame& game, const TileRecord& t)
{
    int x = t.x, y = t.y, direction = t.direction;
    game.ToBoardFrame(&x, &y, direction, kMahjongTileWidth, kMahjongTileHeight);
    game.UpdateTile(t.number, t.face, x, y, t.level, direction, t.flags);
}

bool Dropped(const CMessageReader& reader, const Fault& fault, uint16_t command)
{
    const char* what = reader.HasOverrun() ? "it is cut short" : fault.what;
    if (!what)
        return false;
    ReportError("HandleMahjongMessage - sub-command %u dropped: %s", command, what);
    return true;
}

bool HandlePlayerRecord(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Fault fault;
    const PlayerRecord record = ReadPlayer(reader, fault);
    if (Dropped(reader, fault, command))
        return false;
    if (record.serial == LocalPlayerSerial())
        game.SetOrientation(record.seat);
    std::unique_ptr<CMahjongPlayer> player = MakePlayer(record);
    player->seat = static_cast<uint8_t>(BoardSeat(game, record.seat));
    game.AddOrReplacePlayer(std::move(player));
    return true;
}

bool HandlePlayerList(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Fault fault;
    const uint16_t count = reader.UInt16();
    std::vector<PlayerRecord> records;
    for (uint16_t i = 0; i < count && !reader.HasOverrun(); ++i)
        records.push_back(ReadPlayer(reader, fault));
    if (Dropped(reader, fault, command))
        return false;
    game.ClearPlayers();
    // The local player's record turns the board wherever it stands in the list, so every seat of
    // the list is turned with the new orientation.
    for (const PlayerRecord& r : records)
        if (r.serial == LocalPlayerSerial())
            game.SetOrientation(r.seat);
    for (const PlayerRecord& r : records) {
        std::unique_ptr<CMahjongPlayer> player = MakePlayer(r);
        player->seat = static_cast<uint8_t>(BoardSeat(game, r.seat));
        game.AppendPlayer(std::move(player));
    }
    return true;
}

bool HandleTileRecord(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Fault fault;
    const TileRecord tile = ReadTile(reader, fault);
    if (Dropped(reader, fault, command))
        return false;
    ApplyTile(game, tile);
    return true;
}

bool HandleTileList(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Fault fault;
    const uint16_t count = reader.UInt16();
    std::vector<TileRecord> tiles;
    std::bitset<kMahjongTileCount> seen;
    for (uint16_t i = 0; i < count && !reader.HasOverrun() && !fault.what; ++i) {
        const TileRecord t = ReadTile(reader, fault);
        if (fault.what || reader.HasOverrun())
            break;
        if (seen.test(t.number))
            fault.Set("a tile named twice");
        seen.set(t.number);
        tiles.push_back(t);
    }
    if (Dropped(reader, fault, command))
        return false;
    for (const TileRecord& t : tiles)
        ApplyTile(game, t);
    return true;
}

bool HandleTableState(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Fault fault;
    TableState s;
    s.options = reader.UInt32();
    s.die1 = reader.Byte();
    s.die2 = reader.Byte();
    s.dealerValue = reader.Byte();
    s.dealerX = reader.UInt16();
    s.dealerY = reader.UInt16();
    s.dealerDirection = reader.Byte();
    s.wallX = reader.UInt16();
    s.wallY = reader.UInt16();
    if (s.dealerDirection > 3)
        fault.Set("a dealer direction past 3");
    else if (!OnBoard(s.dealerX, s.dealerY, s.dealerDirection, kMahjongDealerWidth, kMahjongDealerHeight))
        fault.Set("the dealer marker off the board");
    else if (!OnBoard(s.wallX, s.wallY, 0, kMahjongWallBreakSize, kMahjongWallBreakSize))
        fault.Set("the wall break marker off the board");
    if (Dropped(reader, fault, command))
        return false;
    int dealerX = s.dealerX, dealerY = s.dealerY, dealerDirection = s.dealerDirection;
    game.ToBoardFrame(&dealerX, &dealerY, dealerDirection, kMahjongDealerWidth, kMahjongDealerHeight);
    int wallX = s.wallX, wallY = s.wallY, none = 0;
    game.ToBoardFrame(&wallX, &wallY, none, kMahjongWallBreakSize, kMahjongWallBreakSize);
    game.SetOptions(s.options);
    game.SetDice(s.die1, s.die2);
    game.SetDealerValue(s.dealerValue);
    game.SetDealerPosition(dealerX, dealerY);
    game.SetDealerDirection(dealerDirection);
    game.SetWallBreakPosition(wallX, wallY);
    return true;
}

} // namespace

void HandleMahjongMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t command = reader.UInt16();
    if (reader.HasOverrun()) {
        ReportError("HandleMahjongMessage - the message is too short for its serial and sub-command; dropped");
        return;
    }
    if (command == kMahjongOpen) {
        // A new table replaces the open one, which tells the server the player left it.
        CloseMahjongBoard();
        OpenMahjongBoard(serial);
        return;
    }
    CMahjongGame* game = GetMahjongGame();
    if (!game || game->serial != serial)
        return;
    bool applied = false;
    switch (command) {
    case kMahjongClose:
        CloseMahjongBoardQuietly();
        return;
    case kMahjongPlayerRecord:
        applied = HandlePlayerRecord(*game, reader, command);
        break;
    case kMahjongPlayerList:
        applied = HandlePlayerList(*game, reader, command);
        break;
    case kMahjongTileRecord:
        applied = HandleTileRecord(*game, reader, command);
        break;
    case kMahjongTileList:
        applied = HandleTileList(*game, reader, command);
        break;
    case kMahjongTableState:
        applied = HandleTableState(*game, reader, command);
        break;
    default:
        ReportError("HandleMahjongMessage - sub-command %u is not one the client reads; dropped", command);
        return;
    }
    if (!applied)
        return;
    if (command == kMahjongPlayerRecord || command == kMahjongPlayerList || command == kMahjongTableState)
        RefreshMahjongBoard();
    game->RestackGumps();
}

void RegisterMahjongHandlers() { RegisterMessageHandler(0xDA, HandleMahjongMessage); }
