/*
 * Checks the layer that lays out single messages: the length table, the writer that appends
 * big-endian fields, and the reader that takes them apart again. Writer and reader both work with
 * the length word in host order, so the tests swap it when they compare with wire bytes or start
 * from them. In a variable-length message that word is also the write position, and 0 in it marks
 * a message that failed. Much of the code is about limits: writes past a buffer or a table length
 * are refused, and reads past a message yield zeros and set a lasting overrun flag.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/byte_order.h"
#include "net/message_reader.h"
#include "net/message_table.h"
#include "net/message_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A received-style message: given in wire order, with its length word turned to host order as the
// framer leaves it.
Bytes Received(Bytes wire)
{
    // Works on its own copy, so callers can pass a literal. A fixed-length message passes through
    // unchanged.
    LengthFieldToHostOrder(wire);
    return wire;
}

TEST(MessageTable, LengthsHeadersAndInvalidIds)
{
    EXPECT_EQ(GetFixedMessageLength(0x00), 104);
    EXPECT_EQ(GetFixedMessageLength(0x35), 653);
    EXPECT_EQ(GetFixedMessageLength(0x44), 713);
    EXPECT_EQ(GetFixedMessageLength(0xD9), 268);
    EXPECT_EQ(GetFixedMessageLength(0xDC), 9);
    EXPECT_TRUE(IsVariableLengthMessage(0xBF));
    EXPECT_TRUE(IsVariableLengthMessage(0xDF));
    EXPECT_FALSE(IsVariableLengthMessage(0x06));
    // An invalid id is not variable-length either, so this answer alone does not make an id fixed.
    // The header size of 0 below is what tells the two apart.
    EXPECT_FALSE(IsVariableLengthMessage(0xE0));
    EXPECT_EQ(GetMessageHeaderSize(0xBF), 3u);
    EXPECT_EQ(GetMessageHeaderSize(0x06), 1u);
    EXPECT_EQ(GetMessageHeaderSize(0xE0), 0u);
    EXPECT_EQ(GetMessageHeaderSize(0xFF), 0u);

    // The bytes 00 10 would pass for a length word, but an id without a table entry has length 0
    // whatever follows it.
    const Bytes invalid { 0xE5, 0x00, 0x10 };
    EXPECT_EQ(GetMessageLength(invalid), 0);
    // One byte of the length word is missing, so the length is 0 and is not guessed from half a
    // word.
    const Bytes shortVariable { 0xBF, 0x00 };
    EXPECT_EQ(GetMessageLength(shortVariable), 0);
    EXPECT_EQ(GetMessageLength({}), 0);
}

TEST(MessageTable, LengthWordTurnsBetweenWireAndHostOrder)
{
    Bytes message { 0x1C, 0x00, 0xC8, 0xAA };
    LengthFieldToHostOrder(message);
    // The stated length is reported as it stands, although only 4 bytes are present; bounding it
    // is left to the caller. Read before the swap, 00 C8 would come out as 51200 on a
    // little-endian host.
    EXPECT_EQ(GetMessageLength(message), 200);
    LengthFieldToNetworkOrder(message);
    EXPECT_EQ(message, (Bytes { 0x1C, 0x00, 0xC8, 0xAA }));

    // Bytes 1 and 2 of a fixed message are payload and must not be swapped.
    Bytes fixed { 0x06, 0x12, 0x34 };
    LengthFieldToHostOrder(fixed);
    EXPECT_EQ(fixed, (Bytes { 0x06, 0x12, 0x34 }));
}

// One sequence of writer calls and the bytes it must leave at the front of the buffer.
struct WriterCase {
    const char* name;
    std::function<void(std::span<uint8_t>)> build;
    Bytes wire; // the message as it goes out, length word in network order
};

TEST(MessageWriter, GoldenBytes)
{
    const char16_t hi[] = u"Hi";
    // Carries its own NUL, which sizeof counts, so three bytes are appended.
    const uint8_t raw[] = { 'a', 'b', 0 };
    const WriterCase cases[] = {
        { "variable id with a u16",
            [](auto b) {
                // The header takes 3 bytes and the u16 two more, so the length word ends at 5.
                BeginMessage(b, 0xBF);
                AppendUInt16(b, 5);
            },
            { 0xBF, 0x00, 0x05, 0x00, 0x05 } },
        { "fixed id with a u32 serial",
            [](auto b) {
                BeginMessage(b, 0x06);
                AppendUInt32(b, 0x40001234);
            },
            { 0x06, 0x40, 0x00, 0x12, 0x34 } },
        { "fixed id, fields left out go as zeros",
            [](auto b) {
                // The table gives this id 7 bytes. The buffer is full of 0xCC beforehand, so the
                // five zeros must come from the writer clearing the message when it begins.
                BeginMessage(b, 0x02);
                AppendByte(b, 0x81);
            },
            { 0x02, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00 } },
        { "every field kind",
            [&](auto b) {
                BeginMessage(b, 0x03);
                AppendByte(b, 0xFE);
                AppendUInt16(b, 0xA1B2);
                AppendUInt32(b, 0x01020304);
                AppendBytes(b, raw, sizeof raw);
                // The two wide forms differ in byte order: 'H' goes out as 48 00 here and as 00 48
                // in the next call. Neither adds a terminator.
                AppendWideChars(b, hi, 2);
                AppendWideCharsBigEndian(b, hi, 2);
            },
            { 0x03, 0x00, 0x15, 0xFE, 0xA1, 0xB2, 0x01, 0x02, 0x03, 0x04, 'a', 'b', 0x00, 'H', 0x00, 'i', 0x00, 0x00,
                'H', 0x00, 'i' } },
        { "nothing but the header", [](auto b) { BeginMessage(b, 0xBF); }, { 0xBF, 0x00, 0x03 } },
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Larger than any of the messages, so that a 0xCC byte is left behind each to check.
        Bytes buffer(64, 0xCC);
        c.build(buffer);
        const size_t length = GetMessageLength(buffer);
        // Stops the test on a mismatch, because length is used below as an iterator offset and an
        // index.
        ASSERT_EQ(length, c.wire.size());
        // The swap comes after the length has been read; from here on GetMessageLength would
        // misread the word on a little-endian host.
        LengthFieldToNetworkOrder(buffer);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), c.wire);
        // Nothing is written after the message.
        EXPECT_EQ(buffer[length], 0xCC);
    }
}

TEST(MessageWriter, VariableLengthWordHoldsThePositionInHostOrder)
{
    uint8_t buffer[8] {};
    BeginMessage(buffer, 0xBF);
    AppendUInt16(buffer, 5);
    EXPECT_EQ(LoadHostOrder16(buffer + 1), 5);
    // Both views agree because the length word is the position: 3 bytes of header and 2 of
    // payload.
    EXPECT_EQ(GetMessageWritePosition(buffer), 5u);
}

// Interleaves three messages. The variable ones keep their positions in their own length words, so
// starting another message does not disturb them; a fixed one has no such word. The results are 3
// + 4, 3 + 1 and 1 + 4.
TEST(MessageWriter, VariableMessagesKeepTheirOwnPositionsWhileAFixedOneIsBuilt)
{
    uint8_t a[16] {}, b[16] {}, f[16] {};
    BeginMessage(a, 0xBF);
    BeginMessage(b, 0x1C);
    AppendUInt32(a, 1);
    BeginMessage(f, 0x06);
    AppendByte(b, 2);
    AppendUInt32(f, 3);
    EXPECT_EQ(GetMessageLength(a), 7);
    EXPECT_EQ(GetMessageLength(b), 4);
    EXPECT_EQ(GetMessageWritePosition(f), 5u);
}

// A span over the front of a larger vector: the bytes behind it show any write past the span.
struct GuardedBuffer {
    // storage is declared before span because members are initialised in that order and span
    // points into it. A copy of this object would still point into the original's storage.
    explicit GuardedBuffer(size_t size)
        : storage(size + 16, 0xCC)
        , span(storage.data(), size)
    {
    }
    bool GuardIntact() const
    {
        // Looks at the 16 bytes behind the span alone; what lies inside it may change freely.
        for (size_t i = span.size(); i < storage.size(); ++i)
            if (storage[i] != 0xCC)
                return false;
        return true;
    }
    Bytes storage;
    std::span<uint8_t> span;
};

TEST(MessageWriter, OverflowingVariableMessageIsMarkedUnsendable)
{
    GuardedBuffer g(8);
    ASSERT_TRUE(BeginMessage(g.span, 0xBF));
    EXPECT_TRUE(AppendUInt32(g.span, 0x11223344)); // bytes 3-6
    EXPECT_FALSE(AppendUInt16(g.span, 0x5566)); // would need bytes 7-8
    // The failed append sets the length word to 0, so a sender that looks at nothing but the
    // message can tell it must not go out.
    EXPECT_EQ(GetMessageLength(g.span), 0);
    // Accepting a shorter field after a failed one would produce a message with a hole in it, so
    // the failure is final until the message is begun again.
    EXPECT_FALSE(AppendByte(g.span, 1)); // one byte would fit, but the message already failed
    EXPECT_TRUE(g.GuardIntact());
}

TEST(MessageWriter, VariableMessageStopsAtTheLargestStatableLength)
{
    Bytes buffer(70000);
    ASSERT_TRUE(BeginMessage(buffer, 0xBF));
    // Together with the 3-byte header this makes exactly 65535, the largest value of the length
    // word.
    Bytes body(0xFFFF - 3, 0x41);
    EXPECT_TRUE(AppendBytes(buffer, body.data(), body.size()));
    EXPECT_EQ(GetMessageLength(buffer), 0xFFFF);
    EXPECT_FALSE(AppendByte(buffer, 0x42));
    // The first byte behind the message. The buffer has room for it, so a 0 here shows that the
    // refused append wrote nothing.
    EXPECT_EQ(buffer[0xFFFF], 0);
}

TEST(MessageWriter, FixedMessageBoundsAreTheTableLengthAndTheBuffer)
{
    // Exactly the table length of id 0x06: one id byte and a u32.
    GuardedBuffer fits(5);
    ASSERT_TRUE(BeginMessage(fits.span, 0x06));
    EXPECT_TRUE(AppendUInt32(fits.span, 7));
    EXPECT_FALSE(AppendByte(fits.span, 1)); // past the table length: never sent, so refused
    EXPECT_TRUE(fits.GuardIntact());

    // One byte short, so the message is refused at the start and the buffer is left untouched, id
    // included. Appends after that fail too.
    GuardedBuffer tooSmall(4);
    EXPECT_FALSE(BeginMessage(tooSmall.span, 0x06));
    EXPECT_FALSE(AppendByte(tooSmall.span, 1));
    EXPECT_EQ(tooSmall.storage[0], 0xCC);
    EXPECT_TRUE(tooSmall.GuardIntact());

    // With an empty span there is not even an id byte to look at, so both calls must refuse before
    // touching the data.
    EXPECT_FALSE(BeginMessage({}, 0xBF));
    EXPECT_FALSE(AppendByte({}, 1));
}

TEST(MessageReader, ReadsBigEndianFieldsAndTexts)
{
    // The length word states 20 bytes, 17 behind the header: 1 + 2 + 4 + 3 for the fields and the
    // run, 3 for each text with its NUL, and a last byte that stays unread.
    const Bytes message = Received({ 0xBF, 0x00, 0x14, 0x7F, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 'x', 'y', 'z', 'h',
        'i', 0x00, 'y', 'o', 0x00, 0x99 });
    CMessageReader reader(message);
    EXPECT_EQ(reader.GetId(), 0xBF);
    EXPECT_EQ(reader.GetPayloadSize(), 17u);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    EXPECT_TRUE(reader.ReadByte(b));
    EXPECT_EQ(b, 0x7F);
    EXPECT_TRUE(reader.ReadUInt16(w));
    EXPECT_EQ(w, 0x1234);
    EXPECT_TRUE(reader.ReadUInt32(d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    const auto bytes = reader.ReadBytes(3);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xyz");
    EXPECT_EQ(reader.ReadCString(), "hi");
    std::string_view text;
    EXPECT_TRUE(reader.ReadBoundedCString(text));
    EXPECT_EQ(text, "yo");
    // The view leaves the NUL out of its size but points into the message, so the terminator can
    // be read right behind it.
    EXPECT_EQ(text.data()[text.size()], '\0');
    EXPECT_EQ(reader.GetRemaining(), 1u);
    EXPECT_FALSE(reader.HasOverrun());
}

TEST(MessageReader, FailedReadYieldsZeroKeepsThePositionAndLatchesTheOverrun)
{
    const Bytes message { 0x06, 0x40, 0x00, 0x00, 0x01 };
    CMessageReader reader(message);
    // Positions count from the start of the payload, not from the id. At 2, two of the four bytes
    // are left, too few for a u32.
    reader.SetPosition(2);
    uint32_t serial = 0xFFFFFFFF;
    EXPECT_FALSE(reader.ReadUInt32(serial));
    // The output is overwritten with 0 even on failure, so a caller that ignores the result does
    // not go on with an old value.
    EXPECT_EQ(serial, 0u);
    EXPECT_EQ(reader.GetPosition(), 2u);
    EXPECT_TRUE(reader.HasOverrun());

    reader.SetPosition(0);
    // A later successful read does not clear the flag, so one check at the end of a handler covers
    // all its reads.
    EXPECT_TRUE(reader.ReadUInt32(serial));
    EXPECT_EQ(serial, 0x40000001u);
    EXPECT_TRUE(reader.HasOverrun()); // stays set for the handler to see
}

// A message of fields {u8, u16, u32, u8} cut after `available` payload bytes.
TEST(MessageReader, TruncatedFieldsTable)
{
    struct Case {
        size_t available;
        bool byteOk, wordOk, dwordOk, lastOk;
    };
    // A failed field consumes nothing, so a shorter one behind it may still succeed. With 2 bytes
    // the u8 takes 01, the u16 finds a single byte and fails, and the last u8 reads that byte, 02.
    const Case cases[] = {
        { 8, true, true, true, true },
        { 7, true, true, true, false },
        { 6, true, true, false, true }, // the u32 fails, so the last byte reads the u32's first byte
        { 3, true, true, false, false },
        { 2, true, false, false, true },
        { 0, false, false, false, false },
    };
    const Bytes full = { 0x1C, 0x00, 11, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        // The length word states the whole message, but only `available` bytes were received.
        const Bytes message = Received(Bytes(full.begin(), full.begin() + 3 + c.available));
        CMessageReader reader(message);
        // Preset to values the message does not contain, so a zero after a failed read must have
        // come from the reader.
        uint8_t b = 0xAA, last = 0xAA;
        uint16_t w = 0xAAAA;
        uint32_t d = 0xAAAAAAAA;
        EXPECT_EQ(reader.ReadByte(b), c.byteOk);
        EXPECT_EQ(reader.ReadUInt16(w), c.wordOk);
        EXPECT_EQ(reader.ReadUInt32(d), c.dwordOk);
        EXPECT_EQ(reader.ReadByte(last), c.lastOk);
        EXPECT_EQ(b, c.byteOk ? 0x01 : 0);
        EXPECT_EQ(w, c.wordOk ? 0x0203 : 0);
        EXPECT_EQ(d, c.dwordOk ? 0x04050607u : 0u);
        // Only the failing case has a fixed value. When the read succeeds, the byte depends on
        // where the reader stopped: 08 with 8 bytes, 04 with 6, 02 with 2.
        if (!c.lastOk) {
            EXPECT_EQ(last, 0);
        }
        EXPECT_EQ(reader.HasOverrun(), c.available < 8);
        EXPECT_LE(reader.GetPosition(), reader.GetPayloadSize());
    }
}

TEST(MessageReader, TextsAndByteRunsNeverLeaveTheMessage)
{
    // The NUL of "ab" lies behind the message's stated end (6 bytes: header + 'a' 'b' 'c').
    const Bytes buffer = Received({ 0x1C, 0x00, 0x06, 'a', 'b', 'c', 0x00, 0x00 });
    {
        CMessageReader reader(buffer);
        // Starts out non-null, so the null pointer below proves that the failed read replaced it.
        std::string_view text = "unchanged";
        EXPECT_FALSE(reader.ReadBoundedCString(text));
        EXPECT_EQ(text.data(), nullptr);
        EXPECT_EQ(reader.GetPosition(), 0u);
        EXPECT_EQ(reader.ReadCString(), "");
        // With no NUL inside the message the text is not cut to "abc"; it comes back empty and the
        // position stays.
        EXPECT_EQ(reader.GetPosition(), 0u);
        EXPECT_TRUE(reader.HasOverrun());
    }
    {
        CMessageReader reader(buffer);
        // Takes the payload to its last byte. The empty run after it is valid and moves nothing.
        EXPECT_EQ(reader.ReadBytes(3).size(), 3u);
        EXPECT_TRUE(reader.ReadBytes(0).empty());
        std::string_view text;
        EXPECT_FALSE(reader.ReadBoundedCString(text)); // starts at the end
    }
    {
        // A run longer than what is left is skipped all the same: the fields behind it are
        // missing, not read again from inside the run.
        CMessageReader reader(buffer);
        EXPECT_TRUE(reader.ReadBytes(4).empty());
        // Unlike a failed number or text, a failed run moves the position, here one past the
        // 3-byte payload, so later reads fail as well.
        EXPECT_EQ(reader.GetPosition(), 4u);
        EXPECT_TRUE(reader.ReadBytes(1).empty());
        uint8_t b = 0xAA;
        EXPECT_FALSE(reader.ReadByte(b));
        EXPECT_EQ(b, 0);
        EXPECT_EQ(reader.ReadCString(), "");
        EXPECT_TRUE(reader.HasOverrun());
        CMessageReader huge(buffer);
        huge.SetPosition(2);
        EXPECT_TRUE(huge.ReadBytes(SIZE_MAX).empty());
        // 2 + SIZE_MAX would wrap round to 1, back inside the message. The position stops at
        // SIZE_MAX instead.
        EXPECT_EQ(huge.GetPosition(), SIZE_MAX);
        EXPECT_FALSE(huge.ReadByte(b));
    }
    {
        // A NUL as the very last byte of the message ends the text inside it.
        const Bytes ending = Received({ 0x1C, 0x00, 0x05, 'a', 0x00 });
        CMessageReader reader(ending);
        std::string_view text;
        EXPECT_TRUE(reader.ReadBoundedCString(text));
        EXPECT_EQ(text, "a");
        EXPECT_EQ(reader.GetRemaining(), 0u);
    }
}

TEST(MessageReader, LengthWordIsBoundedByTheBufferAndTheHeader)
{
    struct Case {
        const char* name;
        Bytes wire;
        size_t payload;
    };
    // The payload is the smaller of what the message states and what was given, less the header,
    // and never below 0. A word of 4 leaves 1 byte although 2 are there; a word of 1 is less than
    // the header and leaves none.
    const Case cases[] = {
        { "claims more than was given", { 0x1C, 0xFF, 0xFF, 1, 2 }, 2 },
        { "claims less than its header", { 0x1C, 0x00, 0x01, 1, 2 }, 0 },
        { "claims less than the buffer", { 0x1C, 0x00, 0x04, 1, 2 }, 1 },
        { "fixed id cut short", { 0x06, 1, 2 }, 2 },
        { "invalid id", { 0xF0, 1, 2, 3 }, 0 },
        { "variable id without its length word", { 0x1C, 0x00 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes message = Received(c.wire);
        CMessageReader reader(message);
        EXPECT_EQ(reader.GetPayloadSize(), c.payload);
        // Exactly the expected payload can be read, and the next byte is refused, so the bound is
        // tested from both sides.
        EXPECT_EQ(reader.ReadBytes(c.payload).size(), c.payload);
        uint8_t b = 0xAA;
        EXPECT_FALSE(reader.ReadByte(b));
        EXPECT_EQ(b, 0);
    }
    CMessageReader empty(std::span<const uint8_t> {});
    uint8_t b = 1;
    EXPECT_FALSE(empty.ReadByte(b));
    std::string_view text;
    EXPECT_FALSE(empty.ReadBoundedCString(text));
    // A position beyond the end is accepted as it is; reads from there have to cope with it.
    empty.SetPosition(5);
    EXPECT_TRUE(empty.ReadBytes(0).empty());

    // Used without Received because its length word, FF FF, is the same in either byte order.
    CMessageReader far(std::span<const uint8_t>(cases[0].wire));
    far.SetPosition(1000);
    // The position is far larger than the payload, so a plain unsigned subtraction would wrap to a
    // huge number.
    EXPECT_EQ(far.GetRemaining(), 0u);
    EXPECT_TRUE(far.ReadBytes(1).empty());
}

TEST(MessageWriterAndReader, RoundTrip)
{
    uint8_t buffer[32] {};
    BeginMessage(buffer, 0xBF);
    AppendUInt16(buffer, 0x0013);
    AppendUInt32(buffer, 0xCAFEF00D);
    // The count of 5 takes in the literal's NUL, which ReadBoundedCString needs to find the end of
    // the text.
    AppendBytes(buffer, "name", 5);
    // No swap is needed in between, as writer and reader both keep the length word in host order.
    // The span is cut to the message's 14 bytes, so the unused rest of the buffer stays out of the
    // reader's sight.
    CMessageReader reader(std::span<const uint8_t>(buffer, GetMessageLength(buffer)));
    uint16_t sub = 0;
    uint32_t serial = 0;
    std::string_view name;
    EXPECT_TRUE(reader.ReadUInt16(sub));
    EXPECT_TRUE(reader.ReadUInt32(serial));
    EXPECT_TRUE(reader.ReadBoundedCString(name));
    EXPECT_EQ(sub, 0x13);
    EXPECT_EQ(serial, 0xCAFEF00Du);
    EXPECT_EQ(name, "name");
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

} // namespace
