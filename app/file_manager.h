#pragma once
// The file manager: the one way the client opens its own files (other than the data files it keeps
// mapped). It keeps the search folders, remembers where each file was found so later opens go to the
// same place, and knows the install folder and the CD path.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Directory texts end with '/', so a name is appended without a separator of its own. Names may
// use '\' or '/' and any letter case: files are found case-insensitively.

void InitFileManager();
// Releases the folder texts and both tables; handles still open are not closed.
void ShutdownFileManager();

// Reads a string value of the product's registry key into the buffer (at most bufferSize bytes
// with the terminator). The buffer on success; null, with the buffer emptied, when the key or
// the value is missing.
char* ReadRegistryString(const char* valueName, char* buffer, size_t bufferSize);

namespace FileManager {

constexpr int kMaxSearchDirs = 10;
constexpr size_t kMaxDirLength = 512;
constexpr int kMaxTrackedFiles = 1000;
constexpr size_t kMaxTrackedText = 1024;
constexpr size_t kMaxModeLength = 7;
constexpr size_t kMaxPathBuffer = 4096;

// The process's arguments as start-up received them (argv[0] first). Without a call the
// manager reads the process's own argument list.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> args);

// The install folder given by "-r <folder>" (one argument after "-r"; the surrounding quotes a
// launcher may leave are removed), else the current folder. Empty when neither exists.
void InitInstallDir();
// The folder named after an "-r" argument in args (args[0] is the program), or empty.
std::string ParseInstallDirArgument(const std::vector<std::string>& args);

// Appends a search folder (a '/' is added when the text lacks one). A text of 512 characters or
// more, or a list that would reach 10 entries, is a fatal stop.
void AddSearchDir(const char* dir);
// The same for folders that come from a settings file: a refused folder is reported and skipped.
bool AddSearchDirFromSettings(const char* dir);
const char* GetSearchEntry(int n);
int GetSearchCount();

// The existing file dir + name (in a shared buffer valid until the next call), or null.
const char* FindInDir(const char* dir, const char* name);

const char* GetInstallDir();
const char* GetCdPath();
// The client data folder (the CD path's client folder), or "" when none is known. Never fatal: a
// lookup that needs it reports "not found" instead.
const char* GetClientDataDir();

// The current folder with a trailing '/'; release with MemFree. Null when it cannot be read.
char* getCurrentDirAlloc();
// The same copied into the buffer; null and an empty buffer when it cannot be read or does not fit.
char* GetCurrentDir(char* buffer, size_t bufferSize);

// A tracked name is reopened at the path where it was first found; other names are looked for in
// every search folder in order. Null when no folder gives the file.
FILE* Open(const char* name, const char* mode);
FILE* OpenPath(const char* path, const char* mode);
void Seek(FILE* handle, long offset, int origin);
size_t Read(void* buffer, size_t itemSize, size_t count, FILE* handle);
size_t Write(const void* buffer, size_t itemSize, size_t count, FILE* handle);
void Close(FILE* handle);
// Reads a whole file. With *buffer null a buffer of the file's size is allocated (release it with
// MemFree); a caller's buffer must say its capacity, and a larger file is refused. 0 when the file
// is missing, empty, larger than the given buffer or cannot be read whole.
uint32_t ReadWholeFile(const char* name, void** buffer, size_t capacity = 0);
uint32_t GetFileSize(FILE* handle);

// A whole file's bytes, read-only, for as long as the view lives (MapWholeFile).
class FileView {
public:
    FileView() = default;
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    std::span<const uint8_t> Bytes() const { return { data_, size_ }; }
    explicit operator bool() const { return size_ != 0; }

private:
    friend FileView MapWholeFile(const char* name);
    void Release();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    // Set when the bytes are a mapping of the file; else they are the copy below.
    bool mapped_ = false;
    std::vector<uint8_t> copy_;
};
// The whole file, found as Open finds it, mapped read-only: the bytes are read where the system's
// file cache holds them, so a table read once at start-up costs no buffer of its own (reading into
// one took a fresh page for every 4 KB of it). A file that cannot be mapped is read instead, and so
// is every file under AddressSanitizer. Empty when the file is missing, empty or cannot be read whole.
FileView MapWholeFile(const char* name);

// The full path at which Open(name, "wb") would write: the tracked path, else the name in the
// first search folder (the install folder).
std::string GetWritePath(const char* name);
// Replaces a file's content safely: the bytes go to a temporary file in the same folder that is
// then renamed over the old one, and the folder is synced, so a crash or a full disk never leaves a
// truncated file. Temporary files that killed saves of the same file left are removed first. The
// name is resolved as GetWritePath does, and a new row records it. False (reported) on failure.
bool ReplaceFileContent(const char* name, std::string_view content);
// The same for a full path.
bool ReplacePathContent(const std::string& path, std::string_view content);
// Test support: called with the temporary file's path after its bytes are written and before it
// is renamed over the old file (where a crash or a kill is most telling); null for none.
void SetReplaceInterruptForTest(void (*interrupt)(const std::string& temporaryPath));
// Test support: called with the file's path once its folder has been synced after the rename.
void SetFolderSyncObserverForTest(void (*observer)(const std::string& path));

} // namespace FileManager
