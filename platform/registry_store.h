#pragma once
// The registry store: keys of typed values (text and 32-bit numbers) kept in one per-user file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The two roots the client uses. Both live in the same per-user file; nothing else writes it.
enum class RegistryRoot {
    LocalMachine,
    CurrentUser,
};

enum class RegistryAccess {
    Read,
    Write, // read and write ("full access")
};

enum class RegistryResult {
    Ok,
    NotFound, // no such value
    WrongType, // the value holds the other type
    TooLarge, // the text and its terminator do not fit the caller's limit
    AccessDenied, // a write through a key opened for reading
    IoError, // the file could not be written
};

// An open key. Key paths and value names are matched ignoring ASCII case, as on the system the
// names come from; they are stored with the case they were first written with.
class RegistryKey {
public:
    RegistryKey(RegistryRoot root, std::string path, RegistryAccess access);

    // `maxBytes` counts the text plus its terminating NUL, as the callers' buffers do.
    RegistryResult QueryString(std::string_view name, std::string& value, size_t maxBytes) const;
    RegistryResult QueryDword(std::string_view name, uint32_t& value) const;
    RegistryResult SetString(std::string_view name, std::string_view value);
    RegistryResult SetDword(std::string_view name, uint32_t value);

    RegistryRoot Root() const { return root_; }
    const std::string& Path() const { return path_; }
    RegistryAccess Access() const { return access_; }

private:
    RegistryRoot root_;
    std::string path_;
    RegistryAccess access_;
};

// Opens an existing key; empty when it does not exist or the open is refused.
std::optional<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, RegistryAccess access);
// Opens a key for writing, creating it (and saving the file) when it is missing.
std::optional<RegistryKey> CreateRegistryKey(RegistryRoot root, std::string_view path);
bool RegistryKeyExists(RegistryRoot root, std::string_view path);

// The text of one value, or nothing when the key or the value is missing (or holds a number).
std::optional<std::string> QueryRegistryString(RegistryRoot root, const std::string& key, const std::string& value);

// The store's file: $VH_REGISTRY_FILE when set, else $XDG_CONFIG_HOME/varnhold/registry.ini,
// else ~/.config/varnhold/registry.ini.
std::filesystem::path RegistryFilePath();

// Test support: a hook that may refuse an open (return true to make it fail); empty clears it.
using RegistryOpenRefusal = std::function<bool(RegistryRoot, std::string_view path, RegistryAccess)>;
void SetRegistryOpenRefusal(RegistryOpenRefusal refusal);

// Test support: while set, answers every QueryRegistryString (nothing = missing) in place of the
// store; an empty source restores the store.
using RegistryStringSource
    = std::optional<std::string> (*)(RegistryRoot root, const std::string& key, const std::string& value);
void SetRegistryStringSourceForTest(RegistryStringSource source);

} // namespace platform
