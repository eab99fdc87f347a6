// Multi components from the multi files and from designs, their placing and editing, and the
// house design cache with its Multicache.dat.

#include <fstream>
#include <iterator>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "data/data_files.h"
#include "data/map_view.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/multi_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/multi_components.h"
#include "world/object_pools.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using datakit::DesignComponent;
using datakit::MultiCacheEntrySpec;
using datakit::MultiComponent;

// Walks the world-wide chain linked through m_multiNext, so the count covers the components of all
// multis together, placed or not, and not those of one house.
int CountMultiComponents()
{
    int n = 0;
    for (CStaticItem* item = GetWorldLists().multiHead; item; item = item->m_multiNext)
        ++n;
    return n;
}

// Opens in binary so that line endings are compared exactly as written. A missing file gives an
// empty string, which then fails the caller's comparison rather than throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test fresh multi files, an empty house cache and a reset session. The options, the
// cache and the world lists are global, so both SetUp and TearDown put back what tests change.
class MultiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        datakit::WriteRequiredFiles(folder_);
        // Each record is graphic, x, y, z, flags, with the offsets relative to the owner. The two
        // hidden records of multi 5 lie farthest out (9 and 7 cells), so a radius that wrongly
        // counted them would show up as something other than 3.
        const datakit::MultiSpec multis[] = {
            // 5: record 0 (the owner), two shown pieces, one not shown, one with flags 0.
            { 5,
                { { 100, 0, 0, 0, 0 }, { 200, 1, 0, 0, 1 }, { 201, -3, 2, 5, 1 }, { 202, 9, 9, 0, 2 },
                    { 203, 0, -7, 0, 0 } } },
            { 6, { { 110, 0, 0, 0, 1 } } }, // record 0 only
            { 7, { { 120, 0, 0, 0, 0 }, { 300, 0, 1, 0, 1 } } },
        };
        // The files must be on disk before MapDataFiles below, and the command line must be set
        // before InitFileManager, since -r names the temporary folder they are read from.
        datakit::WriteMultiFiles(folder_, multis);
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        BuildCachePath();
        MapDataFiles();
        // The eviction and option tests lower this global limit, and a leftover value would make
        // later inserts evict entries.
        GetOptions().houseCacheSize = 300;
        GetMultiCache().Clear();
        ResetSessionForTest();
    }
    void TearDown() override
    {
        // Objects go first, while the session and the mapped data they were built from are still
        // in place.
        worldkit::DestroyAllWorldObjects();
        GetMultiCache().Clear();
        GetOptions().houseCacheSize = 300;
        ResetSessionForTest();
        ResetDataFilesForTest();
    }
    // PlaceMulti loads the components and places the owner and its pieces in one step. The
    // defaults 100, 100, 10 are the base that the expected component positions are worked out
    // from.
    CDynamicItem* Multi(uint32_t serial, int multiId, int x = 100, int y = 100, int z = 10)
    {
        CDynamicItem* item = AllocDynamicItem(serial, 1, 0);
        PlaceMulti(item, x, y, z, multiId);
        return item;
    }
    // Returns the pieces in list order. The item must have a component list, and the pointers are
    // good only until the list is replaced or its owner destroyed.
    static std::vector<CStaticItem*> Components(const CDynamicItem* item)
    {
        std::vector<CStaticItem*> out;
        for (auto* node = item->m_componentList->m_first; node; node = node->next)
            out.push_back(node->object);
        return out;
    }
    // Checks the links between the world's lists as a whole, which position and count checks on
    // single items would not catch.
    void ExpectWorldSound()
    {
        const char* problem = nullptr;
        EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
    }

    // Members are destroyed in reverse order after TearDown, so the folder goes before the world
    // environment.
    worldkit::WorldEnvironment env_;
    datakit::TempInstallFolder folder_;
};

TEST_F(MultiTest, AMultiFromTheFilesShowsItsVisibleRecordsAtItsPositionPlusTheirOffsets)
{
    CDynamicItem* house = Multi(0x40000010, 5);
    ASSERT_NE(house->m_componentList, nullptr);
    EXPECT_EQ(house->m_graphic, 100); // record 0 is the owner's own graphic
    EXPECT_EQ(house->m_hue, 0);
    EXPECT_EQ(house->m_x, 100);
    EXPECT_FALSE(house->IsOffWorld());
    const auto parts = Components(house);
    ASSERT_EQ(parts.size(), 2u); // flags 2 and 0 are not shown
    EXPECT_EQ(parts[0]->m_graphic, 200);
    EXPECT_EQ(parts[1]->m_graphic, 201);
    // The offset is added to the owner's position: 100 + 1 = 101 here. For the second piece it is
    // 100 - 3 = 97, 100 + 2 = 102 and 10 + 5 = 15.
    EXPECT_EQ(parts[0]->m_x, 101);
    EXPECT_EQ(parts[0]->m_y, 100);
    EXPECT_EQ(parts[1]->m_x, 97);
    EXPECT_EQ(parts[1]->m_y, 102);
    EXPECT_EQ(parts[1]->m_z, 15);
    for (CStaticItem* part : parts) {
        EXPECT_TRUE(part->IsMultiComponent());
        EXPECT_FALSE(part->IsOffWorld());
    }
    EXPECT_EQ(CountMultiComponents(), 2);
    // The radius is the largest absolute x or y offset among the shown pieces: 3, from the x
    // offset -3. The z offset 5 does not count.
    EXPECT_EQ(house->m_componentList->m_radius, 3);
    EXPECT_TRUE(house->m_componentList->m_placed);
    EXPECT_EQ(house->m_componentList->m_multiId, 5);
    ExpectWorldSound();
}

TEST_F(MultiTest, RangeTestsOfAMultiReachAsFarAsItsFarthestComponent)
{
    CDynamicItem* house = Multi(0x40000010, 5);
    CDynamicItem* plain = AllocDynamicItem(0x40000011, 1, 0);
    plain->PlaceAt(100, 100, 0);
    // The asked range 2 grows by the radius 3, so a distance of 5 passes and 6 does not. The plain
    // item has no components and fails at 5 already.
    EXPECT_TRUE(house->IsWithinRange(2, 105, 100));
    EXPECT_FALSE(house->IsWithinRange(2, 106, 100));
    EXPECT_FALSE(plain->IsWithinRange(2, 105, 100));
}

// An empty list is not the same as no list. Multi 6 has data, so the list exists and
// EnsureMultiComponents succeeds, although record 0 goes to the owner even with its flags set to
// 1.
TEST_F(MultiTest, RecordZeroAloneGivesAnEmptyListAndTheOwnersGraphic)
{
    CDynamicItem* house = Multi(0x40000010, 6);
    ASSERT_NE(house->m_componentList, nullptr);
    EXPECT_EQ(house->m_componentList->m_first, nullptr);
    EXPECT_EQ(house->m_graphic, 110);
    EXPECT_EQ(house->m_componentList->m_radius, 0);
    EXPECT_TRUE(house->EnsureMultiComponents(6));
}

TEST_F(MultiTest, AMultiWithoutDataIsShownOnItsOwn)
{
    // The ids cover a gap before the first written multi, two past the last one and a negative
    // one. Each must leave the list null while the owner itself is still placed.
    for (int id : { 4, 99, 100000, -1 }) {
        CDynamicItem* item = Multi(0x40000020, id, 50, 60, 0);
        EXPECT_EQ(item->m_componentList, nullptr) << id;
        EXPECT_FALSE(item->IsOffWorld());
        EXPECT_EQ(item->m_x, 50);
        EXPECT_FALSE(item->EnsureMultiComponents(id));
        EXPECT_FALSE(item->PlaceMultiComponents(1, 2, 3));
        // Frees the serial, which the next pass uses again.
        item->Destroy();
    }
    ExpectWorldSound();
}

TEST_F(MultiTest, PlacingAgainMovesTheComponentsAndANewMultiIdReplacesThem)
{
    CDynamicItem* house = Multi(0x40000010, 5);
    // Holding the pointers lets the test tell moved pieces from rebuilt ones: the same id must
    // keep the very same objects.
    const auto before = Components(house);
    PlaceMulti(house, 100, 100, 10, 5); // same place: nothing changes
    EXPECT_EQ(Components(house), before);
    PlaceMulti(house, 110, 120, 0, 5);
    EXPECT_EQ(Components(house), before);
    // Placed from the new base: 110 + 1 = 111, and 120 + 0 = 120 for y.
    EXPECT_EQ(before[0]->m_x, 111);
    EXPECT_EQ(before[0]->m_y, 120);
    EXPECT_EQ(house->m_x, 110);
    // A different id destroys the old pieces, so the pointers in "before" must not be followed
    // after this call.
    PlaceMulti(house, 110, 120, 0, 7);
    ASSERT_EQ(CountMultiComponents(), 1); // the old pieces are gone
    EXPECT_EQ(house->m_componentList->m_multiId, 7);
    EXPECT_EQ(house->m_graphic, 120);
    // The single shown piece of multi 7 has y offset 1, so 120 + 1 = 121.
    EXPECT_EQ(Components(house)[0]->m_y, 121);
    ExpectWorldSound();
}

TEST_F(MultiTest, DestroyingTheOwnerDestroysItsComponentsUnlessTheWorldIsTornDown)
{
    CDynamicItem* house = Multi(0x40000010, 5);
    house->Destroy();
    EXPECT_EQ(CountMultiComponents(), 0);
    // The placed list is empty too, so neither the owner nor its pieces stay linked on the map.
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);

    house = Multi(0x40000010, 5);
    // With discarding set, Clear leaves both the pieces and the multi id alone. A teardown that
    // walks the world lists itself would otherwise meet pieces already destroyed by their owner.
    house->m_componentList->SetDiscarding(true);
    house->m_componentList->Clear();
    EXPECT_EQ(CountMultiComponents(), 2);
    EXPECT_EQ(house->m_componentList->m_multiId, 5);
    EXPECT_FALSE(house->m_componentList->AllowsDiscard());
    house->Destroy(); // the teardown owns the pieces now
    EXPECT_EQ(CountMultiComponents(), 2);
    // Destroy unlinks the item from the head of the list, which is what ends this loop. It also
    // removes the pieces that the owner left behind, so the world check can pass.
    while (CStaticItem* part = GetWorldLists().multiHead)
        part->Destroy();
    ExpectWorldSound();
}

TEST_F(MultiTest, TheDesignerFindsRemovesAndExportsComponents)
{
    // A design record is graphic, hue, x, y, z, unlike the file records, which have no hue and end
    // with flags. Three pieces share the cell 1, 1, 0 to test matching by graphic and hue.
    const DesignRecord design[]
        = { { 100, 0, 0, 0, 0 }, { 200, 5, 1, 1, 0 }, { 201, 6, 1, 1, 0 }, { 202, 7, 1, 1, 0 }, { 203, 0, 2, 2, 0 } };
    CDynamicItem* house = AllocDynamicItem(0x40000010, 1, 0);
    house->PlaceAt(50, 50, 0);
    ApplyMultiComponentsFromCache(house, 5, design);
    CMultiComponentList* list = house->m_componentList;
    ASSERT_NE(list, nullptr);
    // Five records give four components because record 0 becomes the owner's graphic and hue.
    EXPECT_EQ(list->Count(), 4);

    ASSERT_NE(list->Find(1, 1, 0, 201), nullptr);
    EXPECT_EQ(list->Find(1, 1, 0, 201)->object->m_hue, 6);
    EXPECT_EQ(list->Find(1, 1, 1, 201), nullptr);
    EXPECT_FALSE(list->RemoveMatching({ 201, 9, 1, 1, 0 })); // wrong hue
    EXPECT_TRUE(list->RemoveMatching({ 201, 6, 1, 1, 0 }));
    EXPECT_EQ(list->Find(1, 1, 0, 201), nullptr);
    // Takes whatever is left in the cell at that height, here both 200 and 202, and leaves only
    // 203 at 2, 2, 0.
    list->RemoveAt(1, 1, 0);
    // The stale element shows that ExportTo replaces the vector's contents: appending would give a
    // size of 2.
    std::vector<ExportedComponent> exported { { 9, 9, 9, 9 } };
    list->ExportTo(exported);
    ASSERT_EQ(exported.size(), 1u);
    // An exported component is x, y, z, graphic, and its hue is not carried over.
    EXPECT_EQ(exported[0], (ExportedComponent { 2, 2, 0, 203 }));
    EXPECT_EQ(CountMultiComponents(), 1);
    ExpectWorldSound();
}

TEST_F(MultiTest, ADesignReplacesTheListKeepsItsMultiIdAndReadsNoMoreRecordsThanGiven)
{
    CDynamicItem* house = Multi(0x40000010, 5, 100, 100, 0);
    const DesignRecord design[] = { { 130, 33, 0, 0, 0 }, { 400, 44, -5, 0, 0 } };
    // The count claims 1000 records but the span holds 2. Reading must stop at the span's end, so
    // one owner record and one component result.
    ApplyMultiComponentsFromCache(house, 1000, design);
    EXPECT_EQ(CountMultiComponents(), 1);
    // A design does not change which multi the house is, so the id from the first placing stays,
    // while the radius is worked out anew from the offset -5.
    EXPECT_EQ(house->m_componentList->m_multiId, 5);
    EXPECT_EQ(house->m_componentList->m_radius, 5);
    EXPECT_EQ(house->m_graphic, 130);
    EXPECT_EQ(house->m_hue, 33);
    const auto parts = Components(house);
    EXPECT_EQ(parts[0]->m_x, 95);
    EXPECT_EQ(parts[0]->m_hue, 44);
    EXPECT_FALSE(parts[0]->IsOffWorld());
    ExpectWorldSound();
}

TEST_F(MultiTest, ServerRecordsAreDecodedFromNetworkOrderAndOnlyWholeRecordsCount)
{
    // The second record uses the extremes of 16 bits to catch wrong sign handling: 0xFFFF must
    // stay an unsigned graphic, while y must come back as -32768.
    const MultiComponent parts[] = { { 0x1234, -2, 3, -4, 1 }, { 0xFFFF, 32767, -32768, 0, 0x01020304 } };
    datakit::Bytes bytes = datakit::MultiRecordNetworkOrder(parts);
    // A record takes 12 bytes: four 16-bit fields and 32-bit flags. The 25 bytes here therefore
    // hold two records with one byte over, and the 11 bytes further down hold none.
    bytes.push_back(0xAA); // a partial record
    const auto records = DecodeMultiComponentRecords(bytes.data(), bytes.size());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].graphic, 0x1234);
    EXPECT_EQ(records[0].x, -2);
    EXPECT_EQ(records[0].z, -4);
    EXPECT_EQ(records[0].flags, 1u);
    EXPECT_EQ(records[1].y, -32768);
    EXPECT_EQ(records[1].flags, 0x01020304u);
    EXPECT_TRUE(DecodeMultiComponentRecords(bytes.data(), 11).empty());
    // A null pointer gives no records even when the size claims two.
    EXPECT_TRUE(DecodeMultiComponentRecords(nullptr, 24).empty());
}

TEST_F(MultiTest, AMultiUpdateBeyondTheUpdateRangeKeepsAMultiWhoseComponentsReachIn)
{
    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    GetMapViewState().centerX = 100;
    GetMapViewState().centerY = 100;
    UpdateRecord r;
    r.serial = 0x40000030;
    // Updated with this graphic, the item gets the components of multi 5.
    r.graphic = 0x4005;
    r.x = 121; // 21 cells away: the update range 18 plus the radius 3
    r.y = 100;
    UpdateWorldObject(r);
    CDynamicItem* house = FindObjectBySerial(0x40000030);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house->m_componentList, nullptr);
    EXPECT_EQ(house->m_componentList->m_multiId, 5);
    r.serial = 0x40000031;
    // One cell farther makes the distance 22, past 18 + 3 = 21, so the update must leave no object
    // behind.
    r.x = 122;
    UpdateWorldObject(r);
    EXPECT_EQ(FindObjectBySerial(0x40000031), nullptr);
    ExpectWorldSound();
}

// ---- The cache ----

CMultiCacheEntry Entry(uint32_t serial, int x, int y, int z, std::vector<DesignRecord> records = { { 1, 0, 0, 0, 0 } })
{
    CMultiCacheEntry e;
    e.serial = serial;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.z = static_cast<int16_t>(z);
    e.records = std::move(records);
    // Taken from e.records because the parameter has been moved from by now. The stored count must
    // agree with the number of records.
    e.count = static_cast<int32_t>(e.records.size());
    return e;
}

// Lists the serials from front to back, so that comparisons check the order of the cache as well
// as its contents.
std::vector<uint32_t> Serials()
{
    std::vector<uint32_t> out;
    for (const auto& e : GetMultiCache().Entries())
        out.push_back(e.serial);
    return out;
}

TEST_F(MultiTest, FindNeedsTheObjectAtTheEntrysPositionAndMovesTheEntryToTheFront)
{
    CMultiCache& cache = GetMultiCache();
    CDynamicItem* house = AllocDynamicItem(0x40000001, 1, 0);
    house->PlaceAt(10, 20, 0);
    // The flag chooses the end of the list: true puts the entry at the front, false at the back.
    // Two entries share this serial, and only the one at the house's exact x, y and z may be
    // found.
    cache.Insert(Entry(0x40000001, 10, 20, 5), true); // another position (z)
    cache.Insert(Entry(0x40000001, 10, 20, 0), false);
    cache.Insert(Entry(0x40000002, 0, 0, 0), true); // no object
    EXPECT_EQ(cache.Find(0x40000002), nullptr);
    CMultiCacheEntry* found = cache.Find(0x40000001);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->z, 0);
    // One hit has raised the count to 2. Sixty more would make 62, but the count stops at 50.
    EXPECT_EQ(found->useCount, 2);
    EXPECT_EQ(&cache.Entries().front(), found);
    for (int i = 0; i < 60; ++i)
        cache.Find(0x40000001);
    EXPECT_EQ(found->useCount, 50);

    cache.Remove(0x40000002); // its object is gone: nothing happens
    EXPECT_EQ(cache.Entries().size(), 3u);
    // Removes only the entry that matches the house's position, so "found" is dangling from here
    // on. The entry with z 5 stays but cannot be found, as the house stands at z 0.
    cache.Remove(0x40000001);
    EXPECT_EQ(cache.Entries().size(), 2u);
    EXPECT_EQ(cache.Find(0x40000001), nullptr);
}

TEST_F(MultiTest, EvictionSparesTheFirstTenthAndTakesTheLeastUsedLastOfEquals)
{
    CMultiCache& cache = GetMultiCache();
    GetOptions().houseCacheSize = 5; // k = trunc(0.5) raised to 1
    for (uint32_t s = 1; s <= 5; ++s) {
        CMultiCacheEntry e = Entry(s, 0, 0, 0);
        // Set before Insert because the entry is moved into the cache. Entry 1 gets the lowest
        // count to show that its place at the front protects it.
        e.useCount = s == 1 ? 0 : 3;
        cache.Insert(std::move(e), false);
    }
    cache.Remove(kEvictOne);
    // Entries 2 to 5 tie at 3 uses, and the one nearest the back, 5, is taken.
    EXPECT_EQ(Serials(), (std::vector<uint32_t> { 1, 2, 3, 4 })); // 1 is the least used but first
    auto it = std::next(GetMultiCache().Entries().begin(), 2);
    // Entries hands out const access, so the test casts it away to make serial 3 the least used.
    const_cast<CMultiCacheEntry&>(*it).useCount = 1;
    cache.Remove(kEvictOne);
    EXPECT_EQ(Serials(), (std::vector<uint32_t> { 1, 2, 4 }));
    cache.Insert(Entry(9, 0, 0, 0), true);
    cache.Insert(Entry(8, 0, 0, 0), true);
    cache.Insert(Entry(7, 0, 0, 0), true); // six entries: the least used after the first goes
    // At the sixth insert the order is 7, 8, 9, 1, 2, 4. Only 7 is spared now, so entry 1 with its
    // 0 uses has lost its protection and goes.
    EXPECT_EQ(Serials(), (std::vector<uint32_t> { 7, 8, 9, 2, 4 }));

    GetOptions().houseCacheSize = 0; // below 1 counts as 1
    cache.Trim();
    EXPECT_EQ(Serials(), (std::vector<uint32_t> { 7 }));
    cache.Remove(kEvictOne); // a list of one: its entry goes
    EXPECT_TRUE(cache.Entries().empty());
    // Evicting from an empty cache must do nothing.
    cache.Remove(kEvictOne);
}

TEST_F(MultiTest, CachedDesignsApplyAndFollowTheDesignersEdits)
{
    CMultiCache& cache = GetMultiCache();
    CDynamicItem* house = Multi(0x40000010, 5, 30, 30, 0);
    // The entry carries the house's own position, without which the lookups by serial below would
    // not find it.
    cache.Insert(Entry(0x40000010, 30, 30, 0, { { 150, 0, 0, 0, 0 }, { 500, 2, 1, 0, 0 }, { 501, 3, 0, 1, 0 } }), true);
    cache.ApplyToObject(0x40000010);
    EXPECT_EQ(house->m_graphic, 150);
    // Three records make two components, and they replace the pieces loaded from multi 5.
    EXPECT_EQ(CountMultiComponents(), 2);

    cache.AddComponent(0x40000010, { 502, 4, 2, 2, 0 });
    // The reference is kept across the edits below, which change the entry in place.
    CMultiCacheEntry& e = const_cast<CMultiCacheEntry&>(cache.Entries().front());
    EXPECT_EQ(e.count, 4);
    EXPECT_EQ(e.revision, 1);
    // Each edit that changes the design raises the revision by one. Removing record 1 closes the
    // gap, so 501 moves from index 2 to index 1.
    cache.RemoveComponent(0x40000010, { 500, 2, 1, 0, 0 });
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.revision, 2);
    EXPECT_EQ(e.records[1], (DesignRecord { 501, 3, 0, 1, 0 }));
    cache.RemoveComponent(0x40000010, { 999, 0, 0, 0, 0 }); // not held: the design stays whole
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.revision, 2);
    cache.AddComponent(0x40000099, { 1, 1, 1, 1, 1 }); // no entry: nothing
    EXPECT_EQ(cache.Entries().size(), 1u);
}

TEST_F(MultiTest, ReadingTheCacheTextKeepsWholeEntriesOnly)
{
    // The fields are serial, revision, count, x, y, z, use count and components. A count of -1 has
    // the writer use the real number, as the count of 2 read back below shows.
    const MultiCacheEntrySpec good { 1073741825, 3, -1, 10, 20, -5, 7,
        { { 100, 0, 0, 0, 0 }, { 200, 1234, -1, 2, 3 } } };
    MultiCacheEntrySpec empty { 1073741826, 0, 0, 0, 0, 0, 1, {} };
    MultiCacheEntrySpec negative { 1073741827, 0, -4, 0, 0, 0, 1, {} };
    MultiCacheEntrySpec truncated { 1073741828, 0, 3, 0, 0, 0, 1, { { 1, 0, 0, 0, 0 } } };
    MultiCacheEntrySpec huge { 1073741829, 0, 2147483647, 0, 0, 0, 1, { { 1, 0, 0, 0, 0 } } };
    // Drops the 7 characters of the " ver 5" line with its line feed, so that the entry can follow
    // other text under a single header.
    const std::string goodLines = datakit::MultiCacheText(std::vector { good }).substr(7);
    // A graphic past 16 bits: the house is dropped, the next line still starts an entry.
    const std::string bad = " ver 5\n1073741830\t0\t3\t0\t0\t0\t1\n1\t0\t0\t0\t0\n70000\t0\t0\t0\t0\n" + goodLines;
    CMultiCache& cache = GetMultiCache();

    const struct {
        const char* name;
        std::string text;
        std::vector<uint32_t> serials;
    } cases[] = {
        { "plain", datakit::MultiCacheText(std::vector { good }), { 1073741825 } },
        { "crlf", datakit::MultiCacheText(std::vector { good, good }, 5, "\r\n"), { 1073741825, 1073741825 } },
        { "version 4", datakit::MultiCacheText(std::vector { good }, 4), {} },
        { "counts of 0 and below", datakit::MultiCacheText(std::vector { empty, negative, good }), { 1073741825 } },
        { "truncated last", datakit::MultiCacheText(std::vector { good, truncated }), { 1073741825 } },
        { "huge count", datakit::MultiCacheText(std::vector { huge, good }), {} },
        { "bad component", bad, { 1073741825 } },
        { "long line", " ver 5\n" + std::string(300, '1') + "\n" + goodLines, { 1073741825 } },
        { "garbage", std::string("\x01\xff\t\t-\n ver\n", 11), {} },
    };
    // The cache is not cleared between cases, so the expected lists also show that each load
    // replaces the earlier contents. The crlf case shows that repeated serials are both kept.
    for (const auto& c : cases) {
        cache.LoadFromText(c.text);
        EXPECT_EQ(Serials(), c.serials) << c.name;
    }
    cache.LoadFromText(datakit::MultiCacheText(std::vector { good }));
    const CMultiCacheEntry& e = cache.Entries().front();
    EXPECT_EQ(e.revision, 3);
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.z, -5);
    EXPECT_EQ(e.useCount, 7);
    EXPECT_EQ(e.records[1], (DesignRecord { 200, 1234, -1, 2, 3 }));
}

TEST_F(MultiTest, ALoadedCacheIsCutToTheCacheSize)
{
    std::vector<MultiCacheEntrySpec> many;
    for (int i = 0; i < 310; ++i)
        many.push_back({ 1000 + i, 0, -1, 0, 0, 0, 1, { { 1, 0, 0, 0, 0 } } });
    GetMultiCache().LoadFromText(datakit::MultiCacheText(many));
    // 310 entries are cut to the limit of 300 set in SetUp, so loading obeys the same limit as
    // inserting.
    EXPECT_EQ(GetMultiCache().Entries().size(), 300u);
}

TEST_F(MultiTest, SavingAgesEveryEntryAndWritesTheCharactersFileAtomically)
{
    SessionState& s = GetSession();
    s.acctId = "acct";
    // The slash in the shard name becomes an underscore in the path, so the name stays one folder
    // and cannot climb to the parent.
    s.shardName = "../Shard";
    s.characterName = "Hero";
    const std::string dir = folder_.Path() + "/Desktop/acct/.._Shard/Hero";
    ASSERT_EQ(GetMultiCacheCharacterPath(), dir + "/Multicache.dat");
    ::mkdir((folder_.Path() + "/Desktop").c_str(), 0755);
    ::mkdir((folder_.Path() + "/Desktop/acct").c_str(), 0755);
    ::mkdir((folder_.Path() + "/Desktop/acct/.._Shard").c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);

    CMultiCache& cache = GetMultiCache();
    CDynamicItem* house = AllocDynamicItem(0x40000001, 1, 0);
    house->PlaceAt(10, 20, 0);
    // Graphic 65535 and hue 40000 do not fit a signed 16-bit value, while the offsets are
    // negative, so the round trip checks both kinds of field.
    cache.Insert(Entry(0x40000001, 10, 20, 0, { { 100, 0, 0, 0, 0 }, { 65535, 40000, -3, 4, -5 } }), true);
    for (int i = 0; i < 60; ++i)
        cache.Find(0x40000001);
    cache.Save();
    // The finds brought the count to its cap of 50 and saving takes one off. The file holds 49 as
    // well, so the ageing comes before the writing.
    EXPECT_EQ(cache.Entries().front().useCount, 49);
    EXPECT_EQ(ReadText(dir + "/Multicache.dat"),
        " ver 5\n1073741825\t0\t2\t10\t20\t0\t49\n100\t0\t0\t0\t0\n65535\t40000\t-3\t4\t-5\n");
    // No temporary file is left beside it.
    int files = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            files += e->d_name[0] != '.';
        ::closedir(d);
    }
    EXPECT_EQ(files, 1);

    cache.Clear();
    // Loading does not age the entry again: the count is still 49 afterwards.
    cache.Load();
    ASSERT_EQ(cache.Entries().size(), 1u);
    EXPECT_EQ(cache.Entries().front().useCount, 49);
    EXPECT_EQ(cache.Entries().front().records[1], (DesignRecord { 65535, 40000, -3, 4, -5 }));
}

TEST_F(MultiTest, WithoutACharacterFolderTheCurrentFolderIsUsed)
{
    SessionState& s = GetSession();
    s.acctId = "acct";
    s.shardName = "Shard";
    s.characterName = "Nobody"; // no such folder
    s.currentDir = folder_.Path() + "/";
    // Serial 5 has no object in the world, yet its entry is saved and loaded. Only lookups need
    // the house to be present.
    GetMultiCache().Insert(Entry(5, 0, 0, 0), true);
    GetMultiCache().Save();
    // A missing file reads as an empty string, so this fails as a plain mismatch.
    EXPECT_EQ(ReadText(folder_.Path() + "/Multicache.dat").substr(0, 7), " ver 5\n");
    GetMultiCache().Load();
    EXPECT_EQ(Serials(), (std::vector<uint32_t> { 5 }));

    folder_.Remove("Multicache.dat");
    // The cache still holds entry 5 at this point, so a load that finds no file must also drop
    // what was there.
    GetMultiCache().Load(); // neither file: the cache stays empty
    EXPECT_TRUE(GetMultiCache().Entries().empty());
}

TEST_F(MultiTest, TheWorldResetDestroysEveryComponentOnceWhetherPlacedOrNot)
{
    CDynamicItem* placed = Multi(0x40000100, 5);
    ASSERT_TRUE(placed->m_componentList && placed->m_componentList->m_placed);
    // Components loaded but never placed are not on the placed list: their multi destroys them.
    CDynamicItem* unplaced = AllocDynamicItem(0x40000101, 1, 0);
    unplaced->PlaceAt(200, 200, 10);
    // Loads the pieces without giving them positions, which leaves them reachable only through
    // their owner's list and the multi list.
    ASSERT_TRUE(unplaced->EnsureMultiComponents(5));
    ASSERT_FALSE(unplaced->m_componentList->m_placed);
    ASSERT_FALSE(Components(unplaced).empty());

    DeleteWorldObjectsExceptPlayer();
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
    EXPECT_EQ(GetWorldLists().multiHead, nullptr);
    const PoolStats statics = GetStaticItemPoolStats();
    // Each block adds kStaticItemBlock slots. A leaked piece would leave fewer free than that
    // product, and one released twice could push the number above it.
    EXPECT_EQ(statics.free, statics.blocks * kStaticItemBlock);
    ExpectWorldSound();
}

TEST_F(MultiTest, TheHouseCacheSizeOptionTrimsTheCache)
{
    for (uint32_t s = 1; s <= 10; ++s)
        GetMultiCache().Insert(Entry(s, 0, 0, 0), false);
    // Setting the option trims at once, without waiting for the next insert: ten entries drop to
    // three.
    ApplyConfigValue(kCfgHouseCacheSize, "3", 1);
    EXPECT_EQ(GetMultiCache().Entries().size(), 3u);
}

} // namespace
