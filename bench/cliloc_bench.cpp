// Cliloc lookups over a table of realistic size: plain lookups, and lookups with two-argument substitution
// (the path every localised server message and property-list line takes).
#include <string>

#include <benchmark/benchmark.h>

#include "app/wide_string.h"
#include "data/cliloc.h"
#include "testkit/datakit/cliloc_writer.h"

namespace {

// Entry i has the number kFirst + i, so an offset below the entry count hits an entry.
constexpr uint32_t kFirst = 1000000;

void FillTable(int entries)
{
    // Remembers the size now loaded: the library may call a benchmark function several times while
    // it settles the iteration count, and those calls then reuse the table.
    static int filled = -1;
    if (filled == entries)
        return;
    std::vector<datakit::ClilocEntry> list;
    list.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        std::string text
            = "The item number " + std::to_string(i) + " weighs ~1_WEIGHT~ stones and costs ~2_PRICE~ gold";
        // Every third text ends in UTF-8 characters of two and three bytes, so the table is not
        // plain ASCII.
        if (i % 3 == 0)
            text += " (\xC3\xA9\xE2\x82\xAC)";
        list.push_back({ kFirst + uint32_t(i), text });
    }
    auto bytes = datakit::BuildClilocFile(list);
    GetClilocTable().Clear();
    GetClilocTable().LoadFromBytes(bytes.data(), bytes.size());
    filled = entries;
}

void BM_ClilocLookup(benchmark::State& state)
{
    int entries = int(state.range(0));
    FillTable(entries);
    CWideString out;
    uint32_t i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 1000 or 100000, so the lookups jump about and reach every
        // entry before repeating: with 1000 entries the offsets run 0, 919, 838. When the 32-bit
        // product wraps, the remainder still stays in range.
        GetClilocString(out, kFirst + (i * 7919u) % uint32_t(entries));
        benchmark::DoNotOptimize(out.GetBuffer());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClilocLookup)->Arg(1000)->Arg(100000);

void BM_ClilocLookupWithSubstitution(benchmark::State& state)
{
    int entries = int(state.range(0));
    FillTable(entries);
    CWideString out;
    const char16_t* args = u"12\t#1000001";
    uint32_t i = 0;
    for (auto _ : state) {
        // Starts at 1000002, so the entry named by the second argument, 1000001, is never the one
        // being formatted; taking the remainder by entries - 2 keeps the highest number on the
        // last entry.
        uint32_t number = kFirst + 2 + (i * 7919u) % uint32_t(entries - 2);
        GetClilocString(out, number);
        FormatClilocWithArgs(out, args, number, false, false);
        benchmark::DoNotOptimize(out.GetBuffer());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClilocLookupWithSubstitution)->Arg(1000)->Arg(100000);

void BM_ClilocLoad(benchmark::State& state)
{
    std::vector<datakit::ClilocEntry> list;
    for (int i = 0; i < 100000; ++i)
        list.push_back({ kFirst + uint32_t(i), "Text number " + std::to_string(i) + " with ~1_ARG~" });
    auto bytes = datakit::BuildClilocFile(list);
    for (auto _ : state) {
        // A new table for each pass keeps earlier entries out of the load; making and destroying
        // it is timed too.
        CClilocTable table;
        benchmark::DoNotOptimize(table.LoadFromBytes(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ClilocLoad);

}
