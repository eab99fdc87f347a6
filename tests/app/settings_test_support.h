#pragma once
// A scratch install folder with the file manager, the options, the session and the
// password key all pointed at it, for the settings and option tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "platform/data_protection.h"
#include "platform/message_box.h"

namespace settings_test {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        char tmpl[] = "/tmp/vh-settings-XXXXXX";
        root_ = mkdtemp(tmpl);
        install_ = root_ / "install";
        fs::create_directories(install_);
        // An empty store: the user's own must not decide the CD path here.
        setenv("VH_REGISTRY_FILE", (root_ / "registry.ini").c_str(), 1);
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", install_.string() });
        InitFileManager();
        ResetSessionForTest();
        // Player files the session keeps in its current folder (chardata.mul) stay in the scratch folder.
        GetSession().currentDir = install_.string() + "/";
        InitOptionsAtStartup();
        GetOptionHooks() = OptionHooks {};
        ResetSettingsFileForTest();
        platform::SetProtectKeyFilePathForTest((root_ / "keys" / "protect.key").string());
    }
    void TearDown() override
    {
        platform::SetProtectKeyFilePathForTest("");
        ResetSettingsFileForTest();
        GetOptionHooks() = OptionHooks {};
        ResetSessionForTest();
        InitOptionsAtStartup();
        ShutdownFileManager();
        unsetenv("VH_REGISTRY_FILE");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path VhCfg() const { return install_ / "vh.cfg"; }
    // Makes a character known, so the per-character copy is the active file.
    fs::path EnterCharacter(const std::string& account, const std::string& shard, const std::string& name)
    {
        GetSession().acctId = account;
        GetSession().shardName = shard;
        GetSession().characterName = name;
        return fs::path(GetCharacterConfigPath());
    }

    platform::MessageBoxRecorder boxes_;
    fs::path root_;
    fs::path install_;
};

} // namespace settings_test
