// Record lookups per second through the index/data read path, at small and large index files.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/file_manager.h"
#include "data/data_files.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"

namespace {

// An install folder whose art pair holds `count` records of 16 bytes, mapped as start-up maps it.
struct MappedInstall {
    explicit MappedInstall(int count)
    {
        datakit::WriteRequiredFiles(folder);
        datakit::IdxMulPair art;
        datakit::Bytes record(16, 7);
        for (int i = 0; i < count; ++i)
            art.Set(i, record, i);
        folder.WritePair("artidx.mul", "art.mul", art);
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "data_lookup_bench", "-r", folder.Path() });
        InitFileManager();
        BuildCachePath();
        MapDataFiles();
    }
    ~MappedInstall()
    {
        ResetDataFilesForTest();
        ShutdownFileManager();
    }
    datakit::TempInstallFolder folder;
    platform::MessageBoxRecorder boxes;
};

void BM_LookupIdxRecord(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MappedInstall install(count);
    // A stride that visits the whole index so that large files are not read from one page only.
    const int stride = 7919;
    int index = 0;
    int32_t length = 0, extra = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookupIdxRecord(kFileArtIdx, kFileArt, index, &length, &extra));
        index += stride;
        if (index >= count)
            index %= count;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupIdxRecord)->Arg(100)->Arg(100000);

void BM_GetDataFileRecord(benchmark::State& state)
{
    MappedInstall install(1);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetDataFileRecord(kFileMap0, n));
        n ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDataFileRecord);

} // namespace
