// The profile window through the profile message (0xB8) and the real mouse and keyboard: the rule
// that sends the own profile on close only when it changed (a table), the editing limit, scrolling,
// and the message's bad inputs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "gumps/social/profile_gump.h"
#include "text_window_fixture.h"

namespace {

using namespace text_window_test;

// Opens profile windows by handing built 0xB8 messages to the handler, works them with clicks,
// keys and the wheel, then reads back the window's state and the messages the sink caught. Whether
// a window takes edits hangs on the session's player serial, which the fixture sets before a test
// and clears after it. Windows are found by serial, so a test that wants new texts for the same
// serial must delete the open window first.
constexpr uint32_t kPlayer = 0x00000ABC;
constexpr uint32_t kOther = 0x00000200;

// Numbers and 16-bit text units go out high byte first. The header ends with one NUL byte, the
// footer and the profile with a zero unit of two bytes.
std::vector<uint8_t> Profile(uint32_t serial, std::string_view header, std::u16string_view footer,
    std::u16string_view profile)
{
    return Msg(0xB8).U32(serial).CString(header).Units(footer).U16(0).Units(profile).U16(0).Done();
}

class ProfileTest : public TextWindowFixture {
protected:
    void SetUp() override
    {
        TextWindowFixture::SetUp();
        GetSession().playerSerial = kPlayer;
    }
    void TearDown() override
    {
        GetSession().playerSerial = 0;
        TextWindowFixture::TearDown();
    }
    // The profile texts the updates sent carry.
    std::vector<std::u16string> Updates() const
    {
        std::vector<std::u16string> out;
        for (const std::vector<uint8_t>& m : Sent(0xB8)) {
            // Payload drops the id and the length word. In what is left, byte 0 must be 1, bytes 5
            // and 6 hold the word 1, bytes 7 and 8 the number of characters, and the text starts
            // at byte 9.
            const std::vector<uint8_t> p = Payload(m);
            if (p.size() < 9 || p[0] != 1)
                continue;
            EXPECT_EQ(p[5] << 8 | p[6], 1);
            std::u16string text;
            // Two bytes make one character: 0x00 0x48 is "H". The bound i + 1 leaves out an odd
            // last byte.
            for (size_t i = 9; i + 1 < p.size(); i += 2)
                text.push_back(static_cast<char16_t>(p[i] << 8 | p[i + 1]));
            EXPECT_EQ(text.size(), static_cast<size_t>(p[7] << 8 | p[8]));
            out.push_back(text);
        }
        return out;
    }
};

struct ChangeCase {
    const char* name;
    uint32_t serial;
    // Typed after a click into the window (none: no click); "\b" Backspace.
    std::u16string keys;
    std::vector<std::u16string> updates;
};

// Typed text lands behind "My story.", so " Hi" gives "My story. Hi". "!\b" ends with the text it
// began with: a window that merely noted a key press would fail that row.
const ChangeCase kChangeCases[] = {
    { "the own profile closed unread sends nothing", kPlayer, u"", {} },
    { "an edit taken back sends nothing", kPlayer, u"!\b", {} },
    { "a change sends the whole text once", kPlayer, u" Hi", { u"My story. Hi" } },
    { "Enter is kept in the text", kPlayer, u"\r2", { u"My story.\r2" } },
    { "another's profile takes no edits", kOther, u" Hi", {} },
};

class ProfileChanges : public ProfileTest, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(ProfileChanges, TheOwnProfileGoesBackOnCloseOnlyWhenChanged)
{
    const ChangeCase& c = GetParam();
    HandleProfileMessage(Profile(c.serial, "Aldric the Wanderer", u"Guild member", u"My story."));
    CProfileGump* window = FindProfileGump(c.serial);
    ASSERT_NE(window, nullptr);
    if (!c.keys.empty()) {
        ClickAt(window, 120, 150);
        clock_.Advance(600);
        Type(c.keys);
    }
    EXPECT_EQ(window->Editing(), c.serial == kPlayer && !c.keys.empty());
    // Drops what opening and typing sent, so Updates sees just what the close sends.
    sent.clear();
    RightClickAt(window, 120, 150);
    EXPECT_EQ(FindProfileGump(c.serial), nullptr);
    EXPECT_EQ(Updates(), c.updates);
}

// The index names the case, as in "case2", because gtest takes no blanks or apostrophes in a
// parameter name.
INSTANTIATE_TEST_SUITE_P(Table, ProfileChanges, ::testing::ValuesIn(kChangeCases),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ProfileTest, TheProfileTakesNoMoreThan511CharactersAndEscapeEndsEditing)
{
    HandleProfileMessage(Profile(kPlayer, "Me", u"", std::u16string(500, u'a')));
    CProfileGump* window = FindProfileGump(kPlayer);
    ClickAt(window, 120, 150);
    Type(std::u16string(20, u'b'));
    // Of the 20 typed characters 11 fit behind the 500, and the other 9 are dropped.
    EXPECT_EQ(window->Profile().size(), 511u);
    EXPECT_EQ(window->Caret(), 511);
    Key(text_keys::kHome);
    Key(text_keys::kDelete);
    EXPECT_EQ(window->Profile().size(), 510u);
    Key(text_keys::kEscape);
    EXPECT_FALSE(window->Editing());
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    // At 510 characters there is room for one more, so it is the ended editing that keeps the "c"
    // out, not the limit.
    Type(u"c");
    EXPECT_EQ(window->Profile().size(), 510u);
}

TEST_F(ProfileTest, ASecondMessageKeepsTheOpenWindowsTextsAndBadTextsAreCut)
{
    HandleProfileMessage(Profile(kOther, "Someone", u"", u"First"));
    HandleProfileMessage(Profile(kOther, "Someone", u"", u"Second"));
    int windows = 0;
    // Counts over the whole list, because FindProfileGump would hide a second window for the same
    // serial.
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        windows += g->IsProfileGump();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(FindProfileGump(kOther)->Profile(), u"First");
    delete FindProfileGump(kOther);

    // A profile of 64 KB keeps its first 1023 characters, with one error line.
    HandleProfileMessage(Profile(kOther, "Someone", u"", std::u16string(32000, u'x')));
    EXPECT_EQ(FindProfileGump(kOther)->Profile().size(), kProfileTextChars);
    // The count runs from the start of the test, so this also shows that the two earlier messages
    // reported no error.
    EXPECT_EQ(errors, 1);
    delete FindProfileGump(kOther);
    // Texts without their terminators end at the message's end.
    HandleProfileMessage(Msg(0xB8).U32(kOther).Bytes("Head").Done());
    ASSERT_NE(FindProfileGump(kOther), nullptr);
    EXPECT_EQ(FindProfileGump(kOther)->Header(), u"Head");
    EXPECT_TRUE(FindProfileGump(kOther)->Footer().empty());
    delete FindProfileGump(kOther);
    // The single zero byte at the end is half a unit and must not become a character of the
    // profile.
    HandleProfileMessage(Msg(0xB8).U32(kOther).CString("H").Units(u"foot").U16(0).Units(u"prof").U8(0).Done());
    EXPECT_EQ(FindProfileGump(kOther)->Footer(), u"foot");
    EXPECT_EQ(FindProfileGump(kOther)->Profile(), u"prof");
}

TEST_F(ProfileTest, TheWheelScrollsTenPixelsANotchWithinTheText)
{
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += u"line\r";
    HandleProfileMessage(Profile(kOther, "Someone", u"A footer", text));
    CProfileGump* window = FindProfileGump(kOther);
    // Guards the steps below: with less room to scroll, the first one could stop at the text's end
    // instead of at 30.
    ASSERT_GT(window->MaxScrollOffset(), 100);
    window->OnMouseWheel(0, 0, -3);
    EXPECT_EQ(window->ScrollOffset(), 30);
    window->OnMouseWheel(0, 0, 1);
    EXPECT_EQ(window->ScrollOffset(), 20);
    // Five notches up from 20 would give -30, so the offset stops at 0.
    window->OnMouseWheel(0, 0, 5);
    EXPECT_EQ(window->ScrollOffset(), 0);
    window->OnMouseWheel(0, 0, -1000);
    EXPECT_EQ(window->ScrollOffset(), window->MaxScrollOffset());
}

} // namespace
