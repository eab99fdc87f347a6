// The demo shard's object information: every object it announces has a list the client keeps whole
// with the demo install's texts, requests in either form are answered, and only the wanderer has a
// menu, whose choice he answers aloud.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "data/cliloc.h"
#include "gump/property_cache.h"
#include "net/byte_order.h"
#include "net/packet_manager.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/object_info_art.h"
#include "testkit/fakeshard/demo_object_info.h"
#include "testkit/fakeshard/wire.h"

namespace {

using fakeshard::DemoObjectInfo;
using fakeshard::Wire;

// Runs the shard's messages through the client's own packet handlers. SetUp wires those handlers,
// loads the texts that titles are built from and empties the property cache; a test then delivers
// lists and reads the cache back, while errors_ counts the error lines reported on the way. The
// handlers, text table and cache are process-wide, so TearDown clears the table and cache for the
// next test.
class DemoObjectInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        const std::vector<uint8_t> clilocs = datakit::BuildClilocFile(datakit::ObjectInfoClilocs());
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        ResetPropertyCacheForTest();
        // The comparison adds 1 for an error line and 0 for other captions. The lambda holds this,
        // so TearDown has to remove it before the fixture goes away.
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        ResetPropertyCacheForTest();
        GetClilocTable().Clear();
    }
    int errors_ = 0;
};

// Counts the lines from the raw bytes, independently of the client's parser, so the two can be
// compared.
size_t LineCount(const std::vector<uint8_t>& list)
{
    size_t lines = 0;
    // Records start after the 15-byte header: a 4-byte text number, a 2-byte argument length, then
    // the argument. With 8 argument bytes, at goes from 15 to 29. A zero number ends the list; the
    // size test comes first, so a bare 4-byte terminator at the end is not read past.
    for (size_t at = 15; at + 6 <= list.size() && LoadBigEndian32(list.data() + at) != 0; ++lines)
        at += 6 + LoadBigEndian16(list.data() + at + 4);
    return lines;
}

TEST_F(DemoObjectInfoTest, EveryAnnouncedObjectHasAListTheClientKeepsWhole)
{
    DemoObjectInfo info;
    const std::vector<fakeshard::Message> notices = info.Opening();
    // Keeps the loop below from passing on an empty or nearly empty opening.
    ASSERT_GT(notices.size(), 10u);
    for (const fakeshard::Message& notice : notices) {
        ASSERT_EQ(notice[0], 0xDC);
        const uint32_t serial = LoadBigEndian32(notice.data() + 1);
        const std::optional<fakeshard::Message> list = DemoObjectInfo::PropertyList(serial);
        ASSERT_TRUE(list) << std::hex << serial;
        GetMessageHandler(0xD6)(fakeshard::Delivered(*list));
        // Equal counts show that no line was dropped while parsing.
        EXPECT_EQ(HasPropertyList(serial), LineCount(*list)) << std::hex << serial;
        EXPECT_FALSE(PropertyTitlePlainText(serial).empty());
    }
    EXPECT_EQ(errors_, 0);
    EXPECT_EQ(PropertyTitlePlainText(0x40000100), u"Iron ingots");
}

TEST_F(DemoObjectInfoTest, RequestsInEitherFormAreAnsweredAndOnlyTheWandererHasAMenu)
{
    DemoObjectInfo info;
    std::vector<std::string> notes;
    // The third serial belongs to no demo object and gets no list, so three requests bring two
    // answers, in request order.
    const auto batch = Wire(0xD6, true).U32(0x40000100).U32(0x00000200).U32(0x12345678).Var();
    const std::vector<fakeshard::Message> lists = info.OnClientMessage(batch, notes);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(LoadBigEndian32(lists[1].data() + 5), 0x200u);
    const auto single = Wire(0xBF, true).U16(0x10).U32(0x40000102).Var();
    ASSERT_EQ(info.OnClientMessage(single, notes).size(), 1u);

    // Opening the bag announces what lies in it.
    const std::vector<fakeshard::Message> inBag = info.OnClientMessage(Wire(0x06).U32(0x40000101).Fixed(), notes);
    ASSERT_EQ(inBag.size(), 4u);
    EXPECT_EQ(inBag[0], Wire(0xDC).U32(0x40000110).U32(DemoObjectInfo::kRevision).Fixed());

    EXPECT_TRUE(info.OnClientMessage(Wire(0xBF, true).U16(0x13).U32(0x201).Var(), notes).empty());
    const std::vector<fakeshard::Message> menu
        = info.OnClientMessage(Wire(0xBF, true).U16(0x13).U32(DemoObjectInfo::kWanderer).Var(), notes);
    ASSERT_EQ(menu.size(), 1u);
    // The subcommand follows the id and the 2-byte length; the entry count is at 11, after a
    // further 2-byte field and the 4-byte serial.
    EXPECT_EQ(LoadBigEndian16(menu[0].data() + 3), 0x14);
    EXPECT_EQ(menu[0][11], 2) << "two entries";

    const auto choice = Wire(0xBF, true).U16(0x15).U32(DemoObjectInfo::kWanderer).U16(DemoObjectInfo::kAskWayTag).Var();
    const std::vector<fakeshard::Message> said = info.OnClientMessage(choice, notes);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0][0], 0x1C);
    EXPECT_EQ(LoadBigEndian32(said[0].data() + 3), DemoObjectInfo::kWanderer);
    // The text starts after 14 bytes of fixed fields and a 30-byte name; the closing zero is left
    // off.
    const std::string text(said[0].begin() + 44, said[0].end() - 1);
    EXPECT_EQ(text, DemoObjectInfo::ChoiceLine(DemoObjectInfo::kAskWayTag));
    // Comparing the whole vector also proves that the earlier requests left no note.
    EXPECT_EQ(notes, (std::vector<std::string> { "context menu: the wanderer's entry 2" }));
}

} // namespace
