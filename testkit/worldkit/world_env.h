#pragma once
// A world model ready for tests and benchmarks: live-object registry, tile data in a temporary
// install folder, an empty draw grid and world lists, and a clean teardown of every object (and
// of the registry, when the world made it).

#include <cstdint>
#include <memory>
#include <string>

#include "data/tile_data.h"
#include "testkit/datakit/datakit.h"

namespace worldkit {

class WorldEnvironment {
public:
    WorldEnvironment();
    ~WorldEnvironment();
    WorldEnvironment(const WorldEnvironment&) = delete;
    WorldEnvironment& operator=(const WorldEnvironment&) = delete;

    // The writable static tile record of a graphic (the tables start zero-filled).
    StaticTileData& Tile(int graphic);

private:
    datakit::TempInstallFolder folder_;
    bool ownRegistry_;
};

// Points the file manager at an install folder and starts the world on it as the client wires and
// starts it: the data files mapped when asked, the tile data read, empty lists and an empty grid.
void StartWorldIn(const std::string& folder, bool mapDataFiles);

// Destroys every world object, the player included, and empties the grid and the lists.
void DestroyAllWorldObjects();
// The same, but the land tiles of the view stay in the grid, so a view kept at one place need not
// be built again.
void DestroyWorldObjectsKeepingLand();

} // namespace worldkit
