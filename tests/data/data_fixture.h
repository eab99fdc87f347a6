#pragma once
// A test fixture that writes the required install files with the data kit and points the data layer at them.

#include <gtest/gtest.h>

#include <memory>

#include "app/exiting_flag.h"
#include "app/file_manager.h"
#include "app/report.h"
#include "data/data_files.h"
#include "data/install_dir.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ResetDataFilesForTest();
        ClearExitingFlagForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder.Path() });
        InitFileManager();
        datakit::WriteRequiredFiles(folder);
        boxes = std::make_unique<platform::MessageBoxRecorder>();
    }
    void TearDown() override
    {
        ResetDataFilesForTest();
        ClearExitingFlagForTest();
        ShutdownFileManager();
        boxes.reset();
    }
    // Forgets where the file manager found its files, as a restarted client would.
    void RestartFileManager()
    {
        ShutdownFileManager();
        InitFileManager();
    }
    // Builds the cache path and maps the folder as start-up does.
    void MapFolder()
    {
        BuildCachePath();
        MapDataFiles();
    }

    datakit::TempInstallFolder folder;
    std::unique_ptr<platform::MessageBoxRecorder> boxes;
};

// Turns the process exit of a fatal report into an exception the test can catch.
struct FatalCatcher {
    FatalCatcher()
    {
        platform::SetProcessExitHook([](int) {});
    }
    ~FatalCatcher() { platform::SetProcessExitHook(nullptr); }
};
