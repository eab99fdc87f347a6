/*
 * Holds the process-wide table of installed data files, maps them for reading and hands out
 * pointers into the mappings once a record is known to lie inside its file. BuildCachePath comes
 * first, then MapDataFiles, then the lookups, with CloseDataFiles at the end; they share the
 * single State object. An index lookup reads a 12-byte entry from one mapping and applies its
 * offset and length to another. The writer drops both mappings, edits the files with stdio and
 * maps them again, so record pointers do not survive a write.
 */
#include "data/data_files.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "app/exiting_flag.h"
#include "app/report.h"
#include "data/install_dir.h"
#include "data/le_bytes.h"
#include "data/mapped_file.h"

namespace {

constexpr DataFileInfo Row(int32_t recordSize, const char* name, bool required)
{
    DataFileInfo info {};
    info.recordSize = recordSize;
    for (int i = 0; i < 39 && name[i]; ++i)
        info.name[i] = name[i];
    info.required = required ? 1 : 0;
    info.present = 0;
    return info;
}

// Position is the file id, so the order must match DataFileId: kFileAnim2Idx is 35 and row 35 is
// anim2.idx. A row inserted in the middle shifts the ids after it.
constexpr std::array<DataFileInfo, kDataFileCount> kDataFileTable = {
    Row(196, "map0.mul", true),
    Row(12, "staidx0.mul", true),
    Row(-1, "statics0.mul", true),
    Row(12, "artidx.mul", true),
    Row(-1, "art.mul", true),
    Row(12, "anim.idx", true),
    Row(-1, "anim.mul", true),
    Row(12, "soundidx.mul", true),
    Row(-1, "sound.mul", true),
    Row(12, "texidx.mul", true),
    Row(-1, "texmaps.mul", true),
    Row(12, "gumpidx.mul", true),
    Row(-1, "gumpart.mul", true),
    Row(12, "multi.idx", true),
    Row(-1, "multi.mul", true),
    Row(12, "skills.idx", true),
    Row(-1, "skills.mul", true),
    Row(12, "stadifi0.mul", false),
    Row(-1, "stadif0.mul", false),
    Row(12, "stadifi1.mul", false),
    Row(-1, "stadif1.mul", false),
    Row(12, "stadifi2.mul", false),
    Row(-1, "stadif2.mul", false),
    Row(12, "stadifi3.mul", false),
    Row(-1, "stadif3.mul", false),
    Row(12, "stadifi4.mul", false),
    Row(-1, "stadif4.mul", false),
    Row(196, "mapdif0.mul", false),
    Row(196, "mapdif1.mul", false),
    Row(196, "mapdif2.mul", false),
    Row(196, "mapdif3.mul", false),
    Row(196, "mapdif4.mul", false),
    Row(196, "map2.mul", false),
    Row(12, "staidx2.mul", false),
    Row(-1, "statics2.mul", false),
    Row(12, "anim2.idx", false),
    Row(-1, "anim2.mul", false),
    Row(12, "anim3.idx", false),
    Row(-1, "anim3.mul", false),
    Row(196, "map3.mul", false),
    Row(12, "staidx3.mul", false),
    Row(-1, "statics3.mul", false),
    Row(12, "anim4.idx", false),
    Row(-1, "anim4.mul", false),
    Row(196, "map4.mul", false),
    Row(12, "staidx4.mul", false),
    Row(-1, "statics4.mul", false),
    Row(12, "anim5.idx", false),
    Row(-1, "anim5.mul", false),
};

// The index and data file of animation sets 1 to 4.
constexpr int kAnimationSetFiles[5][2] = { { kFileAnimIdx, kFileAnim }, { kFileAnim2Idx, kFileAnim2 },
    { kFileAnim3Idx, kFileAnim3 }, { kFileAnim4Idx, kFileAnim4 }, { kFileAnim5Idx, kFileAnim5 } };

struct DataFilesState {
    std::array<DataFileInfo, kDataFileCount> table = kDataFileTable;
    std::array<std::unique_ptr<CMappedFile>, kDataFileCount> files;
    std::string cachePath;
    uint8_t pendingAnimationSet = 0;
    bool mapped = false;
};

DataFilesState& State()
{
    static DataFilesState state;
    return state;
}

bool ValidId(int fileId) { return fileId >= 0 && fileId < kDataFileCount; }

const uint8_t* Base(int fileId)
{
    const auto& file = State().files[fileId];
    return file ? file->Base() : nullptr;
}

size_t MappedSize(int fileId)
{
    const auto& file = State().files[fileId];
    return file ? file->Size() : 0;
}

void WriteEntry(uint8_t* out, int32_t offset, int32_t length, int32_t extra)
{
    data::PutU32(out, static_cast<uint32_t>(offset));
    data::PutU32(out + 4, static_cast<uint32_t>(length));
    data::PutU32(out + 8, static_cast<uint32_t>(extra));
}

// Maps a file of the table again after the writer, with error boxes on.
void Remap(int fileId)
{
    if (auto& file = State().files[fileId])
        file->Map(true);
}

}

const DataFileInfo* GetDataFileInfo(int fileId) { return ValidId(fileId) ? &State().table[fileId] : nullptr; }

bool IsDataFilePresent(int fileId) { return ValidId(fileId) && State().table[fileId].present != 0; }

// A 36-byte index holds entries 0 to 2: entry 2 needs 3 x 12 = 36 bytes and passes, entry 3 needs
// 48 and fails. On failure out is untouched.
bool ReadIdxEntry(std::span<const uint8_t> indexFile, int64_t index, IdxEntry& out)
{
    if (index < 0 || static_cast<uint64_t>(index + 1) * kIdxEntrySize > indexFile.size())
        return false;
    size_t at = static_cast<size_t>(index) * kIdxEntrySize;
    out.offset = data::ReadI32(indexFile, at);
    out.length = data::ReadI32(indexFile, at + 4);
    out.extra = data::ReadI32(indexFile, at + 8);
    return true;
}

// Must run before MapDataFiles: it drops the mappings but leaves the mapped flag alone, so a later
// MapDataFiles would not bring them back. _Exit runs no exit handlers or static destructors.
void BuildCachePath()
{
    // A second copy would delete the cache file under the first one's feet.
    if (GetOtherInstanceCount() > 0)
        std::_Exit(3);
    DataFilesState& state = State();
    for (auto& file : state.files)
        file.reset();
    state.cachePath = data::GetDataInstallDir() + "cache0.vh";
}

const std::string& GetCachePath() { return State().cachePath; }

// Probes the whole table before mapping the first file. CloseDataFiles leaves the mapped flag set,
// so only ResetDataFilesForTest lets this run a second time.
void MapDataFiles()
{
    DataFilesState& state = State();
    if (state.mapped)
        return;
    state.mapped = true;

    for (DataFileInfo& row : state.table) {
        std::string path = data::MakeDataFilePath(row.name);
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            row.present = 1;
            std::fclose(file);
        } else if (row.required) {
            ReportFatal("Failed to open '%s' from HD using a maximum install. Either this file is not readable, your "
                        "system needs to be rebooted, or the file does not exist and you either need to reinstall or "
                        "switch to a non-maximum install.\n",
                row.name);
        }
    }
    for (int id = 0; id < kDataFileCount; ++id) {
        std::string path = data::MakeDataFilePath(state.table[id].name);
        // Fills every slot, replacing anything UseDataFileBytes put there earlier, so in-memory
        // bytes have to be supplied after this call.
        state.files[id] = std::make_unique<CMappedFile>(path.c_str());
        state.files[id]->Map(state.table[id].required != 0);
    }
}

// Pointers from earlier lookups are dead after this. The present marks stay set, but with the
// slots empty Base gives null and lookups fail. Clearing the cache path keeps a second call from
// deleting again.
void CloseDataFiles()
{
    DataFilesState& state = State();
    for (auto& file : state.files) {
        if (file)
            file->Close();
        file.reset();
    }
    // unlink removes a symbolic link itself, never what it points to.
    if (!state.cachePath.empty())
        ::unlink(state.cachePath.c_str());
    state.cachePath.clear();
}

// Switches to a pending animation pair if there is one, reads the index entry, then checks it
// against the size of the data mapping. The plain anim files must be present even when a pending
// set replaces them.
const uint8_t* LookupIdxRecord(int indexFileId, int dataFileId, int index, int32_t* length, int32_t* extra)
{
    DataFilesState& state = State();
    if (!ValidId(indexFileId) || !ValidId(dataFileId))
        return nullptr;
    if (!state.table[indexFileId].present || !state.table[dataFileId].present)
        return nullptr;

    // A set chosen for the next animation lookup is used once, and only when both of its files exist;
    // otherwise it stays pending for a later lookup that can use it.
    if (indexFileId == kFileAnimIdx && state.pendingAnimationSet >= 1 && state.pendingAnimationSet <= 4) {
        const int* pair = kAnimationSetFiles[state.pendingAnimationSet];
        if (state.table[pair[0]].present && state.table[pair[1]].present) {
            indexFileId = pair[0];
            dataFileId = pair[1];
            state.pendingAnimationSet = 0;
        }
    }

    if (IsExiting()) {
        if (length)
            *length = 0;
        return nullptr;
    }

    const uint8_t* indexBase = Base(indexFileId);
    if (!indexBase || state.table[indexFileId].recordSize != kIdxEntrySize || index < 0)
        return nullptr;
    IdxEntry entry {};
    // An index past the end leaves length and extra untouched, so callers that read them after a
    // null result should set them beforehand.
    if (!ReadIdxEntry({ indexBase, MappedSize(indexFileId) }, index, entry))
        return nullptr;
    if (length)
        *length = entry.length;
    if (extra)
        *extra = entry.extra;

    // Offsets and lengths come from a file that an edit server may have written: a record that is empty or
    // does not lie wholly inside the data file is treated as no record.
    const uint8_t* dataBase = Base(dataFileId);
    size_t dataSize = MappedSize(dataFileId);
    // The sum is taken in 64 bits, since two large signed 32-bit values would overflow. In a
    // 120-byte file, offset 100 with length 20 just fits and length 21 does not. On refusal length
    // becomes 0 while extra keeps the entry's value.
    if (entry.offset < 0 || entry.length <= 0 || !dataBase
        || static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.length) > dataSize) {
        if (length)
            *length = 0;
        return nullptr;
    }
    return dataBase + entry.offset;
}

// Record 2 of a file with 196-byte records starts at byte 392 and needs 588 bytes. Rows with a
// record size of -1 have no fixed records and give null.
const uint8_t* GetDataFileRecord(int fileId, int n)
{
    if (!IsDataFilePresent(fileId) || n < 0)
        return nullptr;
    const uint8_t* base = Base(fileId);
    int32_t recordSize = State().table[fileId].recordSize;
    if (!base || recordSize <= 0)
        return nullptr;
    if ((static_cast<uint64_t>(n) + 1) * static_cast<uint64_t>(recordSize) > MappedSize(fileId))
        return nullptr;
    return base + static_cast<size_t>(n) * static_cast<size_t>(recordSize);
}

// Uses the old entry to choose between appending, clearing and rewriting in place. Once a file is
// unmapped, each way out closes the open streams and maps the files again; a new early return must
// do the same.
bool WriteDataFileRecord(int indexFileId, int dataFileId, int index, int32_t extra, const uint8_t* bytes,
    int32_t length)
{
    DataFilesState& state = State();
    if (!ValidId(indexFileId) || !ValidId(dataFileId) || !state.files[indexFileId] || !state.files[dataFileId])
        return false;
    // The entry's place must be a non-negative byte position that a signed 32-bit file offset can hold; an
    // index from a server beyond that would otherwise seek gigabytes out.
    if (index < 0 || (static_cast<int64_t>(index) + 1) * kIdxEntrySize > INT32_MAX)
        return false;
    if (length > 0 && !bytes)
        return false;

    CMappedFile& indexMapped = *state.files[indexFileId];
    CMappedFile& dataMapped = *state.files[dataFileId];
    indexMapped.Unmap();
    FILE* indexFile = std::fopen(indexMapped.Path().c_str(), "r+b");
    if (!indexFile) {
        Remap(indexFileId);
        return false;
    }
    dataMapped.Unmap();
    FILE* dataFile = std::fopen(dataMapped.Path().c_str(), "r+b");
    if (!dataFile) {
        Remap(dataFileId);
        std::fclose(indexFile);
        Remap(indexFileId);
        return false;
    }

    long entryAt = static_cast<long>(index) * kIdxEntrySize;
    uint8_t old[kIdxEntrySize] {};
    int32_t oldOffset = -1;
    int32_t oldLength = 0;
    // An entry beyond the end of the index fails this read and keeps the defaults of no record;
    // writing it later extends the index.
    if (std::fseek(indexFile, entryAt, SEEK_SET) == 0 && std::fread(old, 1, sizeof old, indexFile) == sizeof old) {
        oldOffset = data::ReadI32(old, 0);
        oldLength = data::ReadI32(old, 4);
    }
    // A negative value in either field means there is no old space to reuse, so a new record goes
    // to the end of the data file.
    if (oldLength < 0 || oldOffset < 0)
        oldLength = 0;

    bool ok = true;
    uint8_t entry[kIdxEntrySize];
    // With 50 bytes stored, a record of 80 is appended and the old 50 stay unused, while one of 30
    // is written over them. The entry then says 30, so a later record of 50 is appended.
    if (oldLength < length) {
        ok = std::fseek(dataFile, 0, SEEK_END) == 0;
        long end = ok ? std::ftell(dataFile) : -1;
        if (end < 0 || end + static_cast<int64_t>(length) > INT32_MAX)
            ok = false;
        if (ok) {
            WriteEntry(entry, static_cast<int32_t>(end), length, extra);
            ok = std::fseek(indexFile, entryAt, SEEK_SET) == 0 && std::fwrite(entry, 1, sizeof entry, indexFile) == sizeof entry
                && std::fwrite(bytes, 1, static_cast<size_t>(length), dataFile) == static_cast<size_t>(length);
        }
    } else if (length <= 0) {
        // Only the entry changes; the old data bytes stay in the file, but this entry no longer
        // points to them.
        WriteEntry(entry, -1, 0, extra);
        ok = std::fseek(indexFile, entryAt, SEEK_SET) == 0 && std::fwrite(entry, 1, sizeof entry, indexFile) == sizeof entry;
    } else {
        WriteEntry(entry, oldOffset, length, extra);
        ok = std::fseek(indexFile, entryAt, SEEK_SET) == 0 && std::fwrite(entry, 1, sizeof entry, indexFile) == sizeof entry
            && std::fseek(dataFile, oldOffset, SEEK_SET) == 0
            && std::fwrite(bytes, 1, static_cast<size_t>(length), dataFile) == static_cast<size_t>(length);
    }

    // Closing flushes the buffered writes, so a full disk may show up only here, and the new
    // mapping must come after it to see all the bytes.
    if (std::fclose(indexFile) != 0)
        ok = false;
    Remap(indexFileId);
    if (std::fclose(dataFile) != 0)
        ok = false;
    Remap(dataFileId);
    if (!ok)
        ReportError("WriteDataFileRecord - could not store record %d of %s\n", index, state.table[dataFileId].name);
    return ok;
}

void UseDataFileBytes(int fileId, std::span<const uint8_t> bytes)
{
    if (!ValidId(fileId))
        return;
    DataFilesState& state = State();
    // A file object of its own, without a path: the writer can then never reach a file on disk.
    auto& file = state.files[fileId];
    if (!file || !file->Path().empty())
        file = std::make_unique<CMappedFile>("");
    file->MapBytes(bytes);
    state.table[fileId].present = 1;
}

std::span<const uint8_t> GetDataFileBytes(int fileId)
{
    if (!ValidId(fileId) || !State().files[fileId])
        return {};
    return State().files[fileId]->Bytes();
}

// Values above 4 are kept but have no effect, as LookupIdxRecord tests the range.
void SetPendingAnimationSet(uint8_t set) { State().pendingAnimationSet = set; }
uint8_t GetPendingAnimationSet() { return State().pendingAnimationSet; }

// Unlike CloseDataFiles it forgets the cache path without deleting the file, and it clears the
// mapped flag so that MapDataFiles can run again.
void ResetDataFilesForTest()
{
    DataFilesState& state = State();
    for (auto& file : state.files)
        file.reset();
    state.table = kDataFileTable;
    state.cachePath.clear();
    state.pendingAnimationSet = 0;
    state.mapped = false;
}
