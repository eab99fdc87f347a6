// The test kit's temporary install folders: one whose owner is never destroyed (a fuzz target's
// environment lives for the whole process) goes when the process that made it exits, and a forked
// child's exit leaves its parent's folders in place.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testkit/datakit/datakit.h"

namespace {

// The child's never-destroyed folder, reachable from here so that the leak checker takes it for kept.
datakit::TempInstallFolder* g_kept = nullptr;

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Forks a child that runs `body` and then exits normally (atexit handlers run); its wait status.
template <typename Body> int RunChildThatExits(Body&& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        body();
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(TempInstallFolder, AFolderNeverDestroyedGoesWhenItsProcessExits)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int status = RunChildThatExits([&] {
        g_kept = new datakit::TempInstallFolder; // never destroyed, as a fuzz target's environment
        g_kept->Write("file", datakit::Bytes { 1, 2, 3 });
        const std::string& path = g_kept->Path();
        (void)!write(pipeEnds[1], path.data(), path.size());
    });
    close(pipeEnds[1]);
    char buffer[4096];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    close(pipeEnds[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(n, 0);
    EXPECT_FALSE(FolderExists(std::string(buffer, static_cast<size_t>(n))));
}

TEST(TempInstallFolder, AForkedChildsExitLeavesItsParentsFolders)
{
    datakit::TempInstallFolder folder;
    const int status = RunChildThatExits([] {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(FolderExists(folder.Path()));
}

} // namespace
