#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/localisation_io.h"
#include "testkit/datakit/iff_writer.h"

namespace {

class LocalisationFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("vh-loc-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        SetLocalisationFileReader({});
        SetLocalisationRoot((root / "install").string());
    }
    void TearDown() override
    {
        SetLocalisationRoot(".");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(LocalisationFolderTest, FindsFilesWithoutRegardToCaseAndReadsBackslashAsSeparator)
{
    ASSERT_TRUE(datakit::WriteBytesToFile((root / "install/Language/Chat.ENU").string(), { 1, 2, 3 }));
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadLocalisationFile("language\\chat.enu", out));
    EXPECT_EQ(out, (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_FALSE(ReadLocalisationFile("language\\chat.deu", out));
}

TEST_F(LocalisationFolderTest, EmptyFilesAndNamesLeavingTheFolderAreNotRead)
{
    ASSERT_TRUE(datakit::WriteBytesToFile((root / "install/empty.enu").string(), {}));
    ASSERT_TRUE(datakit::WriteBytesToFile((root / "outside.enu").string(), { 7 }));
    std::vector<uint8_t> out;
    EXPECT_FALSE(ReadLocalisationFile("empty.enu", out));
    EXPECT_FALSE(ReadLocalisationFile("..\\outside.enu", out));
    EXPECT_TRUE(out.empty());
}

}
