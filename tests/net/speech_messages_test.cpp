// The 8-bit speech message (0x1C) and the localised messages (0xC1, 0xCC): where each type shows,
// the cliloc lookup with and without arguments, and the affix before or after the text.

#include <gtest/gtest.h>

#include "../comms/speech_fixture.h"
#include "app/options.h"
#include "data/cliloc.h"
#include "testkit/datakit/cliloc_writer.h"

namespace {

using speech_test::Bytes;
using speech_test::SpeechFixture;

constexpr uint32_t kSpeaker = 0x00000123;
// All bits set stands for a message without a speaker.
constexpr uint32_t kNone = 0xFFFFFFFF;

// The name fills a fixed 30-byte field and the text follows with its closing NUL. A test that
// drops the last byte therefore removes just that NUL.
Bytes Speech(uint32_t serial, uint8_t type, const std::string& text, uint16_t hue = 52, uint16_t font = 3)
{
    fakeshard::Wire w(0x1C, true);
    w.U32(serial).U16(400).U8(type).U16(hue).U16(font).Text("Bob", 30).Text(text, text.size() + 1);
    return w.Var();
}

Bytes Localized(uint32_t serial, uint8_t type, uint32_t number, std::u16string_view args)
{
    fakeshard::Wire w(0xC1, true);
    w.U32(serial).U16(400).U8(type).U16(52).U16(3).U32(number).Text("Bob", 30);
    // Little-endian units, as they lie in the message.
    for (char16_t c : args)
        w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
    w.U16(0);
    return w.Var();
}

// The arguments are in network order here, unlike the low-byte-first units of the 0xC1 message,
// and the affix is 8-bit text with its own NUL.
Bytes Affix(uint32_t serial, uint8_t flags, uint32_t number, const std::string& affix, std::u16string_view args)
{
    fakeshard::Wire w(0xCC, true);
    w.U32(serial).U16(400).U8(0).U16(52).U16(3).U32(number).U8(flags).Text("Bob", 30).Text(affix, affix.size() + 1);
    for (char16_t c : args)
        w.U16(c);
    w.U16(0);
    return w.Var();
}

class SpeechMessagesTest : public SpeechFixture {
protected:
    // The speaker has to exist before a message arrives, because text goes over an object's head
    // only when its serial is found. 3000265 is the frame for type 1 messages without a speaker.
    void SetUp() override
    {
        SpeechFixture::SetUp();
        speaker_ = CreateServerObject(kSpeaker, 400, 0);
        const std::vector<uint8_t> file
            = datakit::BuildClilocFile({ { 3000265, "Notice: ~1_TEXT~" }, { 500000, "You gain ~1_AMOUNT~ gold" } });
        GetClilocTable().LoadFromBytes(file.data(), file.size());
    }
    void TearDown() override
    {
        GetClilocTable().Clear();
        SpeechFixture::TearDown();
    }
    CDynamicItem* speaker_ = nullptr;
};

TEST_F(SpeechMessagesTest, EightBitSpeechByType)
{
    struct Case {
        uint32_t serial;
        uint8_t type;
        const char* journal; // "" when nothing shows
        int overSpeaker;
        const char* systemLine; // what the system line was asked to show, "" for none
    };
    // Serial 0x999 belongs to no object, so its text loses the name and goes to the system line
    // with the hue and font of the message. Types 5 and 11 show nothing at all.
    const Case cases[] = {
        { kSpeaker, 0, "Bob: hi", 1, "" },
        { 0x999, 0, "hi", 0, "hi (hue 52, font 3)" },
        { kSpeaker, 6, "You see: hi", 1, "" },
        { kNone, 6, "hi", 0, "hi (hue 52, font 3)" },
        { kSpeaker, 7, "Bob: hi", 1, "" },
        { kSpeaker, 10, "Bob: hi", 1, "" },
        { kNone, 1, "Notice: hi", 0, "" },
        { kSpeaker, 1, "Bob: hi", 0, "Bob: hi (hue 52, font 3)" },
        { kSpeaker, 5, "", 0, "" },
        { kSpeaker, 11, "", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial) + " type " + std::to_string(c.type));
        // Journal, overhead texts and captured system lines are emptied for each case, so the
        // counts belong to one message.
        JournalStartup();
        DeleteOverheadTexts(speaker_);
        lines_.clear();
        Deliver(Speech(c.serial, c.type, "hi"));
        EXPECT_EQ(Journal(), *c.journal ? std::vector<std::string> { c.journal } : std::vector<std::string> {});
        EXPECT_EQ(speaker_->CountOverheadTexts(), c.overSpeaker);
        EXPECT_EQ(lines_, *c.systemLine ? std::vector<std::string> { c.systemLine } : std::vector<std::string> {});
    }
    // Type 10 texts are kept by the trimming; type 7 replaces the removable ones only.
    DeleteOverheadTexts(speaker_);
    // The type 7 text does not push out the type 10 one, so both remain and the count is 2.
    Deliver(Speech(kSpeaker, 10, "kept"));
    Deliver(Speech(kSpeaker, 7, "replaces"));
    EXPECT_EQ(speaker_->CountOverheadTexts(), 2);
}

TEST_F(SpeechMessagesTest, IgnoredSpeakersInTheWorldShowNothingAndTextIsFiltered)
{
    // With the speaker ignored, neither the spoken type 0 nor the "You see" type 6 may show.
    AddIgnoreEntry("Bob", kSpeaker);
    Deliver(Speech(kSpeaker, 0, "hi"));
    Deliver(Speech(kSpeaker, 6, "hi"));
    EXPECT_EQ(GetJournalEntryCount(), 0);
    EXPECT_TRUE(lines_.empty());
    // The word is added in lower case and matches "DARN" as well. With the filter option off, the
    // same message passes unchanged.
    AddObsceneWord(u"darn");
    Deliver(Speech(0x999, 0, "oh DARN"));
    EXPECT_EQ(Journal(), (std::vector<std::string> { "oh &#&@" }));
    GetOptions().obscenityFilter = false;
    Deliver(Speech(0x999, 0, "oh DARN"));
    EXPECT_EQ(Journal().back(), "oh DARN");
    // A text without its NUL ends at the end of the message; a message without a text shows nothing.
    Bytes open = Speech(0x999, 0, "abc");
    open.pop_back();
    Deliver(open);
    EXPECT_EQ(Journal().back(), "abc");
    // Dropping the NUL of an empty text leaves the message ending right after the name. The last
    // journal line is then still the "abc" from before.
    Bytes empty = Speech(0x999, 0, "");
    empty.pop_back();
    Deliver(empty);
    EXPECT_EQ(Journal().back(), "abc");
}

TEST_F(SpeechMessagesTest, LocalizedAndAffixMessages)
{
    Deliver(Localized(kSpeaker, 0, 500000, u"25"));
    EXPECT_EQ(Journal().back(), "Bob: You gain 25 gold");
    // Arguments that start with a NUL are no arguments.
    Deliver(Localized(kSpeaker, 0, 500000, u""));
    EXPECT_EQ(Journal().back(), "Bob: You gain ~1_AMOUNT~ gold");

    struct Case {
        uint8_t flags;
        const char* journal;
        int overSpeaker;
    };
    // The flags are bits: 1 puts the affix before the text, 2 makes it a system text without name
    // or speaker, and 3 does both. 4 alone changes nothing visible here, but 6 shows nothing.
    const Case cases[] = {
        { 0, "Bob: You gain 7 gold!", 1 },
        { 1, "Bob: Oh: You gain 7 gold", 1 },
        { 3, "Oh: You gain 7 gold", 0 }, // serial 0: a system text
        { 2, "You gain 7 gold!", 0 },
        { 4, "Bob: You gain 7 gold!", 1 },
        { 6, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        JournalStartup();
        DeleteOverheadTexts(speaker_);
        // Odd flags have the bit for an affix in front and get "Oh: "; the even ones get "!" for
        // the end.
        Deliver(Affix(kSpeaker, c.flags, 500000, c.flags % 2 ? "Oh: " : "!", u"7"));
        EXPECT_EQ(Journal(), *c.journal ? std::vector<std::string> { c.journal } : std::vector<std::string> {});
        EXPECT_EQ(speaker_->CountOverheadTexts(), c.overSpeaker);
    }
}

} // namespace
