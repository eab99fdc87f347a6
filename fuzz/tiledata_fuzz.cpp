// Feeds hostile bytes to the table loaders (tile data, hues, animation data) and runs the static
// animation step and the tile-data block writers over what they loaded.
#include <cstdint>
#include <span>
#include <vector>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/anim_data.h"
#include "data/hues.h"
#include "data/tile_data.h"
#include "testkit/datakit/datakit.h"

namespace {

struct Tile : IAnimatedTile {
    uint16_t graphic = 0;
    int8_t offset = 0;
    bool IsHidden() const override { return false; }
    uint16_t GetGraphic() const override { return graphic; }
    void RemoveFromGrid() override { }
    void SetGraphicOffset(int8_t o) override { offset = o; }
    void PlaceInGrid() override { }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    std::span<const uint8_t> input(bytes, size);
    // The tables are allocated once; each input is loaded over what the last one left.
    static bool allocated = false;
    if (!allocated) {
        // The writers store into the install's tiledata.mul; it exists, so that finding it is one status
        // query rather than a search of the folders above it.
        static datakit::TempInstallFolder folder;
        folder.Write("tiledata.mul", {});
        FileManager::SetCommandLine({ "tiledata_fuzz", "-r", folder.Path() });
        InitFileManager();
        InitTileData();
        allocated = true;
    }
    LoadTileDataFromBytes(input);
    LoadHuesFromBytes(input);
    LoadAnimDataFromBytes(input);

    std::vector<Tile> tiles(8);
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].graphic = static_cast<uint16_t>(i * 3 + (size > i ? bytes[i] : 0));
    size_t next = 0;
    for (int tick = 0; tick < 70; ++tick) {
        next = 0;
        AdvanceStaticAnimations([&]() -> IAnimatedTile* { return next < tiles.size() ? &tiles[next++] : nullptr; });
    }
    const int block = size > 1 ? (bytes[0] | (bytes[1] << 8)) % 1100 : 0;
    WriteLandTileBlock(block, input);
    WriteStaticTileBlock(block, input);
    long sum = GetHueEntry(size > 0 ? bytes[0] * 12 : 0).colours[0];
    for (const Tile& t : tiles)
        sum += t.offset;
    return sum == -100000;
}
