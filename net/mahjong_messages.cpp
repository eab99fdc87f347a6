#include "net/mahjong_messages.h"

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

// What a message's records came to: the first fault names the one error line, which also counts
// the records it skipped. A record is judged on its own; the sound ones are applied.
struct Faults {
    const char* what = nullptr;
    int skipped = 0;
    void Skip(const char* text)
    {
        if (!what)
            what = text;
        ++skipped;
    }
};

// Fields past the end of the message read as 0. A seat is turned like a direction, so only its two
// low bits count.
PlayerRecord ReadPlayer(CMessageReader& reader, bool& whole)
{
    PlayerRecord p;
    p.serial = reader.UInt32();
    p.state = reader.Byte();
    p.seat = reader.Byte() & 3;
    p.score = static_cast<int32_t>(reader.UInt32());
    p.flags = reader.UInt32();
    // The name is taken only when all its 30 bytes lie in the message; the 30th always ends it.
    const std::span<const uint8_t> name = reader.ReadBytes(kMahjongNameBytes);
    if (name.size() == kMahjongNameBytes)
        std::memcpy(p.name, name.data(), kMahjongNameBytes - 1);
    p.nameFlags = reader.Byte();
    whole = !reader.HasOverrun();
    return p;
}

// The object's footprint in the server frame lies on the board.
bool OnBoard(int x, int y, int direction, int width, int height)
{
    const MahjongSize size = GetMahjongFootprint(direction, width, height);
    return x >= 0 && y >= 0 && x + size.width <= kMahjongBoardSize && y + size.height <= kMahjongBoardSize;
}

// Fields past the end read as 0; a direction turns with its two low bits.
TileRecord ReadTile(CMessageReader& reader)
{
    TileRecord t;
    t.number = reader.Byte();
    t.face = reader.Byte();
    t.x = reader.UInt16();
    t.y = reader.UInt16();
    t.level = reader.Byte();
    t.direction = reader.Byte() & 3;
    t.flags = reader.Byte();
    return t;
}

// Null when the tile record can be applied, else why it is skipped. A number that names no tile
// changes nothing; a place off the board is not taken either.
const char* TileFault(const TileRecord& t)
{
    if (t.number >= kMahjongTileCount)
        return "a tile number past 135";
    if (!OnBoard(t.x, t.y, t.direction, kMahjongTileWidth, kMahjongTileHeight))
        return "a tile off the board";
    return nullptr;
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

// One error line for the message's faults, when it had any.
void ReportFaults(const Faults& faults, uint16_t command, int records)
{
    if (!faults.what)
        return;
    if (records == 1)
        ReportError("HandleMahjongMessage - sub-command %u dropped: %s", command, faults.what);
    else
        ReportError("HandleMahjongMessage - sub-command %u: %d of %d records skipped, the first for %s", command,
            faults.skipped, records, faults.what);
}

// A record that begins past the message's end is not there at all; one cut short reads its missing
// fields as 0.
bool RecordFollows(const CMessageReader& reader) { return !reader.HasOverrun() && reader.GetRemaining() > 0; }

bool HandlePlayerRecord(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    bool whole = false;
    const PlayerRecord record = ReadPlayer(reader, whole);
    if (!whole) {
        // A record without its name is not taken.
        Faults faults;
        faults.Skip("it is cut short");
        ReportFaults(faults, command, 1);
        return false;
    }
    if (record.serial == LocalPlayerSerial())
        game.SetOrientation(record.seat);
    std::unique_ptr<CMahjongPlayer> player = MakePlayer(record);
    player->seat = static_cast<uint8_t>(BoardSeat(game, record.seat));
    game.AddOrReplacePlayer(std::move(player));
    return true;
}

bool HandlePlayerList(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Faults faults;
    const uint16_t count = reader.UInt16();
    std::vector<PlayerRecord> records;
    int read = 0;
    for (uint16_t i = 0; i < count && RecordFollows(reader); ++i, ++read) {
        bool whole = false;
        const PlayerRecord record = ReadPlayer(reader, whole);
        if (whole)
            records.push_back(record);
        else
            faults.Skip("a record cut short");
    }
    if (read < count)
        faults.Skip("records missing past the end");
    ReportFaults(faults, command, count);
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
    const TileRecord tile = ReadTile(reader);
    if (const char* fault = TileFault(tile)) {
        Faults faults;
        faults.Skip(fault);
        ReportFaults(faults, command, 1);
        return false;
    }
    ApplyTile(game, tile);
    return true;
}

bool HandleTileList(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    Faults faults;
    const uint16_t count = reader.UInt16();
    int read = 0;
    bool applied = false;
    // Later records of a tile take its place after earlier ones, as they arrive.
    for (uint16_t i = 0; i < count && RecordFollows(reader); ++i, ++read) {
        const TileRecord tile = ReadTile(reader);
        if (const char* fault = TileFault(tile)) {
            faults.Skip(fault);
            continue;
        }
        ApplyTile(game, tile);
        applied = true;
    }
    if (read < count)
        faults.Skip("records missing past the end");
    ReportFaults(faults, command, count);
    return applied;
}

bool HandleTableState(CMahjongGame& game, CMessageReader& reader, uint16_t command)
{
    // Fields past the end read as 0; the dealer's direction turns with its two low bits.
    TableState s;
    s.options = reader.UInt32();
    s.die1 = reader.Byte();
    s.die2 = reader.Byte();
    s.dealerValue = reader.Byte();
    s.dealerX = reader.UInt16();
    s.dealerY = reader.UInt16();
    s.dealerDirection = reader.Byte() & 3;
    s.wallX = reader.UInt16();
    s.wallY = reader.UInt16();
    Faults faults;
    if (!OnBoard(s.dealerX, s.dealerY, s.dealerDirection, kMahjongDealerWidth, kMahjongDealerHeight))
        faults.Skip("the dealer marker off the board");
    else if (!OnBoard(s.wallX, s.wallY, 0, kMahjongWallBreakSize, kMahjongWallBreakSize))
        faults.Skip("the wall break marker off the board");
    if (faults.what) {
        ReportFaults(faults, command, 1);
        return false;
    }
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
