/*
 * Tests the reading of localisation files from a real folder on disk. Each test gets its own
 * install folder under a temporary root, and the order in SetUp matters: the command line that
 * names the folder is set before the file manager starts.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "data/localisation_io.h"
#include "platform/registry.h"
#include "testkit/datakit/iff_writer.h"

namespace {

// Answers that no value exists, so the machine's registry settings play no part.
std::optional<std::string> NoRegistry(platform::RegistryRoot, const std::string&, const std::string&)
{
    return std::nullopt;
}

// Reads through the real file manager over a temporary install folder.
class LocalisationFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        char pattern[] = "/tmp/vh-loc-XXXXXX";
        // mkdtemp writes the final name into the pattern, which therefore has to be a writable
        // array.
        root = mkdtemp(pattern);
        platform::SetRegistryStringSourceForTest(&NoRegistry);
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", (root / "install").string() });
        std::filesystem::create_directories(root / "install");
        InitFileManager();
        // An empty function takes out any reader set earlier, so requests go to the file manager.
        SetLocalisationFileReader({});
    }
    void TearDown() override
    {
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> {});
        platform::SetRegistryStringSourceForTest(nullptr);
        // With an error code passed in, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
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

TEST_F(LocalisationFolderTest, EmptyFilesAreNotRead)
{
    ASSERT_TRUE(datakit::WriteBytesToFile((root / "install/empty.enu").string(), {}));
    std::vector<uint8_t> out;
    EXPECT_FALSE(ReadLocalisationFile("empty.enu", out));
    EXPECT_TRUE(out.empty());
}

}
