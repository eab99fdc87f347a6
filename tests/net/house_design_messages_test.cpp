// The custom house design message (0xD8): its four formats, the planes of format 3 with their
// grid placement, and designs whose sizes lie or whose streams are cut.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/data_files.h"
#include "net/house_design_messages.h"
#include "testkit/datakit/multi_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/multi_components.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Builds design messages byte by byte, hands them straight to the handler and compares the records
// that the multi cache then holds for one house. Zip and Plane make the packed parts, Design puts
// the header in front, and the fixture supplies the house and the multi it stands on. The house
// has to be placed before a message is handled, since a design for an unknown serial is dropped. A
// stored design begins with the marker record { 1, 0, 0, 0, 0 }, so its record count is one above
// its components.
constexpr uint32_t kHouse = 0x40000800;
constexpr int kMulti = 3;

std::vector<uint8_t> Zip(const std::vector<uint8_t>& data)
{
    // Goes in as the room available, the worst case for this input, and comes back as the length
    // written, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// A plane: header {type | mode << 4, sizes} and its zlib data.
std::vector<uint8_t> Plane(int type, int mode, const std::vector<uint8_t>& raw)
{
    const std::vector<uint8_t> zipped = Zip(raw);
    // Each size has 12 bits: the low eight in a byte of its own, the high four sharing the last
    // byte. 300 raw bytes packed into 40 give 0x2C, 40, 0x10. Both sizes must stay below 4096.
    std::vector<uint8_t> out = { uint8_t(type | (mode << 4)), uint8_t(raw.size()), uint8_t(zipped.size()),
        uint8_t(((raw.size() >> 8) << 4) | (zipped.size() >> 8)) };
    out.insert(out.end(), zipped.begin(), zipped.end());
    return out;
}

// A claimed value of 0 or more replaces only the data length field; the data itself goes in
// unchanged, so a test can make the two disagree.
std::vector<uint8_t> Design(uint8_t format, uint16_t count, const std::vector<uint8_t>& data, int claimed = -1)
{
    return fakeshard::Wire(0xD8, true)
        .U8(format)
        .U8(0)
        .U32(kHouse)
        .U32(3)
        .U16(count)
        .U16(uint16_t(claimed < 0 ? data.size() : claimed))
        .Raw(data)
        .Var();
}

class HouseDesignMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        datakit::WriteRequiredFiles(folder_);
        // A footprint from (-3, -3) to (3, 2): with the row in front, y runs to 3.
        const datakit::MultiSpec multis[] = { { kMulti, { { 1, 0, 0, 0, 0 }, { 5, -3, -3, 0, 1 }, { 5, 3, 2, 0, 1 } } } };
        datakit::WriteMultiFiles(folder_, multis);
        // The order matters: the files are on disk before the file manager is pointed at the
        // folder and maps them, and the house comes last because it is placed with a multi from
        // those files.
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        BuildCachePath();
        MapDataFiles();
        GetMultiCache().Clear();
        house_ = AllocDynamicItem(kHouse, 1, 0);
        PlaceMulti(house_, 100, 100, 0, kMulti);
    }
    void TearDown() override
    {
        // Runs while folder_ still exists, as members are destroyed only after TearDown. house_ is
        // not to be used after this.
        worldkit::DestroyAllWorldObjects();
        GetMultiCache().Clear();
        ResetDataFilesForTest();
    }
    static void Handle(const std::vector<uint8_t>& wire)
    {
        const std::vector<uint8_t> m = fakeshard::Delivered(wire);
        HandleCustomHouseDesignMessage(m);
    }
    // Returns a copy, so a later message cannot change it; no entry for the house gives an empty
    // list.
    std::vector<DesignRecord> Stored()
    {
        CMultiCacheEntry* e = GetMultiCache().Find(kHouse);
        return e ? e->records : std::vector<DesignRecord> {};
    }

    worldkit::WorldEnvironment env_;
    datakit::TempInstallFolder folder_;
    CDynamicItem* house_ = nullptr;
};

TEST_F(HouseDesignMessageTest, PlainAndPackedListsAndAnEmptyDesign)
{
    // Five bytes a record: a big-endian id, then x, y and z. The offsets are signed, so 0xFF is x
    // = -1.
    const std::vector<uint8_t> records = { 0x00, 0x10, 0xFF, 0x02, 7, 0x00, 0x11, 1, 1, 27 };
    Handle(Design(0, 2, records));
    const std::vector<DesignRecord> expected = { { 1, 0, 0, 0, 0 }, { 16, 0, -1, 2, 7 }, { 17, 0, 1, 1, 27 } };
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(GetMultiCache().Find(kHouse)->revision, 3);
    // The house shows the design: two components.
    EXPECT_EQ(house_->m_componentList->Count(), 2);

    const std::vector<uint8_t> zipped = Zip(records);
    // Format 1 puts two big-endian 16-bit sizes, unpacked then packed, before the stream. Both are
    // small enough here for the high bytes to be 0.
    std::vector<uint8_t> packed = { 0, uint8_t(records.size()), 0, uint8_t(zipped.size()) };
    packed.insert(packed.end(), zipped.begin(), zipped.end());
    Handle(Design(1, 2, packed));
    EXPECT_EQ(Stored(), expected);

    // An empty design replaces the stored one and leaves the marker alone.
    Handle(Design(2, 0, {}));
    EXPECT_EQ(Stored(), (std::vector<DesignRecord> { { 1, 0, 0, 0, 0 } }));
}

TEST_F(HouseDesignMessageTest, PlanesOfEachMode)
{
    // The first byte counts the planes that follow.
    std::vector<uint8_t> data = { 3 };
    const std::vector<uint8_t> list5 = { 0x00, 0x20, 0x01, 0x02, 0x03 };
    // Mode 1 sends no z: this plane of type 2 comes out at z 27, and the grid of type 1 at z 7.
    const std::vector<uint8_t> list4 = { 0x00, 0x21, 0xFE, 0x00 };
    // A grid plane of type 1: inset one cell, y from -2 to 3, then the next column.
    std::vector<uint8_t> grid(2 * 7, 0);
    grid[1] = 0x30; // (-2, -2)
    grid[3] = 0x31; // (-2, -1)
    grid[13] = 0x32; // the seventh value: (-1, -2)
    for (const auto& plane : { Plane(0, 0, list5), Plane(2, 1, list4), Plane(1, 2, grid) })
        data.insert(data.end(), plane.begin(), plane.end());
    // The count of 10 is only an upper limit: the planes give five components. Zero cells of the
    // grid add no record but still use up their place.
    Handle(Design(3, 10, data));
    const std::vector<DesignRecord> expected = { { 1, 0, 0, 0, 0 }, { 0x20, 0, 1, 2, 3 }, { 0x21, 0, -2, 0, 27 },
        { 0x30, 0, -2, -2, 7 }, { 0x31, 0, -2, -1, 7 }, { 0x32, 0, -1, -2, 7 } };
    EXPECT_EQ(Stored(), expected);
}

TEST_F(HouseDesignMessageTest, BadDesignsNeverReadPastTheirDataOrTheDesign)
{
    const std::vector<uint8_t> list5 = { 0x00, 0x20, 0x01, 0x02, 0x03, 0x00, 0x21, 0x01, 0x02, 0x03 };
    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        size_t records; // stored, the marker included; 0: nothing stored
    };
    // The header still claims the whole stream, but its last three bytes are missing.
    std::vector<uint8_t> cutPlane = { 1 };
    {
        const std::vector<uint8_t> p = Plane(0, 0, list5);
        cutPlane.insert(cutPlane.end(), p.begin(), p.end() - 3);
    }
    std::vector<uint8_t> lyingPlane = { 1 };
    {
        std::vector<uint8_t> p = Plane(0, 0, list5);
        p[1] = 2; // claims 2 unpacked bytes: zlib refuses to fit 10 into them
        lyingPlane.insert(lyingPlane.end(), p.begin(), p.end());
    }
    // Nine planes are promised and one is there; its two components are kept.
    std::vector<uint8_t> tooManyPlanes = { 9 };
    {
        const std::vector<uint8_t> p = Plane(0, 0, list5);
        tooManyPlanes.insert(tooManyPlanes.end(), p.begin(), p.end());
    }
    std::vector<uint8_t> overCount = { 1 };
    {
        const std::vector<uint8_t> p = Plane(0, 0, list5);
        overCount.insert(overCount.end(), p.begin(), p.end());
    }
    // In formats 0 and 1 the count alone fixes the number of records: a count of 3 with one record
    // sent stores 1 + 3 = 4. In format 3 only components from planes that unpack are stored, and
    // no more than the count.
    const Case cases[] = {
        { "format 0 shorter than its count", Design(0, 3, { 0x00, 0x10, 1, 1, 7 }), 4 },
        { "a data length past the message", Design(0, 1, { 0x00, 0x10, 1, 1, 7 }, 500), 2 },
        { "format 1 that does not unpack", Design(1, 2, { 0, 10, 0, 4, 1, 2, 3, 4 }), 3 },
        { "format 1 without data", Design(1, 2, {}), 3 },
        { "a plane cut short", Design(3, 2, cutPlane), 1 },
        { "a plane whose unpacked size lies", Design(3, 2, lyingPlane), 1 },
        { "more planes than the data holds", Design(3, 2, tooManyPlanes), 3 },
        { "more components than the count", Design(3, 1, overCount), 2 },
        { "an unknown format", Design(7, 0, {}), 0 },
        { "an unknown format whose data length lies too", Design(222, 0, { 1, 2 }, 491), 0 },
        { "a header cut short", std::vector<uint8_t> { 0xD8, 0, 6, 0, 0, 0x40 }, 0 },
    };
    std::vector<std::string> lines;
    SetReportLineObserver([&](const char*, const char* text) { lines.emplace_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the design of the case before could pass for a result where nothing should
        // be stored.
        GetMultiCache().Clear();
        lines.clear();
        Handle(c.message);
        EXPECT_EQ(Stored().size(), c.records);
        // One error line at most for a message.
        EXPECT_LE(lines.size(), 1u) << testing::PrintToString(lines);
    }
    // A design for a house the client does not know is dropped, with nothing said of it.
    GetMultiCache().Clear();
    lines.clear();
    // The serial fills bytes 5 to 8, so changing byte 8 makes it 0x40000899. The claimed 40 bytes
    // of data are missing too, yet that is not reported either.
    std::vector<uint8_t> other = Design(0, 0, {}, 40);
    other[8] = 0x99;
    Handle(other);
    EXPECT_TRUE(GetMultiCache().Entries().empty());
    EXPECT_TRUE(lines.empty());
    // The observer holds a reference to the local lines, and TearDown does not remove it, so it
    // has to go before the test returns.
    SetReportLineObserver(nullptr);
}

TEST_F(HouseDesignMessageTest, TheFootprintCountsTheRowInFront)
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(GetHouseFootprintBounds(minX, minY, maxX, maxY, kMulti, false));
    EXPECT_EQ(minX, -3);
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(maxY, 3);
    // With the last argument true the row in front is left out, and maxY falls from 3 to 2. Multi
    // 99 is not in the written files, so the call below fails.
    ASSERT_TRUE(GetHouseFootprintBounds(minX, minY, maxX, maxY, kMulti, true));
    EXPECT_EQ(maxY, 2);
    EXPECT_FALSE(GetHouseFootprintBounds(minX, minY, maxX, maxY, 99, false));
}

} // namespace
