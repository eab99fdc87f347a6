/*
 * Finds the user's other processes through /proc, tests and kills processes by id, and replaces
 * the current program with another one.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::vector<ProcessEntry> ListOwnProcesses()
{
    std::vector<ProcessEntry> out;
    std::error_code error;
    const uid_t me = getuid();
    const int self = static_cast<int>(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        struct stat info {};
        if (pid == self || ::stat(entry.path().c_str(), &info) != 0 || info.st_uid != me)
            continue;
        std::error_code linkError;
        const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
        if (linkError)
            continue;
        out.push_back({ pid, exe.string() });
    }
    return out;
}

bool IsProcessRunning(int pid)
{
    // Signal 0 sends nothing and only tests whether the process could be signalled, so one owned
    // by another user usually counts as not running. Zero and negative ids address groups and are
    // turned away first.
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // A process that has ended but is not yet reaped by its parent no longer runs.
    const std::string status = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(status.c_str(), "r");
    if (!file)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The state follows the program name in parentheses, which may itself hold parentheses.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    if (!close || close[1] != ' ')
        return false;
    // In "7 (a) b) S 1" the last parenthesis is followed by a space and then the state, here S; Z
    // is a zombie and X a dead process.
    return close[2] != 'Z' && close[2] != 'X';
}

// True means the signal was sent; the process may still be ending.
bool TerminateProcess(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

// Returns only on failure, with the reason in error. args must begin with the program's own name,
// because path is not added to it.
void ReplaceProcess(const std::string& path, const std::vector<std::string>& args, const std::string& folder,
    std::string& error)
{
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        error = std::strerror(errno);
        return;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    error = std::strerror(errno);
}

} // namespace platform
