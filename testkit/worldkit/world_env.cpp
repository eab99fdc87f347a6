/*
 * Starts a world for a test or benchmark and takes it down again. StartWorldIn restarts the file
 * manager on the given folder, resets the map, view and store state, and then runs the client's
 * own wiring and start. WorldEnvironment calls it on its temporary folder, and its destructor
 * undoes the work in turn: objects, tile data, file manager, and last the registry if it was made
 * here. The two Destroy functions share one walk over the object lists and differ in whether the
 * grid is cleared too.
 */
#include "testkit/worldkit/world_env.h"

#include "app/client_wiring.h"
#include "app/file_manager.h"
#include "app/report.h"
#include "app/utilities.h"
#include "data/data_files.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
// Every object of the world lists, the player included.
void DestroyListedObjects()
{
    // Each loop reads the head afresh, since Destroy has to take the object off its list for the
    // loop to end.
    WorldLists& lists = GetWorldLists();
    while (lists.worldHead)
        lists.worldHead->Destroy();
    if (CPlayerMobile* player = GetPlayer())
        player->Destroy();
    while (lists.previewHead)
        lists.previewHead->Destroy();
    while (lists.placedHead)
        lists.placedHead->Destroy();
}
} // namespace

namespace worldkit {

void StartWorldIn(const std::string& folder, bool mapDataFiles)
{
    SetReportEcho(false);
    if (!GetObjectRegistry())
        CreateObjectRegistry();
    if (mapDataFiles)
        ResetDataFilesForTest();
    ShutdownFileManager();
    // The command line must be set before InitFileManager, and the data files are mapped only
    // after it, so that they come from this folder.
    FileManager::SetCommandLine({ "vhclient", "-r", folder });
    InitFileManager();
    if (mapDataFiles)
        MapDataFiles();
    ResetMapStateForTest();
    ResetMapViewStateForTest();
    ResetWorldStoreForTest();
    // The world as the client wires and starts it.
    InstallClientWiring();
    InitTileData();
    InitWorldView();
}

// The registry is looked for in the initializer, before StartWorldIn makes one; asked later, the
// answer would be the same in both cases.
WorldEnvironment::WorldEnvironment()
    : ownRegistry_(GetObjectRegistry() == nullptr)
{
    StartWorldIn(folder_.Path(), false);
    GetWorldDrawGrid().scrollX = 0;
    GetWorldDrawGrid().scrollY = 0;
    GlobalLightLevel = 0;
}

WorldEnvironment::~WorldEnvironment()
{
    DestroyAllWorldObjects();
    FreeTileData();
    ShutdownFileManager();
    // A registry made for this world goes with it, so that the next test starts without one.
    if (ownRegistry_)
        DestroyObjectRegistry();
}

StaticTileData& WorldEnvironment::Tile(int graphic) { return *GetStaticTileData(graphic); }

void DestroyAllWorldObjects()
{
    DestroyListedObjects();
    for (int y = 0; y < kDrawGridSize; ++y)
        for (int x = 0; x < kDrawGridSize; ++x)
            ClearGridCellObjects(x, y);
    ResetWorldStoreForTest();
    ClearDrawGrid();
}

void DestroyWorldObjectsKeepingLand()
{
    DestroyListedObjects();
    ResetWorldStoreForTest();
}

} // namespace worldkit
