/*
 * Exercises the IFF reader on byte buffers, the well-formed ones built by the chunk writer and the
 * malformed ones spelled out by hand. The reader has one cursor and a nesting of open frames:
 * entering a form or chunk opens a frame that bounds later reads, and leaving it moves the cursor
 * to that frame's end, however much was read. Enter and exit calls therefore have to nest.
 */
#include <gtest/gtest.h>

#include "data/iff_reader.h"
#include "testkit/datakit/iff_writer.h"

namespace {

// Takes ints so that characters and numbers can stand in one list; each is cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(uint8_t(b));
    return out;
}

TEST(IffReaderTest, WalksChunksOfAFormAndEndsAfterTheLast)
{
    datakit::IffWriter w;
    w.BeginForm("LANG").Chunk("AAAA", Bytes({ 1, 2, 3 })).Chunk("BBBB", Bytes({ 4, 5, 6, 7 })).EndForm();
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());

    // Tag 0 accepts a form of any type.
    EXPECT_TRUE(iff.IsFormOf(0));
    EXPECT_TRUE(iff.IsFormOf(IffTag("LANG")));
    EXPECT_FALSE(iff.IsFormOf(IffTag("DATA")));
    ASSERT_TRUE(iff.EnterForm(IffTag("LANG")));
    // Entering a form consumes 12 bytes: the FORM tag, the size and the type. Of this 36-byte file
    // 24 are left.
    EXPECT_EQ(iff.GetRemaining(), file.size() - 12);
    ASSERT_TRUE(iff.EnterChunk(IffTag("AAAA")));
    EXPECT_EQ(iff.GetRemaining(), 3u);
    ASSERT_TRUE(iff.ExitChunk(IffTag("AAAA"), true));
    EXPECT_EQ(iff.PeekTag(), IffTag("BBBB"));
    EXPECT_FALSE(iff.IsAtEnd());
    ASSERT_TRUE(iff.EnterChunk(IffTag("BBBB")));
    // Without an argument the integer is read low byte first, so 4, 5, 6, 7 gives 0x07060504.
    EXPECT_EQ(iff.ReadInt32(), 0x07060504);
    ASSERT_TRUE(iff.ExitChunk());
    EXPECT_TRUE(iff.IsAtEnd());
    EXPECT_TRUE(iff.ExitForm());
    // No form is open any more, so there is nothing to leave.
    EXPECT_FALSE(iff.ExitForm());
    EXPECT_EQ(iff.GetRemaining(), 0u);
}

TEST(IffReaderTest, OddChunkIsFollowedByOnePadByte)
{
    datakit::IffWriter w;
    w.BeginForm("TEST").Chunk("ODD ", Bytes({ 1, 2, 3, 4, 5 })).Chunk("NEXT", {}).EndForm();
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());
    ASSERT_TRUE(iff.EnterForm(0));
    size_t header = iff.GetCursorOffset();
    ASSERT_TRUE(iff.EnterChunk(IffTag("ODD ")));
    iff.ReadInt32(); // the exit does not depend on how far the data was read
    ASSERT_TRUE(iff.ExitChunk());
    // 8 bytes of chunk header, 5 of data and 1 pad byte make 14, although only 4 data bytes were
    // read.
    EXPECT_EQ(iff.GetCursorOffset(), header + 14);
    EXPECT_TRUE(iff.IsTag(IffTag("NEXT")));
}

TEST(IffReaderTest, EnterNextChunkPassesOverNestedForms)
{
    datakit::IffWriter w;
    w.BeginForm("TEST").Chunk("ONE ", Bytes({ 1 })).BeginForm("SUB ").Chunk("IN  ", {}).EndForm();
    w.Chunk("TWO ", {}).EndForm();
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());
    ASSERT_TRUE(iff.EnterForm(0));
    std::vector<uint32_t> tags;
    // A result of 0 means that the form holds no more chunks, which ends the loop. IN lies inside
    // SUB, which is passed over whole, so it is not listed.
    while (uint32_t tag = iff.EnterNextChunk()) {
        tags.push_back(tag);
        iff.ExitChunk();
    }
    EXPECT_EQ(tags, (std::vector<uint32_t> { IffTag("ONE "), IffTag("TWO ") }));
    EXPECT_EQ(iff.GetDepth(), 1u);
}

TEST(IffReaderTest, ZeroTagNeverMatches)
{
    std::vector<uint8_t> zeros(16, 0);
    CIffReader iff(zeros.data(), zeros.size());
    EXPECT_EQ(iff.PeekTag(), 0u);
    // PeekTag also gives 0 when there is nothing to read, so 0 cannot count as a tag.
    EXPECT_FALSE(iff.IsTag(0));
    EXPECT_FALSE(iff.EnterChunk(0));
    // Here 0 leaves the form's type open, but the item still has to begin with the FORM tag.
    EXPECT_FALSE(iff.EnterForm(0));
    EXPECT_EQ(iff.GetDepth(), 0u);
}

TEST(IffReaderTest, SeventyNestedFormsRestoreEveryCursorOnExit)
{
    constexpr int kDepth = 70;
    datakit::IffWriter w;
    for (int i = 0; i < kDepth; ++i)
        w.BeginForm("NEST");
    // Each form is followed by a chunk inside its parent, so every form ends at its own place.
    for (int i = kDepth - 1; i >= 0; --i)
        w.EndForm().Chunk("TAIL", { uint8_t(i) });
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());
    std::vector<size_t> headers;
    for (int i = 0; i < kDepth; ++i) {
        // The headers lie 12 bytes apart: 0, 12, 24 and so on to 828 for the innermost form.
        headers.push_back(iff.GetCursorOffset());
        ASSERT_TRUE(iff.EnterForm(IffTag("NEST"))) << i;
    }
    EXPECT_EQ(iff.GetDepth(), size_t(kDepth));
    // The writer closed the innermost form at once, so it is empty.
    EXPECT_TRUE(iff.IsAtEnd());
    for (int i = kDepth - 1; i >= 0; --i) {
        ASSERT_TRUE(iff.ExitForm());
        // The tail chunk written right after form i carries i.
        ASSERT_TRUE(iff.EnterChunk(IffTag("TAIL"))) << i;
        EXPECT_EQ(*iff.GetCursor(), uint8_t(i));
        ASSERT_TRUE(iff.ExitChunk());
        // Form i sits inside i others, so leaving it brings the depth back to i.
        EXPECT_EQ(iff.GetDepth(), size_t(i));
    }
    // The tail of form 0 was written outside all the forms and ends the file.
    EXPECT_EQ(iff.GetCursorOffset(), file.size());
    EXPECT_GT(headers.back(), headers.front());
}

TEST(IffReaderTest, SkippingAnUnwantedFormLandsOnTheNextItem)
{
    datakit::IffWriter w;
    w.BeginForm("DATA")
        .BeginForm("SKIP")
        .Chunk("JUNK", Bytes({ 9, 9, 9 }))
        .EndForm()
        .Chunk("KEEP", Bytes({ 1 }))
        .EndForm();
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());
    ASSERT_TRUE(iff.EnterForm(IffTag("DATA")));
    ASSERT_TRUE(iff.EnterForm(0));
    // Nothing inside was read; leaving jumps to the form's end, past JUNK and its pad byte.
    ASSERT_TRUE(iff.ExitForm(IffTag("SKIP")));
    EXPECT_TRUE(iff.IsTag(IffTag("KEEP")));
}

TEST(IffReaderTest, ReadsTextsAndIntegersOfBothByteOrders)
{
    datakit::IffWriter w;
    w.BeginChunk("VALS").PutText("enu").PutInt32(-2).PutInt32BigEndian(0x01020304).EndChunk();
    const auto& file = w.Bytes();
    CIffReader iff(file.data(), file.size());
    ASSERT_TRUE(iff.EnterChunk(IffTag("VALS")));
    std::string text;
    EXPECT_TRUE(iff.ReadString(text));
    EXPECT_EQ(text, "enu");
    // ReadString has consumed the NUL as well, so the cursor stands on the first integer. An
    // argument of false reads low byte first, true high byte first.
    EXPECT_EQ(iff.ReadInt32(false), -2);
    EXPECT_EQ(iff.ReadInt32(true), 0x01020304);
    EXPECT_TRUE(iff.IsAtEnd());
}

// Every hostile shape stays inside the buffer and inside the frame that holds it.
TEST(IffReaderTest, SizesThatOverrunTheirParentAreNotEntered)
{
    // A FORM claiming 1000 bytes in a 20-byte file.
    auto longForm = Bytes({ 'F', 'O', 'R', 'M', 0, 0, 0x03, 0xE8, 'D', 'A', 'T', 'A', 'C', 'O', 'D', 'E', 0, 0, 0, 0 });
    CIffReader a(longForm.data(), longForm.size());
    EXPECT_FALSE(a.EnterForm(0));
    // A refused entry leaves the cursor on the header.
    EXPECT_EQ(a.GetCursorOffset(), 0u);

    // A FORM whose size cannot even hold its type.
    auto shortForm = Bytes({ 'F', 'O', 'R', 'M', 0, 0, 0, 2, 'D', 'A', 'T', 'A' });
    CIffReader b(shortForm.data(), shortForm.size());
    EXPECT_FALSE(b.EnterForm(0));

    // A chunk inside a valid FORM that claims more than the FORM holds (though the buffer has it).
    auto nested = Bytes({ 'F', 'O', 'R', 'M', 0, 0, 0, 12, 'D', 'A', 'T', 'A', 'C', 'O', 'D', 'E', 0, 0, 0, 8, 1, 2, 3,
        4, 5, 6, 7, 8 });
    // The FORM's 12 bytes are used up by 4 of type and 8 of chunk header, so none of CODE's 8 data
    // bytes belongs to it.
    CIffReader c(nested.data(), nested.size());
    ASSERT_TRUE(c.EnterForm(0));
    EXPECT_FALSE(c.EnterChunk(IffTag("CODE")));
    EXPECT_EQ(c.GetDepth(), 1u);

    // A header cut short.
    auto cut = Bytes({ 'C', 'O', 'D', 'E', 0, 0 });
    CIffReader d(cut.data(), cut.size());
    // The tag needs only the first 4 of these 6 bytes; entering needs the whole 8-byte header.
    EXPECT_EQ(d.PeekTag(), IffTag("CODE"));
    EXPECT_FALSE(d.EnterChunk(IffTag("CODE")));
}

TEST(IffReaderTest, ReadsPastTheFrameGiveEmptyResultsAndStopAtItsEnd)
{
    // An odd last chunk whose pad byte the FORM does not hold, with a text lacking its NUL.
    auto file = Bytes({ 'F', 'O', 'R', 'M', 0, 0, 0, 15, 'D', 'A', 'T', 'A', 'T', 'E', 'X', 'T', 0, 0, 0, 3, 'a', 'b',
        'c', 0x77, 0x77 });
    CIffReader iff(file.data(), file.size());
    ASSERT_TRUE(iff.EnterForm(0));
    ASSERT_TRUE(iff.EnterChunk(IffTag("TEXT")));
    std::string text;
    // The missing NUL makes the result false, but the characters up to the chunk's end are still
    // handed over.
    EXPECT_FALSE(iff.ReadString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(iff.ReadInt32(), 0);
    EXPECT_EQ(iff.PeekTag(), 0u);
    ASSERT_TRUE(iff.ExitChunk());
    EXPECT_TRUE(iff.IsAtEnd());
    // The form ends at 8 + 15 = 23. A pad byte after the 3 data bytes would take the cursor to 24,
    // so the exit is held to the form's end.
    EXPECT_EQ(iff.GetCursorOffset(), 23u);

    // Two bytes left: no value, cursor at the frame end.
    auto shortChunk = Bytes({ 'I', 'N', 'T', ' ', 0, 0, 0, 2, 1, 2 });
    CIffReader s(shortChunk.data(), shortChunk.size());
    ASSERT_TRUE(s.EnterChunk(IffTag("INT ")));
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_TRUE(s.IsAtEnd());

    // A null buffer counts as empty, whatever size is given with it.
    CIffReader none(nullptr, 100);
    EXPECT_EQ(none.PeekTag(), 0u);
    EXPECT_EQ(none.ReadInt32(), 0);
}

}
