// Feeds arbitrary bytes to the settings loader as vh.cfg (and as the login-server file), then
// rewrites it, so a hostile settings file can neither crash the client nor corrupt memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "platform/data_protection.h"
#include "platform/message_box.h"

namespace {

struct Scratch {
    std::string install;
    Scratch()
    {
        char tmpl[] = "/tmp/vh-settings-fuzz-XXXXXX";
        install = mkdtemp(tmpl);
        install += "/";
        SetReportEcho(false);
        FileManager::SetCommandLine({ "fuzz", "-r", install });
        platform::SetProtectKeyFilePathForTest(install + "keys/protect.key");
        // Search folders from the input must not pile up across runs.
        GetOptionHooks().addSearchFolder = [](const char*) { return true; };
    }
    ~Scratch() { std::filesystem::remove_all(install); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    static platform::MessageBoxRecorder boxes;
    ShutdownFileManager();
    InitFileManager();
    ResetSessionForTest();
    InitOptionsAtStartup();
    ResetSettingsFileForTest();
    const std::string path = scratch.install + "vh.cfg";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadConfigFile(nullptr, 1);
    LoadConfigFile("vh.cfg", 0);
    std::string value;
    ReadConfigKey(kCfgMusic, value);
    SaveBaseConfigFile();
    WriteConfigKey(kCfgLastTip, "1", 1);
    // Options the file set are used as paths and keys: make sure they stay sane.
    GetCharacterConfigPath();
    return 0;
}
