// The object store's hot paths: lookup by serial as the world grows, and filing a login burst of
// objects into the lists and the draw grid.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

void BM_FindObjectBySerial(benchmark::State& state)
{
    worldkit::WorldEnvironment env;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        AllocDynamicItem(kItemSerialBit + static_cast<uint32_t>(i), 100, 0);
    // Serials in a scattered order, with one miss in eight.
    std::vector<uint32_t> serials(4096);
    uint32_t x = 12345;
    for (uint32_t& serial : serials) {
        x = x * 1103515245u + 12345u;
        serial = kItemSerialBit + (x >> 8) % static_cast<uint32_t>(count + count / 8);
    }
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindObjectBySerial(serials[at]));
        at = (at + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindObjectBySerial)->Arg(1000)->Arg(10000)->Arg(50000);

// World entry: every object of the burst is created, placed and filed in its cell.
void BM_FileObjectsAtWorldEntry(benchmark::State& state)
{
    worldkit::WorldEnvironment env;
    env.Tile(100).height = 2;
    const int count = static_cast<int>(state.range(0));
    std::vector<CDynamicItem*> objects;
    objects.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        uint32_t x = 777;
        for (int i = 0; i < count; ++i) {
            x = x * 1103515245u + 12345u;
            CDynamicItem* item = AllocDynamicItem(kItemSerialBit + static_cast<uint32_t>(i), 100, 0);
            item->PlaceAt(static_cast<int>((x >> 8) % 37), static_cast<int>((x >> 16) % 37), static_cast<int>(x % 20));
            objects.push_back(item);
        }
        state.PauseTiming();
        for (CDynamicItem* item : objects)
            item->Destroy();
        objects.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FileObjectsAtWorldEntry)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
