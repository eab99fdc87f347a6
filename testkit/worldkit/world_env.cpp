#include "testkit/worldkit/world_env.h"

#include "app/client_wiring.h"
#include "app/file_manager.h"
#include "app/report.h"
#include "app/utilities.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace worldkit {

WorldEnvironment::WorldEnvironment()
{
    SetReportEcho(false);
    if (!GetObjectRegistry())
        CreateObjectRegistry();
    ShutdownFileManager();
    FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
    InitFileManager();
    ResetMapStateForTest();
    ResetMapViewStateForTest();
    ResetWorldStoreForTest();
    // The world as the client wires and starts it.
    InstallClientWiring();
    InitTileData();
    InitWorldView();
    GetWorldDrawGrid().scrollX = 0;
    GetWorldDrawGrid().scrollY = 0;
    GlobalLightLevel = 0;
}

WorldEnvironment::~WorldEnvironment()
{
    DestroyAllWorldObjects();
    FreeTileData();
    ShutdownFileManager();
}

StaticTileData& WorldEnvironment::Tile(int graphic) { return *GetStaticTileData(graphic); }

void DestroyAllWorldObjects()
{
    WorldLists& lists = GetWorldLists();
    while (lists.worldHead)
        lists.worldHead->Destroy();
    if (CPlayerMobile* player = GetPlayer())
        player->Destroy();
    while (lists.previewHead)
        lists.previewHead->Destroy();
    while (lists.placedHead)
        lists.placedHead->Destroy();
    for (int y = 0; y < kDrawGridSize; ++y)
        for (int x = 0; x < kDrawGridSize; ++x)
            ClearGridCellObjects(x, y);
    ResetWorldStoreForTest();
    ClearDrawGrid();
}

} // namespace worldkit
