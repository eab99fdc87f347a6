// The house designer's floor markers: the refresh after every design reply lays a marker on each
// empty cell of the upper floors, of a house as wide as the largest multis (121 x 121 cells).

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/file_manager.h"
#include "data/data_files.h"
#include "housing/house_designer.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/multi_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/multi_components.h"
#include "world/object_pools.h"
#include "world/world_objects.h"

namespace {

constexpr uint32_t kHouse = 0x40000500;
constexpr int kMulti = 20;
constexpr uint16_t kFloorTile = 1200;

// A square house `side` cells wide whose second floor is half tiled, in a chequer.
void BM_RefreshFloorTiles(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    worldkit::WorldEnvironment env;
    env.Tile(kFloorTile).flags = kTileFlagSurface;
    datakit::TempInstallFolder folder;
    datakit::WriteRequiredFiles(folder);
    std::vector<datakit::MultiComponent> records;
    const int half = side / 2;
    // The bounds: side columns, side - 1 rows (the row in front of the house makes side).
    records.push_back({ 1, static_cast<int16_t>(-half), static_cast<int16_t>(-half), 0, 1 });
    records.push_back({ 1, static_cast<int16_t>(side - 1 - half), static_cast<int16_t>(side - 2 - half), 0, 1 });
    for (int y = 1; y < side - 1; ++y)
        for (int x = 1; x < side; ++x)
            if ((x + y) % 2 == 0)
                records.push_back({ kFloorTile, static_cast<int16_t>(x - half), static_cast<int16_t>(y - half), 27, 1 });
    const std::vector<datakit::MultiSpec> multis = { { kMulti, records } };
    datakit::WriteMultiFiles(folder, multis);
    ResetDataFilesForTest();
    ShutdownFileManager();
    FileManager::SetCommandLine({ "vhclient", "-r", folder.Path() });
    InitFileManager();
    MapDataFiles();
    CDynamicItem* house = AllocDynamicItem(kHouse, 1, 0);
    PlaceMulti(house, 1000, 1000, 0, kMulti);
    CHouseDesigner::State().houseSerial = kHouse;
    for (auto _ : state)
        CHouseDesigner::RefreshFloorTiles();
    state.counters["markers"] = static_cast<double>(CHouseDesigner::State().floorMarkers.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    CHouseDesigner::ResetForTest();
    house->Destroy();
    ResetDataFilesForTest();
}
BENCHMARK(BM_RefreshFloorTiles)->Arg(32)->Arg(121)->Unit(benchmark::kMillisecond);

} // namespace
