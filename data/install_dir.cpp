#include "data/install_dir.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace data {

namespace {
    std::string g_installDir;

    bool Exists(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    // The entry of `folder` whose name equals `component` ignoring case, or "" when there is none.
    std::string FindEntryIgnoringCase(const std::string& folder, const std::string& component)
    {
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return {};
        std::string found;
        while (const dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }

    std::string JoinFolder(const std::string& folder, const std::string& name)
    {
        if (folder.empty())
            return name;
        if (folder.back() == '/')
            return folder + name;
        return folder + "/" + name;
    }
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
    std::vector<std::string> components;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                components.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        components.push_back(std::move(current));

    std::string plain = g_installDir;
    for (const std::string& part : components)
        plain = JoinFolder(plain, part);
    if (Exists(plain))
        return plain;

    std::string resolved = g_installDir;
    for (const std::string& part : components) {
        std::string entry = FindEntryIgnoringCase(resolved, part);
        if (entry.empty())
            return plain;
        resolved = JoinFolder(resolved, entry);
    }
    return resolved;
}

} // namespace data
