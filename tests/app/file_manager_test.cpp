/*
 * Tests the file manager on real files in a temporary tree with an install folder and a CD folder.
 * The fixture feeds the CD path through a fake registry source and the install folder through a
 * "-r" argument, then restarts the file manager so that both are taken up. The tests go on to the
 * search order, the rows that remember where a name was found, whole-file reads and mappings, and
 * replacing a file. The file manager is global, so each test that changes its setup shuts it down
 * again at the end.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/utilities.h"
#include "platform/registry_store.h"

namespace fs = std::filesystem;

namespace {

// Shared between the fixture and FakeRegistry, which is handed over as a plain function and can
// hold no state of its own. Empty means that the registry has no CD path.
std::string g_cdRoot;

std::optional<std::string> FakeRegistry(platform::RegistryRoot, const std::string& key, const std::string& value)
{
    if (key == "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0" && value == "InstCDPath" && !g_cdRoot.empty())
        return g_cdRoot;
    return std::nullopt;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The count includes the descriptor that the directory walk itself holds, so only the difference
// between two counts means anything.
int OpenDescriptorCount()
{
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        char tmpl[] = "/tmp/vh-fm-XXXXXX";
        root_ = mkdtemp(tmpl);
        install_ = root_ / "install";
        fs::create_directories(install_);
        fs::create_directories(root_ / "cd" / "client");
        // The closing slash matters: the tests append "client/" straight to this string to get the
        // expected CD folder.
        g_cdRoot = (root_ / "cd").string() + "/";
        // The registry source and the command line must both be in place before InitFileManager,
        // which builds the search list from them.
        platform::SetRegistryStringSourceForTest(&FakeRegistry);
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", install_.string() });
        InitFileManager();
    }
    void TearDown() override
    {
        ShutdownFileManager();
        platform::SetRegistryStringSourceForTest(nullptr);
        // Set by the registry store test, which does not clear it; left standing, it would point
        // later tests at a deleted folder.
        unsetenv("VH_REGISTRY_FILE");
        g_cdRoot.clear();
        std::error_code ec;
        // A test that stopped while the folder was read-only would otherwise leave files that
        // remove_all cannot delete. The error code keeps either call from throwing during the
        // teardown.
        fs::permissions(install_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    fs::path root_;
    fs::path install_;
};

// The folder given with "-r" fills rows 0 and 1, the CD folder row 2, and the tutorial folders of
// both follow in the same order. An index outside the list, on either side, gives null and not a
// neighbouring row.
TEST_F(FileManagerTest, InstallFolderFromArgumentsStandsTwiceThenCdAndTutorials)
{
    const std::string install = install_.string() + "/";
    ASSERT_EQ(FileManager::GetSearchCount(), 5);
    EXPECT_STREQ(FileManager::GetSearchEntry(0), install.c_str());
    EXPECT_STREQ(FileManager::GetSearchEntry(1), install.c_str());
    EXPECT_EQ(std::string(FileManager::GetSearchEntry(2)), g_cdRoot + "client/");
    EXPECT_EQ(std::string(FileManager::GetSearchEntry(3)), install + "tutorial/");
    EXPECT_EQ(std::string(FileManager::GetSearchEntry(4)), g_cdRoot + "client/tutorial/");
    EXPECT_EQ(FileManager::GetSearchEntry(5), nullptr);
    EXPECT_EQ(FileManager::GetSearchEntry(-1), nullptr);
    EXPECT_STREQ(FileManager::GetInstallDir(), install.c_str());
    EXPECT_EQ(std::string(FileManager::GetCdPath()), g_cdRoot + "client/");
}

// The option must be a whole argument after the program name: "x-r" and "-rfoo" do not count, nor
// does "-r" as the first entry. Quotes round the folder are taken off, inner spaces stay, and a
// blank or absent value gives an empty string.
TEST(FileManagerArguments, OnlyTheArgumentAfterDashRIsTheFolder)
{
    struct Case {
        std::vector<std::string> args;
        std::string folder;
    } cases[] = {
        { { "vh", "-r", "/games/vh" }, "/games/vh" },
        { { "vh", "-r", "/games/my vh", "-x" }, "/games/my vh" },
        { { "vh", "-r", "\"/games/vh\"" }, "/games/vh" },
        { { "vh", "-q", "-r", "C:\\VH" }, "C:\\VH" },
        { { "vh", "-r", " " }, "" },
        { { "vh", "-r" }, "" },
        { { "vh", "-r", "" }, "" },
        { { "vh", "x-r", "/y" }, "" },
        { { "vh", "-rfoo" }, "" },
        { { "-r", "/argv0" }, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileManager::ParseInstallDirArgument(c.args), c.folder) << c.args.back();
}

TEST(FileManagerNoArgument, InstallFolderIsTheCurrentFolder)
{
    // An empty store: the user's own must not decide the CD path here.
    setenv("VH_REGISTRY_FILE", "/nonexistent/vh-registry.ini", 1);
    // There is no InitFileManager call in this test, so the getters have to give their answers
    // straight after a shutdown.
    ShutdownFileManager();
    FileManager::SetCommandLine({ "vhclient", "-r", " " });
    char* cwd = FileManager::getCurrentDirAlloc();
    ASSERT_NE(cwd, nullptr);
    EXPECT_EQ(std::string(cwd).back(), '/');
    EXPECT_STREQ(FileManager::GetInstallDir(), cwd);
    // Without the registry value the CD path is the current folder's "client" folder.
    EXPECT_EQ(std::string(FileManager::GetCdPath()), std::string(cwd) + "client/");
    // One row fewer than the five that a "-r" folder gives.
    EXPECT_EQ(FileManager::GetSearchCount(), 4);
    // The caller owns the string from getCurrentDirAlloc, and it is needed up to the last
    // comparison above.
    MemFree(cwd);
    ShutdownFileManager();
    unsetenv("VH_REGISTRY_FILE");
}

TEST_F(FileManagerTest, CdFolderIsReadFromTheRegistryStore)
{
    setenv("VH_REGISTRY_FILE", (root_ / "registry.ini").c_str(), 1);
    // Removing the fake source lets the reads go to the store file named by the environment
    // variable, where the key is then made.
    platform::SetRegistryStringSourceForTest(nullptr);
    auto key = platform::CreateRegistryKey(
        platform::RegistryRoot::LocalMachine, "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetString("InstCDPath", root_.string() + "\\disc"), platform::RegistryResult::Ok);

    // Eight bytes hold seven characters and the terminator, so a longer value is cut to "/tmp/vh"
    // and still ends properly. The call returns the buffer it was given.
    char small[8];
    EXPECT_EQ(ReadRegistryString("InstCDPath", small, sizeof small), small);
    EXPECT_EQ(std::string(small), (root_.string() + "\\disc").substr(0, 7));
    // The CD path was settled under the fake source in SetUp, so a restart is needed to read the
    // new value. The backslash in it comes out as a slash, and "client/" is added.
    ShutdownFileManager();
    InitFileManager();
    EXPECT_EQ(std::string(FileManager::GetCdPath()), root_.string() + "/disc/client/");
}

// The first open finds the name in the CD folder and records that place. The install folder comes
// earlier in the search, so a fresh search would pick the copy made afterwards; that the write
// lands in the CD folder shows that the recorded row decides.
TEST_F(FileManagerTest, ATrackedNameIsWrittenWhereItWasFirstRead)
{
    WriteFile(root_ / "cd" / "client" / "prof.txt", "cd copy");
    FILE* f = FileManager::Open("prof.txt", "rb");
    ASSERT_NE(f, nullptr);
    FileManager::Close(f);
    WriteFile(install_ / "prof.txt", "install copy");

    f = FileManager::Open("prof.txt", "wb");
    ASSERT_NE(f, nullptr);
    FileManager::Write("new", 1, 3, f);
    FileManager::Close(f);
    EXPECT_EQ(ReadFile(root_ / "cd" / "client" / "prof.txt"), "new");
    EXPECT_EQ(ReadFile(install_ / "prof.txt"), "install copy");
}

TEST_F(FileManagerTest, MissingNameIsNotRecordedAndWritingCreatesItInTheInstallFolder)
{
    EXPECT_EQ(FileManager::Open("nowhere.txt", "rb"), nullptr);
    WriteFile(root_ / "cd" / "client" / "nowhere.txt", "late");
    // Not recorded, so the next open searches again and finds the new file.
    FILE* f = FileManager::Open("nowhere.txt", "rb");
    ASSERT_NE(f, nullptr);
    FileManager::Close(f);

    // Opening for writing succeeds for a name that no folder holds, and the file is made in the
    // install folder.
    f = FileManager::Open("fresh.txt", "wb");
    ASSERT_NE(f, nullptr);
    FileManager::Close(f);
    EXPECT_TRUE(fs::exists(install_ / "fresh.txt"));
}

TEST_F(FileManagerTest, ReopeningATrackedNameClosesTheEarlierHandle)
{
    WriteFile(install_ / "a.txt", "abc");
    FILE* first = FileManager::Open("a.txt", "rb");
    ASSERT_NE(first, nullptr);
    // Counted while the first handle is open. The same count after the second open means that one
    // handle was closed for the one gained, so the first must not be used or closed any more.
    const int before = OpenDescriptorCount();
    FILE* second = FileManager::Open("a.txt", "rb");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_EQ(FileManager::GetFileSize(second), 3u);
    FileManager::Close(second);
}

TEST_F(FileManagerTest, NamesMatchIgnoringCaseAndBackslashes)
{
    WriteFile(install_ / "vh.cfg", "x");
    WriteFile(install_ / "Data" / "Sub" / "tiles.TXT", "tiles");
    FILE* f = FileManager::Open("VH.CFG", "rb");
    ASSERT_NE(f, nullptr);
    FileManager::Close(f);
    f = FileManager::Open("vh.cfg", "rb"); // the same row
    ASSERT_NE(f, nullptr);
    FileManager::Close(f);

    // A null pointer asks ReadWholeFile to allocate the buffer, which the caller then frees with
    // MemFree.
    void* data = nullptr;
    uint32_t n = FileManager::ReadWholeFile("data\\sub\\Tiles.txt", &data);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(std::string(static_cast<char*>(data), n), "tiles");
    MemFree(data);

    const char* found = FileManager::FindInDir(FileManager::GetInstallDir(), "DATA/sub/TILES.txt");
    ASSERT_NE(found, nullptr);
    // The path comes back in the spelling on disk, not in the one asked for.
    EXPECT_EQ(std::string(found), (install_ / "Data" / "Sub" / "tiles.TXT").string());
    EXPECT_EQ(FileManager::FindInDir(FileManager::GetInstallDir(), "data/none.txt"), nullptr);
}

TEST_F(FileManagerTest, ReadWholeFileEdges)
{
    WriteFile(install_ / "empty.bin", "");
    // A marker that is never read through: an empty file gives 0 and must leave the caller's
    // pointer as it was, with nothing to free.
    void* untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(FileManager::ReadWholeFile("empty.bin", &untouched), 0u);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));
    // The file was closed: a status of the row shows no open handle for GetFileSize to find.
    WriteFile(install_ / "eight.bin", "12345678");
    // With a buffer of the caller's own, the size is a limit: eight bytes do not fit in four, so
    // the result is 0 and not a partial read. The 16-byte buffer below takes the whole file.
    char small[4];
    void* buffer = small;
    EXPECT_EQ(FileManager::ReadWholeFile("eight.bin", &buffer, sizeof small), 0u);
    char big[16] = {};
    buffer = big;
    EXPECT_EQ(FileManager::ReadWholeFile("eight.bin", &buffer, sizeof big), 8u);
    EXPECT_EQ(std::string(big, 8), "12345678");
    void* none = nullptr;
    EXPECT_EQ(FileManager::ReadWholeFile("missing.bin", &none), 0u);
    EXPECT_EQ(none, nullptr);
}

TEST_F(FileManagerTest, MapWholeFileFindsAFileAsOpenDoesAndKeepsItsBytesAfterTheClose)
{
    WriteFile(install_ / "Data" / "Sub" / "tiles.TXT", "tiles");
    WriteFile(install_ / "empty.bin", "");
    const int descriptors = OpenDescriptorCount();
    FileManager::FileView view = FileManager::MapWholeFile("data\\sub\\Tiles.txt");
    ASSERT_TRUE(view);
    // The file is closed; the view stays readable, and a move hands it over.
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    FileManager::FileView moved = std::move(view);
    EXPECT_FALSE(view);
    EXPECT_EQ(std::string(moved.Bytes().begin(), moved.Bytes().end()), "tiles");

    // A file read earlier and written shorter since is mapped at its size now.
    WriteFile(install_ / "long.bin", std::string(10000, 'x'));
    EXPECT_EQ(FileManager::MapWholeFile("long.bin").Bytes().size(), 10000u);
    WriteFile(install_ / "long.bin", "short");
    const FileManager::FileView shorter = FileManager::MapWholeFile("LONG.bin");
    EXPECT_EQ(std::string(shorter.Bytes().begin(), shorter.Bytes().end()), "short");

    // An empty file gives a false view just as a missing one does, so the view alone cannot tell
    // them apart. Asking a false view for its bytes is allowed and gives an empty range.
    EXPECT_FALSE(FileManager::MapWholeFile("empty.bin"));
    EXPECT_FALSE(FileManager::MapWholeFile("missing.bin"));
    EXPECT_TRUE(FileManager::MapWholeFile("missing.bin").Bytes().empty());
}

// A handle opened with plain fopen has no row in the file manager, so Close leaves it alone, as it
// does null. The read that follows would fail on a closed handle.
TEST_F(FileManagerTest, CloseOfAForeignHandleDoesNothing)
{
    WriteFile(install_ / "own.txt", "x");
    FILE* foreign = std::fopen((install_ / "own.txt").c_str(), "rb");
    ASSERT_NE(foreign, nullptr);
    FileManager::Close(foreign);
    FileManager::Close(nullptr);
    char c = 0;
    EXPECT_EQ(std::fread(&c, 1, 1, foreign), 1u); // still open
    std::fclose(foreign);
}

TEST_F(FileManagerTest, ReplaceIsAtomicAndAFailedWriteKeepsTheOldFile)
{
    WriteFile(install_ / "vh.cfg", "old");
    ::chmod((install_ / "vh.cfg").c_str(), 0640);
    ASSERT_TRUE(FileManager::ReplaceFileContent("vh.cfg", "new content"));
    EXPECT_EQ(ReadFile(install_ / "vh.cfg"), "new content");
    // The mode 0640 set above outlives the replacement, so the new file takes over the permissions
    // of the old one.
    EXPECT_EQ(fs::status(install_ / "vh.cfg").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(install_))
        ++files;
    EXPECT_EQ(files, 1); // no temporary file left behind

    EXPECT_FALSE(FileManager::ReplacePathContent((install_ / "no-such-folder" / "x.cfg").string(), "x"));
    // The superuser is not bound by folder permissions, so the failure could not be brought about
    // there.
    if (::geteuid() != 0) {
        // The folder loses its write permission while the file keeps its own. Writing in place
        // would still work; making a second file beside it does not, and so the call fails with
        // the old content whole.
        fs::permissions(install_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(FileManager::ReplaceFileContent("vh.cfg", "lost?"));
        fs::permissions(install_, fs::perms::owner_all);
        EXPECT_EQ(ReadFile(install_ / "vh.cfg"), "new content");
    }
}

TEST_F(FileManagerTest, SettingsSearchFoldersBeyondTheLimitAreRefused)
{
    // Five entries exist; four more fit, the fifth would reach ten.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(FileManager::AddSearchDirFromSettings((root_ / ("extra" + std::to_string(i))).c_str()));
    EXPECT_FALSE(FileManager::AddSearchDirFromSettings((root_ / "one-too-many").c_str()));
    // The refused folder leaves the count alone: 5 + 4 = 9.
    EXPECT_EQ(FileManager::GetSearchCount(), 9);
    EXPECT_FALSE(FileManager::AddSearchDirFromSettings(std::string(600, 'a').c_str()));
}

TEST_F(FileManagerTest, SizeOfAnUntrackedHandleIsFatal)
{
    FILE* foreign = std::tmpfile();
    ASSERT_NE(foreign, nullptr);
    // EXPECT_EXIT runs the call in a child process, so the fatal exit ends that one only and the
    // handle is still to be closed here.
    EXPECT_EXIT(FileManager::GetFileSize(foreign), ::testing::ExitedWithCode(kFatalExitCode), "");
    std::fclose(foreign);
}

} // namespace
