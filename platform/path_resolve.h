#pragma once
// Finds files the way the game's data names them: '\' is read as '/', and every component of
// a path is matched without regard to ASCII case when its exact spelling does not exist.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Turns every '\' into '/'.
std::string ToForwardSlashes(std::string_view path);

// ASCII-only case-insensitive equality (file names are 8-bit texts in the system code page).
bool EqualsNoCase(std::string_view a, std::string_view b);

// The entry of `folder` (empty: the current folder) that `name` names: `name` itself when it
// exists as spelled, else the smallest entry equal to it ignoring ASCII case, so the answer does
// not depend on the listing order. Empty when nothing matches or the folder cannot be read.
std::string FindEntryNoCase(const std::string& folder, std::string_view name);

// While one lives on a thread, the folder listings FindEntryNoCase reads there are kept and used
// again: one search through several folders (a file looked for in every search folder) lists each
// folder once instead of once per name. Only for a short stretch in which nothing looked for is made
// under another spelling (a search, the start-up up to the splash): entries made meanwhile are not
// seen. Nested ones share the outermost's listings.
class ScopedFolderListings {
public:
    ScopedFolderListings();
    ~ScopedFolderListings();
    ScopedFolderListings(const ScopedFolderListings&) = delete;
    ScopedFolderListings& operator=(const ScopedFolderListings&) = delete;

private:
    bool owner_ = false;
};

// Resolves a whole path component by component with FindEntryNoCase. From the first component
// that matches nothing, the rest is kept as asked, so a file about to be created gets the name
// the caller gave. "." and ".." are kept as they stand.
std::string ResolvePathNoCase(std::string_view path);

// The same, confined to `root` (taken as it stands): resolves `relative` inside it. Empty when the
// path would leave the root ("..", an absolute or drive path) or holds a NUL; "." and empty
// components are dropped.
std::optional<std::filesystem::path> ResolveInstallPath(const std::filesystem::path& root, std::string_view relative);

} // namespace platform
