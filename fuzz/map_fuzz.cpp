// Loads hostile map files, statics and difference patches and walks the cell, slope and statics queries
// over them. The input is eight files, each led by a 16-bit little-endian length (cut at the input's end):
// map0.mul, staidx0.mul, statics0.mul, mapdifl0.mul, mapdif0.mul, stadifl0.mul, stadifi0.mul, stadif0.mul;
// the bytes after them give the patch counts and the map-block check table.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/data_files.h"
#include "data/le_bytes.h"
#include "data/map.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"

namespace {

// The data files are mapped once from a synthetic install; each input then stands in for the map files
// in memory, so no input touches the disk.
void MapOnce()
{
    static bool mapped = false;
    if (mapped)
        return;
    static datakit::TempInstallFolder folder;
    datakit::WriteRequiredFiles(folder);
    ShutdownFileManager();
    FileManager::SetCommandLine(std::vector<std::string> { "map_fuzz", "-r", folder.Path() });
    InitFileManager();
    ResetDataFilesForTest();
    MapDataFiles();
    mapped = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    platform::MessageBoxRecorder boxes;
    MapOnce();
    std::span<const uint8_t> input(bytes, size);

    // The file id each part stands for; the two patch lists (-1) are read from memory by the map itself.
    static const int kFiles[] = { kFileMap0, kFileStaIdx0, kFileStatics0, -1, 27, -1, 17, 18 };
    std::span<const uint8_t> parts[8];
    size_t at = 0;
    for (std::span<const uint8_t>& part : parts) {
        size_t length = data::ReadU16(input, at);
        at = at + 2 < size ? at + 2 : size;
        if (length > size - at)
            length = size - at;
        part = input.subspan(at, length);
        at += length;
    }
    for (size_t i = 0; i < std::size(kFiles); ++i)
        if (kFiles[i] >= 0)
            UseDataFileBytes(kFiles[i], parts[i]);
    std::span<const uint8_t> rest = input.subspan(at);

    ResetMapStateForTest();
    SetDifPatchCounts(0, data::ReadU8(rest, 0), data::ReadU8(rest, 1));
    LoadDifPatchesFromBytes(0, parts[5], parts[3]);
    EnableMapBlockCheck();
    if (rest.size() > 2)
        SetMapBlockCheckTable(std::vector<uint8_t>(rest.begin() + 2, rest.end()));
    SetMapBlockMismatchSender([](uint32_t, std::span<const uint8_t> block) {
        volatile uint8_t last = block[block.size() - 1];
        (void)last;
    });

    volatile int sink = 0;
    // Both sides of the map's edges and of a block edge.
    for (int x : { -9, -1, 0, 7, 8, 16, 7167, 7168 })
        for (int y : { -1, 0, 7, 8, 4095, 4096 }) {
            int sum = 0;
            sink = sink + GetMapCellZ(x, y) + GetLandTileId(x, y) + GetLandSlope(x, y, y & 7, &sum) + sum;
            sink = sink + GetCornerHeights(x, y)[3];
        }
    for (int block = -1; block < 24; ++block) {
        int32_t length = 0;
        int32_t extra = 0;
        if (const uint8_t* records = LookupStaticsBlock(block, &length, &extra))
            for (int i = 0; i < StaticRecordCount(length); ++i)
                sink = sink + ReadStaticRecord(records, i).graphic;
        if (const uint8_t* mapBlock = GetMapBlock(block))
            sink = sink + ReadMapCell(mapBlock, 7, 7).z;
    }
    ResetMapStateForTest();
    // The input's bytes go away after this call; nothing may point at them.
    for (int id : kFiles)
        if (id >= 0)
            UseDataFileBytes(id, {});
    return 0;
}
