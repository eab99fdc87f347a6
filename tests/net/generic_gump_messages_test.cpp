// The server-described gump messages (plain and zlib-packed) and the property list: fields read
// within the message, blocks unpacked within what they claim, and bad messages dropped with one
// error line.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "data/cliloc.h"
#include "gump/property_cache.h"
#include "gumps/social/generic_gump.h"
#include "net/generic_gump_messages.h"
#include "net/packet_manager.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/fakeshard/wire.h"
#include "tests/gump/gump_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

Bytes LineData(const std::vector<std::u16string>& lines)
{
    Wire w(0);
    for (const std::u16string& line : lines) {
        w.U16(static_cast<uint16_t>(line.size()));
        for (char16_t c : line)
            w.U16(c);
    }
    Bytes out = w.Fixed();
    return Bytes(out.begin() + 1, out.end());
}

// A packed block: the unpacked length it claims (the real one unless given), then zlib data.
Bytes Pack(const Bytes& data, int64_t claimed = -1)
{
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes packed(length);
    compress(packed.data(), &length, data.data(), static_cast<uLong>(data.size()));
    packed.resize(length);
    Wire w(0);
    w.U32(static_cast<uint32_t>(claimed < 0 ? data.size() : claimed)).Raw(packed);
    Bytes out = w.Fixed();
    return Bytes(out.begin() + 1, out.end());
}

Bytes PlainGump(const std::string& layout, const std::vector<std::u16string>& lines, int lineCount = -1)
{
    Wire w(0xB0, true);
    w.U32(0x1234).U32(0x55).U32(40).U32(30).U16(static_cast<uint16_t>(layout.size()));
    w.Raw(Bytes(layout.begin(), layout.end()));
    w.U16(static_cast<uint16_t>(lineCount < 0 ? lines.size() : lineCount)).Raw(LineData(lines));
    return w.Var();
}

Bytes PackedGump(const Bytes& layoutBlock, uint32_t lineCount, const Bytes& linesBlock)
{
    Wire w(0xDD, true);
    w.U32(0x1234).U32(0x55).U32(40).U32(30).U32(static_cast<uint32_t>(layoutBlock.size())).Raw(layoutBlock);
    w.U32(lineCount).U32(static_cast<uint32_t>(linesBlock.size())).Raw(linesBlock);
    return w.Var();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class GenericGumpMessagesTest : public gump_test::GumpFixture {
protected:
    void SetUp() override
    {
        GumpFixture::SetUp();
        InstallClientWiring();
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
        ResetPropertyCacheForTest();
    }
    void TearDown() override
    {
        ResetPropertyCacheForTest();
        GetClilocTable().Clear();
        SetReportLineObserver(nullptr);
        GumpFixture::TearDown();
    }
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // The generic gumps open now, front first.
    static std::vector<CGenericGump*> Gumps()
    {
        std::vector<CGenericGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (g->IsGenericGump())
                out.push_back(static_cast<CGenericGump*>(g));
        return out;
    }
    static std::vector<std::u16string> Texts(const CGenericGump& gump)
    {
        std::vector<std::u16string> out;
        for (const auto& item : gump.items)
            out.push_back(item->text);
        return out;
    }

    int errors = 0;
};

TEST_F(GenericGumpMessagesTest, APlainGumpMessageOpensTheGump)
{
    Deliver(PlainGump("{ text 1 2 0 0 }{ text 1 2 0 1 }", { u"first", u"\u0416second" }));
    const std::vector<CGenericGump*> gumps = Gumps();
    ASSERT_EQ(gumps.size(), 1u);
    EXPECT_EQ(gumps[0]->serial, 0x1234u);
    EXPECT_EQ(gumps[0]->typeId, 0x55u);
    EXPECT_EQ(gumps[0]->x, 40);
    EXPECT_EQ(gumps[0]->y, 30);
    EXPECT_EQ(Texts(*gumps[0]), (std::vector<std::u16string> { u"first", u"\u0416second" }));
    EXPECT_EQ(errors, 0);
    // The layout ends at its NUL; a line ends at a zero unit. Sent under the same serial and type, the
    // gump takes the open one's place.
    Deliver(PlainGump(std::string("{ text 1 2 0 0 }\0{ text 1 2 0 0 }", 33), { std::u16string(u"ab\0cd", 5) }));
    ASSERT_EQ(Gumps().size(), 1u);
    EXPECT_EQ(Texts(*Gumps()[0]), std::vector<std::u16string> { u"ab" });
}

TEST_F(GenericGumpMessagesTest, CutPlainMessagesOpenWhatTheyHoldOrNothing)
{
    // The layout's length runs past the end: dropped.
    Bytes cut = PlainGump("{ text 1 2 0 0 }", {});
    cut.resize(3 + 16 + 2 + 5);
    cut[1] = 0;
    cut[2] = static_cast<uint8_t>(cut.size());
    Deliver(cut);
    EXPECT_TRUE(Gumps().empty());
    EXPECT_EQ(errors, 1);
    // More lines counted than sent: the gump opens with the lines there, and one error line.
    Deliver(PlainGump("{ text 1 2 0 0 }{ text 1 2 0 1 }", { u"only" }, 5));
    ASSERT_EQ(Gumps().size(), 1u);
    EXPECT_EQ(Texts(*Gumps()[0]), (std::vector<std::u16string> { u"only", u"" }));
    EXPECT_EQ(errors, 2);
}

TEST_F(GenericGumpMessagesTest, APackedGumpMessageUnpacksWithinWhatItClaims)
{
    const std::string layout = "{ text 1 2 0 0 }";
    const std::vector<std::u16string> lines = { u"packed" };
    Deliver(PackedGump(Pack(Text(layout)), 1, Pack(LineData(lines))));
    ASSERT_EQ(Gumps().size(), 1u);
    EXPECT_EQ(Texts(*Gumps()[0]), lines);
    EXPECT_EQ(errors, 0);
    // No line block at all is no lines (each gump takes the place of the one before: the same serial
    // and type).
    Deliver(PackedGump(Pack(Text(layout)), 0, {}));
    ASSERT_EQ(Gumps().size(), 1u);
    EXPECT_EQ(Texts(*Gumps()[0]), std::vector<std::u16string> { u"" });
    // A block that claims more than it holds gives what it holds.
    Deliver(PackedGump(Pack(Text(layout), 5000), 1, Pack(LineData(lines), 900)));
    ASSERT_EQ(Gumps().size(), 1u);
    EXPECT_EQ(Texts(*Gumps()[0]), lines);
    EXPECT_EQ(errors, 0);

    struct Bad {
        const char* what;
        Bytes message;
    };
    Bytes cutStream = Pack(Text(layout));
    cutStream.resize(cutStream.size() - 4);
    Bytes garbage = { 0, 0, 0, 16, 1, 2, 3, 4, 5, 6 };
    Bytes longBlock = PackedGump(Pack(Text(layout)), 1, Pack(LineData(lines)));
    longBlock[3 + 16 + 3] += 50; // the layout block's length past the message
    const Bad bad[] = {
        { "an empty layout block (exactly 4 bytes)", PackedGump({ 0, 0, 0, 9 }, 1, Pack(LineData(lines))) },
        { "a block that claims less than it holds", PackedGump(Pack(Text(layout), 4), 1, Pack(LineData(lines))) },
        { "a cut stream", PackedGump(cutStream, 1, Pack(LineData(lines))) },
        { "data that is no zlib stream", PackedGump(garbage, 1, Pack(LineData(lines))) },
        { "lines that do not unpack", PackedGump(Pack(Text(layout)), 1, garbage) },
        { "a claim past the largest unpacked block", PackedGump(Pack(Text(layout), 0x7FFFFFFF), 1, {}) },
        { "a block length past the message", longBlock },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        errors = 0;
        Deliver(b.message);
        EXPECT_EQ(Gumps().size(), 1u);
        EXPECT_EQ(Texts(*Gumps()[0]), lines);
        EXPECT_EQ(errors, 1);
    }
}

// However many parts of the client find something wrong with one message (the handler, the layout's
// commands, an HTML item's markup), the message gives one error line; the next bad message its own.
TEST_F(GenericGumpMessagesTest, ABadMessageGivesOneErrorLineWhereverItIsBad)
{
    std::u16string deep;
    for (int i = 0; i < 1100; ++i)
        deep += u"<b>";
    deep += u"deep";
    struct Bad {
        const char* what;
        Bytes message;
    };
    const Bad bad[] = {
        // As the hostile-shard soak met it: 35200 lines counted and none there, and a command of noise.
        { "an unknown keyword and lines missing", PlainGump(std::string("{\x01\xFC\xEB\x80\xBC}"), {}, 35200) },
        { "two bad commands", PlainGump("{ frobnicate 1 2 }{ text 1 2 }{ text 1 2 0 0 }", { u"kept" }) },
        { "a bad command, markup nested too deep and lines missing",
            PlainGump("{ zap }{ htmlgump 0 0 100 50 0 0 0 }", { deep }, 3) },
        { "packed: two bad commands and lines missing",
            PackedGump(Pack(Text("{ zap }{ zip }{ text 1 2 0 0 }")), 4, Pack(LineData({ u"one" }))) },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        CloseAllGumpsExceptView();
        errors = 0;
        Deliver(b.message);
        EXPECT_EQ(Gumps().size(), 1u);
        EXPECT_EQ(errors, 1);
    }
}

TEST_F(GenericGumpMessagesTest, UnpackingAndSplittingStopAtTheirData)
{
    EXPECT_FALSE(UnpackZlibText(Bytes { 0, 0, 1 })->present);
    EXPECT_FALSE(UnpackZlibText(Bytes { 0, 0, 0, 1 })->present);
    const std::optional<UnpackedText> unpacked = UnpackZlibText(Pack(Text("abc")));
    ASSERT_TRUE(unpacked && unpacked->present);
    EXPECT_EQ(unpacked->bytes, Text("abc"));
    // A line whose length runs past the data ends the lines.
    Bytes data = LineData({ u"ab", u"cdef" });
    data.resize(data.size() - 2);
    EXPECT_EQ(SplitGumpTextLines(5, data), std::vector<std::u16string> { u"ab" });
    EXPECT_EQ(SplitGumpTextLines(0, data), std::vector<std::u16string> {});
}

Bytes PropertyList(uint16_t version, const std::vector<std::pair<uint32_t, Bytes>>& entries, bool terminated = true)
{
    Wire w(0xD6, true);
    w.U16(version).U32(0x40000099).U8(0).U8(0).U32(0x77);
    for (const auto& [number, argument] : entries)
        w.U32(number).U16(static_cast<uint16_t>(argument.size())).Raw(argument);
    if (terminated)
        w.U32(0);
    return w.Var();
}

Bytes LittleEndian(const std::u16string& text)
{
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

TEST_F(GenericGumpMessagesTest, APropertyListGoesToThePropertyCache)
{
    const Bytes clilocs = datakit::BuildClilocFile(
        { { 1050045, "~1_PREFIX~~2_NAME~" }, { 1060658, "~1_val~: ~2_val~" }, { 1000, "x ~1_A~" } });
    GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
    constexpr uint32_t kSerial = 0x40000099;

    Deliver(PropertyList(2, { { 1000, LittleEndian(u"a") } }));
    EXPECT_EQ(PropertyListCount(), 0u) << "lists of a kind above 1 are ignored";

    // Every line of one list is kept, also two with the same cliloc.
    Deliver(PropertyList(1,
        { { 1050045, LittleEndian(u"an \tapple") }, { 1060658, LittleEndian(u"c\td") },
            { 1060658, LittleEndian(u"e\tf") } }));
    EXPECT_EQ(HasPropertyList(kSerial), 3u);
    EXPECT_EQ(GetPropertyListRevision(kSerial), 0x77u);
    EXPECT_EQ(PropertyTitlePlainText(kSerial), u"An apple");
    CWideString body;
    BuildPropertyListText(kSerial, body, false, false);
    EXPECT_EQ(std::u16string(body.GetBuffer()), u"C: d<BR>E: f");

    // No entries leaves an empty list; a 2000-byte argument keeps 511 characters; a cut message
    // ends its list at the end.
    Deliver(PropertyList(0, {}));
    EXPECT_EQ(HasPropertyList(kSerial), 0u);
    Deliver(PropertyList(0, { { 1000, LittleEndian(std::u16string(1000, u'x')) } }));
    EXPECT_EQ(PropertyTitlePlainText(kSerial).size(), 2u + 511u);
    Deliver(PropertyList(0, { { 1000, LittleEndian(u"xy") } }, false));
    EXPECT_EQ(PropertyTitlePlainText(kSerial), u"X xy");
}

} // namespace
