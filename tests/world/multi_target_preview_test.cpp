// The multi placement preview: its component set from the multi files or a server list, the
// items it makes at a cell for one pass, and how target mode ends it.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "data/data_files.h"
#include "testkit/datakit/multi_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/multi_target_preview.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

class MultiTargetPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        datakit::WriteRequiredFiles(folder_);
        const datakit::MultiSpec multis[] = { { 4, { { 1, 0, 0, 0, 0 }, { 20, 1, 0, 0, 1 }, { 21, -1, 2, 5, 2 } } } };
        datakit::WriteMultiFiles(folder_, multis);
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        BuildCachePath();
        MapDataFiles();
        CreateMultiTargetPreview();
    }
    void TearDown() override
    {
        RemoveMultiPreviewItems();
        FreeMultiTargetPreview();
        worldkit::DestroyAllWorldObjects();
        ResetDataFilesForTest();
    }
    static std::vector<CMultiPreviewItem*> Items()
    {
        std::vector<CMultiPreviewItem*> out;
        for (CMultiPreviewItem* i = GetWorldLists().previewHead; i; i = i->m_previewNext)
            out.push_back(i);
        return out;
    }

    worldkit::WorldEnvironment env_;
    datakit::TempInstallFolder folder_;
};

TEST_F(MultiTargetPreviewTest, AMultiFromTheFilesKeepsEveryRecordLessTheOffsets)
{
    ASSERT_TRUE(CMultiTargetPreview::LoadFromMultiFile(4, 1, 0, -2));
    EXPECT_EQ(CMultiTargetPreview::Name(), "multi");
    EXPECT_TRUE(CMultiTargetPreview::IsActive());
    const auto& c = CMultiTargetPreview::Components();
    ASSERT_EQ(c.size(), 3u); // record 0 and the record not shown too
    EXPECT_EQ(c[1].x, 0);
    EXPECT_EQ(c[2].x, -2);
    EXPECT_EQ(c[2].z, 7);
    EXPECT_EQ(c[2].graphic, 21);
    // A multi without data leaves the set as it was.
    EXPECT_FALSE(CMultiTargetPreview::LoadFromMultiFile(9, 0, 0, 0));
    EXPECT_EQ(CMultiTargetPreview::Components().size(), 3u);
}

TEST_F(MultiTargetPreviewTest, AListMakesItemsAtTheCellForOnePass)
{
    const std::array<int16_t, 10> values = { 30, 5, 0, 0, 0, 31, 0, 1, 1, 4 };
    ASSERT_TRUE(CMultiTargetPreview::LoadFromObjectList(2, values, 0, 0, 1));
    CMultiTargetPreview::PlaceAt(100, 200);
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    // Newest first; each stands at the cell's surface plus its own offset.
    const int ground = GetSurfaceZAt(100, 200);
    EXPECT_EQ(items[0]->m_x, 101);
    EXPECT_EQ(items[0]->m_z, ground + 3);
    EXPECT_EQ(items[1]->m_z, ground - 1);
    EXPECT_EQ(items[1]->m_displayHue, 5);
    EXPECT_TRUE(items[1]->m_floorFlag);
    RemoveMultiPreviewItems();
    EXPECT_TRUE(Items().empty());
    // A list of nothing is an active set that draws nothing; a count past the values takes what is there.
    ASSERT_TRUE(CMultiTargetPreview::LoadFromObjectList(0, {}, 0, 0, 0));
    EXPECT_TRUE(CMultiTargetPreview::IsActive());
    CMultiTargetPreview::PlaceAt(100, 200);
    EXPECT_TRUE(Items().empty());
    ASSERT_TRUE(CMultiTargetPreview::LoadFromObjectList(9, values, 0, 0, 0));
    EXPECT_EQ(CMultiTargetPreview::Components().size(), 2u);
}

TEST_F(MultiTargetPreviewTest, LeavingTargetModeDropsAnActiveSet)
{
    const std::array<int16_t, 5> values = { 30, 0, 0, 0, 0 };
    CMultiTargetPreview::LoadFromObjectList(1, values, 0, 0, 0);
    CMultiTargetPreview::SetHue(38);
    EXPECT_EQ(CMultiTargetPreview::Components()[0].hue, 38);
    CMultiTargetPreview::PlaceAt(10, 10);
    EnterTargetMode();
    LeaveTargetMode();
    EXPECT_FALSE(CMultiTargetPreview::Exists());
    EXPECT_TRUE(Items().empty());
    // An inactive set stays: Clear answers true and drops nothing.
    CMultiTargetPreview::SetForTest(true, false);
    EXPECT_TRUE(CMultiTargetPreview::Clear());
    EXPECT_TRUE(CMultiTargetPreview::Exists());
    CMultiTargetPreview::SetForTest(false, false);
    EXPECT_FALSE(CMultiTargetPreview::Clear());
}

} // namespace
