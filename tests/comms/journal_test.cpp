// The journal: its bound, the journal file in both forms, the speaker prefix, the suspension
// around restored texts, and the system lines that feed it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/options.h"
#include "comms/system_messages.h"
#include "speech_fixture.h"

namespace {

using speech_test::SpeechFixture;

class JournalTest : public SpeechFixture {
protected:
    std::string JournalFileBytes() const { return settings_test::ReadBytes(install_ / "journal.txt"); }
    void SaveTo(bool unicode)
    {
        ConfigOptions& o = GetOptions();
        o.saveJournal = true;
        o.journalSaveFile = (install_ / "journal.txt").string();
        o.journalSaveUnicode = unicode;
    }
};

TEST_F(JournalTest, TheHundredAndFirstLineDropsTheOldest)
{
    for (int i = 1; i <= 101; ++i)
        AddJournalLineA(std::to_string(i), 0);
    EXPECT_EQ(GetJournalEntryCount(), kJournalCapacity);
    EXPECT_EQ(GetOldestJournalEntry()->text, "2");
    EXPECT_EQ(GetOldestJournalEntry()->older, nullptr);
    EXPECT_EQ(GetNewestJournalEntry()->text, "101");
    // Each entry is measured once, when it is added: font 9's line height.
    int width = 0, height = 0, baseline = 0;
    MeasureAsciiText(9, "101", width, height, baseline);
    EXPECT_EQ(GetNewestJournalEntry()->lineHeight, height);
}

TEST_F(JournalTest, FileLinesInBothForms)
{
    struct Case {
        const char* name;
        bool unicode;
        bool wide;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty line as UTF-16: line feed, carriage return", true, false, u"", std::string("\x0A\0\x0D\0", 4) },
        { "8-bit abc as UTF-16", true, false, u"abc", std::string("a\0b\0c\0\x0A\0\x0D\0", 10) },
        { "UTF-16 line as UTF-16", true, true, u"\u00E9\u4E00", std::string("\xE9\0\x00\x4E\x0A\0\x0D\0", 8) },
        { "8-bit line as 8-bit", false, false, u"abc", "abc\n" },
        { "UTF-16 line of high characters as 8-bit is empty", false, true, u"\u00E9\u4E00", "\n" },
        { "UTF-16 line keeps its characters below 128", false, true, u"a\u00E9b", "ab\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseJournalFile();
        std::filesystem::remove(install_ / "journal.txt");
        SaveTo(c.unicode);
        if (c.wide) {
            AddJournalLine(c.text, 0);
        } else {
            AddJournalLineA(std::string(c.text.begin(), c.text.end()), 0);
        }
        // On the disk while the file is still open: a crash now loses nothing.
        EXPECT_EQ(JournalFileBytes(), c.bytes);
        CloseJournalFile();
        EXPECT_EQ(JournalFileBytes(), c.bytes);
    }
}

TEST_F(JournalTest, FileIsAppendedPrivateAndNeedsAName)
{
    // On without a name: nothing is written anywhere.
    GetOptions().saveJournal = true;
    AddJournalLineA("lost", 0);
    EXPECT_EQ(GetJournalEntryCount(), 1);

    settings_test::WriteBytes(install_ / "journal.txt", "earlier\n");
    SaveTo(false);
    AddJournalLineA("one", 0);
    AddJournalLineA("two", 0);
    CloseJournalFile();
    EXPECT_EQ(JournalFileBytes(), "earlier\none\ntwo\n");

    // A new file is the player's alone.
    std::filesystem::remove(install_ / "journal.txt");
    AddJournalLineA("three", 0);
    CloseJournalFile();
    struct stat st { };
    ASSERT_EQ(stat((install_ / "journal.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file that cannot be opened skips the line and is tried again at the next.
    GetOptions().journalSaveFile = (install_ / "missing" / "journal.txt").string();
    AddJournalLineA("skipped", 0);
    EXPECT_EQ(GetNewestJournalEntry()->text, "skipped");
}

TEST_F(JournalTest, PrefixIsUsedOnceAndSuspensionIsRestored)
{
    SetJournalPrefix(kJournalPrefixSpeaker, std::string(40, 'n'));
    ShowSystemMessage(0, 3, "hello");
    ShowSystemMessage(0, 3, "again");
    SetJournalPrefix(kJournalPrefixYouSee, "ignored");
    delete new CUnicodeBarkGump(nullptr, u"a sign", 0, 3, nullptr);
    // The system line sets mode 1 before its text, so the speaker prefix is not used there.
    EXPECT_EQ(Journal(), (std::vector<std::string> { "hello", "again", "You see: a sign" }));

    SetJournalPrefix(kJournalPrefixSpeaker, std::string(40, 'n'));
    delete new CUnicodeBarkGump(nullptr, u"hi", 0, 3, nullptr);
    EXPECT_EQ(Journal().back(), std::string(29, 'n') + ": hi");

    {
        const JournalSuspension outer;
        {
            const JournalSuspension inner;
            ShowSystemMessage(0, 3, "not journaled");
        }
        EXPECT_TRUE(JournalSuspended());
    }
    EXPECT_FALSE(JournalSuspended());
    EXPECT_EQ(GetJournalEntryCount(), 4);
}

TEST_F(JournalTest, SystemLinesNeedALoadedAsciiFontButNotAUnicodeOne)
{
    EXPECT_EQ(ShowSystemMessage(0, 30, "unseen"), nullptr);
    EXPECT_EQ(GetJournalEntryCount(), 0);
    EXPECT_NE(ShowSystemMessage(0, 8, "seen, not journaled"), nullptr);
    EXPECT_EQ(GetJournalEntryCount(), 0);
    CUnicodeBarkGump* wide = ShowSystemMessageW(34, 30, u"any font", "deu");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetLanguage(), "deu");
    EXPECT_EQ(Journal(), (std::vector<std::string> { "any font" }));
    EXPECT_EQ(GetNewestJournalEntry()->hue, 34);
    // The system line's texts go when their time has passed.
    CloseExpiredBarks(wide->GetCreationTime() + 60000);
    EXPECT_EQ(SystemLineTexts(), nullptr);
}

} // namespace
