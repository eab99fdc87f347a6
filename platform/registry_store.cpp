/*
 * Keeps typed values under named keys in one text file and reads that file anew for lookups, so no
 * contents are cached between calls. A change goes through Modify, which locks, loads, applies the
 * change and saves the whole store through a rename. g_mutex guards the two hooks as well as file
 * access inside this process; a lock file beside the store adds exclusion between processes, for
 * writers only. The mutex is not recursive, so code that holds it must not call the functions that
 * take it. A RegistryKey carries just root, path and access, not an open file.
 */
#include "platform/registry_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/path_resolve.h"

namespace platform {

namespace {

    // The file is an INI-like text:
    //   [HKLM\SOFTWARE\Tessaly Worlds Online]
    //   HarvestStage=dword:0000001b
    //   noid=sz:some text
    // Bytes that would break a line or its structure are written as %HH.

    struct StoredValue {
        std::string name;
        bool isDword = false;
        std::string text;
        uint32_t number = 0;
    };

    struct StoredKey {
        std::string path; // with the root prefix, e.g. "HKLM\SOFTWARE\..."
        std::vector<StoredValue> values;
    };

    using Store = std::vector<StoredKey>;

    std::mutex g_mutex;
    RegistryOpenRefusal g_refusal;
    RegistryStringSource g_testSource = nullptr;

    // "SOFTWARE\\A\\" and "\SOFTWARE\A" name the same key as "SOFTWARE\A".
    std::string FullKeyPath(RegistryRoot root, std::string_view path)
    {
        std::string full = root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
        size_t i = 0;
        while (i < path.size()) {
            // Runs of backslashes collapse here, and a trailing run leaves an empty segment that
            // the check below drops, so "\A\\B\" under LocalMachine gives "HKLM\A\B". An empty
            // path gives the root alone.
            while (i < path.size() && path[i] == '\\')
                ++i;
            size_t end = path.find('\\', i);
            if (end == std::string_view::npos)
                end = path.size();
            if (end > i) {
                full += '\\';
                full.append(path.substr(i, end - i));
            }
            i = end;
        }
        return full;
    }

    // The percent sign is included so that a literal one survives the round trip: "50%" is stored
    // as "50%25" and Unescape restores it. Bytes from 0x80 up, such as UTF-8 text, pass unchanged.
    bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || c == '='; }

    std::string Escape(std::string_view text)
    {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        out.reserve(text.size());
        for (char ch : text) {
            auto c = static_cast<unsigned char>(ch);
            if (NeedsEscape(c)) {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
        return out;
    }

    // A malformed escape is kept as it stands rather than dropping the value.
    std::string Unescape(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // Both digits must exist before they are read; "%4" at the end of the text stays as
            // two characters, while "%3D" becomes "=".
            if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // Leaves value untouched on failure. Eight hex digits fill 32 bits exactly, so the length
    // limit rules out overflow; "1b" gives 1 * 16 + 11 = 27.
    bool ParseDword(std::string_view text, uint32_t& value)
    {
        if (text.empty() || text.size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : text) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v << 4 | static_cast<uint32_t>(d);
        }
        value = v;
        return true;
    }

    // The pointer goes into the vector and is good only until a key is added to the store.
    StoredKey* FindKey(Store& store, std::string_view fullPath)
    {
        for (StoredKey& k : store) {
            if (EqualsNoCase(k.path, fullPath))
                return &k;
        }
        return nullptr;
    }

    StoredValue* FindValue(StoredKey& key, std::string_view name)
    {
        for (StoredValue& v : key.values) {
            if (EqualsNoCase(v.name, name))
                return &v;
        }
        return nullptr;
    }

    // A missing or unreadable file is an empty store; lines that do not parse are skipped.
    Store Load(const std::filesystem::path& file)
    {
        Store store;
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return store;
        StoredKey* current = nullptr;
        std::string line;
        while (std::getline(in, line)) {
            // getline leaves the carriage return of a CRLF file in place, and it would otherwise
            // hide the closing bracket or end up in the value.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                // Clearing current first means that the values below a malformed header are
                // skipped instead of landing in the key before it.
                current = nullptr;
                if (line.size() < 2 || line.back() != ']')
                    continue;
                std::string path = Unescape(std::string_view(line).substr(1, line.size() - 2));
                // A key whose header occurs twice is merged into one entry. current is looked up
                // again at each header, since push_back may move the earlier keys.
                current = FindKey(store, path);
                if (!current) {
                    store.push_back({ path, {} });
                    current = &store.back();
                }
                continue;
            }
            size_t eq = line.find('=');
            if (!current || eq == std::string::npos || eq == 0)
                continue;
            std::string_view rest = std::string_view(line).substr(eq + 1);
            StoredValue value;
            value.name = Unescape(std::string_view(line).substr(0, eq));
            if (rest.starts_with("sz:")) {
                value.text = Unescape(rest.substr(3));
            } else if (rest.starts_with("dword:")) {
                value.isDword = true;
                if (!ParseDword(rest.substr(6), value.number))
                    continue;
            } else {
                continue;
            }
            // A repeated name, in whatever case, keeps the later line's value.
            if (StoredValue* existing = FindValue(*current, value.name))
                *existing = std::move(value);
            else
                current->values.push_back(std::move(value));
        }
        return store;
    }

    // The output is in the form Load reads back. Comments and lines that Load skipped are not in
    // the store, so a save drops them.
    std::string Serialise(const Store& store)
    {
        std::ostringstream out;
        out << "; Varnhold Online settings store. Written by the client; %HH stands for one byte.\n";
        for (const StoredKey& key : store) {
            out << '[' << Escape(key.path) << "]\n";
            for (const StoredValue& v : key.values) {
                out << Escape(v.name) << '=';
                if (v.isDword) {
                    char hex[9];
                    std::snprintf(hex, sizeof hex, "%08x", v.number);
                    out << "dword:" << hex << '\n';
                } else {
                    out << "sz:" << Escape(v.text) << '\n';
                }
            }
        }
        return out.str();
    }

    // Creates the missing folders of the store, private to the user.
    bool MakeFolders(const std::filesystem::path& folder)
    {
        // The recursion climbs until a folder exists, then creates downwards. An empty path is
        // where a relative path's parents run out, and counts as the current folder.
        if (folder.empty())
            return true;
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec))
            return true;
        if (!MakeFolders(folder.parent_path()))
            return false;
        return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
    }

    bool WriteAll(int fd, const std::string& data)
    {
        size_t done = 0;
        while (done < data.size()) {
            // write may take only part of the data, so the loop resumes after the bytes already
            // accepted; a call interrupted by a signal is retried.
            ssize_t n = write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Writes a temporary file beside the store and renames it over the old one, so a crash or a
    // full disk never leaves a half-written store.
    bool Save(const std::filesystem::path& file, const Store& store)
    {
        std::string data = Serialise(store);
        std::string tmp = file.string() + ".XXXXXX";
        int fd = mkstemp(tmp.data()); // created with mode 0600
        if (fd < 0)
            return false;
        // fsync comes before the rename so that the store's name is not moved onto data that has
        // yet to reach the disk.
        bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
        // close stands on the left so that the descriptor is released even after an earlier step
        // failed.
        ok = close(fd) == 0 && ok;
        if (ok && std::rename(tmp.c_str(), file.c_str()) == 0)
            return true;
        unlink(tmp.c_str());
        return false;
    }

    // Serialises read-modify-write cycles between threads and between copies of the client.
    class StoreLock {
    public:
        // Takes the mutex first, then an exclusive flock on a separate ".lock" file. The store
        // file itself would not do: each save replaces it by rename, so a waiting process could
        // end up with a lock on the old file. The destructor closes the descriptor, which ends the
        // flock, before guard_ frees the mutex.
        explicit StoreLock(const std::filesystem::path& file)
            : guard_(g_mutex)
        {
            if (MakeFolders(file.parent_path()))
                fd_ = open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
            }
        }
        ~StoreLock()
        {
            if (fd_ >= 0)
                close(fd_);
        }
        StoreLock(const StoreLock&) = delete;
        StoreLock& operator=(const StoreLock&) = delete;
        bool Held() const { return fd_ >= 0; }

    private:
        std::lock_guard<std::mutex> guard_;
        int fd_ = -1;
    };

    // The lock spans loading and saving; otherwise two writers could load the same state and the
    // later save would undo the earlier one. change runs with g_mutex held, so it must work on the
    // given store and not call back into functions that lock it.
    template <typename Change> RegistryResult Modify(Change change)
    {
        std::filesystem::path file = RegistryFilePath();
        StoreLock lock(file);
        if (!lock.Held())
            return RegistryResult::IoError;
        Store store = Load(file);
        change(store);
        return Save(file, store) ? RegistryResult::Ok : RegistryResult::IoError;
    }

    bool Refused(RegistryRoot root, std::string_view path, RegistryAccess access)
    {
        // The hook is copied and then called without the mutex, so it may itself call functions
        // here that take it.
        RegistryOpenRefusal refusal;
        {
            std::lock_guard<std::mutex> guard(g_mutex);
            refusal = g_refusal;
        }
        return refusal && refusal(root, path, access);
    }

    // Takes only the mutex, not the file lock: a save swaps in a complete file by rename, so a
    // reader sees either the old store or the new one.
    std::optional<StoredValue> ReadValue(RegistryRoot root, std::string_view path, std::string_view name)
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        Store store = Load(RegistryFilePath());
        StoredKey* key = FindKey(store, FullKeyPath(root, path));
        if (!key)
            return std::nullopt;
        StoredValue* value = FindValue(*key, name);
        if (!value)
            return std::nullopt;
        return *value;
    }

    void PutValue(Store& store, const std::string& fullPath, StoredValue value)
    {
        StoredKey* key = FindKey(store, fullPath);
        if (!key) {
            store.push_back({ fullPath, {} });
            key = &store.back();
        }
        if (StoredValue* existing = FindValue(*key, value.name)) {
            // Keeps the spelling the name was first stored with, though type and contents are
            // replaced: setting "STAGE" over "Stage" still saves "Stage".
            value.name = existing->name;
            *existing = std::move(value);
        } else {
            key->values.push_back(std::move(value));
        }
    }

} // namespace

RegistryKey::RegistryKey(RegistryRoot root, std::string path, RegistryAccess access)
    : root_(root)
    , path_(std::move(path))
    , access_(access)
{
}

RegistryResult RegistryKey::QueryString(std::string_view name, std::string& value, size_t maxBytes) const
{
    std::optional<StoredValue> stored = ReadValue(root_, path_, name);
    if (!stored)
        return RegistryResult::NotFound;
    if (stored->isDword)
        return RegistryResult::WrongType;
    // The terminator counts: an 8-byte text needs maxBytes of at least 9. value is left unchanged
    // on each failure path.
    if (stored->text.size() + 1 > maxBytes)
        return RegistryResult::TooLarge;
    value = stored->text;
    return RegistryResult::Ok;
}

RegistryResult RegistryKey::QueryDword(std::string_view name, uint32_t& value) const
{
    std::optional<StoredValue> stored = ReadValue(root_, path_, name);
    if (!stored)
        return RegistryResult::NotFound;
    if (!stored->isDword)
        return RegistryResult::WrongType;
    value = stored->number;
    return RegistryResult::Ok;
}

RegistryResult RegistryKey::SetString(std::string_view name, std::string_view value)
{
    if (access_ != RegistryAccess::Write)
        return RegistryResult::AccessDenied;
    std::string fullPath = FullKeyPath(root_, path_);
    return Modify([&](Store& store) {
        PutValue(store, fullPath, { std::string(name), false, std::string(value), 0 });
    });
}

RegistryResult RegistryKey::SetDword(std::string_view name, uint32_t value)
{
    if (access_ != RegistryAccess::Write)
        return RegistryResult::AccessDenied;
    std::string fullPath = FullKeyPath(root_, path_);
    return Modify([&](Store& store) { PutValue(store, fullPath, { std::string(name), true, {}, value }); });
}

bool RegistryKeyExists(RegistryRoot root, std::string_view path)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    Store store = Load(RegistryFilePath());
    return FindKey(store, FullKeyPath(root, path)) != nullptr;
}

std::optional<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, RegistryAccess access)
{
    if (Refused(root, path, access) || !RegistryKeyExists(root, path))
        return std::nullopt;
    return RegistryKey(root, std::string(path), access);
}

std::optional<RegistryKey> CreateRegistryKey(RegistryRoot root, std::string_view path)
{
    if (Refused(root, path, RegistryAccess::Write))
        return std::nullopt;
    if (!RegistryKeyExists(root, path)) {
        std::string fullPath = FullKeyPath(root, path);
        RegistryResult saved = Modify([&](Store& store) {
            // Checked again under the lock, since another thread or process may have created the
            // key after the check above.
            if (!FindKey(store, fullPath))
                store.push_back({ fullPath, {} });
        });
        if (saved != RegistryResult::Ok)
            return std::nullopt;
    }
    return RegistryKey(root, std::string(path), RegistryAccess::Write);
}

std::optional<std::string> QueryRegistryString(RegistryRoot root, const std::string& key, const std::string& value)
{
    RegistryStringSource source;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        source = g_testSource;
    }
    if (source)
        return source(root, key, value);
    std::optional<RegistryKey> opened = OpenRegistryKey(root, key, RegistryAccess::Read);
    if (!opened)
        return std::nullopt;
    std::string text;
    if (opened->QueryString(value, text, SIZE_MAX) != RegistryResult::Ok)
        return std::nullopt;
    return text;
}

std::filesystem::path RegistryFilePath()
{
    if (const char* file = std::getenv("VH_REGISTRY_FILE"); file && *file)
        return file;
    std::filesystem::path config;
    // An XDG_CONFIG_HOME that does not begin with a slash is ignored, and without HOME the path is
    // relative to the current folder. The environment is read on each call, so a change takes
    // effect at the next access.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = ".config";
    return config / "varnhold" / "registry.ini";
}

void SetRegistryOpenRefusal(RegistryOpenRefusal refusal)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_refusal = std::move(refusal);
}

void SetRegistryStringSourceForTest(RegistryStringSource source)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_testSource = source;
}

} // namespace platform
