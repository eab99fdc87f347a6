/*
 * Finds, opens and tracks data files across an ordered list of search folders, and replaces files
 * so that a reader sees the old content or the new, not a mixture. Set-up runs on first use
 * through EnsureInit and settles the install folder, the CD path and the search list. A name once
 * found gets a tracked row and is reopened at that row's path without another search; closing
 * keeps the row. Replacement goes through a synced temporary file and a rename. The state is
 * shared and has no lock, so calls must not overlap between threads.
 */
#include "app/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/report.h"
#include "app/utilities.h"
#include "platform/address_sanitizer.h"
#include "platform/path_resolve.h"
#include "platform/registry_store.h"

namespace {

constexpr const char* kProductRegistryKey = "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0";

// A row outlives its handle: closing clears handle and open but keeps name and path, which is what
// sends later opens to the same place. While open is true the handle is not null.
struct TrackedFile {
    std::string name;
    std::string path;
    std::string mode;
    FILE* handle = nullptr;
    bool open = false;
    // The size when the file was last opened or last replaced, not a live value; writing through
    // the handle does not change it.
    uint32_t size = 0;
};

// The has... flags tell a folder that was never settled from one whose text happens to be empty.
struct FileManagerState {
    bool initialised = false;
    std::vector<std::string> searchDirs;
    std::vector<TrackedFile> tracked;
    std::string installDir;
    bool hasInstallDir = false;
    std::string cdPath;
    bool hasCdPath = false;
    // Backs the pointer that FindInDir returns, so the next FindInDir call overwrites it.
    std::string pathBuffer;
};

FileManagerState g_state;
// The command line lives outside g_state, so it survives ShutdownFileManager and a later set-up
// finds the same install folder.
bool g_haveCommandLine = false;
std::vector<std::string> g_commandLine;

void EnsureInit()
{
    if (!g_state.initialised)
        InitFileManager();
}

// An empty folder stays empty: adding a slash would turn the current folder into the root.
std::string WithTrailingSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir;
}

// The process's own argument list, NUL-separated in /proc.
std::vector<std::string> ReadProcessArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        // Each argument ends with a NUL, so an empty argument still yields an empty string and the
        // positions hold. A last argument without its NUL runs to the end of the data.
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return args;
}

uint32_t SizeOfOpenFile(FILE* handle)
{
    struct stat st;
    if (::fstat(::fileno(handle), &st) != 0 || st.st_size < 0)
        return 0;
    // Sizes are 32-bit; a larger file reads as the largest size rather than a wrapped one.
    return st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
}

// Names match without regard to case, so Map.mul and MAP.MUL share one row and one path.
TrackedFile* FindTrackedByName(const char* name)
{
    for (TrackedFile& row : g_state.tracked) {
        if (platform::EqualsNoCase(row.name, name))
            return &row;
    }
    return nullptr;
}

TrackedFile* FindOpenRow(FILE* handle)
{
    if (!handle)
        return nullptr;
    for (TrackedFile& row : g_state.tracked) {
        if (row.open && row.handle == handle)
            return &row;
    }
    return nullptr;
}

// A bad mode is fatal, unlike a bad name or path, which is refused with a report.
void CheckMode(const char* mode)
{
    if (!mode || std::strlen(mode) > FileManager::kMaxModeLength)
        ReportFatal("FileManager: invalid stream mode");
}

// Names and paths come partly from settings files, so an over-long one is refused, not fatal.
bool CheckTrackedText(const char* text, const char* what)
{
    if (!text || std::strlen(text) >= FileManager::kMaxTrackedText) {
        ReportError("FileManager: %s is missing or too long\n", what);
        return false;
    }
    return true;
}

// With a limit of N the table holds at most N - 1 rows. Set-up reserves room for N, so adding a
// row does not move the others and references to rows stay valid.
TrackedFile& AddTrackedRow(const std::string& name, const std::string& path)
{
    if (static_cast<int>(g_state.tracked.size()) + 1 >= FileManager::kMaxTrackedFiles)
        ReportFatal("FileManager: too many files (%d) opened", FileManager::kMaxTrackedFiles);
    TrackedFile row;
    row.name = name;
    row.path = path;
    g_state.tracked.push_back(std::move(row));
    return g_state.tracked.back();
}

// Records a fresh handle in its row.
FILE* MarkOpen(TrackedFile& row, FILE* handle, const char* mode)
{
    row.handle = handle;
    row.open = true;
    row.mode = mode;
    row.size = SizeOfOpenFile(handle);
    return handle;
}

// Reopens a tracked row at its recorded path.
FILE* ReopenRow(TrackedFile& row, const char* mode)
{
    // Opening a name that is still open closes its earlier handle. A caller that kept that handle
    // must not use it again.
    if (row.open && row.handle)
        std::fclose(row.handle);
    // Cleared before the attempt, so a failed open leaves the row closed instead of pointing to a
    // handle that is gone.
    row.open = false;
    row.handle = nullptr;
    FILE* handle = std::fopen(row.path.c_str(), mode);
    if (!handle) {
        // A file once found is always opened at the same place; when that place can no longer be
        // opened (a read-only folder, a file removed) the open fails and the caller reports it.
        ReportError("FileManager: cannot open %s (%s)\n", row.path.c_str(), std::strerror(errno));
        return nullptr;
    }
    return MarkOpen(row, handle, mode);
}

// Adds no separator: the folder must already end in a slash, as those in the search list do.
std::string JoinDir(const std::string& dir, const char* name) { return dir + name; }

} // namespace

// Returns null, with the buffer an empty string, when the value is absent. A longer value is cut
// to fit and still ends with a NUL: client in a buffer of 4 becomes cli.
char* ReadRegistryString(const char* valueName, char* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return nullptr;
    buffer[0] = '\0';
    if (!valueName)
        return nullptr;
    std::optional<std::string> value
        = platform::QueryRegistryString(platform::RegistryRoot::LocalMachine, kProductRegistryKey, valueName);
    if (!value)
        return nullptr;
    size_t n = std::min(value->size(), bufferSize - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return buffer;
}

void InitFileManager()
{
    if (g_state.initialised)
        return;
    // Marked first: the operations used below would otherwise start the set-up again.
    g_state.initialised = true;
    g_state.searchDirs.clear();
    g_state.searchDirs.reserve(FileManager::kMaxSearchDirs);
    g_state.tracked.clear();
    g_state.tracked.reserve(FileManager::kMaxTrackedFiles);

    // InitInstallDir and AddSearchDir call EnsureInit in turn, which returns at once now that the
    // flag is set.
    FileManager::InitInstallDir();
    if (!g_state.hasInstallDir)
        ReportFatal("FileManager: no install folder (the current folder cannot be read)");
    // Comes first in the list, which makes the install folder win a search and makes it the
    // default place for writing. With -r it is then listed twice, and Open passes over the repeat.
    FileManager::AddSearchDir(g_state.installDir.c_str());

    char value[1024];
    std::string cd;
    // The registry value wins and the current folder stands in for it. Both end in a slash before
    // the subfolder is added; if neither is available, the path is a relative client folder.
    if (ReadRegistryString("InstCDPath", value, sizeof value)) {
        cd = WithTrailingSlash(platform::ToForwardSlashes(value));
    } else if (char* current = FileManager::getCurrentDirAlloc()) {
        cd = current;
        MemFree(current);
    }
    cd += "client/";
    g_state.cdPath = cd;
    g_state.hasCdPath = true;
    FileManager::AddSearchDir(cd.c_str());

    std::string installTutorial = g_state.installDir + "tutorial/";
    std::string cdTutorial = cd + "tutorial/";
    if (installTutorial.size() > 511 || cdTutorial.size() > 511)
        ReportFatal("FileManager: the tutorial folder path is too long");
    // The tutorial folders come last, so a file of the same name in the install or CD folder is
    // found before theirs.
    FileManager::AddSearchDir(installTutorial.c_str());
    FileManager::AddSearchDir(cdTutorial.c_str());
}

// Discards the rows and folders, so pointers obtained from the getters are no longer valid. The
// next call that goes through EnsureInit sets everything up again.
void ShutdownFileManager() { g_state = FileManagerState {}; }

namespace FileManager {

void SetCommandLine(int argc, const char* const* argv)
{
    // A null argument becomes an empty string rather than being dropped, so that -r and its value
    // keep their places.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLine(std::move(args));
}

// Has to come before the first use of the file manager to affect the install folder, which is read
// from these arguments during set-up.
void SetCommandLine(std::vector<std::string> args)
{
    g_commandLine = std::move(args);
    g_haveCommandLine = true;
}

// The search starts at 1 to pass over the program's own name, and the first -r decides. A missing
// or blank folder gives an empty string, and InitInstallDir then takes the current folder.
std::string ParseInstallDirArgument(const std::vector<std::string>& args)
{
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "-r")
            continue;
        if (i + 1 >= args.size())
            return {};
        std::string dir = args[i + 1];
        // A launcher may pass the folder still wrapped in its quotes.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
            dir = dir.substr(1, dir.size() - 2);
        if (dir.find_first_not_of(" \t") == std::string::npos)
            return {};
        return dir;
    }
    return {};
}

void InitInstallDir()
{
    EnsureInit();
    std::vector<std::string> args = g_haveCommandLine ? g_commandLine : ReadProcessArguments();
    std::string dir = ParseInstallDirArgument(args);
    if (!dir.empty()) {
        dir = WithTrailingSlash(platform::ToForwardSlashes(dir));
        if (dir.size() >= kMaxDirLength)
            ReportFatal("FileManager: the install folder given with -r is too long (%zu characters)", dir.size());
        g_state.installDir = dir;
        g_state.hasInstallDir = true;
        AddSearchDir(dir.c_str());
        return;
    }
    if (char* current = getCurrentDirAlloc()) {
        g_state.installDir = current;
        g_state.hasInstallDir = true;
        MemFree(current);
    } else {
        g_state.installDir.clear();
        g_state.hasInstallDir = false;
    }
}

void AddSearchDir(const char* dir)
{
    EnsureInit();
    if (!dir)
        ReportFatal("FileManager: no search folder given");
    std::string text = WithTrailingSlash(platform::ToForwardSlashes(dir));
    if (text.size() >= kMaxDirLength)
        ReportFatal("FileManager: search folder too long: %.80s...", text.c_str());
    // One place is kept free, so at most kMaxSearchDirs - 1 folders fit, the number the message
    // gives.
    if (static_cast<int>(g_state.searchDirs.size()) + 1 >= kMaxSearchDirs)
        ReportFatal("FileManager: too many search folders (at most %d)", kMaxSearchDirs - 1);
    g_state.searchDirs.push_back(std::move(text));
}

// Follows the limits of AddSearchDir, but reports a bad entry and returns false, because a faulty
// settings line should not end the program.
bool AddSearchDirFromSettings(const char* dir)
{
    EnsureInit();
    if (!dir || !*dir)
        return false;
    std::string text = WithTrailingSlash(platform::ToForwardSlashes(dir));
    if (text.size() >= kMaxDirLength) {
        ReportError("FileManagerAddSearchPath: folder too long, ignored\n");
        return false;
    }
    if (static_cast<int>(g_state.searchDirs.size()) + 1 >= kMaxSearchDirs) {
        ReportError("FileManagerAddSearchPath: too many search folders, %s ignored\n", text.c_str());
        return false;
    }
    g_state.searchDirs.push_back(std::move(text));
    return true;
}

// Entries count from 0 in search order, and null marks the end, so a caller can walk the list
// until it gets null.
const char* GetSearchEntry(int n)
{
    EnsureInit();
    if (n < 0 || n >= static_cast<int>(g_state.searchDirs.size()))
        return nullptr;
    return g_state.searchDirs[static_cast<size_t>(n)].c_str();
}

int GetSearchCount()
{
    EnsureInit();
    return static_cast<int>(g_state.searchDirs.size());
}

// The folder must end in a slash. The result points into a shared buffer and is valid until the
// next call, so copy it to keep it. Anything that exists under the name counts, a folder included.
const char* FindInDir(const char* dir, const char* name)
{
    EnsureInit();
    if (!dir || !name)
        ReportFatal("FileManager::FindInDir: no folder or name");
    if (std::strlen(dir) + std::strlen(name) + 4 >= kMaxPathBuffer) {
        ReportError("FileManager::FindInDir: path too long\n");
        return nullptr;
    }
    g_state.pathBuffer = platform::ResolvePathNoCase(JoinDir(dir, name));
    struct stat st;
    if (::stat(g_state.pathBuffer.c_str(), &st) != 0)
        return nullptr;
    return g_state.pathBuffer.c_str();
}

const char* GetInstallDir()
{
    EnsureInit();
    if (!g_state.hasInstallDir)
        ReportFatal("FileManager: no install folder");
    return g_state.installDir.c_str();
}

const char* GetClientDataDir()
{
    EnsureInit();
    // Gives an empty string where GetCdPath, which returns the same path, treats its absence as
    // fatal.
    return g_state.hasCdPath ? g_state.cdPath.c_str() : "";
}

const char* GetCdPath()
{
    EnsureInit();
    if (!g_state.hasCdPath)
        ReportFatal("FileManager: no CD path");
    return g_state.cdPath.c_str();
}

// The caller owns the result and frees it with MemFree. getcwd reports ERANGE while the buffer is
// too small, so the buffer doubles: a path of 300 characters fails at 256 bytes and fits at 512.
// Another error, or a buffer already above 1 MiB, ends the attempt with null.
char* getCurrentDirAlloc()
{
    std::string dir;
    std::vector<char> buf(256);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) {
            dir = buf.data();
            break;
        }
        if (errno != ERANGE || buf.size() > (1u << 20)) {
            ReportError("FileManager::getCurrentDirAlloc(): error in GetCurrentDirectory(): %d\n", errno);
            return nullptr;
        }
        buf.resize(buf.size() * 2);
    }
    dir = WithTrailingSlash(dir);
    char* out = static_cast<char*>(MemAlloc(dir.size() + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, dir.c_str(), dir.size() + 1);
    return out;
}

char* GetCurrentDir(char* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return nullptr;
    buffer[0] = '\0';
    char* dir = getCurrentDirAlloc();
    if (!dir)
        return nullptr;
    size_t n = std::strlen(dir);
    // A path that does not fit is refused, not cut, since a shortened path would name another
    // folder. The buffer is then left as an empty string.
    if (n + 1 > bufferSize) {
        MemFree(dir);
        return nullptr;
    }
    std::memcpy(buffer, dir, n + 1);
    MemFree(dir);
    return buffer;
}

FILE* Open(const char* name, const char* mode)
{
    EnsureInit();
    CheckMode(mode);
    if (!CheckTrackedText(name, "file name"))
        return nullptr;
    // A tracked name skips the search, even if a file of that name has since appeared in an
    // earlier folder.
    if (TrackedFile* row = FindTrackedByName(name))
        return ReopenRow(*row, mode);

    // Every look in a folder for a name it lacks lists the folder, to match the name without regard
    // to case. A file that is missing is looked for in every search folder, so a folder listed
    // twice (the install folder is) is looked in once, and nothing is looked for in a search folder
    // that does not exist or lies below one (the "client" and "tutorial" folders are usually absent).
    std::vector<const std::string*> looked;
    // Both lists point into searchDirs, which holds still because nothing in the loop adds a
    // folder.
    std::vector<const std::string*> missing;
    // The install folder is listed for the name and again for its missing "tutorial" folder: once.
    platform::ScopedFolderListings listings;
    // With /g/, /g/client/, /g/tutorial/ and /g/client/tutorial/ listed and /g/client/ absent, the
    // fourth is passed over because it begins with the second. The closing slash keeps /g/client/
    // from matching /g/client2/.
    for (const std::string& dir : g_state.searchDirs) {
        const auto same = [&dir](const std::string* other) { return *other == dir; };
        const auto below = [&dir](const std::string* other) { return dir.starts_with(*other); };
        if (std::any_of(looked.begin(), looked.end(), same) || std::any_of(missing.begin(), missing.end(), below))
            continue;
        looked.push_back(&dir);
        std::string joined = JoinDir(dir, name);
        if (joined.size() >= kMaxTrackedText)
            continue;
        struct stat folder;
        if (::stat(platform::ResolvePathNoCase(dir).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            missing.push_back(&dir);
            continue;
        }
        std::string path = platform::ResolvePathNoCase(joined);
        FILE* handle = std::fopen(path.c_str(), mode);
        if (!handle)
            continue;
        // The row keeps the name as it was asked for and the path as it was found on disk, so a
        // later open needs neither the search nor the case matching.
        return MarkOpen(AddTrackedRow(name, path), handle, mode);
    }
    return nullptr;
}

// Uses the same table as Open, with the whole path as the name of the row, and looks in no search
// folder.
FILE* OpenPath(const char* path, const char* mode)
{
    EnsureInit();
    CheckMode(mode);
    if (!CheckTrackedText(path, "path"))
        return nullptr;
    if (TrackedFile* row = FindTrackedByName(path))
        return ReopenRow(*row, mode);
    std::string resolved = platform::ResolvePathNoCase(path);
    FILE* handle = std::fopen(resolved.c_str(), mode);
    if (!handle)
        return nullptr;
    return MarkOpen(AddTrackedRow(path, resolved), handle, mode);
}

void Seek(FILE* handle, long offset, int origin)
{
    EnsureInit();
    // A handle that this file manager did not open, or has closed, is fatal here, while Close
    // ignores one quietly.
    if (!FindOpenRow(handle))
        ReportFatal("FileManager::Seek: the file is not open");
    std::fseek(handle, offset, origin);
}

// Returns the number of whole items, as fread does, and not the number of bytes.
size_t Read(void* buffer, size_t itemSize, size_t count, FILE* handle)
{
    if (!handle || !buffer)
        return 0;
    return std::fread(buffer, itemSize, count, handle);
}

size_t Write(const void* buffer, size_t itemSize, size_t count, FILE* handle)
{
    if (!handle || !buffer)
        return 0;
    return std::fwrite(buffer, itemSize, count, handle);
}

void Close(FILE* handle)
{
    TrackedFile* row = FindOpenRow(handle);
    if (!row)
        return;
    std::fclose(row->handle);
    row->handle = nullptr;
    row->open = false;
}

// Answers from the row, so it gives the size recorded when the file was opened.
uint32_t GetFileSize(FILE* handle)
{
    EnsureInit();
    TrackedFile* row = FindOpenRow(handle);
    if (!row)
        ReportFatal("FileManager::GetFileSize: the file is not open");
    return row->size;
}

// With *buffer null the memory comes from MemAlloc and the caller frees it; otherwise the file
// must fit the capacity. A result of 0 covers an empty file as well as a failure, and *buffer is
// set only on success.
uint32_t ReadWholeFile(const char* name, void** buffer, size_t capacity)
{
    if (!buffer)
        return 0;
    FILE* handle = Open(name, "rb");
    if (!handle)
        return 0;
    uint32_t size = GetFileSize(handle);
    if (size == 0) {
        Close(handle);
        return 0;
    }
    const bool ours = *buffer == nullptr;
    if (!ours && size > capacity) {
        ReportError("FileManager::ReadWholeFile: %s (%u bytes) does not fit its buffer\n", name, size);
        Close(handle);
        return 0;
    }
    void* target = ours ? MemAlloc(size) : *buffer;
    if (!target) {
        ReportError("FileManager::ReadWholeFile: out of memory for %s\n", name);
        Close(handle);
        return 0;
    }
    size_t got = std::fread(target, 1, size, handle);
    Close(handle);
    if (got != size) {
        // The file changed or failed under us: report it rather than hand back part of it.
        ReportError("FileManager::ReadWholeFile: short read of %s\n", name);
        if (ours)
            MemFree(target);
        return 0;
    }
    if (ours)
        *buffer = target;
    return size;
}

// The exchanges leave the other view empty, so its destructor unmaps nothing. Moving the copy
// hands over its storage without moving the bytes, so a data pointer into it stays right.
FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , mapped_(std::exchange(other.mapped_, false))
    , copy_(std::move(other.copy_))
{
}

FileView& FileView::operator=(FileView&& other) noexcept
{
    // Without this test, assigning a view to itself would release its own data. Release must come
    // before the exchanges, or the old mapping would lose its only pointer.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        copy_ = std::move(other.copy_);
    }
    return *this;
}

FileView::~FileView() { Release(); }

void FileView::Release()
{
    if (mapped_)
        ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_.clear();
}

// Returns an empty view for a missing file, an empty file or a short read. A copy takes the place
// of the mapping when mmap fails or the address sanitizer is on.
FileView MapWholeFile(const char* name)
{
    FILE* handle = Open(name, "rb");
    if (!handle)
        return {};
    FileView view;
    // The size as the file stands now, not as it stood when the name was first opened: a mapping
    // must not reach past the file's end.
    const uint32_t size = SizeOfOpenFile(handle);
    // mmap refuses a length of zero, so an empty file skips the mapping.
    if (size != 0) {
        // Populated at once: the file is read whole, and filling the page tables in one call costs
        // less than a fault for every few pages.
        void* mapping = platform::kAddressSanitizer
            ? MAP_FAILED
            : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, ::fileno(handle), 0);
        if (mapping != MAP_FAILED) {
            view.data_ = static_cast<const uint8_t*>(mapping);
            view.size_ = size;
            view.mapped_ = true;
        } else {
            view.copy_.resize(size);
            if (std::fread(view.copy_.data(), 1, size, handle) == size) {
                view.data_ = view.copy_.data();
                view.size_ = size;
            } else {
                ReportError("FileManager::MapWholeFile: short read of %s\n", name);
                view.copy_.clear();
            }
        }
    }
    // A mapping stays valid after its file is closed, so the view does not depend on the handle.
    Close(handle);
    return view;
}

std::string GetWritePath(const char* name)
{
    EnsureInit();
    if (!name)
        return {};
    // A file already found is written where it was found, so that the next read sees the new
    // content and not an older copy elsewhere.
    if (TrackedFile* row = FindTrackedByName(name))
        return row->path;
    if (g_state.searchDirs.empty())
        return {};
    return platform::ResolvePathNoCase(JoinDir(g_state.searchDirs.front(), name));
}

namespace {
    void (*g_replaceInterrupt)(const std::string&) = nullptr;
    void (*g_folderSynced)(const std::string&) = nullptr;

    // True for "<file>.tmp.<pid>.<n>" written by a process that is gone, or by this one, whose
    // saves never overlap: the temporary file of a save killed before its rename.
    bool IsLeftoverTemporary(const std::string& name, const std::string& file)
    {
        const std::string prefix = file + ".tmp.";
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            return false;
        const std::string rest = name.substr(prefix.size());
        const size_t dot = rest.find('.');
        // For chardata.mul.tmp.812.3 the rest is 812.3 and the dot is at 3. At most nine digits
        // are taken for the process id, which keeps it below 2^31.
        if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size() || dot > 9)
            return false;
        const auto digits = [](std::string_view text) {
            return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!digits(std::string_view(rest).substr(0, dot)) || !digits(std::string_view(rest).substr(dot + 1)))
            return false;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
        if (pid == ::getpid())
            return true;
        // Signal 0 delivers nothing and just tests whether the process exists. ESRCH means that it
        // is gone; other errors, such as a lack of permission, leave the file alone. Ids of 0 and
        // below would address process groups.
        return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
    }

    // Removes what killed saves of this file left beside it, so they do not pile up.
    void RemoveLeftoverTemporaries(const std::string& path)
    {
        namespace fs = std::filesystem;
        const fs::path target(path);
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const std::string file = target.filename().string();
        std::error_code ec;
        // An error in listing ends the sweep without failing the save. Removal uses a separate
        // error code, because an error in ec would stop the loop at the first file that cannot be
        // deleted.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code ignored;
            if (IsLeftoverTemporary(name, file) && it->is_regular_file(ignored))
                fs::remove(it->path(), ignored);
        }
    }

    // The rename lives in the folder: without this a power loss can bring back the old file, or none.
    void SyncFolderOf(const std::string& path)
    {
        const std::filesystem::path target(path);
        const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A failure here is not passed on, as the new content is already in place under its name.
        if (fd < 0)
            return;
        ::fsync(fd);
        ::close(fd);
        if (g_folderSynced)
            g_folderSynced(path);
    }
} // namespace

void SetReplaceInterruptForTest(void (*interrupt)(const std::string& temporaryPath)) { g_replaceInterrupt = interrupt; }
void SetFolderSyncObserverForTest(void (*observer)(const std::string& path)) { g_folderSynced = observer; }

// The folder must exist already. The temporary file stands beside its target because a rename
// replaces a file in one step only within one file system. On failure the old file is left as it
// was.
bool ReplacePathContent(const std::string& path, std::string_view content)
{
    static unsigned counter = 0;
    RemoveLeftoverTemporaries(path);
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    // O_EXCL makes the open fail if the name is taken, so another save's temporary file is not
    // overwritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        ReportError("cannot write %s (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Keep the old file's permissions, so a rewrite never widens or narrows its access.
    struct stat old;
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    const char* data = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        // A write may take part of the data: of 31 bytes, 20 may go out and leave 11 for the next
        // round. An interrupted call is repeated.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // Kept now because the close and unlink below can change errno before the failure is reported.
    int savedErrno = errno;
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && g_replaceInterrupt)
        g_replaceInterrupt(temp);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ReportError("cannot write %s (%s)\n", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool ReplaceFileContent(const char* name, std::string_view content)
{
    EnsureInit();
    if (!CheckTrackedText(name, "file name"))
        return false;
    std::string path = GetWritePath(name);
    if (path.empty() || path.size() >= kMaxTrackedText)
        return false;
    if (!ReplacePathContent(path, content))
        return false;
    // Recording the written file makes the next Open go straight to it. A handle opened earlier
    // still reads the old content, since the rename replaces the name and not the open file.
    TrackedFile* row = FindTrackedByName(name);
    if (!row) {
        row = &AddTrackedRow(name, path);
        row->mode = "wb";
    }
    // Capped at the largest 32-bit size, as SizeOfOpenFile does, so the recorded size does not
    // wrap.
    row->size = static_cast<uint32_t>(std::min<size_t>(content.size(), 0xFFFFFFFFu));
    return true;
}

} // namespace FileManager
