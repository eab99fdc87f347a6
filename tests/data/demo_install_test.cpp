// The demo install folder that `make run` uses: every data file maps and every table loads without an error.
#include "data/anim_data.h"
#include "data/art_access.h"
#include "data/hues.h"
#include "data/light_files.h"
#include "data/skill_names.h"
#include "data/tile_data.h"
#include "data_fixture.h"
#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {

using DemoInstallTest = DataFolderTest;

// Writes the demo folder, maps it, loads the tables in turn and then samples one known entry from
// several of them. The folder has to be written before MapFolder, and the tables are released at
// the end so that nothing loaded here reaches the next test.
TEST_F(DemoInstallTest, EveryFileMapsAndEveryTableLoads)
{
    datakit::WriteDemoInstall(folder);
    MapFolder();
    for (int id = 0; id < kDataFileCount; ++id)
        EXPECT_TRUE(IsDataFilePresent(id)) << GetDataFileInfo(id)->name;
    // The map is 7168 by 4096 cells, in blocks of 8 by 8 cells and 196 bytes. Worked left to
    // right, 896 * 4096 / 8 gives 458752 blocks, or 89915392 bytes.
    EXPECT_EQ(GetDataFileBytes(kFileMap0).size(), 7168u / 8 * 4096 / 8 * 196);

    InitTileData();
    LoadHues();
    LoadAnimData();
    LoadLightFiles();
    LoadSkillNames();
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_EQ(GetSkillNames().count, 55);
    // Two tables have to agree on tile 6610: the flag marks it as animated, and the animation
    // entry supplies its 4 frames.
    EXPECT_NE(GetStaticTileData(6610)->flags & kTileFlagAnimated, 0u);
    EXPECT_EQ(GetAnimDataEntry(6610)->frameCount, 4);
    LightImage light;
    EXPECT_TRUE(LookupLightImage(99, light));
    EXPECT_NE(GetArtCache()->GetLandArtEntry(3), nullptr);
    EXPECT_NE(GetArtCache()->GetGumpArtEntry(1000), nullptr);

    // The start cell's block is grass at the start height.
    const uint8_t* block = GetDataFileRecord(kFileMap0, (datakit::kDemoStartX / 8) * 512 + datakit::kDemoStartY / 8);
    ASSERT_NE(block, nullptr);
    // A 4-byte header comes first, then three bytes for each cell: tile low byte, tile high byte,
    // signed height. Bytes 4 to 6 are therefore the block's first cell.
    EXPECT_EQ(block[4] | (block[5] << 8), 3);
    EXPECT_EQ(static_cast<int8_t>(block[6]), datakit::kDemoStartZ);

    FreeTileData();
    FreeAnimData();
    CloseLightFiles();
    GetArtCache()->Clear();
}

TEST_F(DemoInstallTest, EveryFontLoadsFromTheFolderWithEveryCharacterOfTheDemoSet)
{
    datakit::WriteDemoInstall(folder);
    RestartFileManager();
    LoadAsciiFonts();
    UnloadUnicodeFonts();
    LoadUnicodeFonts();
    const std::vector<char16_t> characters = datakit::DemoFontCharacters();
    for (int font = 0; font < kAsciiFontCount; ++font) {
        ASSERT_TRUE(IsAsciiFontLoaded(font)) << font;
        // The comparison works both ways: an ASCII font has to hold each demo character up to 255
        // and must lack those above.
        for (char16_t c : characters)
            EXPECT_EQ(AsciiFontHasGlyph(font, c), c <= 255) << font << " " << static_cast<int>(c);
        EXPECT_TRUE(AsciiFontHasGlyph(font, ' '));
    }
    for (int font = 0; font < kUnicodeFontCount; ++font) {
        SelectUnicodeFont(font);
        // Glyph lookups go to the selected font, so if the selection did not take, the loop below
        // would test another font.
        ASSERT_EQ(GetUnicodeFontIndex(), font);
        for (char16_t c : characters)
            EXPECT_TRUE(HasUnicodeGlyph(c)) << font << " " << static_cast<int>(c);
    }
    EXPECT_TRUE(boxes->Boxes().empty());
    FreeAsciiFonts();
    UnloadUnicodeFonts();
}

} // namespace
