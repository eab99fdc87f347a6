// The outgoing message builders: golden wire bytes for every builder, text field cutting, the
// senders, and messages that do not fit.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/message_table.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Expected bytes are spelled with these, independently of the writer.
Bytes operator+(Bytes a, const Bytes& b)
{
    // The left operand is taken by value, so a chain such as U8(1) + U16(2) + Str("x") grows a
    // temporary and leaves named constants like kBlockBytes unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes U8(uint8_t v) { return { v }; }
// Shifting by value puts the high byte first whatever the host's byte order: U16(0x1234) gives 12
// 34. The uint8_t casts drop the higher bits.
Bytes U16(uint16_t v) { return { uint8_t(v >> 8), uint8_t(v) }; }
Bytes U32(uint32_t v) { return { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) }; }
Bytes Str(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Spells a fixed-size text field: the text, then zeros up to size. resize also shortens, so a text
// longer than size would lose its tail, with no terminator added.
Bytes Field(std::string_view s, size_t size)
{
    Bytes b = Str(s);
    b.resize(size, 0);
    return b;
}
// The parentheses matter: Bytes(n, 0) is n zero bytes, while braces would make a two-element list.
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Counts up from 1 so that a lost, shifted or swapped byte of the block changes the message, and
// no byte looks like zero padding.
const ClientBlock kBlock = [] {
    ClientBlock b {};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i + 1);
    return b;
}();
// Copied from kBlock, so it has to stay below it: constants of one source file are initialised in
// the order they are defined.
const Bytes kBlockBytes(kBlock.begin(), kBlock.end());

using Builder = std::function<bool(std::span<uint8_t>)>;

// Pairs one builder call with the bytes it must produce. The arguments are bound inside the
// callable, so builders with different signatures can share one table and need nothing but a
// buffer.
struct GoldenCase {
    const char* name;
    Builder build;
    Bytes expected; // as on the wire: a variable length word big-endian
};

// Makes the table of builder calls and hand-spelled bytes. The callables run after this function
// has returned, so what they use must outlive it: create is captured by copy, and the arrays
// handed over as views are static. A plain local array there would leave them pointing at a dead
// stack frame.
std::vector<GoldenCase> GoldenCases()
{
    CCreateCharacterRequest create;
    create.name = "Ann";
    create.clientBlock = kBlock;
    create.appearanceFlags = 3;
    create.stats = { 40, 35, 15 };
    create.skills = { 1, 50, 2, 45, 3, 5 };
    create.appearance = { 0x0190, 0x0203, 0x0304, 0x0405, 0x0506 };
    create.serverIndex = 7;
    create.startLocation = 2;
    create.slot = 1;
    create.localAddress = 0x7F000001;
    create.moreAppearance = { 0x0708, 0x090A };

    // Two entries of 7 bytes each (u8, u32, u16) after an 8-byte head give the expected length
    // word of 22.
    static const CBuyEntry buys[] = { { 0x1A, 0x4000000B, 3 }, { 0x1B, 0x4000000C, 1 } };
    static const CSellEntry sells[] = { { 0x4000001B, 2 } };
    // The second line is one UTF-16 unit that becomes two UTF-8 bytes, C3 A9. The page's length is
    // therefore 13 bytes of head, 3 for "Hi" with its NUL and 3 for this line: 19.
    static const std::u16string_view pageLines[] = { u"Hi", u"\u00E9" };
    static const std::u16string_view boardLines[] = { u"ab" };
    static const std::array<uint8_t, 16> igr
        = { 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F };
    // One entry for each form of value. Kind 0 writes a u32, kind 2 a character count and
    // big-endian characters, kind 3 two u16 and a u8. Kind 7 writes nothing, not even its kind
    // byte. The length adds up as 9 for the head, 5 + 7 + 6 for the values and 1 for the closing
    // 0x0A: 28.
    static const CEncodedValue values[]
        = { { 0, 0x0A0B0C0D, {}, 0, 0, 0 }, { 2, 0, u"Hi", 0, 0, 0 }, { 3, 0, {}, 1, 2, 3 }, { 7, 99, {}, 0, 0, 0 } };
    // Three bytes are far fewer than the message holds; the other 264 must go out as zeros, which
    // makes 268 with the id.
    static const uint8_t report[] = { 1, 2, 3 };

    // Length words are spelled by hand and count the whole message, id and word included:
    // TextCommand is 1 + 2 + 1 + 4 + 1 = 9. Whether a text's count includes its terminator differs
    // by message: HelpPageCommand states 2 for "Bo" but 6 bytes for the wide "ab", and the board
    // post states 3 for "ab" and a bare 0 for an empty subject. CourseMapPlot shifts its
    // coordinates, by 24 across and 31 down, so 124, 131 goes out as 100, 100.
    return {
        { "CreateCharacter", [=](auto b) { return BuildCreateCharacterMessage(b, create); },
            U8(0x00) + U32(0xEDEDEDED) + U16(0xFFFF) + U16(0xFFFF) + U8(0) + Field("Ann", 30) + kBlockBytes + U8(3)
                + Bytes { 40, 35, 15, 1, 50, 2, 45, 3, 5 } + U16(0x0190) + U16(0x0203) + U16(0x0304) + U16(0x0405)
                + U16(0x0506) + U8(7) + U8(2) + U32(1) + U32(0x7F000001) + U16(0x0708) + U16(0x090A) },
        { "DisconnectNotice", [](auto b) { return BuildDisconnectNoticeMessage(b); }, U8(0x01) + U32(0xFFFFFFFF) },
        { "WalkRequest", [](auto b) { return BuildWalkRequestMessage(b, 0x81, 7, 0x11223344); },
            U8(0x02) + U8(0x81) + U8(7) + U32(0x11223344) },
        { "AttackRequest", [](auto b) { return BuildAttackRequestMessage(b, 0x1234); }, U8(0x05) + U32(0x1234) },
        { "UseObject", [](auto b) { return BuildUseObjectMessage(b, 0x40000001); }, U8(0x06) + U32(0x40000001) },
        { "PickUpItem", [](auto b) { return BuildPickUpItemMessage(b, 0x40000002, 500); },
            U8(0x07) + U32(0x40000002) + U16(500) },
        { "DropItem", [](auto b) { return BuildDropItemMessage(b, 0x40000003, 100, 200, 5, 0x40000004); },
            U8(0x08) + U32(0x40000003) + U16(100) + U16(200) + U8(5) + U32(0x40000004) },
        { "LookAtObject", [](auto b) { return BuildLookAtObjectMessage(b, 7); }, U8(0x09) + U32(7) },
        { "TextCommand", [](auto b) { return BuildTextCommandMessage(b, 0x24, "12 0"); },
            U8(0x12) + U16(9) + U8(0x24) + Str("12 0") + U8(0) },
        { "HelpPageCommand", [](auto b) { return BuildHelpPageCommandMessage(b, "hi", "Bo", u"ab", u"c"); },
            U8(0x12) + U16(25) + U8(0xF7) + Str("hi") + U8(0) + U16(2) + Str("Bo") + U16(6)
                + Bytes { 'a', 0, 'b', 0, 0, 0 } + U16(4) + Bytes { 'c', 0, 0, 0 } },
        { "WearItem", [](auto b) { return BuildWearItemMessage(b, 0x40000005, 0x0B, 7); },
            U8(0x13) + U32(0x40000005) + U8(0x0B) + U32(7) },
        { "ResyncRequest", [](auto b) { return BuildResyncRequestMessage(b); }, Bytes { 0x22, 0, 0 } },
        { "DeathChoice", [](auto b) { return BuildDeathChoiceMessage(b, 2); }, Bytes { 0x2C, 2 } },
        { "StatusRequest", [](auto b) { return BuildStatusRequestMessage(b, 4, 9); },
            U8(0x34) + U32(0xEDEDEDED) + U8(4) + U32(9) },
        { "BuyItems", [](auto b) { return BuildBuyItemsMessage(b, 0x0A, 2, buys); },
            U8(0x3B) + U16(22) + U32(0x0A) + U8(2) + U8(0x1A) + U32(0x4000000B) + U16(3) + U8(0x1B) + U32(0x4000000C)
                + U16(1) },
        { "CourseMapPlot", [](auto b) { return BuildCourseMapPlotMessage(b, 0x4000000D, 1, 2, 124, 131); },
            U8(0x56) + U32(0x4000000D) + U8(1) + U8(2) + U16(100) + U16(100) },
        { "PlayCharacter", [](auto b) { return BuildPlayCharacterMessage(b, "Bob", kBlock, 2, 0x0A000001); },
            U8(0x5D) + U32(0xEDEDEDED) + Field("Bob", 30) + kBlockBytes + U32(2) + U32(0x0A000001) },
        { "BookPageRequest", [](auto b) { return BuildBookPageRequestMessage(b, 0x4000000E, 3); },
            U8(0x66) + U16(13) + U32(0x4000000E) + U16(1) + U16(3) + U16(0xFFFF) },
        { "BookPage", [](auto b) { return BuildBookPageMessage(b, 0x4000000E, 3, pageLines); },
            U8(0x66) + U16(19) + U32(0x4000000E) + U16(1) + U16(3) + U16(2) + Str("Hi") + U8(0)
                + Bytes { 0xC3, 0xA9, 0 } },
        { "TargetResponse",
            [](auto b) { return BuildTargetResponseMessage(b, 1, 0x11, 2, 0x4000000F, 10, 20, 0xFFFB, 0x0EED); },
            U8(0x6C) + U8(1) + U32(0x11) + U8(2) + U32(0x4000000F) + U16(10) + U16(20) + U16(0xFFFB) + U16(0x0EED) },
        { "SecureTrade", [](auto b) { return BuildSecureTradeMessage(b, 1, 0x40000010, 5, 6); },
            U8(0x6F) + U16(17) + U8(1) + U32(0x40000010) + U32(5) + U32(6) + U8(0) },
        { "BulletinBoardRequest", [](auto b) { return BuildBulletinBoardRequestMessage(b, 3, 0x40000011, 0x40000012); },
            U8(0x71) + U16(12) + U8(3) + U32(0x40000011) + U32(0x40000012) },
        { "BulletinBoardPost",
            [](auto b) { return BuildBulletinBoardPostMessage(b, 5, 0x40000011, 0, u"", boardLines); },
            U8(0x71) + U16(18) + U8(5) + U32(0x40000011) + U32(0) + U8(0) + U8(1) + U8(3) + Str("ab") + U8(0) },
        { "WarMode",
            [](auto b) {
                // The three extra bytes follow the mode byte unchanged, which fills the five-byte
                // message.
                return BuildWarModeMessage(b, 1, { 0, 0x32, 0 });
            },
            Bytes { 0x72, 1, 0, 0x32, 0 } },
        { "Ping", [](auto b) { return BuildPingMessage(b, 0); }, Bytes { 0x73, 0 } },
        { "Rename", [](auto b) { return BuildRenameMessage(b, 0x13, "Max"); },
            U8(0x75) + U32(0x13) + Field("Max", 30) },
        { "ItemListMenuResponse",
            [](auto b) { return BuildItemListMenuResponseMessage(b, 0x40000014, 0x0102, 3, 0x0EED, 0x21); },
            U8(0x7D) + U32(0x40000014) + U16(0x0102) + U16(3) + U16(0x0EED) + U16(0x21) },
        { "AccountLogin", [](auto b) { return BuildAccountLoginMessage(b, "acct", "pw", 0xFF); },
            U8(0x80) + Field("acct", 30) + Field("pw", 30) + U8(0xFF) },
        { "DeleteCharacter", [](auto b) { return BuildDeleteCharacterMessage(b, "pw", 1, 0x7F000001); },
            U8(0x83) + Field("pw", 30) + U32(1) + U32(0x7F000001) },
        { "GameServerLogin", [](auto b) { return BuildGameServerLoginMessage(b, 0xA1B2C3D4, "acct", "pw"); },
            U8(0x91) + U32(0xA1B2C3D4) + Field("acct", 30) + Field("pw", 30) },
        { "BookHeader", [](auto b) { return BuildBookHeaderMessage(b, 0x40000015, "Title", "Me"); },
            U8(0x93) + U32(0x40000015) + Zeros(4) + Field("Title", 60) + Field("Me", 30) },
        { "DyeResponse", [](auto b) { return BuildDyeResponseMessage(b, 0x40000016, 0x0FAB, 0x0481); },
            U8(0x95) + U32(0x40000016) + U16(0x0FAB) + U16(0x0481) },
        { "NameRequest", [](auto b) { return BuildNameRequestMessage(b, 0x17); }, U8(0x98) + U16(7) + U32(0x17) },
        { "TextPromptResponse", [](auto b) { return BuildTextPromptResponseMessage(b, 0x18, 0x19, 1, "yes"); },
            U8(0x9A) + U16(19) + U32(0x18) + U32(0x19) + U32(1) + Str("yes") + U8(0) },
        { "HelpRequest", [](auto b) { return BuildHelpRequestMessage(b, 1, "help"); },
            U8(0x9B) + U8(1) + Field("help", 256) },
        { "SellItems", [](auto b) { return BuildSellItemsMessage(b, 0x1A, sells); },
            U8(0x9F) + U16(15) + U32(0x1A) + U16(1) + U32(0x4000001B) + U16(2) },
        { "SelectServer", [](auto b) { return BuildSelectServerMessage(b, 3); }, Bytes { 0xA0, 0, 3 } },
        { "TipRequest", [](auto b) { return BuildTipRequestMessage(b, 12, 1); }, Bytes { 0xA7, 0, 12, 1 } },
        { "StringQueryResponse", [](auto b) { return BuildStringQueryResponseMessage(b, 0x1C, 0x0102, 1, "ok"); },
            U8(0xAC) + U16(15) + U32(0x1C) + U16(0x0102) + U8(1) + U16(3) + Str("ok") + U8(0) },
        { "HelpTextRequest", [](auto b) { return BuildHelpTextRequestMessage(b, 0x1D, "ENU"); },
            U8(0xB6) + U32(0x1D) + U8(0) + Str("ENU") },
        { "ExtendedMessage", [](auto b) { return BeginExtendedMessage(b, 0x13) && AppendUInt32(b, 0x1E); },
            U8(0xBF) + U16(9) + U16(0x13) + U32(0x1E) },
        { "UnicodePromptResponse",
            [](auto b) { return BuildUnicodePromptResponseMessage(b, 0x1F, 0x20, 1, "ENU", u"h\u00E9"); },
            U8(0xC2) + U16(23) + U32(0x1F) + U32(0x20) + U32(1) + Str("ENU") + U8(0) + Bytes { 'h', 0, 0xE9, 0 } },
        { "IgrAccountLogin", [](auto b) { return BuildIgrAccountLoginMessage(b, "acct", "pw", 0, igr); },
            U8(0xCF) + Field("acct", 30) + Field("pw", 30) + U8(0) + Bytes(igr.begin(), igr.end()) },
        { "BookHeaderNew", [](auto b) { return BuildBookHeaderNewMessage(b, 0x21, "T", "A"); },
            U8(0xD4) + U16(19) + U32(0x21) + Zeros(4) + U16(2) + Str("T") + U8(0) + U16(2) + Str("A") + U8(0) },
        { "EncodedCommand", [](auto b) { return BuildEncodedCommandMessage(b, 0x22, 5, values); },
            U8(0xD7) + U16(28) + U32(0x22) + U16(5) + U8(0) + U32(0x0A0B0C0D) + U8(2) + U16(2) + U16('H') + U16('i')
                + U8(3) + U16(1) + U16(2) + U8(3) + U8(0x0A) },
        { "EncodedCommandTerminatorOnly", [](auto b) { return BuildEncodedCommandMessage(b, 0x22, 0x0C, {}); },
            U8(0xD7) + U16(10) + U32(0x22) + U16(0x0C) + U8(0x0A) },
        { "HardwareReport", [](auto b) { return BuildHardwareReportMessage(b, report); },
            U8(0xD9) + Bytes { 1, 2, 3 } + Zeros(264) },
    };
}

// Builds into a buffer full of 0xCC, so bytes a builder leaves unwritten would show.
Bytes BuildWire(const Builder& build, bool& ok)
{
    // Must hold the longest message built through this helper, the 272-byte board post further
    // down; a smaller buffer would make its builder fail.
    std::array<uint8_t, 1024> buffer;
    buffer.fill(0xCC);
    ok = build(buffer);
    // Has to be read before the swap below, while the length word is still in host order. A
    // variable-length message whose build failed states 0 here and comes back as an empty vector.
    const size_t length = GetMessageLength(buffer);
    // The length word can state up to 65535, so it is capped at the buffer before it is used as an
    // iterator offset.
    Bytes wire(buffer.begin(), buffer.begin() + std::min(length, buffer.size()));
    LengthFieldToNetworkOrder(wire);
    return wire;
}

// Compares whole messages, so a wrong field order, width or byte order in a builder shows as a
// difference from the hand-spelled bytes. The checks are EXPECT, so one failing case does not hide
// the ones after it.
TEST(MessageBuildersTest, EveryBuilderWritesItsGoldenBytes)
{
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const Bytes wire = BuildWire(c.build, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(wire, c.expected);
        const uint8_t id = c.expected[0];
        // A fixed message has no length word that could disagree, so its spelled size is held
        // against the table. This catches an expectation that is itself a byte short or long:
        // AttackRequest must come to 1 + 4 = 5.
        if (!IsVariableLengthMessage(id)) {
            EXPECT_EQ(c.expected.size(), GetFixedMessageLength(id)) << "fixed message differs from its table length";
        }
    }
}

// Reads a fixed-size field back out of a built message.
std::string FieldAt(const Bytes& wire, size_t offset, size_t size)
{
    // The caller must know that offset + size lies within wire, since nothing is checked here and
    // iterators past the end are undefined behaviour.
    return std::string(wire.begin() + offset, wire.begin() + offset + size);
}

TEST(MessageBuildersTest, TextFieldsAreCutToTheFieldAndZeroPadded)
{
    bool ok = false;
    // 40 characters into name[30]: the first 30 go out, with no terminator.
    const std::string longName(40, 'n');
    // Capturing by reference is enough because BuildWire calls the builder before it returns,
    // while longName is still alive.
    Bytes wire = BuildWire([&](auto b) { return BuildRenameMessage(b, 1, longName); }, ok);
    ASSERT_TRUE(ok);
    // The name starts at offset 5, behind the id and the u32 serial.
    EXPECT_EQ(FieldAt(wire, 5, 30), std::string(30, 'n'));

    // A text that comes with a NUL inside it ends there; the rest of the field is zeros.
    wire = BuildWire([](auto b) { return BuildAccountLoginMessage(b, std::string_view("ab\0secret", 9), "", 0); }, ok);
    // The view was given an explicit length of 9, so the NUL and "secret" do reach the builder.
    // None of "secret" may leak into the field at offset 1.
    EXPECT_EQ(FieldAt(wire, 1, 30), std::string("ab") + std::string(28, '\0'));

    // 300 characters of help text: the first 256 bytes, no terminator.
    const std::string help(300, 'h');
    wire = BuildWire([&](auto b) { return BuildHelpRequestMessage(b, 2, help); }, ok);
    // One id byte, one byte for the request kind and the 256-byte field. Stopping here on a
    // mismatch keeps FieldAt inside the vector.
    ASSERT_EQ(wire.size(), 258u);
    EXPECT_EQ(FieldAt(wire, 2, 256), std::string(256, 'h'));
}

TEST(MessageBuildersTest, Utf8LinesAreCutAtCharacterBoundaries)
{
    bool ok = false;
    // 120 two-byte characters are 240 bytes: a book line keeps 119 of them (238 bytes).
    const std::u16string accents(120, u'\u00E9');
    // The array holds a view into accents, so both must live until BuildWire has run.
    const std::u16string_view line[] = { accents };
    Bytes wire = BuildWire([&](auto b) { return BuildBookPageMessage(b, 1, 1, line); }, ok);
    ASSERT_TRUE(ok);
    // The 13 bytes in front are the id, the length word, the u32 serial and three u16 fields; the
    // last byte is the line's NUL.
    ASSERT_EQ(wire.size(), 13u + 238 + 1);
    // Index 250 is the last text byte. A9 is the second half of the character's C3 A9 pair; a cut
    // at an odd number of bytes would leave a lone C3 here.
    EXPECT_EQ(wire[13 + 237], 0xA9);
    EXPECT_EQ(wire.back(), 0);

    // A board line of 300 ASCII characters is cut to 254 bytes, so its length byte is 255.
    const std::u16string longLine(300, u'x');
    // The line's length byte counts the terminator and cannot exceed 255, which leaves 254 bytes
    // for the text.
    const std::u16string_view lines[] = { longLine };
    wire = BuildWire([&](auto b) { return BuildBulletinBoardPostMessage(b, 5, 1, 2, u"S", lines); }, ok);
    ASSERT_TRUE(ok);
    // id, length, action, board, reply, subject (2, "S", 0), count 1, then the line.
    EXPECT_EQ(wire[15], 1);
    // Offset 16 follows from 12 bytes up to the reply serial, 3 for the subject and 1 for the line
    // count.
    EXPECT_EQ(wire[16], 255);
    // The stated length must agree with the cut line: 17 bytes of head, 254 of text and the NUL
    // make 272.
    EXPECT_EQ(wire.size(), 17u + 254 + 1);
}

// Collects what the senders hand over by installing a sink, so the tests can look at whole
// messages without reading a connection's send buffer. Senders that insist on a primary connection
// still need one created in the test.
class SentMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept as they would travel: the length word big-endian.
        SetGameMessageSink([this](std::span<const uint8_t> m) {
            // The span is read-only and belongs to the sender's call, so the bytes are copied
            // first and the length word is swapped in the copy.
            sent.emplace_back(m.begin(), m.end());
            LengthFieldToNetworkOrder(sent.back());
        });
    }
    void TearDown() override
    {
        // The sink captures this and must be gone before the fixture is destroyed. Resetting the
        // registry drops a connection the test made, so that tests relying on having none are not
        // affected by the order they run in.
        SetGameMessageSink({});
        ResetConnectionRegistryForTests();
    }
    // Messages in the order they were sent.
    std::vector<Bytes> sent;
};

TEST_F(SentMessages, TargetCancelSendsNoPositionAndClearsTheFlags)
{
    // The 1 in the middle must not reach the wire: the expected type byte is 0. The last value, 2,
    // goes out as the flags byte.
    CTargetRequest request { 0x01020304, 1, 2 };
    SendTargetCancel(request);
    ASSERT_EQ(sent.size(), 1u);
    // The closing U32(0) covers two u16 fields, the height and the graphic. FFFF in both
    // coordinates stands for no position.
    EXPECT_EQ(sent[0], U8(0x6C) + U8(0) + U32(0x01020304) + U8(2) + U32(0) + U16(0xFFFF) + U16(0xFFFF) + U32(0));
    // Cleared after the message is built, since the old value 2 is in the bytes above. The cursor
    // id stays.
    EXPECT_EQ(request.flags, 0);
    EXPECT_EQ(request.cursorId, 0x01020304u);
}

TEST_F(SentMessages, TargetObjectByKind)
{
    // One request serves all four cases. Its flags are sent with the first and then cleared, which
    // is why the expected flags byte is 1 for the land case and 0 afterwards.
    CTargetRequest request { 9, 1, 1 };
    // Carried from case to case as well: the gump result depends on the serial remembered from the
    // case before.
    CLastTarget last;
    struct Case {
        CTargetObject object;
        Bytes expected;
        bool showGump;
        uint8_t lastKind;
    };
    // The order of the cases matters, because request and last keep their state between them. The
    // land case passes a serial and a graphic on purpose, to show that both are replaced by 0 on
    // the wire; its height of -5 goes out as FFFB.
    const Case cases[] = {
        // land: type 1, no serial, no graphic; remembered as a position
        { { TargetObjectKind::Land, 0x40000001, 0x0003, 10, 20, -5, false, false },
            U8(0x6C) + U8(1) + U32(9) + U8(1) + U32(0) + U16(10) + U16(20) + U16(0xFFFB) + U16(0), false, 2 },
        // a mobile not yet targeted: its serial and graphic, and the current-target gump
        { { TargetObjectKind::Dynamic, 0x00000055, 0x0190, 1, 2, 3, true, false },
            U8(0x6C) + U8(0) + U32(9) + U8(0) + U32(0x55) + U16(1) + U16(2) + U16(3) + U16(0x0190), true, 1 },
        // the same mobile again: no gump
        { { TargetObjectKind::Dynamic, 0x00000055, 0x0190, 1, 2, 3, true, false },
            U8(0x6C) + U8(0) + U32(9) + U8(0) + U32(0x55) + U16(1) + U16(2) + U16(3) + U16(0x0190), false, 1 },
        // a static: type 1, no serial, its graphic
        { { TargetObjectKind::Static, 0, 0x0EED, 7, 8, 0, false, false },
            U8(0x6C) + U8(1) + U32(9) + U8(0) + U32(0) + U16(7) + U16(8) + U16(0) + U16(0x0EED), false, 3 },
    };
    for (const Case& c : cases) {
        sent.clear();
        // The return value tells the caller whether to show the gump: true when the mobile 0x55 is
        // first targeted, false when it is targeted again.
        EXPECT_EQ(SendTargetObject(request, c.object, last), c.showGump);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.expected);
        EXPECT_EQ(last.kind, c.lastKind);
        EXPECT_EQ(request.flags, 0);
    }
    // A static updates the remembered graphic but leaves the serial of the last mobile in place.
    EXPECT_EQ(last.graphic, 0x0EED);
    EXPECT_EQ(last.serial, 0x55u);
}

TEST_F(SentMessages, ExtendedCommandsAndPrimaryOnlySenders)
{
    // These two reach the sink even though no connection exists yet.
    SendExtendedCommand9();
    SendExtendedCommand10();
    // Without a primary connection these two send nothing.
    SendQuestArrowClick(1);
    SendCloseStatusCommand(0x40000001);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], U8(0xBF) + U16(5) + U16(9));
    EXPECT_EQ(sent[1], U8(0xBF) + U16(5) + U16(0x0A));

    // The first connection created becomes the primary one, which is what the same two calls were
    // lacking above.
    CreateGameConnection();
    sent.clear();
    SendQuestArrowClick(1);
    SendCloseStatusCommand(0x40000001);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], U8(0xBF) + U16(6) + U16(7) + U8(1));
    // The subcommand is a u16 behind the length word, so the total is 1 + 2 + 2 + 4 = 9.
    EXPECT_EQ(sent[1], U8(0xBF) + U16(9) + U16(0x0C) + U32(0x40000001));
}

TEST(SendGameMessageTest, QueuesOnThePrimaryConnectionInWireOrder)
{
    // Without a primary connection nothing happens.
    std::array<uint8_t, 32> buffer {};
    // The build itself needs no connection, so a failure here would be the builder's and not the
    // sender's.
    ASSERT_TRUE(BuildTextCommandMessage(buffer, 0x24, "1 2"));
    SendGameMessage(buffer);

    CGameConnection* primary = CreateGameConnection();
    primary->SetGamePhase(true); // stored plain until it is sent
    // Building into the used buffer starts the message over: the queued length is 8, not 8 more
    // than before.
    ASSERT_TRUE(BuildTextCommandMessage(buffer, 0x24, "1 2"));
    SendGameMessage(buffer);
    // Copied out before the registry is reset, while the connection still exists. No sink is
    // installed here, so the message takes the real path into the send buffer.
    const Bytes queued(primary->SendBuffer(), primary->SendBuffer() + primary->SendLength());
    EXPECT_EQ(queued, U8(0x12) + U16(8) + U8(0x24) + Str("1 2") + U8(0));
    // There is no fixture to do this here, and a primary connection left behind would break the
    // tests that expect none.
    ResetConnectionRegistryForTests();
}

TEST(SendGameMessageTest, AMessageThatDoesNotFitIsDropped)
{
    std::vector<Bytes> sent;
    // Captures the local vector by reference, so the sink has to be removed again before the test
    // returns.
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    // Variable-length: the text does not fit the buffer, so the message is marked and dropped.
    std::array<uint8_t, 12> small {};
    // The message would need 1 + 2 + 1 + 29 + 1 = 34 bytes, and 12 are there. The sender is called
    // regardless, because a caller may ignore the builder's result.
    EXPECT_FALSE(BuildTextCommandMessage(small, 0x24, "a text longer than the buffer"));
    SendGameMessage(small);
    // A text the 16-bit length word cannot state is dropped too, whatever the buffer.
    std::vector<uint8_t> big(0x20000);
    // 65536 characters are one more than a 16-bit word can state, even before the header. The
    // buffer is twice that size, so the length word is the limit being tested and not the space.
    const std::string huge(0x10000, 'x');
    EXPECT_FALSE(BuildStringQueryResponseMessage(big, 1, 2, 1, huge));
    SendGameMessage(big);
    // Fixed-length: a buffer shorter than the table length gets nothing.
    std::array<uint8_t, 20> shortBuffer {};
    // The message takes 1 + 30 + 30 + 1 = 62 bytes. As nothing is written, the first byte stays 0,
    // which reads as id 0x00 with a table length of 104, more than the 20 bytes given.
    EXPECT_FALSE(BuildAccountLoginMessage(shortBuffer, "a", "b", 0));
    SendGameMessage(shortBuffer);
    EXPECT_TRUE(sent.empty());
    SetGameMessageSink({});
}

} // namespace
