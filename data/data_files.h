#pragma once
// The table of installed data files, their read-only mappings, the index lookups and the one writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// One row of the data-file table; the file id of a row is its position.
struct DataFileInfo {
    int32_t recordSize; // size of one fixed-size record, or -1 for data reached only through an index
    char name[40];
    uint8_t required;
    uint8_t present; // set at start-up when the file can be opened for reading
};

// The 12-byte record of every index file; entry n lies at byte n x 12.
struct IdxEntry {
    int32_t offset; // negative: no record
    int32_t length;
    int32_t extra;
};

constexpr int kDataFileCount = 49;
constexpr int kIdxEntrySize = 12;

// File ids of the rows other code names.
enum DataFileId : int {
    kFileMap0 = 0,
    kFileStaIdx0 = 1,
    kFileStatics0 = 2,
    kFileArtIdx = 3,
    kFileArt = 4,
    kFileAnimIdx = 5,
    kFileAnim = 6,
    kFileSoundIdx = 7,
    kFileSound = 8,
    kFileTexIdx = 9,
    kFileTexMaps = 10,
    kFileGumpIdx = 11,
    kFileGumpArt = 12,
    kFileMultiIdx = 13,
    kFileMulti = 14,
    kFileSkillsIdx = 15,
    kFileSkills = 16,
    kFileAnim2Idx = 35,
    kFileAnim2 = 36,
    kFileAnim3Idx = 37,
    kFileAnim3 = 38,
    kFileAnim4Idx = 42,
    kFileAnim4 = 43,
    kFileAnim5Idx = 47,
    kFileAnim5 = 48,
};

// The row of a file id, or null outside 0 to 48.
const DataFileInfo* GetDataFileInfo(int fileId);
bool IsDataFilePresent(int fileId);

// Reads entry `index` of an index file held in `indexFile`; false when the entry does not lie wholly inside.
bool ReadIdxEntry(std::span<const uint8_t> indexFile, int64_t index, IdxEntry& out);

// Forgets every mapping and builds the cache file path; ends the program at once (code 3) when another
// copy of the client is running, before any data file is touched.
void BuildCachePath();
const std::string& GetCachePath();
// Checks that every required file can be read (a missing one is fatal, naming it) and maps every present
// file. Runs once.
void MapDataFiles();
// Closes every mapping, then deletes the cache file (a missing one is no error).
void CloseDataFiles();

// The only read path into index/data pairs: a pointer to the record in the mapped data file, or null.
// `length` and `extra` receive the index entry's values as the lookup goes (either may be null). A record
// that does not lie wholly inside its data file, or is empty, is no record: null with length 0. Absent files
// leave the out values untouched; once the client is exiting every lookup gives null with length 0. The
// pointer stays valid until the next write to the same file and never after CloseDataFiles.
const uint8_t* LookupIdxRecord(int indexFileId, int dataFileId, int index, int32_t* length, int32_t* extra);
// Fixed-size record n of a mapped file, or null when the file is absent or the record is not wholly inside.
const uint8_t* GetDataFileRecord(int fileId, int n);
// Stores a record sent by an edit server: appended when it is longer than the old one, else rewritten in
// place; a length of 0 or less leaves the entry empty. Both files are mapped again in every outcome.
bool WriteDataFileRecord(int indexFileId, int dataFileId, int index, int32_t extra, const uint8_t* bytes,
    int32_t length);

// Serves a file of the table from bytes held in memory in place of the install folder's file: it is
// present and every lookup reads the bytes in place, as it would read the mapped file. The caller keeps
// the bytes alive and unchanged while they are in use (until the next call for the file, CloseDataFiles
// or ResetDataFilesForTest). There is no file behind them, so WriteDataFileRecord stores nothing there.
void UseDataFileBytes(int fileId, std::span<const uint8_t> bytes);

// The mapped bytes of a file (empty when absent or not mapped).
std::span<const uint8_t> GetDataFileBytes(int fileId);

// The animation set that the next anim.idx lookup uses when its files are present (0 none, 1 to 4).
void SetPendingAnimationSet(uint8_t set);
uint8_t GetPendingAnimationSet();

// Test support: closes everything and forgets the start-up state as if the process had just started.
void ResetDataFilesForTest();
