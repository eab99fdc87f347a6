/*
 * Checks string tables on two levels. The first tests load by name and language through
 * LoadStringTable and count file reads, which shows when a table came from memory. The later ones
 * build the bytes of a table with the data kit writers and pass them to Parse, so no folder or
 * language search is involved. Damaged input has to end in null strings or a failed load.
 */
#include <gtest/gtest.h>

#include "data/string_table.h"
#include "localisation_fixture.h"
#include "testkit/datakit/iff_writer.h"
#include "testkit/datakit/string_table_writer.h"

namespace {

class StringTableTest : public LocalisationTest {
protected:
    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so need a void
    // function. After a failed load the test goes on with whatever the table holds.
    static CStringTable Parse(const std::vector<uint8_t>& bytes)
    {
        CStringTable t;
        EXPECT_TRUE(t.LoadFromBytes(bytes.data(), bytes.size()));
        return t;
    }
};

TEST_F(StringTableTest, FallsBackToEnglishAndFindsTheLoadedTableAgain)
{
    datakit::StringTableContent table;
    table.name = "chat";
    table.texts = { u"hello" };
    AddFile("language\\chat.enu", datakit::BuildStringTableFile(table));

    // German is asked for but just the .enu file exists, so the table comes back carrying the code
    // "enu".
    CStringTable* t = LoadStringTable("chat", "deu", "chat", false, false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetInfoCode(), "enu");
    ASSERT_NE(t->GetString(0), nullptr);
    EXPECT_EQ(Text(t->GetString(0)), u"hello");
    EXPECT_EQ(Reads("language/chat.enu"), 1);

    // Names match whatever their case, and the same pointer with an unchanged read count shows
    // that the file was not opened again.
    EXPECT_EQ(LoadStringTable("CHAT", "deu", "Chat", false, false, false), t);
    EXPECT_EQ(Reads("language/chat.enu"), 1);

    // With the last argument true, the English table already in memory is not accepted for a
    // German request, neither when loading nor when finding.
    EXPECT_EQ(LoadStringTable("chat", "deu", "chat", false, false, true), nullptr);
    EXPECT_EQ(FindStringTable("chat", "deu", "chat", true), nullptr);

    // A reload reads the file again and replaces the table.
    CStringTable* again = LoadStringTable("chat", "deu", "chat", true, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Reads("language/chat.enu"), 2);
}

TEST_F(StringTableTest, MissingTableIsNullOrFatalWhenAsked)
{
    EXPECT_EQ(LoadStringTable("intro", "enu", "intro", false, false, false), nullptr);
    // The asked, the current and the default code are all English: each name is looked for once
    // (every look searches every search folder).
    EXPECT_EQ(Reads("intro.enu"), 1);
    EXPECT_EQ(Reads("language/intro.enu"), 1);
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run
    // itself.
    EXPECT_EXIT(
        LoadStringTable("intro", "enu", "intro", false, true, false), ::testing::ExitedWithCode(kFatalExitCode), "");
}

TEST_F(StringTableTest, KeysMapIdsToStrings)
{
    datakit::StringTableContent table;
    table.texts = { u"zero", u"one" };
    // Each key entry is a text index followed by the ids that lead to it: 2, 100 and 101 give text
    // 0, and 200 gives text 1. Once a table has keys, a plain index is no longer an id, so
    // GetString(0) is null although text 0 exists.
    table.keys = { { 0, { 2, 100, 101 } }, { 1, { 200 } } };
    CStringTable t = Parse(datakit::BuildStringTableFile(table));
    ASSERT_NE(t.GetString(101), nullptr);
    EXPECT_EQ(Text(t.GetString(101)), u"zero");
    ASSERT_NE(t.GetString(200), nullptr);
    EXPECT_EQ(Text(t.GetString(200)), u"one");
    EXPECT_EQ(t.GetString(0), nullptr);
}

TEST_F(StringTableTest, TimeRangesFindTheirString)
{
    datakit::StringTableContent table;
    table.texts = { u"first", u"second" };
    table.times = { { 0, 99 }, { 100, 199 } };
    CStringTable t = Parse(datakit::BuildStringTableFile(table));
    // Starts at 7 so that both outcomes show as writes: 150 lies in 100..199 and gives 1, while
    // the miss at 500 gives -1.
    int32_t index = 7;
    const CWideString* s = t.FindByTime(150, index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Text(s), u"second");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(t.FindByTime(500, index), nullptr);
    EXPECT_EQ(index, -1);

    CStringTable untimed = Parse(datakit::BuildStringTableFile({ .texts = { u"x" } }));
    EXPECT_EQ(untimed.FindByTime(0, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(StringTableTest, CharacterSizesSelectTheTextForm)
{
    datakit::StringTableContent wide;
    wide.charSize = 2;
    // The euro sign does not fit in 8 bits, and the empty middle text must come back as an empty
    // string, not as null.
    wide.texts = { u"\u20ac5", u"", u"\u00e9t\u00e9" };
    CStringTable w = Parse(datakit::BuildStringTableFile(wide));
    EXPECT_EQ(w.GetCount(), 3);
    EXPECT_EQ(Text(w.GetString(0)), u"\u20ac5");
    EXPECT_EQ(Text(w.GetString(1)), u"");
    EXPECT_EQ(Text(w.GetString(2)), u"\u00e9t\u00e9");
    EXPECT_EQ(w.GetString(3), nullptr);
    EXPECT_EQ(w.GetString(-1), nullptr);

    // 8-bit texts are widened byte by byte.
    CStringTable narrow = Parse(datakit::BuildStringTableFile({ .texts = { u"\u00e9a" } }));
    EXPECT_EQ(Text(narrow.GetString(0)), u"\u00e9a");

    // A character size of 3 is neither the 8-bit nor the 16-bit form: the load succeeds, but the
    // strings are null.
    datakit::StringTableContent three;
    three.charSize = 3;
    three.texts = { u"a", u"b" };
    CStringTable t = Parse(datakit::BuildStringTableFile(three));
    EXPECT_EQ(t.GetString(0), nullptr);
    EXPECT_EQ(t.GetString(1), nullptr);
}

TEST_F(StringTableTest, OddChunksAndUnknownItemsAreSkipped)
{
    datakit::IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG");
    w.BeginChunk("INFO").PutText("enu").PutInt32(1).PutInt32(0).PutText("t").PutInt32(0).PutInt32(2).EndChunk();
    w.Chunk("ODD ", { 1, 2, 3 });
    // If the reader went into this nested form, its "no" would turn up among the strings checked
    // below.
    w.BeginForm("SKIP").Chunk("TEXT", { 'n', 'o', 0 }).EndForm();
    // IFF chunks start at even offsets, so the reader must step over one pad byte after these five
    // to find TIME.
    w.BeginChunk("TEXT").PutText("ab").PutText("c").EndChunk(); // 5 bytes, padded
    w.BeginChunk("TIME").PutInt32(0).PutInt32(9).PutInt32(10).PutInt32(19).EndChunk();
    w.EndForm().EndForm();
    CStringTable t = Parse(w.Bytes());
    EXPECT_EQ(Text(t.GetString(0)), u"ab");
    EXPECT_EQ(Text(t.GetString(1)), u"c");
    int32_t index;
    ASSERT_NE(t.FindByTime(12, index), nullptr);
    EXPECT_EQ(index, 1);
}

TEST_F(StringTableTest, BrokenContentGivesFewerStringsNeverMore)
{
    // Texts running past the TEXT chunk end there; the rest are null.
    datakit::IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG");
    w.BeginChunk("INFO").PutText("enu").PutInt32(1).PutInt32(0).PutText("t").PutInt32(0).PutInt32(3).EndChunk();
    // The second text has no terminator before the chunk ends, and the third is absent altogether.
    w.Chunk("TEXT", { 'o', 'k', 0, 'c', 'u', 't' });
    // A TKEY entry claiming more than 1000 keys stops the key list.
    w.BeginChunk("TKEY").PutInt32(0).PutInt32(1).PutInt32(55).PutInt32(1).PutInt32(1001).EndChunk();
    w.EndForm().EndForm();
    CStringTable t = Parse(w.Bytes());
    EXPECT_EQ(Text(t.GetString(55)), u"ok");
    EXPECT_EQ(t.GetString(1), nullptr);

    // No keys here, so ids are plain indexes: one text is present, and index 1 is null despite the
    // stated count of 3.
    CStringTable direct = Parse(datakit::BuildStringTableFile({ .texts = { u"ok" }, .count = 3 }));
    EXPECT_EQ(Text(direct.GetString(0)), u"ok");
    EXPECT_EQ(direct.GetString(1), nullptr);

    // A count far beyond the file gives a table without strings.
    CStringTable huge = Parse(datakit::BuildStringTableFile({ .texts = { u"a" }, .count = 0x7FFFFFFF }));
    EXPECT_EQ(huge.GetCount(), 0);
    EXPECT_EQ(huge.GetString(0), nullptr);

    CStringTable negative = Parse(datakit::BuildStringTableFile({ .texts = { u"a" }, .count = -4 }));
    EXPECT_EQ(negative.GetString(0), nullptr);

    // Not a table at all, or cut inside its header: no table.
    auto whole = datakit::BuildStringTableFile({ .texts = { u"a" } });
    // 11 bytes is one short of an IFF form header, which takes 12: id, length and type.
    for (size_t cut : { size_t(0), size_t(11), size_t(30) }) {
        CStringTable partial;
        EXPECT_FALSE(partial.LoadFromBytes(whole.data(), cut)) << cut;
    }
}

}
