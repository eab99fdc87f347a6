#include "data/localisation_io.h"

#include <cstdio>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

std::string g_root = ".";
LocalisationFileReader g_reader;
std::function<bool(std::string&)> g_settingReader;

// Finds one path component in a folder: the exact name first, else the first entry equal without regard to case.
bool ResolveComponent(const std::string& folder, const std::string& name, std::string& out)
{
    struct stat st;
    std::string exact = folder + "/" + name;
    if (stat(exact.c_str(), &st) == 0) {
        out = exact;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            out = folder + "/" + e->d_name;
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool DefaultRead(std::string_view name, std::vector<uint8_t>& out)
{
    std::string path = g_root;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string part(name.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Names are the client's own, but a component that climbs out of the install folder is never followed.
        if (part == "..")
            return false;
        if (!ResolveComponent(path, part, path))
            return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok || bytes.empty())
        return false;
    out = std::move(bytes);
    return true;
}

}

bool ReadLocalisationFile(std::string_view name, std::vector<uint8_t>& out)
{
    return g_reader ? g_reader(name, out) : DefaultRead(name, out);
}

void SetLocalisationRoot(const std::string& folder)
{
    g_root = folder.empty() ? "." : folder;
}

void SetLocalisationFileReader(LocalisationFileReader reader)
{
    g_reader = std::move(reader);
}

bool ReadUserLanguageSetting(std::string& out)
{
    return g_settingReader && g_settingReader(out) && !out.empty();
}

void SetUserLanguageSettingReader(std::function<bool(std::string& out)> reader)
{
    g_settingReader = std::move(reader);
}
