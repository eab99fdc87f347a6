#pragma once
// A world model ready for tests and benchmarks: live-object registry, tile data in a temporary
// install folder, an empty draw grid and world lists, and a clean teardown of every object.

#include <cstdint>
#include <memory>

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
};

// Destroys every world object, the player included, and empties the grid and the lists.
void DestroyAllWorldObjects();

} // namespace worldkit
