// Cell and statics lookups per second over a whole facet (facet 4, 1448 x 1448 cells), built with the data kit,
// and the view built from them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/data_files.h"
#include "app/file_manager.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/map_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"

namespace {

constexpr int kFacet = 4;
constexpr int kSide = 1448;

// Facet 4 with varied heights and tiles, two statics in every block, and a handful of map patches.
struct FacetInstall {
    FacetInstall()
    {
        datakit::WriteRequiredFiles(folder);
        datakit::FacetMapBuilder facet(kSide, kSide);
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                facet.SetCell(x, y, static_cast<uint16_t>(3 + (x ^ y) % 200), static_cast<int8_t>((x * 7 + y * 3) % 40 - 20));
        for (int x = 0; x < kSide; x += 8)
            for (int y = 0; y < kSide; y += 8) {
                facet.AddStatic(x + 1, y + 2, 3274, 0);
                facet.AddStatic(x + 5, y + 6, 4963, 4, 33);
            }
        facet.Write(folder, kFacet);
        std::vector<datakit::MapPatch> patches;
        for (uint32_t block = 0; block < 200; block += 5)
            patches.push_back({ block * 37, datakit::MapBlock(168, -5) });
        datakit::WriteMapPatches(folder, kFacet, patches);

        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> { "map_bench", "-r", folder.Path() });
        InitFileManager();
        MapDataFiles();
        ResetMapStateForTest();
        SetDifPatchCounts(kFacet, 0, static_cast<uint32_t>(patches.size()));
        LoadDifPatches();
        SetCurrentFacet(kFacet);
    }
    datakit::TempInstallFolder folder;
    platform::MessageBoxRecorder boxes;
};

FacetInstall& Install()
{
    static FacetInstall install;
    return install;
}

// Every cell of the facet, column by column as a walk along the map would ask.
void BM_GetMapCellZ(benchmark::State& state)
{
    Install();
    for (auto _ : state) {
        int sum = 0;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                sum += GetMapCellZ(x, y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GetMapCellZ)->Name("BM_GetMapCellZ/facet4")->Unit(benchmark::kMillisecond);

// Row by row: the block changes every 8 cells, so the one-entry patch memory rarely helps.
void BM_GetMapCellZRowMajor(benchmark::State& state)
{
    Install();
    for (auto _ : state) {
        int sum = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                sum += GetMapCellZ(x, y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GetMapCellZRowMajor)->Name("BM_GetMapCellZ/facet4_rows")->Unit(benchmark::kMillisecond);

// Land tiles with the winter remap in force.
void BM_GetLandTileId(benchmark::State& state)
{
    Install();
    SetSeason(3);
    for (auto _ : state) {
        int sum = 0;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                sum += GetLandTileId(x, y);
        benchmark::DoNotOptimize(sum);
    }
    SetSeason(kDefaultSeason);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GetLandTileId)->Name("BM_GetLandTileId/facet4_winter")->Unit(benchmark::kMillisecond);

// Every block's statics, each record read.
void BM_LookupStaticsBlock(benchmark::State& state)
{
    Install();
    const int blocks = (kSide / 8) * (kSide / 8);
    for (auto _ : state) {
        int sum = 0;
        for (int block = 0; block < blocks; ++block) {
            int32_t length = 0;
            if (const uint8_t* records = LookupStaticsBlock(block, &length, nullptr))
                for (int i = 0; i < StaticRecordCount(length); ++i)
                    sum += ReadStaticRecord(records, i).graphic;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_LookupStaticsBlock)->Name("BM_LookupStaticsBlock/facet4")->Unit(benchmark::kMillisecond);

// The view built anew after a jump (a teleport, a rejected walk far from the view): every land
// tile of the 37 x 37 view made from the map's heights, with the statics window loaded there.
void BM_RebuildViewAfterJump(benchmark::State& state)
{
    Install();
    worldkit::StartWorldIn(Install().folder.Path(), true);
    SetCurrentFacet(kFacet);
    (new CPlayerMobile(0x1000, 400, 0))->PlaceAt(100, 100, 0);
    bool far = false;
    for (auto _ : state) {
        far = !far;
        const int at = far ? 900 : 100;
        SetViewCenter(at, at, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * (2 * kViewLandRadius + 1) * (2 * kViewLandRadius + 1));
    worldkit::DestroyAllWorldObjects();
}
BENCHMARK(BM_RebuildViewAfterJump)->Name("BM_RebuildView/facet4_jump")->Unit(benchmark::kMicrosecond);

} // namespace
