// Remap tables: the .def grammar and forms, body and equipment conversion, mobile types and season remaps.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/shared_random.h"
#include "data/body_conversion.h"
#include "data/data_files.h"
#include "data/def_table.h"
#include "data/mob_types.h"
#include "data/season.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/def_writer.h"

namespace {

using datakit::LineEnding;

// A minimal install folder whose data files are mapped and whose file manager reads from it.
class RemapTablesTest : public ::testing::Test {
protected:
    // Writes the required files into the new folder but maps nothing yet; each test adds its own
    // files and then calls Mount.
    void SetUp() override
    {
        SetReportEcho(false);
        datakit::WriteRequiredFiles(folder_);
    }
    // The tables, the season and its player source are global, so they are emptied here to keep
    // one test's entries out of the next. The mapped files and the file manager are let go while
    // folder_ still exists, since members are destroyed only after TearDown.
    void TearDown() override
    {
        GetDefTableSet().Clear();
        GetBodyConvTable().Clear();
        GetEquipConvTable().Clear();
        GetBodyTypeTable().Clear();
        SetSeason(kDefaultSeason);
        SetSeasonPlayerXSource(nullptr);
        ResetDataFilesForTest();
        ShutdownFileManager();
    }
    // Maps the folder's data files and points the file manager at it; call after writing the files.
    void Mount()
    {
        // Dropping the earlier mapping first lets a test call Mount again after it has changed the
        // folder.
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> { "vhclient", "-r", folder_.Path() });
        InitFileManager();
        MapDataFiles();
    }
    void WriteLines(const char* name, std::vector<std::string> lines, LineEnding ending = LineEnding::Lf)
    {
        datakit::WriteText(folder_, name, datakit::JoinLines(lines, ending));
    }

    // Each test gets its own fixture object and so its own folder.
    datakit::TempInstallFolder folder_;
};

// For a line that must be refused, only the line and the parsed flag count; the other fields are
// not compared.
struct DefLineCase {
    const char* line;
    bool parsed;
    uint16_t id;
    std::vector<uint16_t> alternatives;
    int32_t value;
};

TEST(DefLineParse, GrammarCases)
{
    // Ids and alternatives are cut to 16 bits, so 70000 becomes 70000 - 65536 = 4464, and a minus
    // sign before an alternative is dropped. Text between the id and the brace is skipped, and an
    // empty list is allowed. A # ends the line, and trailing blanks or a carriage return do no
    // harm. A missing brace or value, a non-number in the list, alternatives without a comma
    // between them or text after the value refuse the whole line.
    const DefLineCase cases[] = {
        { "5 {7, 8} 33 # seven or eight", true, 5, { 7, 8 }, 33 },
        { "  \t5{7,8}33", true, 5, { 7, 8 }, 33 },
        { "5 anything here {7} -12", true, 5, { 7 }, -12 },
        { "70000 {70001} 1", true, 4464, { 4465 }, 1 },
        { "5 {-7, 8} 1", true, 5, { 7, 8 }, 1 },
        { "5 {} 2", true, 5, {}, 2 },
        { "5 {  } 3", true, 5, {}, 3 },
        { "5 {7} 3 \r", true, 5, { 7 }, 3 },
        { "5 {7} 3#tail", true, 5, { 7 }, 3 },
        { "", false, 0, {}, 0 },
        { "   ", false, 0, {}, 0 },
        { "# 5 {7} 3", false, 0, {}, 0 },
        { "x5 {7} 3", false, 0, {}, 0 },
        { "5 7} 3", false, 0, {}, 0 },
        { "5 {7 3", false, 0, {}, 0 },
        { "5 {7}", false, 0, {}, 0 },
        { "5 {7} three", false, 0, {}, 0 },
        { "5 {7} 3 junk", false, 0, {}, 0 },
        { "5 {7, x} 3", false, 0, {}, 0 },
        { "5 {7 8} 3", false, 0, {}, 0 },
    };
    for (const DefLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        uint16_t id = 0;
        DefEntry entry;
        ASSERT_EQ(ParseDefLine(c.line, id, entry), c.parsed);
        if (!c.parsed)
            continue;
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(entry.alternatives, c.alternatives);
        EXPECT_EQ(entry.value, c.value);
    }
}

TEST(DefTable, FirstLineForAnIdWinsAndLfAndCrLfLoadTheSame)
{
    // Eight lines give four entries: 100, 101, 102 and 70000 stored as 4464. The comment, the
    // empty line, the bad line and the second 100 add none, but LineCount still includes them.
    std::vector<std::string> lines = { "# gump remaps", "100 {1, 2} 3", "100 {9} 9", "", "bad line",
        "101 {4} -1 # comment", "102 {} 0", "70000 {5} 6" };
    CDefTable lf, crlf, cr;
    lf.LoadText(datakit::JoinLines(lines, LineEnding::Lf));
    crlf.LoadText(datakit::JoinLines(lines, LineEnding::CrLf));
    // Turns every line feed into a carriage return, to cover files whose lines end in a lone CR.
    std::string oldMac = datakit::JoinLines(lines, LineEnding::Lf);
    for (char& c : oldMac)
        if (c == '\n')
            c = '\r';
    cr.LoadText(oldMac);

    ASSERT_EQ(lf.EntryCount(), 4u);
    EXPECT_EQ(lf.Find(100)->alternatives, (std::vector<uint16_t> { 1, 2 }));
    EXPECT_EQ(lf.Find(100)->value, 3);
    EXPECT_TRUE(lf.IsRemapped(4464));
    EXPECT_EQ(lf.LineCount(), 8);
    for (const CDefTable* other : { &crlf, &cr }) {
        ASSERT_EQ(other->EntryCount(), lf.EntryCount());
        for (int id : { 100, 101, 102, 4464 }) {
            ASSERT_NE(other->Find(id), nullptr);
            EXPECT_EQ(other->Find(id)->alternatives, lf.Find(id)->alternatives);
            EXPECT_EQ(other->Find(id)->value, lf.Find(id)->value);
        }
    }
}

TEST(DefTable, PickAlternativeFollowsTheSeedAndLeavesTheGeneratorReseeded)
{
    CDefTable table;
    table.LoadText("10 {20, 21, 22} 0\n11 {} 0\n");
    // The first draw after seed 0 is 38, and 38 mod 3 picks the third alternative.
    EXPECT_EQ(table.PickAlternative(10, 0), 22);
    // Works out the second draw after seed 0 by hand. PickAlternative seeds with 0 and draws once,
    // so the next draw from the shared generator must be that same number.
    SeedSharedRandom(0);
    NextSharedRandom();
    const int second = NextSharedRandom();
    table.PickAlternative(10, 0);
    EXPECT_EQ(NextSharedRandom(), second);
    // Not remapped, an empty list and an id out of the 16-bit range answer the id itself.
    EXPECT_EQ(table.PickAlternative(12, 0), 12);
    EXPECT_EQ(table.PickAlternative(11, 0), 11);
    // Cut to 16 bits this id would be 10, which does have an entry, so it has to be refused before
    // the lookup.
    EXPECT_EQ(table.PickAlternative(65536 + 10, 0), 65536 + 10);
}

TEST_F(RemapTablesTest, SoundDefStoresOnlySoundsWithoutUsableData)
{
    datakit::IdxMulPair sounds(4);
    // Sound 1 has 41 bytes and counts as usable, so its line is dropped. Sound 2 with 40 bytes,
    // sound 3 with a raw index entry of -1 and sound 9 beyond the four index entries do not, so
    // their lines are kept.
    sounds.Set(1, std::vector<uint8_t>(41, 1));
    sounds.Set(2, std::vector<uint8_t>(40, 1));
    sounds.SetRaw(3, -1, 500, 0);
    folder_.WritePair("soundidx.mul", "sound.mul", sounds);
    WriteLines("sound.def", { "1 {50} 0", "2 {51} 0", "3 {52} 0", "9 {53} 0" });
    Mount();
    ASSERT_TRUE(GetDefTableSet().Load(nullptr));
    const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kSound);
    EXPECT_FALSE(table->IsRemapped(1));
    EXPECT_TRUE(table->IsRemapped(2));
    EXPECT_TRUE(table->IsRemapped(3));
    EXPECT_TRUE(table->IsRemapped(9));
    // The other tables' files are missing: they load empty.
    EXPECT_EQ(GetDefTableSet().Get(CDefTableSet::kGump)->EntryCount(), 0u);
    EXPECT_EQ(GetDefTableSet().Get(CDefTableSet::kCorpse)->FileName(), "corpse.def");
}

TEST_F(RemapTablesTest, ArtDefSkipsArtThatExistsAndDropsPartialHueFromTilesWhosePickLacksIt)
{
    datakit::IdxMulPair art(0x4000 + 20);
    art.Set(0x4000 + 10, datakit::LandArt(5));
    folder_.WritePair("artidx.mul", "art.mul", art);
    WriteLines("art.def", { "16394 {16395} 7", "16395 {16396} 8", "16397 {16398} 0" });
    Mount();
    std::array<uint32_t, 0x4000> flags {};
    flags[11] = 0x40000 | 0x1; // its pick, tile 12, lacks partial hue
    flags[13] = 0x40000; // its pick, tile 14, has it
    flags[14] = 0x40000;
    // The callback hands out pointers into the array, so Load can change a tile's flags in place.
    // Tile 11 goes from 0x40001 to 0x1, as its pick, tile 12, has no flags at all.
    ASSERT_TRUE(GetDefTableSet().Load([&](int tile) { return &flags[static_cast<size_t>(tile)]; }));
    const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kArt);
    EXPECT_FALSE(table->IsRemapped(0x4000 + 10));
    ASSERT_TRUE(table->IsRemapped(0x4000 + 11));
    EXPECT_EQ(table->Find(0x4000 + 11)->value, 8);
    EXPECT_EQ(flags[11], 0x1u);
    EXPECT_EQ(flags[13], 0x40000u);
}

TEST_F(RemapTablesTest, BodyDefDefersToAUsableConversion)
{
    WriteLines("body.def", { "400 {401} 33", "500 {501} 0" });
    // The numbers after the body are one column per extra animation file. Body 400 has its
    // conversion in the second column, served by the anim3 pair written below, and body 500 has
    // its in the fourth.
    WriteLines("bodyconv.def", { "400 -1 7 -1 -1", "500 -1 -1 -1 9" });
    datakit::IdxMulPair anim3(1);
    anim3.Set(0, std::vector<uint8_t>(8, 1));
    folder_.WritePair("anim3.idx", "anim3.mul", anim3);
    Mount();
    LoadBodyConversion();
    ASSERT_TRUE(GetDefTableSet().Load(nullptr));
    const CDefTable* body = GetDefTableSet().Get(CDefTableSet::kBody);
    EXPECT_FALSE(body->IsBodyRemapped(400));
    EXPECT_EQ(body->PickAlternative(400, 0), 400);
    EXPECT_FALSE(body->IsBodyRemapped(500));
    // The entry stays: it is read for its hue whatever draws the body.
    EXPECT_EQ(body->Find(400)->value, 33);

    // Only the files are mounted again; neither table is reloaded. The answer for 400 still
    // changes, so whether a conversion is usable is decided when asked and not when body.def is
    // loaded.
    folder_.Remove("anim3.mul");
    Mount();
    EXPECT_TRUE(body->IsBodyRemapped(400));
    EXPECT_EQ(body->PickAlternative(400, 0), 401);
    EXPECT_FALSE(body->IsBodyRemapped(500));
}

TEST_F(RemapTablesTest, BodyConversionLines)
{
    // Body 2 has three columns where four are needed, and bodies 2048 and -1 are out of range, so
    // those lines are refused. The second line for body 3 replaces the whole first one, which is
    // why its first column reads -1 again.
    WriteLines("bodyconv.def",
        { "# body anim2 anim3 anim4 anim5", "1 2 3 4 5 # comment", "2 6 7 8", "2048 1 1 1 1", "-1 1 1 1 1",
            "3 1 1 1 1", "3 -1 -1 11 -1" },
        LineEnding::CrLf);
    Mount();
    LoadBodyConversion();
    const BodyConvTable& table = GetBodyConvTable();
    EXPECT_EQ(table.Get(1, 1), 2);
    EXPECT_EQ(table.Get(1, 4), 5);
    EXPECT_EQ(table.Get(2, 1), -1);
    EXPECT_EQ(table.Get(3, 1), -1);
    EXPECT_EQ(table.Get(3, 3), 11);
    EXPECT_EQ(table.Get(2047, 2), -1);
    EXPECT_EQ(table.Get(2048, 1), -1);

    folder_.Remove("bodyconv.def");
    // Loading without the file leaves an empty table and does not keep the old rows.
    LoadBodyConversion();
    EXPECT_EQ(GetBodyConvTable().Get(1, 1), -1);
}

TEST_F(RemapTablesTest, EquipmentConversionAndItsFallBacks)
{
    // Written in lower case: the table is found whatever the case of its name.
    WriteLines("equipconv.def",
        { "400 10 20 -1 0", "400 11 21 60123 1f", "400 12 22 0 0", "400 13 23 -5 0", "401 10 30 0",
            "402 10 30 5 0", "402 10 31 6 ff" });
    Mount();
    LoadEquipConversion();
    // The fields are body, item, animation, gump and hue. A gump of -1 means the converted
    // animation plus 50000 (20 gives 50020), while 0 or another negative means the item's own id
    // plus 50000, as for a pair with no entry. Other values, such as 60123, are used as they
    // stand.
    EXPECT_EQ(GetEquipConvGump(400, 10), 20 + 50000);
    EXPECT_EQ(GetEquipConvGump(400, 11), 60123);
    EXPECT_EQ(GetEquipConvGump(400, 12), 12 + 50000);
    EXPECT_EQ(GetEquipConvGump(400, 13), 13 + 50000);
    EXPECT_EQ(GetEquipConvGump(999, 10), 10 + 50000);
    EXPECT_EQ(GetEquipConvAnim(400, 11), 21);
    EXPECT_EQ(GetEquipConvAnim(999, 11), 11);
    // Too few fields: no entry.
    EXPECT_EQ(GetEquipConvAnim(401, 10), 10);
    // The later line for a body and item replaces the earlier one.
    EXPECT_EQ(GetEquipConvAnim(402, 10), 31);
    // The hue is read as hexadecimal, so ff is 255.
    EXPECT_EQ(GetEquipConvTable().Find(402, 10)->hue, 0xFFu);
}

TEST_F(RemapTablesTest, MobileTypesByFirstLetterAndTheirFlags)
{
    // The type goes by its first letter in either case, so horse counts as human, and the flags
    // are hexadecimal: 1001 is 0x1000 and 0x1. An unknown letter (15), missing flags (16) and the
    // bodies 0 and 2048 leave no listed row.
    WriteLines("mobtypes.txt",
        { "# body type flags", "10 sea 0", "11 horse 0", "12 Animal 1001", "13 MONSTER 2000", "14 equipment 4",
            "15 zebra 1", "16 HUMAN", "0 HUMAN 0", "2048 HUMAN 0", "17 human 7fff # all", "600 animal 0",
            "601 human 2000", "602 human 0" },
        LineEnding::CrLf);
    Mount();
    CMobTypeTable& table = GetBodyTypeTable();
    table.Load();
    EXPECT_EQ(table.GetType(10), kMobSeaMonster);
    EXPECT_EQ(table.GetType(11), kMobHuman);
    EXPECT_EQ(table.GetType(12), kMobAnimal);
    EXPECT_EQ(table.GetType(13), kMobMonster);
    EXPECT_EQ(table.GetType(14), kMobEquipment);
    EXPECT_FALSE(table.Row(15).listed);
    EXPECT_FALSE(table.Row(16).listed);
    EXPECT_FALSE(table.Row(0).listed);
    // A body without a row and one beyond the table both answer equipment, and the human-like
    // check below relies on that for body 20.
    EXPECT_EQ(table.GetType(20), kMobEquipment);
    EXPECT_EQ(table.GetType(5000), kMobEquipment);

    EXPECT_TRUE(table.HasFlag0x04(14));
    EXPECT_FALSE(table.HasFlag0x04(15));
    EXPECT_TRUE(table.HasFlag0x4000(17));
    EXPECT_TRUE(table.HasFlag0x01(12));
    EXPECT_TRUE(table.IsHuman(11));
    EXPECT_TRUE(table.IsAnimal(12));
    // Human-like: listed human, drawn as equipment (unlisted too), or flag 0x1000.
    EXPECT_TRUE(table.IsHumanLike(11));
    EXPECT_TRUE(table.IsHumanLike(20));
    // Body 12 is listed as an animal and passes only through flag 0x1000. Body 13 has 0x2000
    // instead, which does not count here.
    EXPECT_TRUE(table.IsHumanLike(12));
    EXPECT_FALSE(table.IsHumanLike(13));
    // Creature-like: below 400, listed animal or monster, or flag 0x2000.
    EXPECT_TRUE(table.IsCreatureLike(20));
    EXPECT_TRUE(table.IsCreatureLike(600));
    // Body 601 is listed as human and above 400, so flag 0x2000 alone makes it creature-like; 602
    // is the same without the flag.
    EXPECT_TRUE(table.IsCreatureLike(601));
    EXPECT_FALSE(table.IsCreatureLike(602));
    EXPECT_FALSE(table.IsCreatureLike(900));
}

TEST(Season, LandAndGraphicRemaps)
{
    struct Case {
        int season;
        // An empty value stands for a source that has no player position to give.
        std::optional<int> playerX;
        int land;
        int landShown;
        int graphic;
        int graphicShown;
    };
    // Season 3 changes land and season 0, 2 and 4 change graphics, while season 1 leaves both as
    // they are. Land 16384 is past the 0x4000 land ids and comes back unchanged. Season 4 remaps
    // graphics only while the player's x is below 6144: 6143 still does, and 6144 or no position
    // does not.
    const Case cases[] = {
        { 3, std::nullopt, 196, 282, 3239, 3239 },
        { 3, std::nullopt, 248, 282, 3204, 3204 },
        { 3, std::nullopt, 806, 915, 1, 1 },
        { 3, std::nullopt, 16384, 16384, 1, 1 },
        { 1, std::nullopt, 196, 196, 3239, 3239 },
        { 0, std::nullopt, 196, 196, 3239, 3204 },
        { 0, std::nullopt, 1, 1, 3346, 3128 },
        { 2, std::nullopt, 1, 1, 3248, 6946 },
        { 2, std::nullopt, 1, 1, 3213, 3270 },
        { 4, 100, 196, 196, 3239, 7068 },
        { 4, 6143, 1, 1, 7038, 7732 },
        { 4, 6144, 1, 1, 3239, 3239 },
        { 4, std::nullopt, 1, 1, 3239, 3239 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "season " << c.season << " land " << c.land << " graphic " << c.graphic);
        ASSERT_TRUE(SetSeason(c.season));
        // The source refers to the current case, so it is removed after the loop, before the cases
        // go out of scope.
        SetSeasonPlayerXSource([&] { return c.playerX; });
        EXPECT_EQ(RemapLandForSeason(c.land), c.landShown);
        EXPECT_EQ(RemapGraphicForSeason(c.graphic), c.graphicShown);
    }
    SetSeasonPlayerXSource(nullptr);
    SetSeason(kDefaultSeason);
}

TEST(Season, EffectiveSeasonAndRefusedValues)
{
    int x = 6143;
    // The source reads x by reference, so changing x alone moves the effective season from 4 to 1,
    // with no new call to SetSeason.
    SetSeasonPlayerXSource([&] { return std::optional<int>(x); });
    ASSERT_TRUE(SetSeason(4));
    EXPECT_EQ(GetEffectiveSeason(), 4);
    x = 6144;
    EXPECT_EQ(GetEffectiveSeason(), 1);
    // With no source set, the position is not considered and the chosen season stands. This also
    // drops the reference to the local x.
    SetSeasonPlayerXSource(nullptr);
    EXPECT_EQ(GetEffectiveSeason(), 4);
    EXPECT_FALSE(SetSeason(5));
    EXPECT_FALSE(SetSeason(-1));
    // Values outside 0 to 4 are refused and leave the season set before in force.
    EXPECT_EQ(GetSeason(), 4);
    SetSeason(kDefaultSeason);
}

} // namespace
