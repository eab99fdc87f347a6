/*
 * Runs the built client through a shell and checks the text and exit code its version option
 * gives.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Runs the built client and returns what it printed and its exit status.
std::pair<std::string, int> RunClient(const std::string& arguments)
{
    // The quotes keep a build path with spaces in one piece; the arguments stay open to shell
    // splitting.
    std::string command = std::string("'") + VH_BINARY_DIR + "/vhclient' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return { "", -1 };
    std::string output;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    int status = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit, so other endings give -1.
    return { output, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

TEST(Client, VersionOptionPrintsTheVersionTextAndSucceeds)
{
    auto [output, code] = RunClient("--version");
    EXPECT_EQ(output, "5.0.2d\n");
    EXPECT_EQ(code, 0);
}

} // namespace
