#include "data/install_dir.h"

#include <filesystem>

#include "platform/install_path.h"

namespace data {

namespace {
    std::string g_installDir;
}

void SetDataInstallDir(std::string folder)
{
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    g_installDir = std::move(folder);
}

const std::string& GetDataInstallDir() { return g_installDir; }

std::string MakeDataFilePath(std::string_view name)
{
    std::filesystem::path root = g_installDir.empty() ? std::filesystem::path(".") : std::filesystem::path(g_installDir);
    // Names come from the data-file table and the loaders, never from outside; a name that would leave the
    // folder still resolves to nothing that can be opened.
    std::optional<std::filesystem::path> path = platform::ResolveInstallPath(root, name);
    return path ? path->string() : std::string();
}

} // namespace data

namespace data {

FILE* OpenInstallFile(std::string_view name, const char* mode)
{
    return std::fopen(MakeDataFilePath(name).c_str(), mode);
}

std::optional<std::vector<uint8_t>> ReadInstallFile(std::string_view name)
{
    FILE* file = OpenInstallFile(name, "rb");
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

} // namespace data
