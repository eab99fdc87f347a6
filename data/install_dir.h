#pragma once
// Where the installed data files are found: the install folder and the case-insensitive name lookup in it.

#include <string>
#include <string_view>

namespace data {

// The folder the installed data files are read from ("" means the current folder). Start-up sets it from
// the folder the client was told to read its files from.
void SetDataInstallDir(std::string folder);
const std::string& GetDataInstallDir();

// The full path of an installed file. Names may use '\' as the separator; each component is matched
// without regard to case, as the files were named on a case-blind system. When no such file exists the
// plain join is returned, so that opening it fails as for any missing file.
std::string MakeDataFilePath(std::string_view name);

} // namespace data
