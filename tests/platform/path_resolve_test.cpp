#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/path_resolve.h"

namespace {

class PathResolveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vh-install-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "Desktop" / "Common");
        Touch("vh.cfg");
        Touch("Desktop/Common/macros.txt");
        Touch("Hues.mul");
        Touch("hues.MUL");
        std::filesystem::create_directories(root_ / "Desktop" / "Acct");
        Touch("Desktop/Acct/vh.cfg");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Touch(const std::string& name) { std::ofstream(root_ / name) << "x"; }

    std::filesystem::path root_;
};

TEST_F(PathResolveTest, ComponentsMatchIgnoringCaseAndBackslashSeparates)
{
    struct Case {
        const char* asked;
        std::optional<std::string> expected; // relative to the root
    };
    const Case cases[] = {
        { "VH.CFG", "vh.cfg" },
        { "vh.cfg", "vh.cfg" },
        { "desktop\\COMMON\\Macros.TXT", "Desktop/Common/macros.txt" },
        { "Desktop/common\\\\macros.txt", "Desktop/Common/macros.txt" },
        { ".\\Desktop\\.\\Common", "Desktop/Common" },
        // Missing names keep the case they were asked with, so new files get that name.
        { "Desktop\\Common\\NewFile.txt", "Desktop/Common/NewFile.txt" },
        { "desktop\\NewChar\\Shard One\\macros.txt", "Desktop/NewChar/Shard One/macros.txt" },
        // The exact name wins; otherwise the smallest of the names that differ only in case.
        { "hues.MUL", "hues.MUL" },
        { "HUES.MUL", "Hues.mul" },
        // Nothing outside the root.
        { "..\\vh.cfg", std::nullopt },
        { "Desktop\\..\\..\\etc\\passwd", std::nullopt },
        { "\\etc\\passwd", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "C:\\vh.cfg", std::nullopt },
        { "", "" },
    };
    for (const Case& c : cases) {
        std::optional<std::filesystem::path> got = platform::ResolveInstallPath(root_, c.asked);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.asked << " gave " << got->string();
            continue;
        }
        ASSERT_TRUE(got) << c.asked;
        std::filesystem::path want = c.expected->empty() ? root_ : root_ / *c.expected;
        EXPECT_EQ(got->lexically_normal(), want.lexically_normal()) << c.asked;
    }
    EXPECT_FALSE(platform::ResolveInstallPath(root_, std::string("vh.cfg\0x", 8)));
}

TEST_F(PathResolveTest, WholePathsResolveEachComponentIgnoringCaseAndKeepNewNames)
{
    const std::string r = root_.string();
    EXPECT_EQ(platform::ResolvePathNoCase(r + "\\desktop\\ACCT\\VH.cfg"), r + "/Desktop/Acct/vh.cfg");
    EXPECT_EQ(platform::ResolvePathNoCase(r + "/DESKTOP/acct/New.cfg"), r + "/Desktop/Acct/New.cfg");
    EXPECT_EQ(platform::ResolvePathNoCase(r + "/desktop/Other/x/"), r + "/Desktop/Other/x/");
    EXPECT_EQ(platform::ResolvePathNoCase(r + "/desktop/../DESKTOP/acct"), r + "/Desktop/../Desktop/Acct");
    // Whole paths pick among names that differ only in case the same way as paths inside the root.
    EXPECT_EQ(platform::ResolvePathNoCase(r + "/HUES.MUL"), r + "/Hues.mul");
}

// One search lists each folder once: inside a scope the listing read first answers, so an entry made
// meanwhile under another case is found once the scope has ended.
TEST_F(PathResolveTest, AScopedSearchListsEachFolderOnce)
{
    const std::string r = root_.string();
    {
        platform::ScopedFolderListings listings;
        EXPECT_EQ(platform::FindEntryNoCase(r, "LATE.TXT"), "");
        Touch("late.txt");
        EXPECT_EQ(platform::FindEntryNoCase(r, "LATE.TXT"), "");
        EXPECT_EQ(platform::FindEntryNoCase(r, "late.txt"), "late.txt"); // the exact name is always looked at
        EXPECT_EQ(platform::FindEntryNoCase(r, "HUES.MUL"), "Hues.mul");
    }
    EXPECT_EQ(platform::FindEntryNoCase(r, "LATE.TXT"), "late.txt");
}

} // namespace
