/*
 * Serves whole localisation files and the user's language setting, each through a replaceable
 * function. With no replacement installed, files come from the file manager and the setting from
 * the settings file. An installed replacement stays in force for later calls until it is set
 * again.
 */
#include "data/localisation_io.h"

#include "app/file_manager.h"
#include "app/settings_file.h"
#include "app/utilities.h"

namespace {

LocalisationFileReader g_reader;
std::function<bool(std::string&)> g_settingReader;

bool ReadThroughFileManager(std::string_view name, std::vector<uint8_t>& out)
{
    // A string_view need not end in a zero byte, so a copy supplies one.
    std::string terminated(name);
    void* buffer = nullptr;
    uint32_t size = FileManager::ReadWholeFile(terminated.c_str(), &buffer);
    if (size == 0 || !buffer)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    out.assign(bytes, bytes + size);
    MemFree(buffer);
    return true;
}

}

bool ReadLocalisationFile(std::string_view name, std::vector<uint8_t>& out)
{
    return g_reader ? g_reader(name, out) : ReadThroughFileManager(name, out);
}

void SetLocalisationFileReader(LocalisationFileReader reader) { g_reader = std::move(reader); }

bool ReadUserLanguageSetting(std::string& out)
{
    bool found = g_settingReader ? g_settingReader(out) : ReadConfigKey(kCfgUserLanguageCodeString, out);
    return found && !out.empty();
}

void SetUserLanguageSettingReader(std::function<bool(std::string& out)> reader) { g_settingReader = std::move(reader); }
