#pragma once
// The mahjong tests' set-up: the control fixture with the data kit's mahjong art and texts, the
// program's own wiring, the local player in the world, the table messages delivered through the
// wired 0xDA handler, and the table messages the client sends caught by the test sink.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session.h"
#include "comms/journal.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gumps/social/dice_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "gumps/social/mahjong_pieces.h"
#include "gumps/social/mahjong_text_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/mahjong_art.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "tests/gump/control_fixture.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace mahjong_test {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;

// The demo shard's player, so that its table messages seat this player.
constexpr uint32_t kPlayer = fakeshard::kDemoPlayerSerial;
constexpr uint32_t kOther = 0x2000;
constexpr uint32_t kTable = 0x40005000;

struct Seat {
    uint32_t serial;
    uint8_t state;
    uint8_t seat; // the server's numbering
    int32_t score = 100;
    uint32_t flags = 0;
    std::string name = "Someone";
    uint8_t nameFlags = 0;
};

struct TileRecord {
    uint8_t number;
    uint8_t face;
    uint16_t x, y;
    uint8_t level;
    uint8_t direction;
    uint8_t flags = 0;
};

// One table message as the client sends it: the sub-command and the bytes after it.
struct Sent {
    uint32_t serial;
    uint16_t command;
    Bytes fields;
};

class MahjongFixture : public gump_test::ControlFixture {
protected:
    MahjongFixture() { extraArt = datakit::AddMahjongArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetWorldStoreForTest();
        InstallClientWiring();
        ResetSessionForTest();
        GetSession().playerSerial = kPlayer;
        // The table's object stands beside the player, inside the update range.
        CreatePlayerMobile()->PlaceAt(100, 100, 0);
        std::vector<datakit::ClilocEntry> texts;
        datakit::AddMahjongTexts(texts);
        const Bytes clilocs = datakit::BuildClilocFile(texts);
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
        // The board's pane shows the journal: each test starts with an empty one.
        JournalShutdown();
        JournalStartup();
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        worldkit::DestroyAllWorldObjects();
        SetReportLineObserver(nullptr);
        SetGameMessageSink({});
        JournalShutdown();
        JournalStartup();
        GetClilocTable().Clear();
        ResetSessionForTest();
        ControlFixture::TearDown();
    }

    static void Deliver(const Bytes& message) { GetMessageHandler(0xDA)(fakeshard::Delivered(message)); }
    static Wire Table(uint16_t command, uint32_t serial = kTable)
    {
        Wire w(0xDA, true);
        w.U32(serial).U16(command);
        return w;
    }
    static void Open(uint32_t serial = kTable) { Deliver(Table(kMahjongOpen, serial).Var()); }
    static Wire& PutSeat(Wire& w, const Seat& s)
    {
        return w.U32(s.serial)
            .U8(s.state)
            .U8(s.seat)
            .U32(static_cast<uint32_t>(s.score))
            .U32(s.flags)
            .Text(s.name, 30)
            .U8(s.nameFlags);
    }
    static void Seats(const std::vector<Seat>& seats, uint32_t serial = kTable)
    {
        Wire w = Table(kMahjongPlayerList, serial);
        w.U16(static_cast<uint16_t>(seats.size()));
        for (const Seat& s : seats)
            PutSeat(w, s);
        Deliver(w.Var());
    }
    static Wire& PutTile(Wire& w, const TileRecord& t)
    {
        return w.U8(t.number).U8(t.face).U16(t.x).U16(t.y).U8(t.level).U8(t.direction).U8(t.flags);
    }
    static void Tiles(const std::vector<TileRecord>& tiles)
    {
        Wire w = Table(kMahjongTileList);
        w.U16(static_cast<uint16_t>(tiles.size()));
        for (const TileRecord& t : tiles)
            PutTile(w, t);
        Deliver(w.Var());
    }
    static void State(uint32_t options, uint8_t die1, uint8_t die2, uint8_t dealerValue, uint16_t dealerX,
        uint16_t dealerY, uint8_t dealerDirection, uint16_t wallX, uint16_t wallY)
    {
        Deliver(Table(kMahjongTableState)
                    .U32(options)
                    .U8(die1)
                    .U8(die2)
                    .U8(dealerValue)
                    .U16(dealerX)
                    .U16(dealerY)
                    .U8(dealerDirection)
                    .U16(wallX)
                    .U16(wallY)
                    .Var());
    }
    // A table with the local player at the bottom (server seat 1, no turn) in state 1 and another
    // player at the left.
    static void OpenSeated(uint8_t state = 1, uint8_t playerSeat = 1)
    {
        Open();
        Seats({ { kPlayer, state, playerSeat, 500, 0, "Aldric" }, { kOther, 2, 0, 300, 0, "Wanderer" } });
    }

    static CMahjongBoardGump* Board() { return GetMahjongBoard(); }
    static CMahjongGame* Game() { return GetMahjongGame(); }
    static CMahjongTile* Tile(int n) { return Game() ? Game()->FindTile(n) : nullptr; }

    // The table messages sent since the last take.
    std::vector<Sent> TakeSent()
    {
        std::vector<Sent> out;
        for (const Bytes& m : sent_)
            if (m.size() >= 9 && m[0] == 0xDA)
                out.push_back({ uint32_t(m[3]) << 24 | uint32_t(m[4]) << 16 | uint32_t(m[5]) << 8 | m[6],
                    uint16_t(m[7] << 8 | m[8]), Bytes(m.begin() + 9, m.end()) });
        sent_.clear();
        return out;
    }

    std::vector<Bytes> sent_;
    int errors = 0;
};

} // namespace mahjong_test
