#pragma once
// Finds files the way the game's data names them: '\' is read as '/', and every component of
// a path is matched without regard to ASCII case when its exact spelling does not exist.

#include <string>
#include <string_view>

namespace platform {

// Turns every '\' into '/'.
std::string ToForwardSlashes(std::string_view path);

// Resolves a path component by component. A component that exists as spelled is kept; otherwise
// the first directory entry that equals it ignoring ASCII case is taken. From the first component
// that matches nothing, the rest is kept as asked, so a file about to be created gets the name
// the caller gave. "." and ".." are kept as they stand.
std::string ResolvePathNoCase(std::string_view path);

// ASCII-only case-insensitive equality (file names are 8-bit texts in the system code page).
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace platform
