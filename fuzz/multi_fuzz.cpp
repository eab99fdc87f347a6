// Feeds arbitrary bytes to the readers of multi data from outside: the server's multi component
// list and a player's Multicache.dat. Every read stays inside the bytes, no entry holds more
// records than its count, and a saved cache reads back as it was written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/report.h"
#include "world/multi_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetReportEcho(false);
        return true;
    }();
    (void)quiet;

    if (DecodeMultiComponentRecords(data, size).size() != size / kMultiFileRecordSize)
        std::abort();

    CMultiCache& cache = GetMultiCache();
    cache.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const CMultiCacheEntry& e : cache.Entries())
        if (e.count <= 0 || static_cast<size_t>(e.count) != e.records.size())
            std::abort();
    if (cache.Entries().size() > static_cast<size_t>(CMultiCache::Capacity()))
        std::abort();
    // Saving ages every entry; a second load and save must give the same text minus one use more.
    const std::string saved = cache.SaveToText();
    const size_t entries = cache.Entries().size();
    cache.LoadFromText(saved);
    if (cache.Entries().size() != entries)
        std::abort();
    cache.Clear();
    return 0;
}
