#pragma once
// The launcher and patch hand-off: a command file "patpat.def" that the patcher leaves in the
// install folder is carried out before anything else starts (files replaced, patch numbers in
// "verinfo" changed), then the starter runs in place of the client. Also the "verinfo" reader and
// writer and the patch number of the account login screen.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The folder the hand-off works in: the install folder of "-r", else the current folder; with a
// trailing '/'.
void SetHandOffFolder(std::string folder);
const std::string& GetHandOffFolder();

// True when "patpat.def" can be opened for reading in the hand-off folder.
bool PatchFileExists();
// True when the hand-off was carried out and start-up must end; false when it continues normally.
bool RunPatchHandOff();
// Carries out the command file's text, line by line (the file's own reading and deleting aside).
void RunPatchCommands(std::string_view text);
// True when no starter runs at the end: one that runs is waited for 15 seconds, then ended.
bool WaitForStarterExit();

// The starter's processes: running programs whose file is the starter path (this user's only).
std::vector<int> FindStarterProcesses();
// The hand-off folder and a file name chosen by selector: "ExePath" the client, "StartExePath" the
// starter "vh.exe", "PatchExePath" the patcher "vhpatch.exe", anything else the folder alone.
std::string GetLauncherPath(std::string_view selector);

// "verinfo": pairs of a name (at most 511 characters) and a signed number, at most `maximum`; a
// name "0" opens a header group (two words and five numbers) before the pair. True when the file
// was read to its end or to the maximum; false when it cannot be opened or a token is missing.
bool ReadVersionFile(const std::string& path, std::vector<std::string>& names, std::vector<int32_t>& numbers,
    int maximum = 512);
// One line per pair: the name, a blank, the number. True when every pair was written.
bool WriteVersionFile(const std::string& path, const std::vector<std::string>& names,
    const std::vector<int32_t>& numbers);
// Gives every pair named exactly `name` the number, changing only those number tokens, so header
// groups and pairs past any limit stay as they were. True when the file changed and was written.
bool ChangePatchNumber(const std::string& path, std::string_view name, int32_t number);

// The number after the first build tag that begins a line of "verinfo" (found through the file
// manager), or -1.
int ReadBuildTagNumber();

// Test support: the wait between two looks at the starter (null restores a real sleep).
void SetHandOffSleepForTest(std::function<void(uint32_t ms)> sleep);
