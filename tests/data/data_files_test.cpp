/*
 * Exercises the data file layer against a temporary install folder: mapping, lookups through index
 * and data pairs, fixed-size records, the record writer and bytes supplied from memory. A test
 * first arranges the files, then calls MapFolder, then looks records up; a file added after
 * mapping needs a reset and a second MapFolder to be seen. The file also replaces the global
 * allocation functions, which affects the whole test program. They share one counter, which the
 * last test compares before and after a run of lookups.
 */
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "data_fixture.h"

// Counts allocations so that the lookups can be shown to make none.
namespace {
// Atomic because any thread may allocate. It is initialised at compile time, so allocations made
// during static start-up are counted correctly too.
std::atomic<long> g_allocations { 0 };
}
// The standard array form calls this one, so new[] is counted as well.
void* operator new(size_t size)
{
    ++g_allocations;
    // malloc(0) may return null, but operator new must give a real pointer for size zero, so one
    // byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The no-throw form too (std::stable_sort's buffer takes it), so every block comes from malloc.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    // Failure is reported as null here, since this form must not throw.
    return std::malloc(size ? size : 1);
}
// Not inlined: the compiler would otherwise pair the inlined free with the replaced new and warn of a
// mismatch that is none.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The size is not needed, because free knows the block's size from its address.
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
// Called when a constructor throws inside a no-throw new expression.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using datakit::Bytes;
using datakit::IdxMulPair;

// Records carry no terminator, so the length decides where the text ends. It must not be negative:
// the cast would turn it into a huge size.
std::string Text(const uint8_t* p, int32_t n) { return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)); }
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A missing file gives empty bytes, just as an empty file does, so callers cannot tell the two
// apart.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using DataFilesTest = DataFolderTest;

TEST_F(DataFilesTest, RequiredFilesMapAndMissingOptionalFilesAnswerNull)
{
    MapFolder();
    for (int id = 0; id <= 16; ++id)
        EXPECT_TRUE(IsDataFilePresent(id)) << GetDataFileInfo(id)->name;
    EXPECT_FALSE(IsDataFilePresent(21)); // stadifi2.mul
    // Marker values, to show whether a lookup wrote to them.
    int32_t length = 77, extra = 88;
    EXPECT_EQ(LookupIdxRecord(21, 22, 0, &length, &extra), nullptr);
    EXPECT_EQ(length, 77); // absent files leave the out values alone
    EXPECT_TRUE(boxes->Boxes().empty()); // optional files fail silently
    EXPECT_EQ(GetCachePath(), folder.Path() + "/cache0.vh");
}

TEST_F(DataFilesTest, MissingRequiredFileIsFatalAndNamesIt)
{
    folder.Remove("map0.mul");
    // Must exist before MapFolder runs. Its destructor removes the exit hook even if an
    // expectation fails.
    FatalCatcher catcher;
    EXPECT_THROW(MapFolder(), platform::ProcessExitRequested);
    EXPECT_NE(GetLastReportText().find("Failed to open 'map0.mul' from HD using a maximum install."), std::string::npos);
    EXPECT_TRUE(GetDataFileBytes(1).empty()); // nothing was mapped
}

TEST_F(DataFilesTest, FileNamesAreMatchedWithoutRegardToCase)
{
    // SetUp wrote the file in lower case. The rename leaves only the mixed-case name on disk while
    // the lookup still asks for the usual one.
    std::rename(folder.PathOf("artidx.mul").c_str(), folder.PathOf("ArtIdx.MUL").c_str());
    MapFolder();
    EXPECT_TRUE(IsDataFilePresent(kFileArtIdx));
    EXPECT_NE(LookupIdxRecord(kFileArtIdx, kFileArt, 3, nullptr, nullptr), nullptr);
}

TEST_F(DataFilesTest, EmptyRequiredFileShowsMappingErrorAndReadsAsAbsent)
{
    // A mapping of zero length is refused with EINVAL, which is 22 on Linux; hence the number in
    // the message below.
    folder.Write("multi.mul", Bytes {});
    MapFolder();
    // Unlike a missing required file, an empty one costs a single message box and mapping goes on.
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "File Error");
    EXPECT_NE(boxes->Boxes()[0].text.find("Failed to create mapping for file "), std::string::npos);
    EXPECT_NE(boxes->Boxes()[0].text.find("multi.mul: Error 22."), std::string::npos);
    EXPECT_EQ(LookupIdxRecord(kFileMultiIdx, kFileMulti, 0, nullptr, nullptr), nullptr);
}

TEST_F(DataFilesTest, LastEntryOfAnExactIndexFileIsFoundAndTheNextIsNot)
{
    // texidx.mul: 3 entries (36 bytes), entry 2 holds "abc" at offset 0 of texmaps.mul.
    IdxMulPair pair;
    // Setting only entry 2 leaves entries 0 and 1 as empty slots, which makes the index exactly 3
    // x 12 bytes.
    pair.Set(2, Of("abc"), 9);
    folder.WritePair("texidx.mul", "texmaps.mul", pair);
    MapFolder();
    int32_t length = 0, extra = 0;
    const uint8_t* record = LookupIdxRecord(kFileTexIdx, kFileTexMaps, 2, &length, &extra);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Text(record, length), "abc");
    EXPECT_EQ(extra, 9);
    // Entry 3 would start at byte 36, the first byte past the file.
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 3, &length, &extra), nullptr);
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, -1, &length, &extra), nullptr);
}

TEST_F(DataFilesTest, EntriesThatDoNotLieInsideTheDataFileAreNoRecord)
{
    // texmaps.mul holds 10 bytes "0123456789"; each entry below is hostile in one way.
    struct Case {
        const char* what;
        int32_t offset, length;
    };
    // The last row fails a check done in 32 bits: 4 + 0x7FFFFFFF wraps to a negative number, which
    // looks smaller than the file size.
    const Case cases[] = {
        { "offset -1 with length 500", -1, 500 },
        { "offset at the end", 10, 1 },
        { "length past the end", 5, 6 },
        { "zero length", 3, 0 },
        { "negative length", 3, -4 },
        { "offset near 2^31", 0x7FFFFFFF, 1 },
        { "offset + length wraps 32 bits", 4, 0x7FFFFFFF },
    };
    IdxMulPair pair;
    // Entry 0 supplies the ten data bytes, so case i is stored at entry i + 1.
    pair.Set(0, Of("0123456789"));
    for (size_t i = 0; i < std::size(cases); ++i)
        pair.SetRaw(static_cast<int>(i) + 1, cases[i].offset, cases[i].length, 55);
    // Offset 4 plus length 6 is 10, the file size, so this entry must still be accepted.
    pair.SetRaw(static_cast<int>(std::size(cases)) + 1, 4, 6, 0); // exactly to the end
    folder.WritePair("texidx.mul", "texmaps.mul", pair);
    MapFolder();
    for (size_t i = 0; i < std::size(cases); ++i) {
        int32_t length = 99, extra = 0;
        EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, static_cast<int>(i) + 1, &length, &extra), nullptr)
            << cases[i].what;
        // A refused entry sets the length to 0 but still delivers its extra value. This differs
        // from an absent file, which leaves the length untouched.
        EXPECT_EQ(length, 0) << cases[i].what;
        EXPECT_EQ(extra, 55) << cases[i].what;
    }
    int32_t length = 0;
    const uint8_t* tail = LookupIdxRecord(kFileTexIdx, kFileTexMaps, static_cast<int>(std::size(cases)) + 1, &length, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(Text(tail, length), "456789");
}

TEST_F(DataFilesTest, FixedSizeRecordsStopAtTheEndOfTheFile)
{
    MapFolder(); // map0.mul: 2 blocks of 196 bytes
    EXPECT_NE(GetDataFileRecord(kFileMap0, 1), nullptr);
    EXPECT_EQ(GetDataFileRecord(kFileMap0, 1) - GetDataFileRecord(kFileMap0, 0), 196);
    EXPECT_EQ(GetDataFileRecord(kFileMap0, 2), nullptr); // 2 x 196 is the file size
    EXPECT_EQ(GetDataFileRecord(kFileMap0, -1), nullptr);
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    // Multiplied by the record size it would overflow 32 bits.
    EXPECT_EQ(GetDataFileRecord(kFileMap0, -2147483647 - 1), nullptr);
    EXPECT_EQ(GetDataFileRecord(kFileStatics0, 0), nullptr); // no fixed record size
    EXPECT_EQ(GetDataFileRecord(27, 0), nullptr); // mapdif0.mul absent
}

TEST_F(DataFilesTest, PendingAnimationSetWaitsUntilBothOfItsFilesArePresent)
{
    // anim.idx entry 0 holds the kit's two-frame record; anim3.idx entry 0 points at "set2".
    IdxMulPair set2;
    set2.Set(0, Of("set2"));
    // Only the index is written for now, so the set has one of its two files.
    folder.Write("anim3.idx", set2.IndexBytes());
    MapFolder();
    const uint8_t* base = LookupIdxRecord(kFileAnimIdx, kFileAnim, 0, nullptr, nullptr);
    ASSERT_NE(base, nullptr);

    SetPendingAnimationSet(2);
    // With half of the set missing, the lookup answers from the base files and the request stays
    // pending.
    EXPECT_EQ(LookupIdxRecord(kFileAnimIdx, kFileAnim, 0, nullptr, nullptr), base);
    EXPECT_EQ(GetPendingAnimationSet(), 2);

    folder.Write("anim3.mul", set2.DataBytes());
    // The layer has to forget its mapped files before the new anim3.mul can be picked up.
    ResetDataFilesForTest();
    MapFolder();
    SetPendingAnimationSet(2);
    int32_t length = 0;
    const uint8_t* redirected = LookupIdxRecord(kFileAnimIdx, kFileAnim, 0, &length, nullptr);
    ASSERT_NE(redirected, nullptr);
    EXPECT_EQ(Text(redirected, length), "set2");
    // The lookup that honoured the request also used it up, so the next one reads from the start
    // of kFileAnim again.
    EXPECT_EQ(GetPendingAnimationSet(), 0);
    EXPECT_EQ(LookupIdxRecord(kFileAnimIdx, kFileAnim, 0, nullptr, nullptr), GetDataFileBytes(kFileAnim).data());
}

TEST_F(DataFilesTest, ExitingFlagMakesEveryLookupAbsent)
{
    MapFolder();
    SetExitingFlag();
    int32_t length = 5;
    // Record 3 exists in the kit's files, so only the flag can make this null. The length is
    // cleared from 5 to 0.
    EXPECT_EQ(LookupIdxRecord(kFileArtIdx, kFileArt, 3, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(DataFilesTest, WriterAppendsLongerRecordsAndRewritesShorterOnesInPlace)
{
    IdxMulPair pair;
    pair.Set(0, Of("one"), 1);
    pair.Set(1, Of("second"), 2);
    folder.WritePair("texidx.mul", "texmaps.mul", pair); // texmaps.mul = "onesecond"
    MapFolder();

    // Six bytes do not fit the three of "one", so the record is appended at offset 9 and its index
    // entry moved. The old bytes stay in the file unused.
    ASSERT_TRUE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 0, 7, reinterpret_cast<const uint8_t*>("longer"), 6));
    int32_t length = 0, extra = 0;
    const uint8_t* r = LookupIdxRecord(kFileTexIdx, kFileTexMaps, 0, &length, &extra);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r, length), "longer");
    EXPECT_EQ(extra, 7);
    EXPECT_EQ(ReadFile(folder.PathOf("texmaps.mul")), Of("onesecondlonger"));

    // Three bytes fit the six of "second", so they are written at its offset 3. The leftover "ond"
    // stays on disk, but the new length hides it.
    ASSERT_TRUE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 1, 3, reinterpret_cast<const uint8_t*>("SEC"), 3));
    EXPECT_EQ(ReadFile(folder.PathOf("texmaps.mul")), Of("oneSECondlonger"));
    r = LookupIdxRecord(kFileTexIdx, kFileTexMaps, 1, &length, &extra);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r, length), "SEC");

    // Null data with length 0 empties the record, yet the extra value is still stored.
    ASSERT_TRUE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 1, 4, nullptr, 0));
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 1, &length, &extra), nullptr);
    EXPECT_EQ(extra, 4);

    // An entry past the end of the index grows the file to reach it.
    ASSERT_TRUE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 5, 0, reinterpret_cast<const uint8_t*>("x"), 1));
    // The index had two entries. Reaching entry 5 takes six, 72 bytes in all.
    EXPECT_EQ(ReadFile(folder.PathOf("texidx.mul")).size(), 6u * 12);
    r = LookupIdxRecord(kFileTexIdx, kFileTexMaps, 5, &length, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r, length), "x");
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 4, &length, nullptr), nullptr); // the gap reads as empty
}

TEST_F(DataFilesTest, WriterRefusesImpossiblePlacesAndKeepsFilesMapped)
{
    MapFolder();
    const uint8_t byte = 1;
    EXPECT_FALSE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, -1, 0, &byte, 1));
    // This index times 12 bytes goes far beyond 32 bits, so it must be refused before any file is
    // grown to reach it.
    EXPECT_FALSE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 0x7FFFFFFF, 0, &byte, 1));
    // Null data is accepted only with length 0; here five bytes are promised.
    EXPECT_FALSE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 0, 0, nullptr, 5));
    // An absent optional pair cannot be opened for update; nothing is created.
    EXPECT_FALSE(WriteDataFileRecord(21, 22, 0, 0, &byte, 1));
    // The refusals above must leave the pair mapped, so an ordinary record can still be read.
    EXPECT_NE(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 1, nullptr, nullptr), nullptr);
}

TEST_F(DataFilesTest, BytesInMemoryAreReadAsTheirFileWouldBeAndAreNeverWritten)
{
    MapFolder();
    IdxMulPair pair;
    pair.Set(1, Of("abc"), 9);
    pair.SetRaw(2, 1, 50, 0); // past the end of the data
    // These vectors must outlive the lookups, which return pointers straight into them, as the
    // comparison with data.data() shows.
    const Bytes index = pair.IndexBytes(), data = pair.DataBytes();
    UseDataFileBytes(kFileTexIdx, index);
    UseDataFileBytes(kFileTexMaps, data);
    int32_t length = 0, extra = 0;
    const uint8_t* record = LookupIdxRecord(kFileTexIdx, kFileTexMaps, 1, &length, &extra);
    ASSERT_EQ(record, data.data());
    EXPECT_EQ(Text(record, length), "abc");
    EXPECT_EQ(extra, 9);
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 2, &length, nullptr), nullptr);
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 3, &length, nullptr), nullptr);

    // No file lies behind the bytes: the writer stores nothing, and the bytes are read again after it.
    const Bytes onDisk = ReadFile(folder.PathOf("texmaps.mul"));
    // The three bytes would fit over "abc", so the refusal comes from the missing file and not
    // from the size.
    EXPECT_FALSE(WriteDataFileRecord(kFileTexIdx, kFileTexMaps, 1, 0, reinterpret_cast<const uint8_t*>("xyz"), 3));
    EXPECT_EQ(ReadFile(folder.PathOf("texmaps.mul")), onDisk);
    EXPECT_EQ(LookupIdxRecord(kFileTexIdx, kFileTexMaps, 1, &length, nullptr), data.data());

    // Empty bytes are present but map nothing, as an empty file.
    UseDataFileBytes(kFileMap0, {});
    // Being present and having a record are separate answers, so callers must still check the
    // record pointer for null.
    EXPECT_TRUE(IsDataFilePresent(kFileMap0));
    EXPECT_EQ(GetDataFileRecord(kFileMap0, 0), nullptr);
}

TEST_F(DataFilesTest, CloseDeletesTheCacheFile)
{
    MapFolder();
    // Written where GetCachePath points, so that closing has a file to delete.
    folder.Write("cache0.vh", Of("cached"));
    CloseDataFiles();
    EXPECT_TRUE(ReadFile(folder.PathOf("cache0.vh")).empty());
    // Closing also unmaps the data files, so pointers from earlier lookups must not be used after
    // it.
    EXPECT_TRUE(GetDataFileBytes(kFileArt).empty());
    CloseDataFiles(); // a missing cache file is no error
}

TEST_F(DataFilesTest, LookupsAllocateNothing)
{
    MapFolder();
    // Read after MapFolder, because mapping itself may allocate.
    long before = g_allocations.load();
    int32_t length = 0, extra = 0;
    // The loop takes both outcomes: art entries 0 to 999 include unused ones, and map block 2 lies
    // past the end, so failed lookups are shown to allocate nothing too.
    for (int i = 0; i < 1000; ++i) {
        LookupIdxRecord(kFileArtIdx, kFileArt, i % 20000, &length, &extra);
        GetDataFileRecord(kFileMap0, i % 3);
    }
    EXPECT_EQ(g_allocations.load(), before);
}

} // namespace
