// The demo install folder that `make run` uses: every data file maps and every table loads without an error.
#include "data/anim_data.h"
#include "data/art_access.h"
#include "data/hues.h"
#include "data/light_files.h"
#include "data/skill_names.h"
#include "data/tile_data.h"
#include "data_fixture.h"

namespace {

using DemoInstallTest = DataFolderTest;

TEST_F(DemoInstallTest, EveryFileMapsAndEveryTableLoads)
{
    datakit::WriteDemoInstall(folder);
    MapFolder();
    for (int id = 0; id < kDataFileCount; ++id)
        EXPECT_TRUE(IsDataFilePresent(id)) << GetDataFileInfo(id)->name;
    EXPECT_EQ(GetDataFileBytes(kFileMap0).size(), 7168u / 8 * 4096 / 8 * 196);

    InitTileData();
    LoadHues();
    LoadAnimData();
    LoadLightFiles();
    LoadSkillNames();
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_EQ(GetSkillNames().count, 55);
    EXPECT_NE(GetStaticTileData(6610)->flags & kTileFlagAnimated, 0u);
    EXPECT_EQ(GetAnimDataEntry(6610)->frameCount, 4);
    LightImage light;
    EXPECT_TRUE(LookupLightImage(99, light));
    EXPECT_NE(GetArtCache()->GetLandArtEntry(3), nullptr);
    EXPECT_NE(GetArtCache()->GetGumpArtEntry(1000), nullptr);

    // The start cell's block is grass at the start height.
    const uint8_t* block = GetDataFileRecord(kFileMap0, (datakit::kDemoStartX / 8) * 512 + datakit::kDemoStartY / 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[4] | (block[5] << 8), 3);
    EXPECT_EQ(static_cast<int8_t>(block[6]), datakit::kDemoStartZ);

    FreeTileData();
    FreeAnimData();
    CloseLightFiles();
    GetArtCache()->Clear();
}

} // namespace
