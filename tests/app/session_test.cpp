/*
 * Checks session start and shutdown, the speech keyword table, the obscene-word and ignore lists,
 * the character name rules, the player object and the per-character hue file. Many tests write
 * small byte images into a scratch install folder, run a loader and compare the state it leaves,
 * then save and compare the bytes on disk. That state sits behind process-wide accessors such as
 * GetSession and GetWordLists, so what one test changes is visible to later calls until it is
 * reset. For this reason teardown shuts the session down and destroys the player before the base
 * fixture may destroy the object registry.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/character_data.h"
#include "app/character_names.h"
#include "app/utilities.h"
#include "app/word_lists.h"
#include "audio/sound_lock.h"
#include "net/server_list_messages.h"
#include "session_test_support.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace settings_test;
using session_test::SessionFixture;

class SessionTest : public SessionFixture {
protected:
    void TearDown() override
    {
        // Runs after tests that did not call InitSession too, and a second time after a test that
        // has shut down by itself, so ShutdownSession has to tolerate both.
        ShutdownSession();
        if (CPlayerMobile* player = GetPlayer())
            player->Destroy();
        SessionFixture::TearDown();
    }
};

// Builds one speech.mul record: id and text length as 16-bit numbers with the high byte first,
// then the text without a terminator. Id 1 with "bank" gives 00 01 00 04 and the four letters.
std::string SpeechRecord(uint16_t id, const std::string& text)
{
    std::string r;
    r += static_cast<char>(id >> 8);
    r += static_cast<char>(id & 0xFF);
    r += static_cast<char>(text.size() >> 8);
    r += static_cast<char>(text.size() & 0xFF);
    return r + text;
}

// A vhobscene.lst image of the given units, each shifted.
std::string ShiftedUnits(const std::u16string& units)
{
    std::string out;
    for (char16_t u : units) {
        // The cast wraps the sum at 16 bits, and the low byte is written first, the opposite order
        // to SpeechRecord.
        const uint16_t v = static_cast<uint16_t>(u + kObsceneWordShift);
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

// Slots count from 1: the first word parsed is in slot 1.
std::u16string ObsceneWord(int slot) { return GetWordLists().obsceneWords[slot]; }

TEST_F(SessionTest, InitSessionReadsTheSettingsOnceAndComputesTheMapMask)
{
    WriteBytes(VhCfg(), "PlayerName=Aric Stone\r\nAcctID=acct\r\nDefaultChar=2\r\n");
    WriteBytes(install_ / "login.cfg", "LoginServer=10.0.0.1,7775\r\n");
    // Empty map files are enough because the mask depends on their presence. The upper-case second
    // name checks that the lookup ignores case.
    WriteBytes(install_ / "map0.mul", "");
    WriteBytes(install_ / "MAP2.MUL", "");
    WriteBytes(install_ / "speech.mul", SpeechRecord(1, "bank") + SpeechRecord(2, "guards"));
    // Character-list and start-location texts of an earlier login are emptied.
    GetLoginTables().slots[0] = { 0, "Old", "" };
    GetLoginTables().startCount = 1;
    GetLoginTables().startTexts = { std::string("Old: Place"), std::nullopt };
    InitSession();
    EXPECT_EQ(GetLoginTables().slots[0].name, "");
    EXPECT_EQ(GetLoginTables().startCount, 0);
    EXPECT_TRUE(GetLoginTables().startTexts.empty());

    const SessionState& s = GetSession();
    EXPECT_EQ(s.characterName, "Aric Stone");
    EXPECT_EQ(s.acctId, "acct");
    EXPECT_EQ(s.currentSlot, 2);
    // This entry comes from login.cfg, so InitSession has read that file as well as vh.cfg.
    ASSERT_EQ(s.loginServers.size(), 1u);
    EXPECT_EQ(s.speechHue, 52);
    EXPECT_EQ(s.emoteHue, 995); // no character data file: the session default stays
    EXPECT_EQ(s.partyColour, 144);
    EXPECT_EQ(s.frameInterval, 50u);
    EXPECT_EQ(std::vector<uint8_t>(s.warModeBytes, s.warModeBytes + 3), (std::vector<uint8_t> { 0, 0, 4 }));
    // map0.mul accounts for bits 0 and 1 and map 2 for bit 2, so 3 + 4 gives 7. With map0.mul
    // removed further down, only 4 is left.
    EXPECT_EQ(GetMapFilesMask(), 0x0007);
    EXPECT_EQ(GetSpeechKeywords().size(), 2u);
    EXPECT_TRUE(IsSoundLockReady());

    // Once per process.
    GetSession().characterName = "Changed";
    // A second full run would read vh.cfg again and bring back "Aric Stone".
    InitSession();
    EXPECT_EQ(GetSession().characterName, "Changed");

    std::filesystem::remove(install_ / "map0.mul");
    // ComputeMapFilesMask looks at the folder again, so it sees the removal without another
    // InitSession.
    EXPECT_EQ(ComputeMapFilesMask(), 0x0004);

    GetLoginTables().slots[1] = { 1, "Later", "" };
    ShutdownSession();
    EXPECT_EQ(GetLoginTables().slots[1].name, "");
    EXPECT_TRUE(GetSpeechKeywords().empty());
    EXPECT_FALSE(IsSoundLockReady());
}

TEST_F(SessionTest, CharacterNameDefaultsWithoutSettings)
{
    InitSession();
    EXPECT_EQ(GetSession().characterName, "VH Player");
    EXPECT_EQ(GetMapFilesMask(), 0);
}

TEST_F(SessionTest, SpeechKeywordRecordsKeepDuplicatesAndDropACutLastRecord)
{
    // The last record announces three letters but is cut to five bytes, the header and one letter.
    // The parser has to compare the announced length with what is left and drop the record instead
    // of reading past the buffer.
    const std::string image = SpeechRecord(0xFFFF, "hail") + SpeechRecord(7, "hail") + SpeechRecord(8, "")
        + SpeechRecord(9, "cut").substr(0, 5);
    const std::vector<SpeechKeyword> table
        = ParseSpeechKeywords(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_EQ(table.size(), 3u);
    // Id 0xFFFF comes back as -1, as a signed 16-bit reading gives. The record with empty text
    // further down still counts as an entry.
    EXPECT_EQ(table[0].id, -1);
    EXPECT_EQ(table[0].text, "hail");
    EXPECT_EQ(table[1].text, "hail");
    EXPECT_EQ(table[2].text, "");
}

TEST_F(SessionTest, ObsceneWordListHandlesLineEndPairsEmptyLinesAndOverLongWords)
{
    const std::u16string longWord(40, u'x');
    // CR LF and LF CR each end one line, while LF LF and CR CR leave an empty line that adds no
    // word. The result is alpha, beta, gamma, delta, the long word and last, which counts although
    // no line end follows it.
    const std::u16string text = u"alpha\r\nbeta\n\rgamma\n\ndelta\r\r" + longWord + u"\nlast";
    WriteBytes(install_ / "vhobscene.lst", ShiftedUnits(text));
    LoadWordLists();
    const WordLists& lists = GetWordLists();
    ASSERT_EQ(lists.obsceneCount, 6);
    EXPECT_EQ(ObsceneWord(1), u"alpha");
    EXPECT_EQ(ObsceneWord(2), u"beta");
    EXPECT_EQ(ObsceneWord(3), u"gamma");
    EXPECT_EQ(ObsceneWord(4), u"delta");
    // A word is cut to 29 units. The other 11 are dropped and do not start a new word, since slot
    // 6 holds "last".
    EXPECT_EQ(ObsceneWord(5), std::u16string(29, u'x'));
    EXPECT_EQ(lists.obsceneWords[5][29], u'\0');
    EXPECT_EQ(ObsceneWord(6), u"last");

    // Written back, every word ends in one shifted line feed; the file reads back the same.
    ASSERT_TRUE(SaveWordList(0));
    const std::string saved = ReadBytes(install_ / "vhobscene.lst");
    // Twelve bytes are six units of two bytes: the five letters and the line feed.
    EXPECT_EQ(saved.substr(0, 12), ShiftedUnits(u"alpha\n"));
    // Loading replaces the list; adding to it would give 12 words.
    LoadWordLists();
    EXPECT_EQ(GetWordLists().obsceneCount, 6);
    EXPECT_EQ(ReadBytes(install_ / "vhobscene.lst"), saved);
    EXPECT_EQ(ObsceneWord(5), std::u16string(29, u'x'));

    // A zero unit ends its word; a line that starts with one gives no word.
    ParseObsceneWordList(ShiftedUnits(std::u16string(u"\0lead\nmid\0dle\n", 14)));
    // The length 14 is passed because a plain literal would end at its first zero. The line
    // starting with zero is skipped, and "mid" ends at the inner zero, so "dle" is lost and does
    // not become a second word.
    ASSERT_EQ(GetWordLists().obsceneCount, 1);
    EXPECT_EQ(ObsceneWord(1), u"mid");
}

TEST_F(SessionTest, WordListsStopWhenFull)
{
    // Both inputs must hold more entries than the limits. If kMaxObsceneWords reaches 130 or
    // kMaxIgnoreEntries reaches 25, the loops here need higher counts.
    std::u16string many;
    for (int i = 0; i < 130; ++i)
        many += u"w\r\n";
    std::string ignore;
    // All entries carry name and serial 1 alike, so reaching the limit also shows that duplicates
    // are kept.
    for (int i = 0; i < 25; ++i)
        ignore += std::string(30, 'n') + std::string("\1\0\0\0", 4);
    ParseObsceneWordList(ShiftedUnits(many));
    ParseIgnoreList(ignore);
    EXPECT_EQ(GetWordLists().obsceneCount, kMaxObsceneWords);
    EXPECT_EQ(GetWordLists().ignoreCount, kMaxIgnoreEntries);
}

TEST_F(SessionTest, IgnoreListRoundTripsAndBoundsNamesWithoutTerminator)
{
    std::string image;
    // Appends one 34-byte record: the name cut or zero-padded to 30 bytes, then the serial with
    // its low byte first, so 0x1234 becomes 34 12 00 00.
    auto entry = [&image](const std::string& name, uint32_t serial) {
        std::string field = name.substr(0, 30);
        field.resize(30, '\0');
        image += field;
        for (int b = 0; b < 4; ++b)
            image += static_cast<char>((serial >> (8 * b)) & 0xFF);
    };
    entry("Rowan", 0x00001234);
    entry(std::string(30, 'Z'), 0x80000001); // no terminator in the file
    entry("Ilse", 7);
    // The seven trailing bytes are less than a full record and are ignored, which leaves a count
    // of three.
    WriteBytes(install_ / "ignore.lst", image + "partial");
    LoadWordLists();
    const WordLists& lists = GetWordLists();
    ASSERT_EQ(lists.ignoreCount, 3);
    EXPECT_STREQ(lists.ignore[1].name, "Rowan");
    // The name fills its whole field in the file, so its last letter gives way to a terminator;
    // without one, strlen would run past the field.
    EXPECT_EQ(std::strlen(lists.ignore[2].name), 29u);
    for (uint32_t serial : { 0x1234u, 0x80000001u, 7u })
        EXPECT_TRUE(IsSerialIgnored(serial)) << serial;
    EXPECT_FALSE(IsSerialIgnored(0));
    EXPECT_FALSE(IsSerialIgnored(8));

    ASSERT_TRUE(SaveWordList(1));
    const std::string saved = ReadBytes(install_ / "ignore.lst");
    ASSERT_EQ(saved.size(), 3 * kIgnoreEntryBytes);
    EXPECT_EQ(saved.substr(0, 34), image.substr(0, 34));
    // Offset 34 + 29 is the last name byte of the second record, which was a Z in the file that
    // was read.
    EXPECT_EQ(saved.substr(34 + 29, 1), std::string(1, '\0')); // terminated on the way out too
    // List 0 is the obscene words and list 1 the ignore list; 2 is refused.
    EXPECT_FALSE(SaveWordList(2));
}

TEST_F(SessionTest, MissingWordListFilesLeaveEmptyLists)
{
    // The lists are filled first, so that empty lists afterwards prove that loading clears them
    // even without files.
    AddObsceneWord(u"old");
    AddIgnoreEntry("old", 1);
    LoadWordLists();
    EXPECT_EQ(GetWordLists().obsceneCount, 0);
    EXPECT_EQ(GetWordLists().ignoreCount, 0);
}

TEST(CharacterNames, RuleTable)
{
    // Two kinds of match meet here. Reserved titles match at the start of a longer word, as in
    // "Lordric", while listed words count only when they stand alone, so "Kingsley" passes and
    // "Aric the King" does not.
    struct Case {
        const char* name;
        bool rejected;
    };
    const Case cases[] = {
        { "Aric Stone", false },
        { "Aric  Stone", true }, // two separators in a row
        { "Aric-.Stone", true },
        { "O'Brien", false },
        { "Mary-Ann", false },
        { "9Lives", true }, // first character not a letter
        { " Aric", true },
        { "", true },
        { "Aric_Stone", true }, // invalid character
        { "Aric2", true },
        { "Lordric", true }, // reserved title without a blank
        { "lady Mira", true }, // title without regard to case
        { "Sir Aric", true }, // listed rank as a whole word
        { "Aric the King", true },
        { "Kingsley", false }, // listed word inside a longer word
        { "Sirius", false },
        { "Bastardo", false },
        { "Heckler Ass", true },
        { "Passy Ass", true }, // an embedded occurrence first, then the word alone
        { "Varnhold", true }, // the world's name
        { "Aric.Varnhold", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCharacterNameRejected(c.name), c.rejected) << c.name;
    EXPECT_TRUE(IsNameSeparator('\''));
    EXPECT_FALSE(IsNameSeparator('_'));
    EXPECT_TRUE(IsNameCharInvalid('0'));
    EXPECT_FALSE(IsNameCharInvalid('z'));
}

TEST_F(SessionTest, CreatePlayerMobileUsesTheSessionSerialAndReplacesAnOldPlayer)
{
    GetSession().playerSerial = 0x1234;
    CPlayerMobile* first = CreatePlayerMobile();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSerial(), 0x1234u);
    EXPECT_EQ(GetPlayer(), first);
    EXPECT_TRUE(IsLiveObject(first));
    GetSession().playerSerial = 0x99;
    // The serial is read at the time of the call, so playerSerial must be set before it. The first
    // pointer must not be used from here on, because its object is destroyed.
    CPlayerMobile* second = CreatePlayerMobile();
    EXPECT_EQ(GetMobileCount(), 1); // the old player is gone
    EXPECT_EQ(GetPlayer(), second);
    EXPECT_EQ(second->GetSerial(), 0x99u);
}

TEST_F(SessionTest, RandomBelowStaysInRange)
{
    // A limit of zero or less gives 0, so a caller may pass an empty count.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-4), 0);
    for (int i = 0; i < 100; ++i) {
        const int r = RandomBelow(3);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
    }
}

TEST_F(SessionTest, CharacterDataBothFormsAndOtherSizes)
{
    GetSession().currentDir = install_.string() + "/";
    const fs::path file = install_ / "chardata.mul";

    std::string old;
    // The old form is 20 bytes without a header: five speech hues, 100 to 104, then five emote
    // hues, 105 to 109, each with its low byte first.
    for (int i = 0; i < 10; ++i) {
        old += static_cast<char>(100 + i);
        old += '\0';
    }
    WriteBytes(file, old);
    GetSession().currentSlot = 4;
    LoadCharacterDataFile();
    const CharacterData& d = GetCharacterData();
    EXPECT_EQ(d.speechHues[0], 100);
    EXPECT_EQ(d.emoteHues[4], 109);
    // The old form has no sixth slot, so index 5 gets the defaults.
    EXPECT_EQ(d.speechHues[5], kDefaultSpeechHue);
    EXPECT_EQ(d.emoteHues[5], kDefaultEmoteHue);
    EXPECT_EQ(GetSession().speechHue, 104);
    EXPECT_EQ(GetSession().emoteHue, 109);

    // Saved in the current form and read back the same.
    SetCharacterHues(5, 0x1234, 0x0321);
    ASSERT_TRUE(SaveCharacterDataFile());
    const std::string current = ReadBytes(file);
    // A header of 7 bytes, then six speech and six emote hues of two bytes: 7 + 24 = 31.
    ASSERT_EQ(current.size(), 31u);
    EXPECT_EQ(current.substr(0, 7), " ver 1\n");
    // Ten bytes after the header lies the sixth speech hue, slot 5.
    EXPECT_EQ(current.substr(7 + 10, 2), std::string("\x34\x12", 2));
    // Loading copies the hues of the current slot into the session, so the slot has to be chosen
    // first.
    GetSession().currentSlot = 5;
    LoadCharacterDataFile();
    EXPECT_EQ(GetSession().speechHue, 0x1234);
    EXPECT_EQ(GetSession().emoteHue, 0x0321);

    // A file of another size or version gives the defaults, and the current hues are taken from them.
    for (size_t size : { 0u, 7u, 19u, 21u, 30u }) {
        // The accepted sizes are 20 and 31. The loop tries one byte to either side of 20, one
        // short of 31, the header alone and an empty file.
        WriteBytes(file, (" ver 1\n" + std::string(40, '\x01')).substr(0, size));
        GetSession().speechHue = 77;
        GetSession().emoteHue = 995;
        LoadCharacterDataFile();
        EXPECT_EQ(GetCharacterData().speechHues[0], kDefaultSpeechHue) << size;
        EXPECT_EQ(GetSession().speechHue, kDefaultSpeechHue) << size;
        EXPECT_EQ(GetSession().emoteHue, kDefaultEmoteHue) << size;
    }
    // The size is right at 31 bytes, so only the version can cause the refusal.
    WriteBytes(file, " ver 2\n" + std::string(24, '\x01'));
    GetSession().emoteHue = 995;
    LoadCharacterDataFile();
    EXPECT_EQ(GetCharacterData().speechHues[0], kDefaultSpeechHue);
    EXPECT_EQ(GetSession().emoteHue, kDefaultEmoteHue);
    // With no file at all the session's own hues stay.
    fs::remove(file);
    GetSession().emoteHue = 995;
    // An absent file differs from an empty one, which resets the hues in the loop above.
    LoadCharacterDataFile();
    EXPECT_EQ(GetSession().emoteHue, 995);
}

TEST_F(SessionTest, CharacterDataLivesInTheCharacterFolderOrTheCommonFolder)
{
    GetSession().currentDir = install_.string() + "/";
    // Before account, shard and character are set, the file lies directly in currentDir.
    EXPECT_EQ(GetCharacterDataPath(), install_.string() + "/chardata.mul");
    GetSession().acctId = "acct";
    GetSession().shardName = "../Shard";
    GetSession().characterName = "Aric.Stone";
    // The slash in the shard name becomes an underscore, so the name stays a single folder below
    // the account. The inner period of the character name is replaced and also adds an underscore
    // at the end.
    EXPECT_EQ(GetCharacterDataPath(), install_.string() + "/Desktop/acct/.._Shard/Aric_Stone_/chardata.mul");
    // Saving creates the missing folders on the way.
    ASSERT_TRUE(SaveCharacterDataFile());
    EXPECT_TRUE(fs::exists(install_ / "Desktop/acct/.._Shard/Aric_Stone_/chardata.mul"));
    GetSession().serverStoredFiles = true;
    EXPECT_EQ(GetCharacterDataPath(), install_.string() + "/Desktop/common/chardata.mul");
}

TEST_F(SessionTest, OutOfMemoryShowsTheBoxAndExitsWithOne)
{
    // The call runs in a child process, so its exit does not end the test program.
    EXPECT_EXIT(OnOutOfMemory(), ::testing::ExitedWithCode(1), "");
}

} // namespace
