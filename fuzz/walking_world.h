#pragma once
// The world the walking fuzz targets share: a small world with the player at a fixed start point,
// a bag with coins beside it, a wall and another mobile, and the view built once around the start.
// Every input starts on the same ground: what an input made goes after it, and a view it moved is
// put back where it was built.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "comms/journal.h"
#include "data/map_view.h"
#include "gump/gump.h"
#include "net/container_messages.h"
#include "net/movement_messages.h"
#include "net/send_game_message.h"
#include "render/dirty_rects.h"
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

namespace walkingworld {

constexpr uint32_t kPlayer = 0x1000;
constexpr uint32_t kBag = 0x40000010;
constexpr int kStartX = 100;
constexpr int kStartY = 100;

// The view as set-up built it around the start point, and the grid's anchor then.
struct StartView {
    MapViewState view;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    // The box of the view centres seen since the input began.
    int32_t leftX = kStartX;
    int32_t rightX = kStartX;
    int32_t topY = kStartY;
    int32_t bottomY = kStartY;
};

inline StartView& Start()
{
    static StartView start;
    return start;
}

// Widens the box of the view centres an input has seen to the centre now.
inline void NoteViewCentre()
{
    const MapViewState& view = GetMapViewState();
    StartView& start = Start();
    start.leftX = std::min(start.leftX, view.centerX);
    start.rightX = std::max(start.rightX, view.centerX);
    start.topY = std::min(start.topY, view.centerY);
    start.bottomY = std::max(start.bottomY, view.centerY);
}

inline bool ViewLeftAsBuilt()
{
    const MapViewState& now = GetMapViewState();
    const StartView& start = Start();
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    return now.centerX == start.view.centerX && now.centerY == start.view.centerY && now.centerZ == start.view.centerZ
        && now.regionByte == start.view.regionByte && now.windowBlockX == start.view.windowBlockX
        && now.windowBlockY == start.view.windowBlockY && now.landCut == start.view.landCut
        && now.landCutZ == start.view.landCutZ && grid.anchorX == start.anchorX && grid.anchorY == start.anchorY;
}

// Land tiles alive, wherever they are: every one is filed in the grid, and pooled storage counts them.
inline size_t LiveLandTiles()
{
    const PoolStats flat = GetLandTilePoolStats();
    const PoolStats stretched = GetStretchedLandTilePoolStats();
    return (flat.blocks + stretched.blocks) * kLandTileBlock - flat.free - stretched.free;
}

// The land tiles of the view around the start point.
constexpr size_t kViewTiles = (2 * kViewLandRadius + 1) * (2 * kViewLandRadius + 1);

inline bool BeyondStartView(int x, int y)
{
    return std::abs(x - kStartX) > kViewLandRadius || std::abs(y - kStartY) > kViewLandRadius;
}

inline void DestroyLandBeyondStartIn(CWorldObject*& head)
{
    for (CWorldObject* e = head; e;) {
        CWorldObject* next = e->m_next;
        if (e->IsLand() && BeyondStartView(e->m_x, e->m_y)) {
            UnlinkFromGrid(e);
            e->Destroy();
        }
        e = next;
    }
}

// Destroys the land a walk left beyond the start point's view, with the grid anchored at the start
// again. The views the input saw made it, so the cells of their box are looked at, less the start
// view's own (in the grid's window each cell has a cell of its own, and the view's hold its land
// alone); every cell is, should land beyond the view still be left (the view moved more than once
// between two looks at it).
inline void DestroyLandBeyondStart()
{
    // The view just built has a land tile in each of its cells: when no others are alive, there is
    // none beyond it (as after a jump back, whose new grid held no land).
    if (LiveLandTiles() == kViewTiles)
        return;
    WorldDrawGrid& grid = GetWorldDrawGrid();
    const StartView& start = Start();
    const int left = std::max(grid.anchorX, start.leftX - kViewLandRadius);
    const int right = std::min(grid.anchorX + kDrawGridSize - 1, start.rightX + kViewLandRadius);
    const int top = std::max(grid.anchorY, start.topY - kViewLandRadius);
    const int bottom = std::min(grid.anchorY + kDrawGridSize - 1, start.bottomY + kViewLandRadius);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (BeyondStartView(x, y))
                DestroyLandBeyondStartIn(grid.cells[DrawGridCellIndex(x, y)]);
    if (LiveLandTiles() != kViewTiles)
        for (CWorldObject*& head : grid.cells)
            DestroyLandBeyondStartIn(head);
}

// Builds the view around the start point as the client does: around a player standing there.
inline void BuildViewAtStart()
{
    (new CPlayerMobile(kPlayer, 400, 0))->PlaceAt(kStartX, kStartY, 0);
    SetViewCenter(kStartX, kStartY, 0, 0);
    DestroyLandBeyondStart();
    worldkit::DestroyWorldObjectsKeepingLand();
}

// Puts the view back as set-up built it. Only what the input changed is redone: a view that a walk
// or a jump moved is built again at the start point (after a jump every land tile of it is made
// anew), and land a walk left beyond the view goes. A view the input never moved is left as it is:
// it stands where it was built, and as every land tile is counted, none has come or gone.
inline void ReturnViewToStart()
{
    NoteViewCentre();
    if (!ViewLeftAsBuilt() || LiveLandTiles() != kViewTiles)
        BuildViewAtStart();
    StartView& start = Start();
    start.leftX = start.rightX = kStartX;
    start.topY = start.bottomY = kStartY;
}

// No frame is drawn here, so a full redraw stands pending for every input, as it does between a
// jump of the view and the next frame: what a step or a message marks for redrawing is not listed.
// Left to fill, the change list stayed full after the first inputs (a full redraw needs a back
// buffer), and every step shifted all of its 256 rectangles. The list is the dirty-rectangle
// tests' and the hostile soak's to look at.
inline void HoldFullRedraw()
{
    ResetDirtyRectState();
    GetDirtyRectState().fullRedraw = true;
}

// Sets the world up once for the process: tile data, the client's own wiring, the view at the start.
inline void SetUpOnce()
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
        BuildViewAtStart();
        Start().view = GetMapViewState();
        Start().anchorX = GetWorldDrawGrid().anchorX;
        Start().anchorY = GetWorldDrawGrid().anchorY;
        HoldFullRedraw();
        return e;
    }();
    (void)env;
}

// What an input starts with beside the view: the player, tired, with a bag and coins next to
// them, a wall on the other side and another mobile near.
inline void PlaceInputWorld()
{
    auto* player = new CPlayerMobile(kPlayer, 400, 0);
    player->m_stamina = 5;
    player->m_staminaMax = 9;
    player->PlaceAt(kStartX, kStartY, 0);
    CDynamicItem* bag = CreateServerObject(kBag, 3701, 0);
    bag->PlaceAt(kStartX + 1, kStartY, 0);
    CreateServerObject(0x40000020, 3821, 0)->AddToContainer(static_cast<CContainerItem*>(bag), 10, 10, 0);
    CreateServerObject(0x40000030, 1001, 0)->PlaceAt(kStartX - 1, kStartY, 0);
    auto* other = new CMobile(0x23, 400, 0);
    other->PlaceAt(kStartX + 2, kStartY + 1, 0);
}

// Puts the view's centre, where the client has the player, into a message's position (big-endian
// x at `at`, y after it), so that handling it does not move the view. A message cut short is made
// whole first (`size` bytes with its id): its missing position would read as 0, 0.
inline void KeepPositionInPlace(std::vector<uint8_t>& message, size_t at, size_t size)
{
    if (message.size() < size)
        message.resize(size);
    const MapViewState& view = GetMapViewState();
    message[at] = static_cast<uint8_t>(view.centerX >> 8);
    message[at + 1] = static_cast<uint8_t>(view.centerX);
    message[at + 2] = static_cast<uint8_t>(view.centerY >> 8);
    message[at + 3] = static_cast<uint8_t>(view.centerY);
}

// After a message: the world ticks once and the player asks for a step in the direction the
// selector names (running when its bit 8 is set); the walk queue must keep its bounds.
inline void TickAndStep(uint8_t selector)
{
    AutoWalkStep();
    AdvancePlayerWalk();
    RequestWalkStep(selector & 7, selector & 8 ? 1 : 0, true);
    NoteViewCentre();
    const WalkQueue& q = GetWalkState().queue;
    if (q.count < 0 || q.count > kWalkQueueSize || q.nextIndex < 0 || q.nextIndex > q.count)
        std::abort();
}

// Checks the world an input left, then takes back all it made or changed.
inline void CheckAndReset()
{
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
    HoldFullRedraw();
}

} // namespace walkingworld
