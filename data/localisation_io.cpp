#include "data/localisation_io.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/install_path.h"

namespace {

std::string g_root = ".";
LocalisationFileReader g_reader;
std::function<bool(std::string&)> g_settingReader;

bool DefaultRead(std::string_view name, std::vector<uint8_t>& out)
{
    // The resolver refuses names that would leave the install folder.
    std::optional<std::filesystem::path> resolved = platform::ResolveInstallPath(g_root, name);
    if (!resolved)
        return false;
    std::string path = resolved->string();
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
