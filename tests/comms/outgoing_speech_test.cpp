// The speech request: plain and keyword-coded forms, the keyword rules, the block packing, the
// UTF-8 form, trailing blanks, emotes, and the spam limiter in front of it all.

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/spam_limiter.h"
#include "comms/outgoing_speech.h"
#include "speech_fixture.h"

namespace {

using speech_test::Bytes;
using speech_test::SpeechFixture;

class OutgoingSpeechTest : public SpeechFixture {
protected:
    void SetUp() override
    {
        SpeechFixture::SetUp();
        GetSession().speechHue = 52;
        GetSession().emoteHue = 995;
    }
    // The bytes after the language field.
    static Bytes Body(const Bytes& m) { return Bytes(m.begin() + 12, m.end()); }
    static Bytes Utf16(std::u16string_view text)
    {
        Bytes out;
        for (char16_t c : text) {
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c));
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    }
};

TEST_F(OutgoingSpeechTest, KeywordRules)
{
    struct Case {
        const char* keyword;
        const char* line;
        bool match;
    };
    const Case cases[] = {
        { "bank", "bank", true },
        { "bank", "bank please", false },
        { "*guards", "help guards", true },
        { "*guards", "guards help", false },
        { "vendor buy*", "vendor buy all", true },
        { "vendor buy*", "the vendor buy", false },
        { "*the*", "there", false },
        { "*the*", "go to the", true },
        { "*the*", "see the.", true },
        { "*the*", "the end", true },
        { "*the*", "bathe the cat", true },
        { "**a**", "a", false },
        { "Bank", "bank", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " / " + c.line);
        SetSpeechKeywordsForTest({ { c.keyword, 7 } });
        EXPECT_EQ(MatchSpeechKeywords(c.line).size(), c.match ? 1u : 0u);
    }
}

TEST_F(OutgoingSpeechTest, KeywordBlockPacksTwelveBitValues)
{
    EXPECT_EQ(PackSpeechKeywordBlock({ 0x010, 0x02A }), (Bytes { 0x00, 0x20, 0x10, 0x02, 0xA0 }));
    EXPECT_EQ(PackSpeechKeywordBlock({ 0xABC }), (Bytes { 0x00, 0x1A, 0xBC }));
    EXPECT_EQ(PackSpeechKeywordBlock({}), (Bytes { 0x00, 0x00 }));
    // Surrogates are encoded one unit at a time, three bytes each.
    const char16_t units[] = { u'a', 0x00E9, 0xD83D };
    char buffer[16];
    EXPECT_EQ(EncodeSpeechUtf8(buffer, units, 3), 6u);
    EXPECT_EQ(Bytes(buffer, buffer + 7), (Bytes { 'a', 0xC3, 0xA9, 0xED, 0xA0, 0xBD, 0 }));
    EXPECT_EQ(EncodeSpeechUtf8(nullptr, units, 3), 6u);
}

TEST_F(OutgoingSpeechTest, PlainSpeechLosesTrailingBlanksButTheLimiterCountsThem)
{
    SpeakText(u"hello   ", 8, 0);
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes& m = sent_[0];
    // The captured length word is in host order.
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 8), (Bytes { 0xAD, 24, 0, 0, 0, 52, 0, 3 }));
    EXPECT_EQ(Body(m), Utf16(u"hello"));
    EXPECT_EQ(GetSpamCounter(), 8);
    // The 8-bit form: each byte is the unit of the same value.
    SendSpeechMessageA("h\xE9 ", 3, 9);
    EXPECT_EQ(sent_[1][3], 9);
    EXPECT_EQ(Body(sent_[1]), Utf16(u"h\u00E9"));
}

TEST_F(OutgoingSpeechTest, EmotesAreWrappedAndNeverKeywordCoded)
{
    SetSpeechKeywordsForTest({ { "waves", 3 } });
    SendSpeechMessage(u"waves", 5, 2);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(Bytes(sent_[0].begin() + 3, sent_[0].begin() + 8), (Bytes { 2, 0x03, 0xE3, 0, 3 }));
    EXPECT_EQ(Body(sent_[0]), Utf16(u"*waves*"));
}

TEST_F(OutgoingSpeechTest, AMatchSendsTheKeywordFormWithTheTextInItsCase)
{
    SetSpeechKeywordsForTest(
        { { "*bank*", 0x02A }, { "*bank*", 0x02A }, { "*bank*", 0x02A }, { "*hi*", 0x010 }, { "*nope*", 0x011 } });
    EXPECT_EQ(EncodeSpeechKeywords(u"Hi BANK", 7, 0), 3);
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes& m = sent_[0];
    EXPECT_EQ(m[3], 0xC0);
    Bytes expected { 0x00, 0x20, 0x10, 0x02, 0xA0 };
    for (char c : std::string("Hi BANK"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    EXPECT_EQ(Body(m), expected);
    EXPECT_EQ(m[1] | (m[2] << 8), static_cast<int>(m.size()));

    // Three entries of one id give one id; whisper keeps its mode under the flag.
    sent_.clear();
    SendSpeechMessage(u"bank ", 5, 8);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][3], 0xC8);
    EXPECT_EQ(Bytes(sent_[0].begin() + 12, sent_[0].begin() + 15), (Bytes { 0x00, 0x10, 0x2A }));
    // Without a match nothing is sent by the keyword path.
    sent_.clear();
    EXPECT_EQ(EncodeSpeechKeywords(u"hello", 5, 0), 0);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(OutgoingSpeechTest, TheSecondOfTwoLongLinesIsQueuedAndTrickesOut)
{
    const std::u16string line(40, u'x');
    SpeakText(line.c_str(), 40, 0);
    SpeakText(line.c_str(), 40, 0);
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(GetSpamQueueCount(), 1u);
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), "[Spam detected, speech queued for 0 seconds] (hue 0, font 3)");
}

} // namespace
