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

#include <vector>

#include "gump/gump_manager.h"
#include "platform/present_surface.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/present.h"
#include "render/view_state.h"
#include "world/world_helpers.h"

namespace render_test {

// A picture surface that keeps what was copied into it and counts the calls.
class RecordingSurface final : public platform::PresentSurface {
public:
    bool SetSourceSize(int width, int height, platform::PixelFormat16 format) override
    {
        ++sizeCalls;
        if (refuseSize)
            return false;
        lost = false;
        this->format = format;
        if (width != this->width || height != this->height) {
            this->width = width;
            this->height = height;
            memory.assign(static_cast<size_t>(pitchPixels(width)) * static_cast<size_t>(height), 0);
        }
        return true;
    }
    bool Upload(const platform::SurfaceRect& rect, const uint16_t* pixels, int pitchBytes) override
    {
        uploads.push_back(rect);
        const platform::SurfaceRect r = rect.Intersect({ 0, 0, width, height });
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                memory[static_cast<size_t>(y * pitchPixels(width) + x)]
                    = pixels[(y - rect.top) * (pitchBytes / 2) + (x - rect.left)];
        return true;
    }
    bool Lock(uint16_t*& pixels, int& pitchBytes) override
    {
        ++locks;
        pixels = memory.data();
        pitchBytes = pitchPixels(width) * 2;
        return true;
    }
    void Unlock() override { }
    bool Show() override
    {
        ++shows;
        return true;
    }
    bool Lost() const override { return lost; }

    uint16_t At(int x, int y) const { return memory[static_cast<size_t>(y * pitchPixels(width) + x)]; }
    // Rows are padded, as a display surface's often are, so a copy that ignores the pitch shows.
    static int pitchPixels(int width) { return width + 5; }

    int width = 0, height = 0;
    std::vector<uint16_t> memory;
    platform::PixelFormat16 format = platform::PixelFormat16::Rgb555;
    std::vector<platform::SurfaceRect> uploads;
    int sizeCalls = 0, locks = 0, shows = 0;
    bool lost = false;
    bool refuseSize = false;
};

// A back buffer of the game view's size (or larger), nothing pending, the ring at its start;
// frames go to a recording surface.
class BackBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeathFadeCounter() = 0;
        SetPresentSurfaceForTest(&surface);
        Make(GetGameWindowWidth(), GetGameWindowHeight());
    }
    void TearDown() override
    {
        SetPresentSurfaceForTest(nullptr);
        ReleaseBackBufferBitmap();
        BackBuffer() = BackBufferState {};
        ViewDrawState().scrollStartX = ViewDrawState().scrollStartY = 0;
        DeathFadeCounter() = 0;
        ResetDirtyRectState();
    }
    void Make(int width, int height)
    {
        BackBuffer().viewOffsetX = BackBuffer().viewOffsetY = 0;
        // As the window code does: the size, then the gump layer's re-creation (frames are presented
        // only once it has run).
        BackBuffer().width = width;
        BackBuffer().height = height;
        RecreateBackBufferDC();
        ResetDirtyRectState();
        SetRingStart(0);
    }
    // Every pixel of the memory gets a value from its index (never 0).
    void FillByIndex()
    {
        std::vector<uint16_t>& pixels = BackBuffer().pixels;
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(1 + i % 0x7FFE);
    }
    // The memory pixel that screen pixel (x, y) shows.
    uint16_t ScreenPixel(int x, int y)
    {
        const BackBufferState& b = BackBuffer();
        const int64_t size = static_cast<int64_t>(b.width) * b.height;
        return b.pixels[static_cast<size_t>((ScreenStart() + static_cast<int64_t>(y) * b.width + x) % size)];
    }
    std::vector<WorldRect> Listed() const
    {
        const DirtyRectState& d = GetDirtyRectState();
        return std::vector<WorldRect>(d.rects.begin(), d.rects.begin() + d.count);
    }

    RecordingSurface surface;
};

} // namespace render_test
