#pragma once
// A small world on facet 0 made with the data kit: the required install files, the tile data and
// map given by the caller, mounted through the data layer, and the player standing in it with the
// view built round him. Used by the walk and path tests and benchmarks.

#include <memory>

#include "testkit/datakit/datakit.h"
#include "testkit/datakit/map_writer.h"

class CPlayerMobile;

namespace worldkit {

// Facet 0's map file holds the first eight block columns (x 0 to 63) at its full height, so its
// block numbers are the facet's own; cells beyond x 63 have no map block.
constexpr int kMapWorldWidth = 64;
constexpr int kMapWorldHeight = 4096;

class MapWorld {
public:
    // The map should be made as FacetMapBuilder(kMapWorldWidth, kMapWorldHeight, ...).
    MapWorld(const datakit::TileDataBuilder& tiles, const datakit::FacetMapBuilder& map);
    ~MapWorld();
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    CPlayerMobile* Player() const { return player_; }
    // Puts the player at (x, y, z) facing a direction, centres the view there (the land and the
    // statics round it are loaded) and empties the walk queue.
    void StandAt(int x, int y, int z, int facing = 0);

private:
    datakit::TempInstallFolder folder_;
    CPlayerMobile* player_ = nullptr;
};

} // namespace worldkit
