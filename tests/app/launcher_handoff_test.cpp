// The patch hand-off's command file, the version file and the build tag's patch number.
#include "app/launcher_handoff.h"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/report.h"
#include "settings_test_support.h"

namespace {

using namespace settings_test;

// The fixture points the hand-off code at the install folder and swaps its sleep for one that
// returns at once, so waits take no real time. Read and Write take names relative to the same
// folder.
class HandOffTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetHandOffFolder(install_.string());
        SetHandOffSleepForTest([](uint32_t) {});
    }
    void TearDown() override
    {
        // The starter test installs a sleep hook that captures its local variables by reference,
        // so the hook must be dropped before another test can reach a wait.
        SetHandOffSleepForTest(nullptr);
        SetHandOffFolder("");
        SettingsFixture::TearDown();
    }
    std::string Read(const std::string& name) { return ReadBytes(install_ / name); }
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(install_ / name, bytes); }
};

TEST_F(HandOffTest, CommandsRunInOrderAndStayInsideTheInstallFolder)
{
    // A row checks just the files named in after. Because an empty string there means missing, a
    // row cannot expect a file of zero length.
    struct Case {
        const char* what;
        std::string commands;
        // Files before, then the files expected after ("" = missing).
        std::vector<std::pair<std::string, std::string>> before, after;
    };
    const std::vector<Case> cases = {
        { "a move replaces the target", "moveandreplacefile art.mul art.new\r\n", { { "art.mul", "old" }, { "art.new", "new" } },
            { { "art.mul", "new" }, { "art.new", "" } } },
        { "names are matched ignoring case, '\\' is a separator", "MoveAndReplaceFile sub\\ART.MUL sub\\art.new\n",
            { { "sub/art.mul", "old" }, { "sub/art.new", "new" } }, { { "sub/art.mul", "new" } } },
        { "a missing target leaves the source", "moveandreplacefile none.mul art.new\n", { { "art.new", "new" } },
            { { "art.new", "new" }, { "none.mul", "" } } },
        { "a missing source keeps the target", "moveandreplacefile art.mul gone.new\n", { { "art.mul", "old" } },
            { { "art.mul", "old" } } },
        { "a path out of the folder is refused", "moveandreplacefile ../outside.txt art.new\n",
            { { "art.new", "new" } }, { { "art.new", "new" } } },
        { "an absolute source is refused", "moveandreplacefile art.mul /etc/hostname\n", { { "art.mul", "old" } },
            { { "art.mul", "old" } } },
        { "unknown words and blank lines are skipped", "\r\n\r\nfrobnicate a b\n  \nmoveandreplacefile a b c\n",
            { { "a", "1" }, { "b", "2" } }, { { "a", "2" }, { "b", "" } } },
        { "an argument over 255 characters skips the line", "moveandreplacefile a " + std::string(300, 'b') + "\n",
            { { "a", "1" } }, { { "a", "1" } } },
        { "changepatchnumber changes every entry of the name", "changepatchnumber art 17\n",
            { { "verinfo", "art 1\nmap 2\nart 3\n" } }, { { "verinfo", "art 17\nmap 2\nart 17\n" } } },
        { "an unknown name leaves verinfo untouched", "changepatchnumber Art 17\n",
            { { "verinfo", "art 1\n" } }, { { "verinfo", "art 1\n" } } },
        { "a number that does not parse skips the line", "changepatchnumber art x7\n",
            { { "verinfo", "art 1\n" } }, { { "verinfo", "art 1\n" } } },
        { "the header group and other bytes are kept", "changepatchnumber map -5\n",
            { { "verinfo", "0 hdr x 1 2 3 4 5 map 2\r\nart\t9\n" } },
            { { "verinfo", "0 hdr x 1 2 3 4 5 map -5\r\nart\t9\n" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by one row, such as art.mul and art.new, could otherwise satisfy or spoil the
        // checks of the next.
        fs::remove_all(install_);
        fs::create_directories(install_);
        for (const auto& [name, bytes] : c.before)
            Write(name, bytes);
        RunPatchCommands(c.commands);
        for (const auto& [name, bytes] : c.after) {
            if (bytes.empty())
                EXPECT_FALSE(fs::exists(install_ / name)) << name;
            else
                EXPECT_EQ(Read(name), bytes) << name;
        }
    }
    // One check after the loop is enough, since the loop empties install_ but leaves root_ alone:
    // a file written there by an earlier row would still be present.
    EXPECT_FALSE(fs::exists(root_ / "outside.txt"));
}

TEST_F(HandOffTest, AVersionFileTooLargeToRewriteWholeIsLeftAsItIs)
{
    // Pairs past 8 MiB: a change would have to drop them, so nothing is changed and a line says why.
    std::string verinfo = "art 1\n";
    // Each padding line is 10 bytes, so the loop stops at 6 + 838861 * 10 = 8388616 bytes, just
    // over the limit of 8388608. One art entry lies at the start and the other past the limit,
    // where a rewrite of the first 8 MiB alone would lose it.
    while (verinfo.size() <= 8u * 1048576u)
        verinfo += "padding 0\n";
    verinfo += "art 3\n";
    Write("verinfo", verinfo);
    RunPatchCommands("changepatchnumber art 17\n");
    EXPECT_TRUE(Read("verinfo") == verinfo);
    EXPECT_NE(GetLastReportText().find("larger than 8 MiB"), std::string::npos) << GetLastReportText();
}

TEST_F(HandOffTest, TheFileIsDeletedAndStartUpEndsWithoutALauncher)
{
    EXPECT_FALSE(PatchFileExists());
    // True means that start-up must end, false that it goes on; with no command file it goes on.
    EXPECT_FALSE(RunPatchHandOff());

    // Only blank lines and other words: the file goes and start-up ends (there is no launcher to run).
    Write("patpat.def", "\r\n\r\nhello world\n");
    EXPECT_TRUE(PatchFileExists());
    EXPECT_TRUE(RunPatchHandOff());
    EXPECT_FALSE(fs::exists(install_ / "patpat.def"));

    // Empty or 1 MiB and more: deleted, and start-up goes on.
    Write("patpat.def", "");
    EXPECT_FALSE(RunPatchHandOff());
    EXPECT_FALSE(fs::exists(install_ / "patpat.def"));
    // 21 bytes of command, 1048576 of argument and the line end give 1048598 bytes, 22 over 1 MiB.
    // Were the line merely skipped for its long argument, the result would be true, as for the
    // unknown words above.
    Write("patpat.def", "moveandreplacefile a " + std::string(1048576, 'b') + "\n");
    EXPECT_FALSE(RunPatchHandOff());
    EXPECT_FALSE(fs::exists(install_ / "patpat.def"));
}

TEST_F(HandOffTest, AStarterThatKeepsRunningIsEndedAfterFifteenSeconds)
{
    // A copy of `sleep` stands for the starter of this install.
    fs::copy_file("/bin/sleep", install_ / "vh.exe");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Until execl succeeds the child is still a copy of the test program. If execl fails, _exit
    // ends it without running that program's exit handlers.
    if (child == 0) {
        execl((install_ / "vh.exe").c_str(), "vh.exe", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the child runs the starter's file.
    for (int i = 0; i < 500 && FindStarterProcesses().empty(); ++i)
        usleep(10000);
    ASSERT_EQ(FindStarterProcesses(), std::vector<int> { child });

    std::vector<uint32_t> sleeps;
    int status = 0;
    // Remembers that waitpid has already collected the child. A second call would fail, so both
    // the hook and the code after the wait test this flag first.
    bool reaped = false;
    // The hook records the one-second waits without sleeping, so the fifteen seconds pass at once.
    // It also has to collect the child: a killed process stays in the process table until its
    // parent, here this test, waits for it.
    SetHandOffSleepForTest([&](uint32_t ms) {
        sleeps.push_back(ms);
        // The short polls after the kill take a little real time, so the killed child can go.
        if (ms < 1000)
            usleep(2000);
        // The ended child is reaped as soon as it has gone, as its parent would.
        reaped = reaped || waitpid(child, &status, WNOHANG) == child;
    });
    EXPECT_TRUE(WaitForStarterExit());
    ASSERT_GE(sleeps.size(), 15u);
    EXPECT_EQ(std::vector<uint32_t>(sleeps.begin(), sleeps.begin() + 15), std::vector<uint32_t>(15, 1000));
    if (!reaped)
        waitpid(child, &status, 0);
    // Left alone, sleep would exit normally after 600 seconds, so a signal status shows that the
    // child was killed.
    EXPECT_TRUE(WIFSIGNALED(status));

    // A program of the starter's name elsewhere is not the starter.
    EXPECT_TRUE(FindStarterProcesses().empty());
}

TEST_F(HandOffTest, VersionFileReadsPairsHeaderGroupsAndStopsAtTheMaximum)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        // Names and numbers are compared even where ok is false: pairs read before the break stay
        // in the lists, as art 1 does when the text ends after map.
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
        int maximum = 512;
    };
    // A header group is a 0, two words and five numbers, and yields no pair: 0 a b 1 2 3 4 5 art 7
    // gives just art 7. Reaching the maximum counts as success, so with 2 the pair c 3 is left
    // out.
    const std::vector<Case> cases = {
        { "pairs", "art 1\nmap -2\r\n", true, { "art", "map" }, { 1, -2 } },
        { "a header group", "0 a b 1 2 3 4 5 art 7\n", true, { "art" }, { 7 } },
        { "cut short after a name", "art 1 map", false, { "art" }, { 1 } },
        { "a word where a number belongs", "art one\n", false, {}, {} },
        { "a header group cut inside", "0 a b 1 2\n", false, {}, {} },
        { "a header group at the file's end", "art 1 0 a b 1 2 3 4 5", true, { "art" }, { 1 } },
        { "the maximum", "a 1 b 2 c 3", true, { "a", "b" }, { 1, 2 }, 2 },
        { "a long name is cut to 511", std::string(600, 'n') + " 4", true, { std::string(511, 'n') }, { 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("verinfo", c.text);
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
        EXPECT_EQ(ReadVersionFile((install_ / "verinfo").string(), names, numbers, c.maximum), c.ok);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(numbers, c.numbers);
    }
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    EXPECT_FALSE(ReadVersionFile((install_ / "missing").string(), names, numbers));

    ASSERT_TRUE(WriteVersionFile((install_ / "out").string(), { "art", "map" }, { 3, -1 }));
    EXPECT_EQ(Read("out"), "art 3\nmap -1\n");
}

TEST_F(HandOffTest, BuildTagGivesThePatchNumber)
{
    // Lines before the first known tag are passed over: other 3 is skipped and Win32_KT 21 gives
    // 21.
    const std::vector<std::pair<std::string, int>> cases = {
        { "Win32_DGZ3D_FanEvent 12\n", 12 },
        { "Win32_QR_BETA 7\n", 7 },
        { "Win32_QR 9\n", 9 },
        { "other 3\nWin32_KT 21\n", 21 },
        { "Win32_VH_Opal\nWin32_KT 21\n", -1 }, // the first tagged line ends the search
        { "nothing here 4\n", -1 },
    };
    for (const auto& [text, number] : cases) {
        Write("verinfo", text);
        EXPECT_EQ(ReadBuildTagNumber(), number) << text;
    }
    // A missing file gives -1 too, so a caller cannot tell it from a file without a usable tag.
    fs::remove(install_ / "verinfo");
    EXPECT_EQ(ReadBuildTagNumber(), -1);
}

} // namespace
