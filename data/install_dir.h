#pragma once
// Where the installed data files are found: the file manager's install folder and the case-insensitive
// name lookup in it, and the opening of the data files that are read rather than mapped.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_manager.h"

namespace data {

// The install folder of the file manager, ending with '/' (a missing one is fatal there).
std::string GetDataInstallDir();

// The full path of an installed file in the install folder. Names may use '\' as the separator; each
// component is matched without regard to case, as the files were named on a case-blind system. When no such
// file exists the name is kept as asked, so that opening it fails as for any missing file; a name that
// would leave the folder gives "".
std::string MakeDataFilePath(std::string_view name);

// Opens a data file through the file manager ("rb", "r+b" ...), or null; close it with CloseInstallFile.
FILE* OpenInstallFile(std::string_view name, const char* mode);
void CloseInstallFile(FILE* file);
// The whole content of a data file read through the file manager, or nothing when it is missing or empty.
std::optional<std::vector<uint8_t>> ReadInstallFile(std::string_view name);
// The same bytes mapped read-only rather than copied (FileManager::MapWholeFile), for the tables that
// are read once, whole; empty when the file is missing or empty.
FileManager::FileView MapInstallFile(std::string_view name);

} // namespace data
