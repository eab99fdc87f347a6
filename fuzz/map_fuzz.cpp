// Loads hostile map files, statics and difference patches and walks the cell, slope and statics queries
// over them. The input is eight files, each led by a 16-bit little-endian length (cut at the input's end):
// map0.mul, staidx0.mul, statics0.mul, mapdifl0.mul, mapdif0.mul, stadifl0.mul, stadifi0.mul, stadif0.mul;
// the bytes after them give the patch counts and the map-block check table.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/report.h"
#include "data/data_files.h"
#include "app/file_manager.h"
#include "data/le_bytes.h"
#include "data/map.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"

namespace {

datakit::TempInstallFolder& Folder()
{
    static datakit::TempInstallFolder folder;
    static bool written = false;
    if (!written) {
        datakit::WriteRequiredFiles(folder);
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> { "map_fuzz", "-r", folder.Path() });
        InitFileManager();
        written = true;
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    platform::MessageBoxRecorder boxes;
    const datakit::InstallFolder& folder = Folder();
    std::span<const uint8_t> input(bytes, size);

    static const char* const kNames[] = { "map0.mul", "staidx0.mul", "statics0.mul", "mapdifl0.mul", "mapdif0.mul",
        "stadifl0.mul", "stadifi0.mul", "stadif0.mul" };
    size_t at = 0;
    for (const char* name : kNames) {
        size_t length = data::ReadU16(input, at);
        at = at + 2 < size ? at + 2 : size;
        if (length > size - at)
            length = size - at;
        // The three required files keep one byte so that they exist; empty ones cannot be mapped anyway.
        folder.Write(name, input.subspan(at, length));
        at += length;
    }
    std::span<const uint8_t> rest = input.subspan(at);

    ResetDataFilesForTest();
    MapDataFiles();
    ResetMapStateForTest();
    SetDifPatchCounts(0, data::ReadU8(rest, 0), data::ReadU8(rest, 1));
    LoadDifPatches();
    EnableMapBlockCheck();
    if (rest.size() > 2)
        SetMapBlockCheckTable(std::vector<uint8_t>(rest.begin() + 2, rest.end()));
    SetMapBlockMismatchSender([](uint32_t, std::span<const uint8_t> block) {
        volatile uint8_t last = block[block.size() - 1];
        (void)last;
    });

    volatile int sink = 0;
    for (int x : { -9, -1, 0, 1, 7, 8, 9, 15, 16, 7167, 7168 })
        for (int y : { -1, 0, 7, 8, 63, 64, 4095, 4096 }) {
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
    ResetDataFilesForTest();
    return 0;
}
