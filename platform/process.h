#pragma once
// Processes: the running programs of this user, waiting for one to end, ending one, and putting
// another program in place of this one. Programs are started with their arguments as a list,
// never through a shell.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    int pid = 0;
    std::string exePath; // the program file's full path; empty when it cannot be read
};

// Every running process of this user whose program file can be read, this one left out.
std::vector<ProcessEntry> ListOwnProcesses();
bool IsProcessRunning(int pid);
// Ends the process at once (as a kill does); true when the signal was delivered.
bool TerminateProcess(int pid);
// Replaces this process with `path`, run in `folder` with `args` (args[0] included). Returns only
// when that fails, with the reason in `error`.
void ReplaceProcess(const std::string& path, const std::vector<std::string>& args, const std::string& folder,
    std::string& error);

} // namespace platform
