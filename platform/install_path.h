#pragma once
// Finds files inside the install folder the way the client names them: '\' and '/' both separate
// folders and every name is matched ignoring case ("VH.CFG" finds "vh.cfg").

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// Resolves `relative` inside `root`. Each existing component is replaced by the entry that
// matches it (the exact name first, else the first name equal when ASCII case is ignored);
// components that do not exist keep the name as asked, so a file created at the result gets that
// name. Empty when the path would leave the root ("..", an absolute path) or holds a NUL.
std::optional<std::filesystem::path> ResolveInstallPath(const std::filesystem::path& root, std::string_view relative);

} // namespace platform
