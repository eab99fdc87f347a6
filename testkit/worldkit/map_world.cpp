/*
 * Sets up a small walkable world from caller-made tile data and map, and clears the shared world,
 * map and walk state again on destruction. The files must be written before StartWorldIn reads the
 * folder, and only one such world can exist at a time.
 */
#include "testkit/worldkit/map_world.h"

#include <vector>

#include "app/file_manager.h"
#include "data/data_files.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/walk_queue.h"
#include "world/world_objects.h"

namespace worldkit {

MapWorld::MapWorld(const datakit::TileDataBuilder& tiles, const datakit::FacetMapBuilder& map)
{
    datakit::WriteRequiredFiles(folder_);
    folder_.Write("tiledata.mul", tiles.Build());
    map.Write(folder_, 0);
    StartWorldIn(folder_.Path(), true);
    GetWalkState() = WalkState {};
    player_ = new CPlayerMobile(0x1000, 400, 0);
}

MapWorld::~MapWorld()
{
    // Objects are destroyed before the tile data and map beneath them.
    DestroyAllWorldObjects();
    GetWalkState() = WalkState {};
    FreeTileData();
    ResetDataFilesForTest();
    ShutdownFileManager();
    ResetMapStateForTest();
    ResetMapViewStateForTest();
}

void MapWorld::StandAt(int x, int y, int z, int facing)
{
    player_->m_direction = static_cast<uint8_t>(facing);
    player_->MoveTo(x, y, z);
    SetViewCenter(x, y, z, 0);
    ResetWalkState();
}

} // namespace worldkit
