#include "data/install_dir.h"

#include <filesystem>

#include "app/file_manager.h"
#include "app/report.h"
#include "platform/path_resolve.h"

namespace data {

std::string GetDataInstallDir() { return FileManager::GetInstallDir(); }

std::string MakeDataFilePath(std::string_view name)
{
    std::string dir = GetDataInstallDir();
    std::filesystem::path root = dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
    std::optional<std::filesystem::path> path = platform::ResolveInstallPath(root, name);
    return path ? path->string() : std::string();
}

FILE* OpenInstallFile(std::string_view name, const char* mode)
{
    return FileManager::Open(std::string(name).c_str(), mode);
}

void CloseInstallFile(FILE* file) { FileManager::Close(file); }

std::optional<std::vector<uint8_t>> ReadInstallFile(std::string_view name)
{
    // Read straight into the vector: the tables read this way are a megabyte or so, and a second
    // buffer and copy doubled their cost at start-up.
    const std::string terminated(name);
    FILE* file = FileManager::Open(terminated.c_str(), "rb");
    if (!file)
        return std::nullopt;
    const uint32_t size = FileManager::GetFileSize(file);
    std::vector<uint8_t> content(size);
    const size_t got = size ? FileManager::Read(content.data(), 1, size, file) : 0;
    FileManager::Close(file);
    if (size == 0)
        return std::nullopt;
    if (got != size) {
        // The file changed or failed under us: report it rather than hand back part of it.
        ReportError("ReadInstallFile: short read of %s\n", terminated.c_str());
        return std::nullopt;
    }
    return content;
}

FileManager::FileView MapInstallFile(std::string_view name)
{
    return FileManager::MapWholeFile(std::string(name).c_str());
}

} // namespace data
