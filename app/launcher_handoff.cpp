/*
 * Applies update commands left in the hand-off folder, then replaces the process with the
 * launcher. RunPatchHandOff locks the command file, waits until no starter runs, reads the whole
 * text, deletes the file and passes the text on line by line. Each line is split into words and
 * either swaps a file or changes numbers in the version file. Paths are built on one folder
 * setting, falling back to the current directory; the build tag lookup goes through the file
 * manager instead. The version file functions share one token format, so a change to how one of
 * them skips header groups or cuts names must be made in the others too.
 */
#include "app/launcher_handoff.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "platform/named_marker.h"
#include "platform/path_resolve.h"
#include "platform/process.h"

namespace {

constexpr const char* kPatchFileName = "patpat.def";
constexpr const char* kVersionFileName = "verinfo";
constexpr const char* kStarterMarker = "VhStarterApp";
// Exclusive limit: a command file of 1048575 bytes is the largest accepted, and one of exactly
// 1048576 is deleted without being run.
constexpr off_t kMaxPatchFile = 1048576;
// The largest version file the patch-number change rewrites.
constexpr size_t kMaxVersionFile = 8 * 1048576;
constexpr size_t kMaxArgument = 255;
constexpr size_t kMaxVersionName = 511;

// Empty means "use the current directory", which Folder() then looks up afresh on every call. A
// non-empty value ends in a slash, because callers append file names directly.
std::string g_folder;
std::function<void(uint32_t)> g_sleep;

void Sleep(uint32_t ms)
{
    if (g_sleep) {
        g_sleep(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Folder()
{
    if (!g_folder.empty())
        return g_folder;
    // With a null buffer getcwd allocates the result itself, hence the free below. If it fails,
    // the folder becomes "./".
    char* current = getcwd(nullptr, 0);
    std::string folder = current ? current : ".";
    std::free(current);
    return folder.ends_with('/') ? folder : folder + "/";
}

// A path from the command file, inside the hand-off folder; empty when it would leave it.
std::string InsideFolder(std::string_view path)
{
    const std::optional<std::filesystem::path> resolved
        = platform::ResolveInstallPath(Folder(), platform::ToForwardSlashes(path));
    return resolved ? resolved->string() : std::string();
}

std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        // The cast matters: isspace is undefined for negative values, which plain char can give
        // for bytes above 127.
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        const size_t start = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        if (at > start)
            words.emplace_back(line.substr(start, at - start));
    }
    return words;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return platform::EqualsNoCase(a, b); }

// A signed 32-bit number as the whole word; nothing for anything else.
std::optional<int32_t> ParseNumber(const std::string& word)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    // The whole word must be used up: "12" gives 12, while "12x", an empty word and 2147483648
    // (one above the 32-bit maximum) give nothing.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void MoveAndReplaceFile(const std::string& targetWord, const std::string& sourceWord)
{
    // The command names the target first and the source second, the reverse of the argument order
    // of rename. Both are checked before anything on disk is touched.
    const std::string target = InsideFolder(targetWord);
    const std::string source = InsideFolder(sourceWord);
    if (target.empty() || source.empty()) {
        ReportError("RunPatchHandOff - moveandreplacefile %s %s leaves the install folder; skipped\n",
            targetWord.c_str(), sourceWord.c_str());
        return;
    }
    std::error_code error;
    // A missing target means nothing moves. The source then takes the target's place in one step, so a
    // source that cannot be moved leaves the target as it was.
    if (!std::filesystem::is_regular_file(target, error))
        return;
    std::filesystem::rename(source, target, error);
}

void RunCommandLine(std::string_view line)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return;
    for (const std::string& word : words)
        if (word.size() > kMaxArgument)
            return; // the reader takes words of at most 255 characters; a longer line is not a command
    // Command names match in any letter case. Words after the third are ignored, too few words
    // make the line do nothing, and so does an unknown command.
    if (EqualsNoCase(words[0], "moveandreplacefile")) {
        if (words.size() >= 3)
            MoveAndReplaceFile(words[1], words[2]);
    } else if (EqualsNoCase(words[0], "changepatchnumber")) {
        if (words.size() < 3)
            return;
        if (const std::optional<int32_t> number = ParseNumber(words[2]))
            ChangePatchNumber(Folder() + kVersionFileName, words[1], *number);
    }
}

// Reads the next whitespace-separated token of a text stream; false at the end.
bool ReadToken(FILE* file, std::string& token, size_t limit)
{
    token.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && std::isspace(c)) { }
    if (c == EOF)
        return false;
    // Characters past the limit are still consumed but not stored, so an overlong token is cut and
    // the next read starts at the following token, not in the middle of this one.
    do {
        if (token.size() < limit)
            token.push_back(static_cast<char>(c));
    } while ((c = std::fgetc(file)) != EOF && !std::isspace(c));
    return true;
}

bool ReadNumberToken(FILE* file, int32_t& number)
{
    std::string token;
    if (!ReadToken(file, token, 64))
        return false;
    const std::optional<int32_t> parsed = ParseNumber(token);
    if (!parsed)
        return false;
    number = *parsed;
    return true;
}

} // namespace

void SetHandOffFolder(std::string folder)
{
    if (!folder.empty() && !folder.ends_with('/'))
        folder += '/';
    g_folder = platform::ToForwardSlashes(folder);
}

const std::string& GetHandOffFolder()
{
    // The reference points to one shared string that each call overwrites, so a caller that needs
    // the old value after another call must copy it.
    static std::string folder;
    folder = Folder();
    return folder;
}

bool PatchFileExists()
{
    // The name is looked up without regard to letter case, so the file is found however the
    // patcher spelled it. Opening it also tests read permission, which a plain existence check
    // would not.
    const std::string path = platform::ResolvePathNoCase(Folder() + kPatchFileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool RunPatchHandOff()
{
    const std::string path = platform::ResolvePathNoCase(Folder() + kPatchFileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // No sharing: a patcher still writing the file holds it, and this start goes on normally.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (!WaitForStarterExit())
        ReportFatal("The launcher is still running and could not be ended; the update was not applied.\n");
    struct stat info {};
    std::string text;
    const bool sized = ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < kMaxPatchFile;
    if (sized) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        // read may return fewer bytes than asked for, so the loop continues until the size from
        // fstat is reached.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A partly read text is dropped whole, since a cut last line could still parse as a
        // command with a shortened path or number.
        if (got != text.size())
            text.clear();
    }
    // The file goes whatever it held, as it was opened to be deleted on closing.
    ::unlink(path.c_str());
    ::close(fd);
    // Start-up goes on normally here. A failed read of an acceptable size gets no report; only a
    // bad size does.
    if (text.empty()) {
        if (!sized)
            ReportError("RunPatchHandOff - %s is empty or 1 MiB or larger; deleted\n", kPatchFileName);
        return false;
    }
    // The commands run from memory after the file has been unlinked, so one that fails is not
    // tried again at the next start.
    RunPatchCommands(text);

    const std::string starter = GetLauncherPath("StartExePath");
    std::string error;
    // Reaching the line after this call means the launcher did not take over. The result is still
    // true, so the client does not start on files that were just changed.
    platform::ReplaceProcess(starter, { starter }, Folder(), error);
    ReportError("RunPatchHandOff - the launcher %s could not be started: %s\n", starter.c_str(), error.c_str());
    return true;
}

void RunPatchCommands(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        // Either character ends a line, so "\r\n" produces an extra empty line, which
        // RunCommandLine ignores.
        const size_t end = text.find_first_of("\r\n", at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        RunCommandLine(line);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
}

std::string GetLauncherPath(std::string_view selector)
{
    const std::string folder = Folder();
    if (selector == "ExePath")
        return folder + "client.exe";
    if (selector == "StartExePath")
        return folder + "vh.exe";
    if (selector == "PatchExePath")
        return folder + "vhpatch.exe";
    return folder;
}

std::vector<int> FindStarterProcesses()
{
    // Only the starter of this install counts: a program of the same name elsewhere is left alone.
    std::error_code error;
    // The path is made canonical because it is compared as plain text with each process's path; a
    // link or ".." in the folder would otherwise prevent a match. If this fails, the list stays
    // empty.
    const std::filesystem::path starter = std::filesystem::weakly_canonical(GetLauncherPath("StartExePath"), error);
    std::vector<int> found;
    for (const platform::ProcessEntry& process : platform::ListOwnProcesses())
        if (!error && process.exePath == starter.string())
            found.push_back(process.pid);
    return found;
}

bool WaitForStarterExit()
{
    std::vector<int> running = FindStarterProcesses();
    if (running.empty())
        return true;
    // Only the first process found is waited for and ended. Others are caught by the new search at
    // the end, which makes the result false if one still runs.
    const int pid = running.front();
    bool ended = false;
    for (int second = 0; second < 15 && !ended; ++second) {
        Sleep(1000);
        ended = !platform::IsProcessRunning(pid);
    }
    if (!ended) {
        platform::TerminateProcess(pid);
        // Ending a process takes time, so its exit is polled for up to 99 times 100 ms, about 10
        // seconds on top of the 15 already waited.
        for (int poll = 0; poll < 99 && platform::IsProcessRunning(pid); ++poll)
            Sleep(100);
    }
    Sleep(0);
    // The marker can outlast the process that was watched; if it still exists, another 5 seconds
    // pass before the final search.
    if (platform::NamedMarker::Exists(kStarterMarker))
        Sleep(5000);
    return FindStarterProcesses().empty();
}

bool ReadVersionFile(const std::string& path, std::vector<std::string>& names, std::vector<int32_t>& numbers,
    int maximum)
{
    names.clear();
    numbers.clear();
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    bool ok = true;
    std::string word;
    // Reaching the maximum ends the loop with ok still true, so the rest of the file is neither
    // read nor checked.
    while (static_cast<int>(names.size()) < maximum) {
        if (!ReadToken(file, word, kMaxVersionName))
            break;
        // For "0 a b 1 2 3 4 5 Win32_QR 7" the group's seven further tokens are read and dropped,
        // then "Win32_QR" becomes the name and 7 its number. The word after a group is taken as a
        // name even if it is "0" again.
        if (word == "0") {
            std::string skipped;
            int32_t value = 0;
            bool group = ReadToken(file, skipped, kMaxVersionName) && ReadToken(file, skipped, kMaxVersionName);
            for (int i = 0; i < 5 && group; ++i)
                group = ReadNumberToken(file, value);
            if (!group) {
                ok = false;
                break;
            }
            if (!ReadToken(file, word, kMaxVersionName))
                break; // the end of the file at the group's last word
        }
        // The name is stored only once its number has parsed, so both lists keep equal length. On
        // failure the pairs read earlier remain in them.
        int32_t number = 0;
        if (!ReadNumberToken(file, number)) {
            ok = false;
            break;
        }
        names.push_back(word);
        numbers.push_back(number);
    }
    std::fclose(file);
    return ok;
}

bool WriteVersionFile(const std::string& path, const std::vector<std::string>& names,
    const std::vector<int32_t>& numbers)
{
    std::string text;
    // Header groups are not written, as ReadVersionFile does not return them; reading a file and
    // writing it back this way loses them. ChangePatchNumber edits the text in place for that
    // reason.
    for (size_t i = 0; i < names.size() && i < numbers.size(); ++i)
        text += names[i] + " " + std::to_string(numbers[i]) + "\n";
    return FileManager::ReplacePathContent(path, text);
}

bool ChangePatchNumber(const std::string& path, std::string_view name, int32_t number)
{
    const std::string resolved = platform::ResolvePathNoCase(path);
    FILE* file = std::fopen(resolved.c_str(), "rb");
    if (!file)
        return false;
    // The file is rewritten whole, so it is read whole or not changed at all.
    std::string text;
    char chunk[4096];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // The check comes before the append, so the text never exceeds the limit; a file of
        // exactly 8 MiB is still accepted.
        if (text.size() + got > kMaxVersionFile) {
            tooLarge = true;
            break;
        }
        text.append(chunk, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || failed) {
        ReportError("RunPatchHandOff - changepatchnumber %.*s: %s %s; left as it is\n", static_cast<int>(name.size()),
            name.data(), kVersionFileName, tooLarge ? "is larger than 8 MiB" : "could not be read");
        return false;
    }

    // Token positions, as the reader sees them.
    struct Token {
        size_t start, length;
    };
    std::vector<Token> tokens;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        const size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at > start)
            tokens.push_back({ start, at - start });
    }
    // Walk the pairs (skipping header groups) and note the number tokens to change, last first.
    std::vector<Token> changes;
    for (size_t i = 0; i < tokens.size();) {
        std::string_view word(text.data() + tokens[i].start, tokens[i].length);
        if (word == "0") {
            i += 8; // "0", two words, five numbers
            if (i >= tokens.size())
                break;
            word = std::string_view(text.data() + tokens[i].start, tokens[i].length);
        }
        if (i + 1 >= tokens.size())
            break;
        // The name is cut to 511 characters just as ReadVersionFile cuts it, so both see the same
        // name. A requested name longer than that matches nothing.
        if (word.substr(0, kMaxVersionName) == name)
            changes.push_back(tokens[i + 1]);
        i += 2;
    }
    if (changes.empty())
        return false;
    const std::string replacement = std::to_string(number);
    // Going backwards keeps the earlier positions valid when the length changes. In "a 9\na 9\n"
    // the numbers sit at 2 and 6; writing 10 at position 2 first would push the second one to 7.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        text.replace(it->start, it->length, replacement);
    return FileManager::ReplacePathContent(resolved, text);
}

int ReadBuildTagNumber()
{
    static const char* const kTags[] = { "Win32_QR_BETA", "Win32_QR", "Win32_KT", "Win32_PWX3D", "Win32_PWX2D",
        "Win32_DGZ3D", "Win32_DGZ3D_FanEvent", "Win32_DGZ2D", "Win32_DGZ2D_FanEvent", "Win32_VHYF", "Win32_VH_Opal",
        "Win32_client_555" };
    FILE* file = FileManager::Open(kVersionFileName, "r");
    if (!file)
        return -1;
    int result = -1;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        const char* best = nullptr;
        // The longest matching tag wins, so the order of the table does not matter. "Win32_QR_BETA
        // 12" also begins with "Win32_QR", but that tag's format would find "_BETA" where the
        // number should be.
        for (const char* tag : kTags)
            if (std::strncmp(line, tag, std::strlen(tag)) == 0 && (!best || std::strlen(tag) > std::strlen(best)))
                best = tag;
        if (!best)
            continue;
        const std::string format = std::string(best) + " %d";
        int number = 0;
        if (std::sscanf(line, format.c_str(), &number) == 1)
            result = number;
        // The first line with a known tag settles the result: if no number follows the tag, -1 is
        // returned and later lines are not tried.
        break;
    }
    FileManager::Close(file);
    return result;
}

void SetHandOffSleepForTest(std::function<void(uint32_t ms)> sleep) { g_sleep = std::move(sleep); }
