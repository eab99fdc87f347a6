// Arbitrary party commands (0xBF sub-command 6), in any order, against a small world with the
// player, a mobile beside him and status bars open: every command reads inside its message, the
// table keeps its ten slots, and the world and the window list stay sound.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the party
// command; the bytes follow it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "comms/journal.h"
#include "gump/gump_manager.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Every party command the client reads, two it ignores, and the outgoing-only ones.
constexpr uint8_t kCommands[] = { 1, 2, 3, 4, 5, 7, 1, 2, 0, 6, 8, 9 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        return e;
    }();
    (void)env;

    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    auto* other = new CMobile(0x2000, 400, 0);
    other->PlaceAt(101, 100, 0);
    OpenStatusGump(player, true);
    OpenStatusGump(other, true);

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t command = kCommands[data[at] % sizeof kCommands];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        fakeshard::Wire w(0xBF, true);
        w.U16(6).U8(command).Raw(std::vector<uint8_t>(data + at + 2, data + at + 2 + length));
        at += 2 + length;
        const std::vector<uint8_t> message = fakeshard::Delivered(w.Var());
        GetMessageHandler(0xBF)(message);
    }
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    GetPartyMembers() = CPartyMembers {};
    DeleteSystemLineTexts();
    JournalShutdown();
    JournalStartup();
    CloseAllGumpsExceptView();
    ClearStatusSlots();
    worldkit::DestroyAllWorldObjects();
    return 0;
}
