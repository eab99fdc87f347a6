// Tile data, hues, animation data, light images and skill names, each read from files the data kit wrote.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/anim_data.h"
#include "data/hues.h"
#include "data/light_files.h"
#include "data/skill_names.h"
#include "data/tile_data.h"
#include "data_fixture.h"

namespace {

using datakit::Bytes;

class TablesTest : public DataFolderTest {
protected:
    // The hooks may capture locals of the test body by reference, and those are gone by now, so
    // the hooks are emptied before anything is freed. The tables are shared by the whole process
    // and would otherwise carry over into the next test.
    void TearDown() override
    {
        SetTileDataHooks({});
        FreeTileData();
        FreeAnimData();
        CloseLightFiles();
        DataFolderTest::TearDown();
    }
};

TEST_F(TablesTest, TileDataFieldsAreReadAtTheirFileWidths)
{
    datakit::TileDataBuilder tiles;
    // A non-zero header makes a reader that takes it for record data fail on the values below.
    tiles.SetBlockHeader(0xDEADBEEF); // headers are skipped
    tiles.Land(0) = { 0x11223344, 0x5566, "first" };
    tiles.Land(16383) = { 7, 8, "last land" };
    // Each number differs from its neighbours, so swapped fields or a wrong width show up. Id 33
    // sits in the second block of 32 static records, which means two static block headers come
    // before it.
    tiles.Static(33) = { 0x800000, 9, 17, 0xA1B2C3D4, 400, 0x1234, 0x5678, 20, "twenty characters!!!" };
    tiles.Static(16383) = { 1, 2, 3, 4, 5, 6, 7, 8, "last static" };
    folder.Write("tiledata.mul", tiles.Build());
    InitTileData();

    EXPECT_EQ(GetLandTileData(0)->flags, 0x11223344u);
    EXPECT_EQ(GetLandTileData(0)->textureId, 0x5566);
    EXPECT_STREQ(GetLandTileData(16383)->name, "last land");
    const StaticTileData* s = GetStaticTileData(33);
    EXPECT_EQ(s->flags, 0x800000u);
    EXPECT_EQ(s->weight, 9);
    EXPECT_EQ(s->quality, 17);
    EXPECT_EQ(s->value, 0xA1B2C3D4u);
    EXPECT_EQ(s->animation, 400);
    EXPECT_EQ(s->value2, 0x1234);
    EXPECT_EQ(s->value3, 0x5678);
    EXPECT_EQ(s->height, 20);
    EXPECT_EQ(std::string(s->name, 20), "twenty characters!!!"); // fills the field, no terminator
    EXPECT_EQ(GetStaticTileData(16383)->height, 8);
    // Ids run from 0 to 16383 in both sections; one past the end or below zero gives null.
    EXPECT_EQ(GetStaticTileData(16384), nullptr);
    EXPECT_EQ(GetLandTileData(-1), nullptr);
}

TEST_F(TablesTest, ShortOrMissingTileDataLeavesTheRestZero)
{
    datakit::TileDataBuilder tiles;
    tiles.Land(0).flags = 5;
    tiles.Land(40).flags = 6;
    Bytes bytes = tiles.Build();
    // A land block is 836 bytes: a 4-byte header and 32 records of 26. After block 0 come the next
    // header, the eight whole records 32 to 39 and 10 bytes of record 40. The flags of record 40
    // lie within those 10 bytes, yet they must read as 0 because the record is incomplete.
    bytes.resize(836 + 4 + 26 * 8 + 10); // block 0, then a cut inside record 40
    folder.Write("tiledata.mul", bytes);
    InitTileData();
    EXPECT_EQ(GetLandTileData(0)->flags, 5u);
    EXPECT_EQ(GetLandTileData(40)->flags, 0u);
    EXPECT_EQ(GetStaticTileData(0)->flags, 0u);

    folder.Remove("tiledata.mul");
    RestartFileManager();
    // Loading without the file also clears what the earlier load left: land 0 goes from 5 back to
    // 0.
    InitTileData();
    EXPECT_EQ(GetLandTileData(0)->flags, 0u);
}

TEST_F(TablesTest, StaticBlockWriteStoresFileAndMemoryAndAsksForListRebuild)
{
    datakit::TileDataBuilder tiles;
    tiles.Static(32 + 1).flags = 0x40;
    tiles.Static(32 + 2).value2 = 9;
    folder.Write("tiledata.mul", tiles.Build());
    int rebuilds = 0;
    std::vector<uint16_t> refiled;
    // The third hook gets the graphic of each static tile that has to be filed again, the fourth
    // is called once for the whole block. Both write to locals here, so the counts can be checked
    // after the write.
    SetTileDataHooks({ {}, {}, [&](uint16_t g) { refiled.push_back(g); }, [&] { ++rebuilds; } });
    InitTileData();

    // Block 513 (static ids 32..63): graphic 33 becomes light-giving, 34 keeps its flags but changes value2.
    datakit::TileDataBuilder update;
    update.Static(1) = { 0x40 | 0x800000, 0, 4, 0, 0, 0, 0, 10, "lamp" };
    update.Static(2) = { 0, 0, 0, 0, 0, 10, 0, 0, "" };
    // Block 512 is the first static block, holding ids 0 to 31. Its bytes are written as block 513
    // below, so the builder's Static(1) becomes id 32 + 1 = 33 and Static(2) becomes 34.
    Bytes block = update.BuildBlock(512);
    ASSERT_TRUE(WriteStaticTileBlock(513, block));
    EXPECT_EQ(GetStaticTileData(33)->flags, 0x800040u);
    EXPECT_EQ(GetStaticTileData(33)->quality, 4);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(refiled, (std::vector<uint16_t> { 33, 34 }));

    std::ifstream in(folder.PathOf("tiledata.mul"), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), datakit::kTileDataFileSize);
    // A static block is 1188 bytes, a 4-byte header and 32 records of 37, so block 513 starts one
    // such length into the static section. The size check above must be an ASSERT, since a shorter
    // file would make this comparison read past its end.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + datakit::kTileDataStaticSection + 1188));
}

TEST_F(TablesTest, LandBlockWriteRedrawsTilesWhoseTextureChanged)
{
    datakit::TileDataBuilder tiles;
    // Id 67 is the fourth record of land block 2, which covers ids 64 to 95. The update is built
    // as block 0, so its Land(3) and Land(4) become 67 and 68.
    tiles.Land(64 + 3).texture = 1;
    folder.Write("tiledata.mul", tiles.Build());
    std::vector<uint16_t> redrawn;
    SetTileDataHooks({ {}, [&](uint16_t id) { redrawn.push_back(id); }, {}, {} });
    InitTileData();
    datakit::TileDataBuilder update;
    update.Land(3) = { 0, 2, "mud" };
    update.Land(4) = { 0x40, 0, "same texture" };
    ASSERT_TRUE(WriteLandTileBlock(2, update.BuildBlock(0)));
    // Tile 67 goes from texture 1 to 2 and is redrawn. Tile 68 gets new flags and a new name but
    // keeps texture 0, so it is stored without a redraw.
    EXPECT_EQ(redrawn, (std::vector<uint16_t> { 67 }));
    EXPECT_STREQ(GetLandTileData(67)->name, "mud");
    EXPECT_EQ(GetLandTileData(68)->flags, 0x40u);
}

TEST_F(TablesTest, BlockWritesRefuseWrongBlocksAndShortDataAndSurviveAMissingFile)
{
    InitTileData();
    datakit::TileDataBuilder update;
    update.Land(0).flags = 3;
    Bytes land = update.BuildBlock(0);
    // Land blocks are 0 to 511 and static blocks 512 to 1023, so each function is tried just
    // outside its own range. The data has the right length there, which leaves the block number as
    // the reason for the refusal; 835 bytes is one short of a land block.
    EXPECT_FALSE(WriteLandTileBlock(512, land));
    EXPECT_FALSE(WriteLandTileBlock(-1, land));
    EXPECT_FALSE(WriteLandTileBlock(0, std::span<const uint8_t>(land).first(835)));
    EXPECT_FALSE(WriteStaticTileBlock(511, Bytes(1188)));
    EXPECT_FALSE(WriteStaticTileBlock(1024, Bytes(1188)));
    // No tiledata.mul: memory still takes the block, the file is not created.
    EXPECT_FALSE(WriteLandTileBlock(0, land));
    EXPECT_EQ(GetLandTileData(0)->flags, 3u);
    std::ifstream in(folder.PathOf("tiledata.mul"));
    EXPECT_FALSE(in.good());
}

TEST_F(TablesTest, HueColoursThatAreZeroOrHaveBit15BecomeOne)
{
    datakit::HuesBuilder hues;
    hues.Hue(0).colours[0] = 0x8000;
    hues.Hue(0).colours[1] = 0;
    hues.Hue(0).colours[2] = 0x7FFF;
    hues.Hue(2999).colours[31] = 0x1234;
    hues.Hue(2999).start = 0x8000; // start and end are kept as stored
    hues.Hue(2999).name = "last";
    folder.Write("hues.mul", hues.Build());
    LoadHues();
    EXPECT_EQ(GetHueEntry(0).colours[0], 1);
    EXPECT_EQ(GetHueEntry(0).colours[1], 1);
    EXPECT_EQ(GetHueEntry(0).colours[2], 0x7FFF);
    EXPECT_EQ(GetHueEntry(2999).colours[31], 0x1234);
    EXPECT_EQ(GetHueEntry(2999).startColour, 0x8000);
    EXPECT_STREQ(GetHueEntry(2999).name, "last");
    // Compared by address: an id outside 0..2999 gives entry 0 itself, not a copy of it or null.
    EXPECT_EQ(&GetHueEntry(3000), &GetHueEntry(0));
    EXPECT_EQ(&GetHueEntry(-5), &GetHueEntry(0));

    folder.Remove("hues.mul");
    // An empty load does not wipe the table: entry 2999 still holds 0x1234 at the end of this
    // test.
    LoadHuesFromBytes({});
    EXPECT_EQ(GetHueEntry(1500).colours[7], 1);

    // A shorter file (its first block of eight) changes only the entries it holds, and those are made safe.
    datakit::HuesBuilder first;
    first.Hue(0).colours[2] = 0;
    const datakit::Bytes whole = first.Build();
    // 4 + 8 * 88 = 708 bytes, the block header and its eight entries: 32 colours of two bytes,
    // start, end and a 20-byte name make 88.
    LoadHuesFromBytes(std::span(whole).first(4 + 8 * 88));
    EXPECT_EQ(GetHueEntry(0).colours[2], 1);
    EXPECT_EQ(GetHueEntry(2999).colours[31], 0x1234);
}

// A world object on the animated-tile list, as the animation step sees it.
struct FakeTile : IAnimatedTile {
    uint16_t graphic = 0;
    bool hidden = false;
    // No test stores -1 as a frame offset, so this value means that the animation step has not set
    // one.
    int8_t offset = -1;
    // Counts RemoveFromGrid calls. A tile that the animation step leaves alone stays at 0.
    int refiles = 0;
    bool IsHidden() const override { return hidden; }
    uint16_t GetGraphic() const override { return graphic; }
    void RemoveFromGrid() override { ++refiles; }
    void SetGraphicOffset(int8_t o) override { offset = o; }
    void PlaceInGrid() override { }
};

// The lambda owns its copy of the list and its own position, so each call to Cursor starts a new
// walk. It gives null when the list is used up, and a null inside the list looks just the same to
// the caller.
AnimatedTileCursor Cursor(std::vector<IAnimatedTile*> list)
{
    return [list, i = size_t(0)]() mutable { return i < list.size() ? list[i++] : nullptr; };
}

class AnimDataTest : public TablesTest {
protected:
    void Load(const datakit::AnimDataBuilder& builder)
    {
        folder.Write("animdata.mul", builder.Build());
        LoadAnimData();
    }
};

TEST_F(AnimDataTest, EntryAdvancesOnDueTicksAndIsSharedByEveryObjectOfItsGraphic)
{
    // Graphic 100: offsets 10, 11, 12, 13; start 0, count 4, interval 2, delay 1.
    datakit::AnimDataBuilder builder;
    datakit::AnimDataSpec& e = builder.Entry(100);
    for (int i = 0; i < 4; ++i)
        e.offsets[i] = static_cast<int8_t>(10 + i);
    e.count = 4;
    e.interval = 2;
    e.delay = 1;
    Load(builder);

    FakeTile a, b;
    a.graphic = b.graphic = 100;
    // The tick counter goes on from earlier tests and has no known start, so expectations are
    // relative to it: ten calls end at first + 9.
    uint32_t first = GetStaticAnimationTick() + 1;
    std::vector<int> frames;
    for (int t = 0; t < 10; ++t) {
        AdvanceStaticAnimations(Cursor({ &a, &b }));
        uint32_t tick = GetStaticAnimationTick();
        // The entry is due when tick plus delay divides evenly by the interval, here every second
        // tick. Ten ticks therefore hold five due ones, whether the counter started odd or even.
        if ((tick + 1) % 2 == 0) {
            frames.push_back(GetAnimDataEntry(100)->currentFrame);
            // Both tiles use one entry, which must advance once per due tick and not once per
            // tile. Advancing for each tile would move the frame by 2 and break the sequence
            // checked below.
            EXPECT_EQ(a.offset, b.offset);
            EXPECT_EQ(a.offset, 10 + GetAnimDataEntry(100)->currentFrame);
        }
    }
    EXPECT_EQ(GetStaticAnimationTick(), first + 9);
    ASSERT_EQ(frames.size(), 5u);
    // Counting from frame 0, the due ticks show 1, 2, 3, 0, 1 (shifted by where the tick counter stood).
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 4);
    EXPECT_EQ(a.refiles, 5);
}

TEST_F(AnimDataTest, HostileCountsAndStartsStayInsideTheOffsetsTable)
{
    datakit::AnimDataBuilder builder;
    builder.Entry(1) = {};
    // Count 200 and start 70 both go past the 64 offsets of an entry, so using either unchecked
    // would read outside the table.
    builder.Entry(1).count = 200;
    builder.Entry(1).start = 70;
    builder.Entry(1).interval = 1;
    builder.Entry(2) = {};
    builder.Entry(2).count = 0;
    builder.Entry(2).interval = 1;
    builder.Entry(3) = {};
    builder.Entry(3).count = 4;
    builder.Entry(3).interval = 0; // never due
    Load(builder);
    EXPECT_EQ(GetAnimDataEntry(1)->currentFrame, 0); // start 70 lies beyond what the entry can show
    FakeTile t1, t2, t3;
    t1.graphic = 1;
    t2.graphic = 2;
    t3.graphic = 3;
    // 130 ticks at interval 1 take even a full 64-frame cycle round twice, so the wrap at the end
    // is passed as well.
    for (int i = 0; i < 130; ++i) {
        AdvanceStaticAnimations(Cursor({ &t1, &t2, &t3 }));
        EXPECT_LT(GetAnimDataEntry(1)->currentFrame, 64);
        // A count of 0 must not be used as a divisor for the wrap; the frame just stays at 0.
        EXPECT_EQ(GetAnimDataEntry(2)->currentFrame, 0);
    }
    EXPECT_EQ(t3.refiles, 0);
}

TEST_F(AnimDataTest, MissingFileGivesIntervalEightAndNoFramesAndHiddenOrDeadObjectsAreHandled)
{
    LoadAnimData(); // no animdata.mul
    EXPECT_EQ(GetAnimDataEntry(500)->frameInterval, 8);
    EXPECT_EQ(GetAnimDataEntry(500)->frameCount, 0);
    // Graphics run from 0 to 16383, the same range as static tile ids.
    EXPECT_EQ(GetAnimDataEntry(16384), nullptr);

    datakit::AnimDataBuilder builder;
    builder.Entry(7).count = 2;
    builder.Entry(7).interval = 1;
    Load(builder);
    FakeTile hidden, afterDead;
    hidden.graphic = afterDead.graphic = 7;
    // The hidden tile comes first, so its count of 0 shows that it was passed over, while the tile
    // after the null was not reached at all.
    hidden.hidden = true;
    // The cursor reports a dead object as null, which ends the walk before `afterDead`.
    AdvanceStaticAnimations(Cursor({ &hidden, nullptr, &afterDead }));
    EXPECT_EQ(hidden.refiles, 0);
    EXPECT_EQ(afterDead.refiles, 0);
}

TEST_F(AnimDataTest, AShorterSecondFileResetsEveryEntryItNoLongerReaches)
{
    datakit::AnimDataBuilder longer;
    longer.Entry(40).count = 3;
    longer.Entry(40).interval = 1;
    longer.Entry(40).offsets[1] = 5;
    Load(longer);
    FakeTile tile;
    tile.graphic = 40;
    AdvanceStaticAnimations(Cursor({ &tile }));
    // The entry has to be in motion before the second load, or the reset of the frame and tick
    // below would prove nothing.
    ASSERT_EQ(GetAnimDataEntry(40)->currentFrame, 1);
    // A change made through the entry far beyond either file.
    GetAnimDataEntry(9000)->frameCount = 9;

    // Only the first block of eight entries.
    datakit::AnimDataBuilder shorter;
    shorter.Entry(1).count = 2;
    const datakit::Bytes whole = shorter.Build();
    // 4 + 8 * 68 = 548 bytes, one header and entries 0 to 7. Entry 40 was in the first file and
    // 9000 was changed in memory alone; both must return to the defaults.
    LoadAnimDataFromBytes(std::span(whole).first(4 + 8 * 68));
    EXPECT_EQ(GetAnimDataEntry(1)->frameCount, 2);
    for (int graphic : { 40, 9000 }) {
        const AnimDataEntry& e = *GetAnimDataEntry(graphic);
        EXPECT_EQ(e.frameInterval, 8) << graphic;
        EXPECT_EQ(e.frameCount, 0) << graphic;
        EXPECT_EQ(e.currentFrame, 0) << graphic;
        EXPECT_EQ(e.lastAdvanceTick, 0u) << graphic;
        EXPECT_EQ(e.frameOffsets[1], 0) << graphic;
    }
}

TEST_F(TablesTest, SkillNamesFillSlotsInOrderAndSortByteWise)
{
    // Records 0-9 present; 10-54 absent. Names chosen so that byte order differs from dictionary order.
    const char* names[10]
        = { "Tactics", "alchemy", "Archery", "Arms Lore", "Armx", "Hiding", "Zeal", "Begging", "Arms", "Camping" };
    datakit::IdxMulPair skills;
    for (int i = 0; i < 10; ++i)
        skills.Set(i, datakit::SkillRecord(i % 2 == 0, names[i]));
    // The index gets 55 records, but the absent ones add no names, so the count stays at 10.
    skills.Reserve(55);
    folder.WritePair("skills.idx", "skills.mul", skills);
    MapFolder();
    LoadSkillNames();
    const SkillNameTable& t = GetSkillNames();
    ASSERT_EQ(t.count, 10);
    EXPECT_STREQ(t.names[1], "alchemy");
    EXPECT_EQ(t.usable[0], 1);
    EXPECT_EQ(t.usable[1], 0);
    std::vector<std::string> sorted;
    // The names keep their file order, and order[] lists their slots in sorted order. Capitals
    // have lower byte values than small letters, which puts "alchemy" after "Zeal", and "Arms"
    // comes before the longer "Arms Lore".
    for (int i = 0; i < t.count; ++i)
        sorted.push_back(t.names[t.order[i]]);
    EXPECT_EQ(sorted,
        (std::vector<std::string> {
            "Archery", "Arms", "Arms Lore", "Armx", "Begging", "Camping", "Hiding", "Tactics", "Zeal", "alchemy" }));
}

TEST_F(TablesTest, SkillRecordsThatAreEmptyLongOrHoldATerminator)
{
    datakit::IdxMulPair skills;
    skills.Set(0, datakit::Bytes { 1 }); // usable byte only: an empty name
    // Because this record takes no slot, record 2 lands in slot 1 and record 3 in slot 2.
    skills.SetRaw(1, 0, 0, 0); // length 0: absent, takes no slot
    // 100 characters are cut to 79, which must still be followed by a terminator for strlen to
    // stop there.
    skills.Set(2, datakit::SkillRecord(true, std::string(100, 'x')));
    // The length 8 is passed explicitly, since building the string from the literal alone would
    // stop at the inner zero. The loaded name reads as "Cut".
    skills.Set(3, datakit::SkillRecord(false, std::string("Cut\0Here", 8)));
    folder.WritePair("skills.idx", "skills.mul", skills);
    MapFolder();
    LoadSkillNames();
    const SkillNameTable& t = GetSkillNames();
    ASSERT_EQ(t.count, 3);
    EXPECT_STREQ(t.names[0], "");
    EXPECT_EQ(std::strlen(t.names[1]), 79u);
    EXPECT_STREQ(t.names[2], "Cut");
}

TEST_F(TablesTest, LightImagesCarryTheirSizeAndMissingFilesShowAnError)
{
    datakit::IdxMulPair lights;
    lights.Set(0, datakit::LightImage(4, 6, 31), datakit::LightExtra(4, 6));
    // Image 0 supplies the 24 bytes of light.mul, so a length of 1000 runs past the end of the
    // file.
    lights.SetRaw(1, 0, 1000, datakit::LightExtra(4, 6)); // beyond light.mul
    // The 24 bytes do exist, but the size in the extra value needs 30, so the lookup must compare
    // the two.
    lights.SetRaw(2, 0, 24, datakit::LightExtra(5, 6)); // shorter than its 5 x 6 bytes
    folder.WritePair("lightidx.mul", "light.mul", lights);
    LoadLightFiles();
    LightImage image;
    ASSERT_TRUE(LookupLightImage(0, image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 6);
    EXPECT_EQ(image.bytes.size(), 24u);
    EXPECT_FALSE(LookupLightImage(1, image));
    EXPECT_FALSE(LookupLightImage(2, image));
    EXPECT_FALSE(LookupLightImage(100, image));
    EXPECT_TRUE(boxes->Boxes().empty());

    folder.Remove("light.mul");
    // The two files are opened independently: the index stays available when the data file is
    // gone. Its entry 0 is still valid on its own, so the lookup has to check for the missing data
    // too.
    LoadLightFiles();
    EXPECT_EQ(GetLightDataBase(), nullptr);
    EXPECT_NE(GetLightIndexBase(), nullptr);
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "File Error");
    EXPECT_NE(boxes->Boxes()[0].text.find("Failed to open file "), std::string::npos);
    EXPECT_FALSE(LookupLightImage(0, image));
}

} // namespace
