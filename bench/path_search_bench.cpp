// The path search on the path maps: an open field, a maze of two-wide corridors (the whole way
// through, 190 steps) and a walled-in goal that is never found (the search runs to its limit).
// Items are the nodes taken from the open list.

#include <benchmark/benchmark.h>

#include "testkit/worldkit/map_world.h"
#include "testkit/worldkit/path_maps.h"
#include "world/movement/path_search.h"

namespace {

struct Route {
    worldkit::PathArea area;
    int sx, sy, gx, gy;
    int limit;
};

void RunSearch(benchmark::State& state, const Route& route)
{
    worldkit::MapWorld world(worldkit::PathTiles(), worldkit::PathMap());
    world.StandAt(route.area.cx, route.area.cy, 0);
    InitPathSearch();
    const int cx = route.area.cx;
    const int cy = route.area.cy;
    int steps = 0;
    int64_t taken = 0;
    for (auto _ : state) {
        const PathNode* goal
            = FindPathTo(cx + route.sx, cy + route.sy, 0, cx + route.gx, cy + route.gy, 0, route.limit, 0);
        benchmark::DoNotOptimize(goal);
        taken += GetPathNodesTaken();
        steps = 0;
        for (; goal && goal->parent; goal = goal->parent)
            ++steps;
    }
    state.counters["path_steps"] = steps;
    state.counters["nodes"] = GetPathNodeCount();
    state.SetItemsProcessed(taken);
    ShutdownPathSearch();
}

void BM_FindPathTo_OpenField(benchmark::State& state)
{
    RunSearch(state, { worldkit::kOpenField, -12, -10, 12, 9, 500 });
}
BENCHMARK(BM_FindPathTo_OpenField)->Unit(benchmark::kMicrosecond);

void BM_FindPathTo_Maze(benchmark::State& state) { RunSearch(state, { worldkit::kMaze, -11, -11, -11, 11, 500 }); }
BENCHMARK(BM_FindPathTo_Maze)->Unit(benchmark::kMicrosecond);

// No path: the click walk's limit and the ceiling of every search.
void BM_FindPathTo_NoPath(benchmark::State& state)
{
    RunSearch(state, { worldkit::kWalledIn, -10, 0, 0, 0, static_cast<int>(state.range(0)) });
}
BENCHMARK(BM_FindPathTo_NoPath)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
