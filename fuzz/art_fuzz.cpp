// Maps hostile index and data files and looks every kind of record up: art, gump art, animation frames,
// skill names and the writer. Input: u32 index length, the index bytes, then the data bytes; the same pair
// stands in for the art, gump, animation and skills files.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <unistd.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/art_access.h"
#include "data/data_files.h"
#include "data/install_dir.h"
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

const datakit::TempInstallFolder& Folder()
{
    static datakit::TempInstallFolder folder;
    static bool made = false;
    if (!made) {
        datakit::WriteRequiredFiles(folder);
        // Optional files exist too (an empty index entry each), so that start-up finds every name at once.
        for (int id = 17; id < kDataFileCount; ++id)
            folder.Write(GetDataFileInfo(id)->name, datakit::Bytes(12, 0xFF));
        // The four pairs are links to one index and one data file, so an input is written once.
        for (const char* name : { "artidx.mul", "gumpidx.mul", "anim.idx", "skills.idx" }) {
            folder.Remove(name);
            (void)::symlink("input.idx", folder.PathOf(name).c_str());
        }
        for (const char* name : { "art.mul", "gumpart.mul", "anim.mul", "skills.mul" }) {
            folder.Remove(name);
            (void)::symlink("input.mul", folder.PathOf(name).c_str());
        }
        ShutdownFileManager();
        FileManager::SetCommandLine({ "art_fuzz", "-r", folder.Path() });
        InitFileManager();
        made = true;
    }
    return folder;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    const datakit::TempInstallFolder& folder = Folder();
    std::span<const uint8_t> input(bytes, size);
    uint32_t indexLength = size >= 4 ? (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24)) : 0;
    std::span<const uint8_t> rest = input.subspan(size >= 4 ? 4 : size);
    indexLength = static_cast<uint32_t>(std::min<size_t>(indexLength, rest.size()));
    std::span<const uint8_t> index = rest.first(indexLength);
    std::span<const uint8_t> dataFile = rest.subspan(indexLength);
    folder.Write("input.idx", index);
    folder.Write("input.mul", dataFile);

    platform::MessageBoxRecorder boxes;
    ResetDataFilesForTest();
    BuildCachePath();
    MapDataFiles();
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
            if (const AnimFrameEntry* f = cache->GetAnimFrame(i, 0, 0, 0, 0, &action, 0, 0, &animIndex, &frameNumber,
                    nullptr, nullptr, true)) {
                if (f->dataLength > 0)
                    sum += f->data[f->dataLength - 1];
            }
        }
    }
    LoadSkillNames();
    sum += GetSkillNames().count;
    if (entries > 0 && dataFile.size() > 0)
        WriteDataFileRecord(kFileSkillsIdx, kFileSkills, static_cast<int>(dataFile[0]) % (entries + 2), 0, bytes,
            static_cast<int32_t>(std::min<size_t>(size, 64)));
    SetAnimFrameServices({});
    ResetDataFilesForTest();
    return sum == -1;
}
