#include "data/install_dir.h"

#include <filesystem>

#include "app/file_manager.h"
#include "app/utilities.h"
#include "platform/install_path.h"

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
    void* buffer = nullptr;
    uint32_t size = FileManager::ReadWholeFile(std::string(name).c_str(), &buffer);
    if (size == 0 || !buffer) {
        MemFree(buffer);
        return std::nullopt;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> content(bytes, bytes + size);
    MemFree(buffer);
    return content;
}

} // namespace data
