#pragma once
// Where the installed data files are found: the install folder and the case-insensitive name lookup in it.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// The folder the installed data files are read from ("" means the current folder). Start-up sets it from
// the folder the client was told to read its files from.
void SetDataInstallDir(std::string folder);
const std::string& GetDataInstallDir();

// The full path of an installed file. Names may use '\' as the separator; each component is matched
// without regard to case, as the files were named on a case-blind system. When no such file exists the
// plain join is returned, so that opening it fails as for any missing file; a name that would leave the
// folder gives "".
std::string MakeDataFilePath(std::string_view name);

} // namespace data

namespace data {

// Opens an installed file as a buffered stream ("rb", "r+b" ...), or null. The one place where the data
// files that are not mapped are opened, so that finding them can move to the file manager in one step.
FILE* OpenInstallFile(std::string_view name, const char* mode);
// The whole content of an installed file, or nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadInstallFile(std::string_view name);

} // namespace data
