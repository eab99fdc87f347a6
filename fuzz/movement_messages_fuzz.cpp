// Arbitrary movement, target, placement, container and drag messages, in any order, against a
// small world with the player walking, a bag with coins and a path search: every handler reads
// inside its message, the walk queue keeps its bounds, and the world lists stay sound.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id
// (or, for the last value, lifts the first item in the bag); the bytes follow the id. Between
// records the world ticks once.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "comms/journal.h"
#include "data/map_view.h"
#include "fuzz/message_records.h"
#include "gump/gump.h"
#include "net/container_messages.h"
#include "net/message_table.h"
#include "net/movement_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/draw_grid.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/object_pools.h"
#include "world/object_updates.h"
#include "world/overhead_texts.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kIds[] = { 0x15, 0x21, 0x22, 0x30, 0x31, 0x38, 0x6C, 0x97, 0x99, 0xAA, 0xB4, 0xC8, 0xDE, 0x24, 0x25,
    0x3C, 0x27, 0x28, 0x29 };
constexpr uint32_t kBag = 0x40000010;

void LiftFromBag()
{
    auto* bag = static_cast<CContainerItem*>(FindObjectBySerial(kBag));
    if (bag && bag->m_contents)
        PickUpWorldItem(bag->m_contents, 0);
}

constexpr int kStartX = 100;
constexpr int kStartY = 100;

// The view as set-up built it around the start point, and the grid's anchor then.
struct StartView {
    MapViewState view;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
};

StartView& Start()
{
    static StartView start;
    return start;
}

bool ViewLeftAsBuilt()
{
    const MapViewState& now = GetMapViewState();
    const StartView& start = Start();
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    return now.centerX == start.view.centerX && now.centerY == start.view.centerY && now.centerZ == start.view.centerZ
        && now.regionByte == start.view.regionByte && now.windowBlockX == start.view.windowBlockX
        && now.windowBlockY == start.view.windowBlockY && now.landCut == start.view.landCut
        && now.landCutZ == start.view.landCutZ && grid.anchorX == start.anchorX && grid.anchorY == start.anchorY;
}

// Destroys the land a walk left beyond the start point's view.
void DestroyLandBeyondStart()
{
    for (CWorldObject*& head : GetWorldDrawGrid().cells) {
        for (CWorldObject* e = head; e;) {
            CWorldObject* next = e->m_next;
            if (e->IsLand()
                && (std::abs(e->m_x - kStartX) > kViewLandRadius || std::abs(e->m_y - kStartY) > kViewLandRadius)) {
                UnlinkFromGrid(e);
                e->Destroy();
            }
            e = next;
        }
    }
}

// Builds the view around the start point as the client does: around a player standing there.
void BuildViewAtStart()
{
    (new CPlayerMobile(0x1000, 400, 0))->PlaceAt(kStartX, kStartY, 0);
    SetViewCenter(kStartX, kStartY, 0, 0);
    DestroyLandBeyondStart();
    worldkit::DestroyWorldObjectsKeepingLand();
}

// Land tiles alive, wherever they are: every one is filed in the grid, and pooled storage counts them.
size_t LiveLandTiles()
{
    const PoolStats flat = GetLandTilePoolStats();
    const PoolStats stretched = GetStretchedLandTilePoolStats();
    return (flat.blocks + stretched.blocks) * kLandTileBlock - flat.free - stretched.free;
}

// Puts the view back as set-up built it, so that every input starts on the same ground. Only what
// the input changed is redone: a view that a walk or a jump moved is built again at the start point
// (after a jump every land tile of it is made anew, most of an input's time when it happens), and
// land a walk left beyond the view goes. A view the input never moved is left as it is: it stands
// where it was built, and as every land tile is counted, none has come or gone.
void ReturnViewToStart()
{
    constexpr size_t kViewTiles = (2 * kViewLandRadius + 1) * (2 * kViewLandRadius + 1);
    if (ViewLeftAsBuilt() && LiveLandTiles() == kViewTiles)
        return;
    BuildViewAtStart();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        e->Tile(3701).flags = kTileFlagContainer;
        e->Tile(3821).flags = kTileFlagStackable;
        e->Tile(1001).flags = kTileFlagImpassable;
        e->Tile(1001).height = 20;
        InstallClientWiring();
        InitPathSearch();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        // The view around the start point is built once; inputs keep its land (see ReturnViewToStart).
        BuildViewAtStart();
        Start().view = GetMapViewState();
        Start().anchorX = GetWorldDrawGrid().anchorX;
        Start().anchorY = GetWorldDrawGrid().anchorY;
        return e;
    }();
    (void)env;

    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->m_stamina = 5;
    player->m_staminaMax = 9;
    player->PlaceAt(kStartX, kStartY, 0);
    CDynamicItem* bag = CreateServerObject(kBag, 3701, 0);
    bag->PlaceAt(101, 100, 0);
    CreateServerObject(0x40000020, 3821, 0)->AddToContainer(static_cast<CContainerItem*>(bag), 10, 10, 0);
    CreateServerObject(0x40000030, 1001, 0)->PlaceAt(99, 100, 0);
    auto* other = new CMobile(0x23, 400, 0);
    other->PlaceAt(102, 101, 0);

    ForEachMessageRecord(data, size, kIds, [](uint8_t selector, std::span<const uint8_t> message) {
        if (selector >= 250) {
            LiftFromBag();
        } else if (MessageHandler handler = GetMessageHandler(message[0])) {
            handler(message);
        }
        AutoWalkStep();
        AdvancePlayerWalk();
        RequestWalkStep(selector & 7, selector & 8 ? 1 : 0, true);
        const WalkQueue& q = GetWalkState().queue;
        if (q.count < 0 || q.count > kWalkQueueSize || q.nextIndex < 0 || q.nextIndex > q.count)
            std::abort();
    });
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    // The land of the view is kept for the next input: only what the input made or changed goes.
    worldkit::DestroyWorldObjectsKeepingLand();
    ReturnViewToStart();
    SavedBarks().clear();
    JournalShutdown();
    JournalStartup();
    ResetPathSearchForTest();
    ResetObjectUpdatesForTest();
    ResetMovementMessagesForTest();
    GetWalkState() = WalkState {};
    GetTargetModeState() = TargetModeState {};
    ResetTargetListsForTest();
    CloseAllGumpsExceptView();
    return 0;
}
