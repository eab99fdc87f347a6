// The speech entry line: prefixes and modes, backspace, the limits, the history keys, Enter in
// every mode (speech, prompt answers, party and staff lines) and the shown line.

#include <gtest/gtest.h>

#include "app/options.h"
#include "app/session.h"
#include "comms/speech_entry_line.h"
#include "platform/input_messages.h"
#include "speech_fixture.h"
#include "world/party.h"
#include "world/world_store.h"

namespace {

using speech_test::Bytes;
using speech_test::SpeechFixture;

// Drives one speech entry line the way the window would: characters through OnChar, key presses
// through OnKeyDown. It then compares the text, mode and shown line, the captured messages in
// sent_ and the local lines in lines_. Much of what steers the line is global (key modifiers,
// in-world flag, party members, prompt state, options), so the fixture sets up a known state and
// clears it again. Within a test the line keeps its text, mode and history from one step to the
// next, so the order of the steps matters.
constexpr uint32_t kPlayer = 0x1000;

class SpeechEntryLineTest : public SpeechFixture {
protected:
    void SetUp() override
    {
        SpeechFixture::SetUp();
        GetSession().speechHue = 52;
        CreateSpeechEntryLine();
        player_ = new CPlayerMobile(kPlayer, 400, 0);
        // Needed for typing to work at all: out of the world the line ignores characters, as the
        // end of the history test shows.
        SetInWorldFlag(true);
        GetPartyMembers() = CPartyMembers {};
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so a test that stops with Ctrl held can't pass
        // it on to the next one.
        platform::SetCurrentKeyModifiers(0);
        GetPartyMembers() = CPartyMembers {};
        GetSpeechPromptState() = SpeechPromptState {};
        DestroySpeechEntryLine();
        SpeechFixture::TearDown();
    }
    CSpeechEntryLine& Line() { return *GetSpeechEntryLine(); }
    void Type(std::u16string_view chars)
    {
        // Control characters in the string act as keys: \r is Enter and \b is backspace, so one
        // string can hold several finished lines.
        for (char16_t c : chars)
            Line().OnChar(c);
    }
    std::string Text() const
    {
        // Narrows UTF-16 units to single bytes, so comparisons hold just for units below 256.
        const std::u16string& t = GetSpeechEntryLine()->GetText();
        return std::string(t.begin(), t.end());
    }
    std::vector<std::string> Said() const
    {
        std::vector<std::string> out;
        // Keeps speech messages (0xAD) alone, as "mode text" with byte 3 as a decimal mode: a yell
        // of "two" reads "9 two". Prompt answers and party messages have other ids and are seen
        // through sent_.
        for (const Bytes& m : sent_)
            if (m[0] == 0xAD)
                out.push_back(std::to_string(m[3]) + " " + SpeechText(m));
        return out;
    }

    CPlayerMobile* player_ = nullptr;
};

TEST_F(SpeechEntryLineTest, PrefixesModesAndBackspace)
{
    struct Case {
        const char* name;
        std::u16string keys;
        const char* text;
        int mode;
        const char16_t* shown;
    };
    // '!', ':', ';' and ''' come with a space that is swallowed with them, while '/', '\' and '|'
    // switch at once. In "; ' hi" the second prefix still counts because the text is empty after
    // the first. The last row expects no cursor, unlike a line emptied by backspace.
    const Case cases[] = {
        { "yell prefix", u"! ", "", 9, u"Yell: _" },
        { "two ! stay text", u"!! ", "!! ", 0, u"!! _" },
        { "emote", u": waves", "waves", 2, u"Emote: waves_" },
        { "whisper", u"; psst", "psst", 8, u"Whisper: psst_" },
        { "say prefix", u"; ' hi", "hi", 0, u"hi_" },
        { "party", u"/", "", 11, u"Party: _" },
        { "guild", u"\\", "", 13, u"Guild: _" },
        { "alliance", u"|", "", 14, u"Alliance: _" },
        { "no GM channel: [ is a character", u"[ ", "[ ", 0, u"[ _" },
        { "slash inside a line", u"a/b", "a/b", 0, u"a/b_" },
        { "backspace to empty goes back to say", u": ab\b\b", "", 0, u"_" },
        { "guild keeps its mode when emptied", u"\\ab\b\b", "", 13, u"Guild: _" },
        { "then backspace leaves guild", u"\\ab\b\b\b", "", 0, u"_" },
        { "backspace on an empty say line does nothing", u"\b", "", 0, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh line per case, since the mode and text of the last case would otherwise carry
        // over.
        DestroySpeechEntryLine();
        CreateSpeechEntryLine();
        Type(c.keys);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Line().GetMode(), c.mode);
        EXPECT_EQ(Line().GetDisplay().text, c.shown);
    }
}

TEST_F(SpeechEntryLineTest, ChannelPrefixesFollowTheSettingsAndTheGmChannel)
{
    // With guild chat ignored, a lone backslash stays text; the space typed next is what turns it
    // into the guild prefix.
    GetOptions().ignoreGuildChat = true;
    Type(u"\\");
    EXPECT_EQ(Text(), "\\");
    Type(u" ");
    EXPECT_EQ(Line().GetMode(), kSpeechGuild);
    EXPECT_EQ(Line().GetDisplay().hue, GetOptions().guildChatColor);

    // The GM channel mode exists only while the server has the channel on, and survives backspace.
    Deliver(fakeshard::Wire(0xAE, true)
                .U32(0xFFFFFFFF)
                .U16(0)
                .U8(15)
                .U16(0)
                .U16(3)
                .Text("enu", 4)
                .Text("GM", 30)
                .U16(0x61)
                .U16(0)
                .Var());
    Type(u"\b\b[");
    EXPECT_EQ(Line().GetMode(), kSpeechGmChannel);
    // The first backspace removes the x and the second meets an empty line, which would drop guild
    // mode back to say.
    Type(u"x\b\b");
    EXPECT_EQ(Line().GetMode(), kSpeechGmChannel);
    EXPECT_EQ(Line().GetDisplay().text, u"GM: _");
}

TEST_F(SpeechEntryLineTest, LengthAndWidthLimits)
{
    int width = 0, height = 0, baseline = 0;
    MeasureAsciiText(3, std::string(128, '.'), width, height, baseline);
    // If 128 dots reached 600 pixels, the width limit could stop the line first and the count
    // below would prove nothing.
    ASSERT_LT(width, 600) << "the limit test needs a narrow character";
    Type(std::u16string(130, u'.'));
    EXPECT_EQ(Text().size(), 128u);

    DestroySpeechEntryLine();
    CreateSpeechEntryLine();
    // Party lines stop at 116 characters (the party message carries at most that many).
    Type(u"/" + std::u16string(130, u'.'));
    // The slash became the mode and isn't part of the text, so the 116 are all dots.
    EXPECT_EQ(Text().size(), 116u);

    // A line that already measures 600 pixels takes nothing more.
    DestroySpeechEntryLine();
    CreateSpeechEntryLine();
    Type(std::u16string(128, u'W'));
    MeasureAsciiText(3, Text(), width, height, baseline);
    EXPECT_LT(Text().size(), 128u);
    EXPECT_GE(width, 600);
    // The width is tested before a character is added, so the line may end past 600 but must have
    // been under it one character earlier. All characters are W, so dropping the first equals
    // dropping the last.
    MeasureAsciiText(3, Text().substr(1), width, height, baseline);
    EXPECT_LT(width, 600);
}

TEST_F(SpeechEntryLineTest, EnterSpeaksInTheModeAndTheHistoryComesBack)
{
    using platform::kModCtrl;
    platform::SetCurrentKeyModifiers(kModCtrl);
    // With an empty history the key still counts as handled and leaves the text alone.
    EXPECT_EQ(Line().OnKeyDown('Q', 0), 1);
    EXPECT_EQ(Text(), "");
    platform::SetCurrentKeyModifiers(0);

    // The last \r falls on an empty line and sends nothing. The asterisks are added to the sent
    // emote; the history keeps plain "three".
    Type(u"one\r! two\r: three\r\r");
    EXPECT_EQ(Said(), (std::vector<std::string> { "0 one", "9 two", "2 *three*" }));
    EXPECT_EQ(Line().GetMode(), kSpeechSay);

    platform::SetCurrentKeyModifiers(kModCtrl);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Line().OnKeyDown('Q', 0);
        Line().OnChar(0x11); // the control character of the same key press is dropped
        seen.push_back(Text() + " " + std::to_string(Line().GetMode()));
    }
    // Ctrl+Q walks from newest to oldest, restoring the mode with the text, and the fourth press
    // wraps round to the newest.
    EXPECT_EQ(seen, (std::vector<std::string> { "three 2", "two 9", "one 0", "three 2" }));
    // Ctrl+W steps the other way: from the newest entry it wraps to the oldest, "one".
    Line().OnKeyDown('W', 0);
    Line().OnChar(0x17);
    EXPECT_EQ(Text(), "one");
    platform::SetCurrentKeyModifiers(0);
    // Out of the world the line takes nothing.
    SetInWorldFlag(false);
    Type(u"x");
    EXPECT_EQ(Text(), "one");
}

TEST_F(SpeechEntryLineTest, EnterAnswersAPendingPromptInstead)
{
    GetSpeechPromptState() = { true, false, 0x01020304, 9 };
    // The yell prefix is still stripped, but its mode has no effect on the answer.
    Type(u"! answer\r");
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes& m = sent_[0];
    EXPECT_EQ(m[0], 0x9A);
    // After the three header bytes come the prompt's two numbers, high byte first, then a 1 and
    // the zero-terminated text.
    EXPECT_EQ(
        Bytes(m.begin() + 3, m.end()), (Bytes { 1, 2, 3, 4, 0, 0, 0, 9, 0, 0, 0, 1, 'a', 'n', 's', 'w', 'e', 'r', 0 }));
    EXPECT_FALSE(Line().IsWaitingForPrompt());
    EXPECT_EQ(Line().GetHistorySize(), 1u);
    EXPECT_EQ(Line().GetMode(), kSpeechSay);

    // A Unicode prompt gets the text widened, little-endian.
    GetSpeechPromptState() = { true, true, 5, 6 };
    Type(u"h\xE9\r");
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1][0], 0xC2);
    // The message ends with the last character; no terminator follows, unlike the 8-bit answer.
    EXPECT_EQ(Bytes(sent_[1].end() - 4, sent_[1].end()), (Bytes { 'h', 0, 0xE9, 0 }));
    EXPECT_FALSE(GetSpeechPromptState().unicode);
}

TEST_F(SpeechEntryLineTest, PartyLines)
{
    // The digit counts members from 1, so /t3 means members[2]. That slot is empty here, hence the
    // empty brackets.
    Type(u"/t3hello");
    EXPECT_EQ(Line().GetDisplay().text, u"Tell []: hello_");
    // Without a party, plain text, a tell and an unknown command word all end as a note to self,
    // and nothing is sent.
    Type(u"\r/rem\r/accept\r/bogus words\r");
    EXPECT_EQ(lines_,
        (std::vector<std::string> { "Note to self: hello (hue 0, font 3)", "You are not in a party. (hue 0, font 3)",
            "No one has invited you to be in a party. (hue 0, font 3)", "Note to self: bogus words (hue 0, font 3)" }));
    EXPECT_TRUE(sent_.empty());

    CPartyMembers& party = GetPartyMembers();
    party.members[0].serial = kPlayer;
    party.members[2].serial = 0x55;
    std::snprintf(party.members[2].name.data(), party.members[2].name.size(), "Ann");
    Type(u"/t3hi");
    EXPECT_EQ(Line().GetDisplay().text, u"Tell [Ann]: hi_");
    Type(u"\r/all of you\r");
    ASSERT_EQ(sent_.size(), 2u);
    // 0xBF sub-command 6: private message (3) to 0x55, then the public one (4).
    EXPECT_EQ(Bytes(sent_[0].begin() + 3, sent_[0].begin() + 10), (Bytes { 0, 6, 3, 0, 0, 0, 0x55 }));
    // Party text travels high byte first with a two-byte zero at the end, the reverse of the
    // Unicode prompt answer.
    EXPECT_EQ(Bytes(sent_[0].end() - 6, sent_[0].end()), (Bytes { 0, 'h', 0, 'i', 0, 0 }));
    EXPECT_EQ(Bytes(sent_[1].begin() + 3, sent_[1].begin() + 8), (Bytes { 0, 6, 4, 0, 'a' }));
}

TEST_F(SpeechEntryLineTest, StaffCommandsNeedTheStaffBody)
{
    Type(u"=");
    EXPECT_EQ(Text(), "=");
    // Clears the plain '=' so that the next one starts an empty line.
    Type(u"\b");
    player_->m_graphic = kStaffBody;
    Type(u"=hello\r=next please\r");
    ASSERT_EQ(sent_.size(), 2u);
    // "=hello" goes out as ordinary speech with its sign, whereas "=next please" becomes a text
    // command carrying just "please".
    EXPECT_EQ(Said(), (std::vector<std::string> { "0 =hello" }));
    EXPECT_EQ(TextCommand(sent_[1]), (std::pair<int, std::string> { 0xDA, "please" }));
    // A line typed in staff mode by a body that changed since is dropped.
    Type(u".hello");
    player_->m_graphic = 400;
    Type(u"\r");
    EXPECT_EQ(sent_.size(), 2u);
}

} // namespace
