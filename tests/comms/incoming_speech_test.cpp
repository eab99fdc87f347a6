// Unicode speech from the server (0xAE): by speech type over the speaker, as a label, on the system
// line or dropped; ignored speakers, the death fade, guild, alliance and GM channel lines, the
// speaker's older texts, the filter and the bounds of the text.

#include <gtest/gtest.h>

#include "app/options.h"
#include "speech_fixture.h"
#include "world/world_store.h"

namespace {

using speech_test::Bytes;
using speech_test::SpeechFixture;

constexpr uint32_t kSpeaker = 0x00000123;

Bytes UnicodeSpeech(
    uint32_t serial, uint8_t type, std::u16string_view text, const std::string& name = "Bob", uint16_t hue = 52)
{
    fakeshard::Wire w(0xAE, true);
    w.U32(serial).U16(400).U8(type).U16(hue).U16(3).Text("deu", 4).Text(name, 30);
    for (char16_t c : text)
        w.U16(c);
    w.U16(0);
    return w.Var();
}

class IncomingSpeechTest : public SpeechFixture {
protected:
    void SetUp() override
    {
        SpeechFixture::SetUp();
        speaker_ = CreateServerObject(kSpeaker, 400, 0);
    }
    void Say(uint8_t type, std::u16string_view text, uint32_t serial = kSpeaker)
    {
        Deliver(UnicodeSpeech(serial, type, text));
    }

    static std::u16string Text(const CBarkGump* bark)
    {
        const char16_t* text = static_cast<const CUnicodeBarkGump*>(bark)->GetWideText().GetBuffer();
        return text ? text : u"";
    }

    CDynamicItem* speaker_ = nullptr;
};

TEST_F(IncomingSpeechTest, TypesDecideWhereTheLineGoes)
{
    struct Case {
        uint8_t type;
        uint32_t serial;
        const char* journal; // "" when dropped
        bool overSpeaker;
    };
    const Case cases[] = {
        { 0, kSpeaker, "Bob: hi", true },
        { 2, kSpeaker, "Bob: hi", true },
        { 9, kSpeaker, "Bob: hi", true },
        { 0, 0x999, "hi", false }, // unknown speaker: system line
        { 6, kSpeaker, "You see: hi", true },
        { 6, 0xFFFFFFFF, "hi", false },
        { 1, kSpeaker, "", false },
        { 5, kSpeaker, "", false },
        { 10, kSpeaker, "", false },
        { 12, kSpeaker, "", false },
        { 17, kSpeaker, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        JournalStartup();
        DeleteOverheadTexts(speaker_);
        DeleteSystemLineTexts();
        Say(c.type, u"hi", c.serial);
        EXPECT_EQ(Journal(), *c.journal ? std::vector<std::string> { c.journal } : std::vector<std::string> {});
        EXPECT_EQ(speaker_->CountOverheadTexts(), c.overSpeaker ? 1 : 0);
        EXPECT_EQ(SystemLineTexts() != nullptr, *c.journal && !c.overSpeaker);
    }
}

TEST_F(IncomingSpeechTest, IgnoredSpeakersAndTheDeathFadeShowNothing)
{
    AddIgnoreEntry("Bob", kSpeaker);
    AddIgnoreEntry("Gone", 0x999);
    Say(0, u"ignored");
    Say(6, u"ignored label");
    EXPECT_EQ(GetJournalEntryCount(), 0);
    EXPECT_EQ(speaker_->CountOverheadTexts(), 0);
    // Not in the world: the line still reaches the player.
    Say(0, u"from afar", 0x999);
    EXPECT_EQ(Journal(), (std::vector<std::string> { "from afar" }));

    DeathFadeCounter() = 5;
    Say(0, u"unheard", 0x999);
    Say(13, u"unheard");
    EXPECT_EQ(GetJournalEntryCount(), 1);
}

TEST_F(IncomingSpeechTest, OlderTextsAreTrimmedOrReplaced)
{
    Say(6, u"a label");
    Say(0, u"one");
    Say(0, u"two");
    EXPECT_EQ(speaker_->CountOverheadTexts(), 3);
    // A further line deletes the oldest removable text, the label.
    Say(0, u"three");
    EXPECT_EQ(speaker_->CountOverheadTexts(), 3);
    for (CBarkGump* b = speaker_->m_firstOverheadText; b; b = b->GetNextBark())
        EXPECT_NE(Text(b), u"a label");
    // Type 7 clears them first.
    Say(7, u"only me");
    ASSERT_EQ(speaker_->CountOverheadTexts(), 1);
    EXPECT_EQ(Text(speaker_->m_firstOverheadText), u"only me");
}

TEST_F(IncomingSpeechTest, GuildAllianceAndGmChannelLines)
{
    ConfigOptions& o = GetOptions();
    o.ignoreGuildChat = true;
    Say(13, u"quiet");
    EXPECT_EQ(GetJournalEntryCount(), 0);
    o.ignoreGuildChat = false;
    o.guildChatColor = 70;
    Say(13, u"hail");
    Say(14, u"allies");
    Say(15, u"gm one");
    Say(15, u"gm two");
    Say(16, u"gm off");
    Say(15, u"gm again");
    const std::vector<std::string> j = Journal();
    ASSERT_EQ(j.size(), 8u);
    EXPECT_EQ(j[0], "[Guild][Bob]: hail");
    EXPECT_EQ(j[1], "[Alliance][Bob]: allies");
    EXPECT_EQ(j[3], "[GM][Bob]: gm one");
    EXPECT_EQ(j[4], "[GM][Bob]: gm two");
    EXPECT_EQ(j[5], "[GM][Bob]: gm off");
    EXPECT_EQ(j[7], "[GM][Bob]: gm again");
    // The cliloc notice comes before the first line after the channel was off, and the hues are
    // the channels' own.
    EXPECT_EQ(j[2], j[6]);
    EXPECT_EQ(GetOldestJournalEntry()->hue, 70);
    EXPECT_EQ(GetOldestJournalEntry()->newer->hue, 89);
    EXPECT_EQ(GetNewestJournalEntry()->hue, 34);
    EXPECT_TRUE(IsGmChannelOn());
}

TEST_F(IncomingSpeechTest, TextIsFilteredCutAndSafe)
{
    AddObsceneWord(u"darn");
    Deliver(UnicodeSpeech(kSpeaker, 0, u"oh DARN", "darn"));
    EXPECT_EQ(Journal().back(), "darn: oh &#&@");

    // At most 5000 units; a lone surrogate and markup characters are kept as units.
    std::u16string longText(6000, u'x');
    longText[0] = 0xD800;
    longText[1] = u'<';
    Say(0, longText, 0x999);
    ASSERT_EQ(GetNewestJournalEntry()->wideText.size(), 5000u);
    EXPECT_EQ(GetNewestJournalEntry()->wideText[0], 0xD800);

    // A message that ends inside its fields shows nothing; one without a terminator ends at its end.
    Bytes cut = UnicodeSpeech(0x999, 0, u"abc");
    const int before = GetJournalEntryCount();
    Deliver(Bytes(cut.begin(), cut.begin() + 30));
    EXPECT_EQ(GetJournalEntryCount(), before);
    Bytes open = UnicodeSpeech(0x999, 0, u"abc");
    open.resize(open.size() - 3); // drops the terminator and half of 'c'
    Deliver(open);
    EXPECT_EQ(Journal().back(), "ab");
}

} // namespace
