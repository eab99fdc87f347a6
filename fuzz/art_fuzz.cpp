// Reads hostile index and data files and looks every kind of record up: art, gump art, animation frames
// and skill names. Input: u32 index length, the index bytes, then the data bytes; the same pair
// stands in for the art, gump, animation and skills files.
#include <cstdint>
#include <span>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/art_access.h"
#include "data/data_files.h"
#include "data/skill_names.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"

namespace {

int AnimationIndexFromInput(int body, int, int, int, int, int* action, int, int, int* animIndex, int*, CMobile*)
{
    *animIndex = body + (action ? *action : 0);
    return 0;
}
int MobileTypeOf(int body) { return body % 5; }

// The data files are mapped once from a synthetic install; each input then stands in for the four pairs
// in memory, so no input touches the disk.
void MapOnce()
{
    static bool mapped = false;
    if (mapped)
        return;
    static datakit::TempInstallFolder folder;
    datakit::WriteRequiredFiles(folder);
    ShutdownFileManager();
    FileManager::SetCommandLine({ "art_fuzz", "-r", folder.Path() });
    InitFileManager();
    platform::MessageBoxRecorder boxes;
    ResetDataFilesForTest();
    BuildCachePath();
    MapDataFiles();
    mapped = true;
}

constexpr int kIndexFiles[] = { kFileArtIdx, kFileGumpIdx, kFileAnimIdx, kFileSkillsIdx };
constexpr int kDataFiles[] = { kFileArt, kFileGumpArt, kFileAnim, kFileSkills };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    MapOnce();
    std::span<const uint8_t> input(bytes, size);
    uint32_t indexLength
        = size >= 4 ? (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24)) : 0;
    std::span<const uint8_t> rest = input.subspan(size >= 4 ? 4 : size);
    indexLength = static_cast<uint32_t>(std::min<size_t>(indexLength, rest.size()));
    std::span<const uint8_t> index = rest.first(indexLength);
    std::span<const uint8_t> dataFile = rest.subspan(indexLength);
    for (int id : kIndexFiles)
        UseDataFileBytes(id, index);
    for (int id : kDataFiles)
        UseDataFileBytes(id, dataFile);

    platform::MessageBoxRecorder boxes;
    SetAnimFrameServices({ AnimationIndexFromInput, MobileTypeOf, nullptr });

    CArtCache* cache = GetArtCache();
    const int entries = static_cast<int>(index.size() / 12);
    long sum = 0;
    for (int i = -2; i < entries + 2; ++i) {
        if (const ArtEntry* e = cache->GetLandArtEntry(i))
            sum += e->data[0] + e->data[e->length - 1];
        if (const ArtEntry* e = cache->GetStaticArtEntry(i - 0x4000))
            sum += e->data[e->length - 1];
        if (const ArtEntry* e = cache->GetGumpArtEntry(i))
            sum += e->data[e->length - 1];
        for (int frame : { 0, 1, 200, -1 }) {
            int action = 0, frameNumber = frame, animIndex = 0;
            if (const AnimFrameEntry* f
                = cache->GetAnimFrame(i, 0, 0, 0, 0, &action, 0, 0, &animIndex, &frameNumber, nullptr, nullptr, true)) {
                if (f->dataLength > 0)
                    sum += f->data[f->dataLength - 1];
            }
        }
    }
    LoadSkillNames();
    sum += GetSkillNames().count;
    SetAnimFrameServices({});
    // The input's bytes go away after this call; nothing may point at them.
    for (int id : kIndexFiles)
        UseDataFileBytes(id, {});
    for (int id : kDataFiles)
        UseDataFileBytes(id, {});
    return sum == -1;
}
