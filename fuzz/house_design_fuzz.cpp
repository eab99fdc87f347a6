// Feeds arbitrary bytes to the readers of house design input: the packed design formats of 0xD8
// (lists, packed lists and zlib planes), the component tables and suppinfo.txt. No decoder stores
// more components than the design holds, and every read stays inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "app/report.h"
#include "housing/house_components.h"
#include "housing/house_design_grid.h"
#include "net/house_design_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetReportEcho(false);
        return true;
    }();
    (void)quiet;
    if (size < 2)
        return 0;
    // The first byte picks the reader and the second the design's size.
    const int choice = data[0] % 5;
    const int capacity = 1 + data[1];
    const std::span<const uint8_t> rest(data + 2, size - 2);
    std::vector<DesignRecord> design = { { 1, 0, 0, 0, 0 } };
    HouseFootprint footprint;
    footprint.valid = true;
    footprint.minX = -(data[1] & 7);
    footprint.minY = -((data[1] >> 3) & 7);
    footprint.maxX = 4;
    footprint.maxY = 4;
    switch (choice) {
    case 0:
        DecodeHouseDesignFormat0(design, rest, capacity);
        break;
    case 1:
        DecodeHouseDesignFormat1(design, rest, capacity);
        break;
    case 2:
        DecodeHouseDesignPlanes(design, rest, capacity, footprint);
        break;
    case 3: {
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        CHouseComponentList list;
        LoadHouseComponentText(list, text, 1 + data[1] % 7, "fuzz.txt");
        for (const auto& r : list.Records())
            if (!r)
                std::abort();
        return 0;
    }
    default: {
        LoadSuppInfoText(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
        GetSuppInfoTable().Clear();
        return 0;
    }
    }
    if (design.size() > static_cast<size_t>(capacity))
        std::abort();
    return 0;
}
