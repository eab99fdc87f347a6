#pragma once
// Fixtures of the render tests: a synthetic install folder the data layer maps, and a hue table of
// known colours.

#include <gtest/gtest.h>

#include "app/exiting_flag.h"
#include "app/file_manager.h"
#include "app/report.h"
#include "data/art_access.h"
#include "data/data_files.h"
#include "data/hues.h"
#include "platform/message_box.h"
#include "render/pixel_format.h"
#include "testkit/datakit/datakit.h"

namespace render_test {

// A folder with the required files, found by the file manager; Map() maps it as start-up does.
struct DataFolder {
    DataFolder()
    {
        SetReportEcho(false);
        ResetDataFilesForTest();
        ClearExitingFlagForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder.Path() });
        InitFileManager();
        datakit::WriteRequiredFiles(folder);
    }
    ~DataFolder()
    {
        GetArtCache()->Clear();
        ResetDataFilesForTest();
        ShutdownFileManager();
    }
    void Map()
    {
        ResetDataFilesForTest();
        BuildCachePath();
        MapDataFiles();
    }
    // Forgets where files were found, as a restarted client would.
    void Restart()
    {
        ShutdownFileManager();
        InitFileManager();
    }

    datakit::TempInstallFolder folder;
    platform::MessageBoxRecorder boxes;
};

// Hue kHue holds colour i = (i, 31 - i, i / 2) at intensity i; hue 0 holds greys. The drawing
// state starts at its defaults.
class HuedTest : public ::testing::Test {
protected:
    static constexpr int kHue = 37;
    void SetUp() override
    {
        datakit::HuesBuilder hues;
        for (int i = 0; i < 32; ++i) {
            hues.Hue(kHue).colours[i] = Rgb555(i, 31 - i, i / 2);
            hues.Hue(0).colours[i] = Rgb555(i, i, i);
        }
        const datakit::Bytes bytes = hues.Build();
        LoadHuesFromBytes(bytes);
        SetCurrentHue(kHue);
        SelectBlendTable(1);
        StipplePhase() = 0;
        SetBackBuffer565(false);
    }
    void TearDown() override
    {
        LoadHuesFromBytes({});
        SetCurrentHue(0);
        SetBackBuffer565(false);
    }
};

} // namespace render_test
