// Presentation: the ring undone in every copy path, 5-5-5 and 5-6-5 surfaces, a lost surface, the
// full-screen mode rules, and the views of the back buffer in screen coordinates.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session.h"
#include "net/stream_connection.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/named_marker.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/present.h"
#include "tests/render/render_fixture.h"
#include "world/world_helpers.h"

namespace {

using platform::SurfaceRect;
using render_test::BackBufferTest;

class PresentTest : public BackBufferTest {
protected:
    void TearDown() override
    {
        GetOptions().gdiFullScreen.value = false;
        BackBufferTest::TearDown();
    }
    // The surface shows screen pixel (x, y) of the ring everywhere, converted when `to565`.
    void ExpectScreenShown(bool to565)
    {
        const BackBufferState& b = BackBuffer();
        ASSERT_EQ(surface.width, b.width);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const uint16_t want = to565 ? Convert555To565(ScreenPixel(x, y)) : ScreenPixel(x, y);
                ASSERT_EQ(surface.At(x, y), want) << x << "," << y;
            }
    }
    int NonEmptyUploads() const
    {
        int n = 0;
        for (const SurfaceRect& r : surface.uploads)
            n += !r.Empty();
        return n;
    }
};

TEST_F(PresentTest, TheWindowedCopyUndoesTheRingInOneToFourPieces)
{
    FillByIndex();
    const int w = BackBuffer().width, h = BackBuffer().height;
    struct Case {
        int32_t ringStart;
        int viewOffsetX, viewOffsetY;
        int uploads;
    };
    const Case cases[] = {
        { 0, 0, 0, 1 }, // one copy of the whole buffer
        { 7 * w, 0, 0, 2 }, // at a row's start: (a) and (c)
        // Mid row 0: (a), (b) and the last row's right end (d), which memory holds at its start.
        { 13, 0, 0, 3 }, { 5 * w + 17, 0, 0, 4 },
        { w * h, 0, 0, 1 }, // the end of the memory is its start: only (c), full height
        { 5 * w + 17, 3, 2, 4 }, // the view offset moves the screen start back
        { 2, 3, 0, 3 }, // ... across the start of the memory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ringStart);
        SetRingStart(c.ringStart);
        BackBuffer().viewOffsetX = c.viewOffsetX;
        BackBuffer().viewOffsetY = c.viewOffsetY;
        surface.uploads.clear();
        const int shows = surface.shows;
        PresentFrame();
        EXPECT_EQ(NonEmptyUploads(), c.uploads);
        EXPECT_EQ(surface.shows, shows + 1);
        EXPECT_EQ(surface.locks, 0);
        EXPECT_EQ(surface.format, platform::PixelFormat16::Rgb555);
        ExpectScreenShown(false);
    }
}

TEST_F(PresentTest, FullScreenCopiesLinearlyAndConvertsForA565Surface)
{
    FillByIndex();
    BackBuffer().fullScreenActive = true;
    for (bool surface565 : { true, false }) {
        for (int32_t start : { 0, 1, 5 * BackBuffer().width + 17, BackBuffer().width * BackBuffer().height }) {
            SCOPED_TRACE(std::to_string(surface565) + " " + std::to_string(start));
            BackBuffer().surfaceIs565 = surface565;
            SetRingStart(start);
            surface.uploads.clear();
            PresentFrame();
            EXPECT_TRUE(surface.uploads.empty());
            EXPECT_EQ(surface.format, surface565 ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555);
            ExpectScreenShown(surface565);
        }
    }
    // With GDIFullScreen the full-screen surface gets the windowed copies.
    GetOptions().gdiFullScreen.value = true;
    const int locks = surface.locks;
    SetRingStart(5 * BackBuffer().width + 17);
    PresentFrame();
    EXPECT_EQ(surface.locks, locks);
    EXPECT_EQ(NonEmptyUploads(), 4);
    ExpectScreenShown(false);
}

TEST_F(PresentTest, ALostSurfaceIsRestoredAndThatFrameSkipped)
{
    FillByIndex();
    PresentFrame();
    const int shows = surface.shows, sizes = surface.sizeCalls;
    surface.lost = true;
    PresentFrame();
    EXPECT_EQ(surface.shows, shows);
    EXPECT_EQ(surface.sizeCalls, sizes + 1);
    EXPECT_FALSE(surface.lost);
    PresentFrame();
    EXPECT_EQ(surface.shows, shows + 1);

    // Without pixels nothing is copied.
    ReleaseBackBufferBitmap();
    PresentFrame();
    EXPECT_EQ(surface.shows, shows + 1);
}

TEST_F(PresentTest, RingCopiesGoRowPieceByRowPieceAtTheSurfacePitch)
{
    const int w = BackBuffer().width;
    std::vector<uint16_t> ring = { 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x4210 };
    constexpr int kPitch = 1000;
    std::vector<uint16_t> out(static_cast<size_t>(kPitch) * 3, 0);
    // Five pixels from the end of row 0 on: three there, two at the start of row 1.
    CopyRingToSurface565(out.data(), ring.data(), w - 3, 0, kPitch, 5);
    EXPECT_EQ(out[static_cast<size_t>(w - 3)], Convert555To565(0x7FFF));
    EXPECT_EQ(out[static_cast<size_t>(w - 1)], Convert555To565(0x03E0));
    EXPECT_EQ(out[kPitch], Convert555To565(0x7C00));
    EXPECT_EQ(out[kPitch + 1], Convert555To565(0x4210));
    EXPECT_EQ(out[kPitch + 2], 0);
    CopyRingToSurface(out.data(), ring.data(), 2 * w, 1, kPitch, 1);
    EXPECT_EQ(out[2 * kPitch], 0x001F);
}

TEST_F(PresentTest, FullScreenModeFollowsFullScreenResOnlyInTheWorld)
{
    std::vector<std::pair<int, int>> tried;
    auto display = [&tried](std::vector<std::pair<int, int>> refused) {
        return [&tried, refused](int w, int h) {
            tried.emplace_back(w, h);
            return std::find(refused.begin(), refused.end(), std::pair { w, h }) == refused.end();
        };
    };
    using Mode = std::optional<std::pair<int, int>>;
    EXPECT_EQ(ChooseFullScreenMode(true, "800x600", display({})), (Mode { { 800, 600 } }));
    EXPECT_EQ(ChooseFullScreenMode(true, "800x600", display({ { 800, 600 } })), (Mode { { 640, 480 } }));
    EXPECT_EQ(ChooseFullScreenMode(false, "800x600", display({})), (Mode { { 640, 480 } }));
    tried.clear();
    EXPECT_EQ(ChooseFullScreenMode(true, "1024", display({})), (Mode { { 1024, 480 } }));
    EXPECT_EQ(ChooseFullScreenMode(true, "wide", display({})), (Mode { { 640, 480 } }));
    EXPECT_EQ(ChooseFullScreenMode(true, "99999999999999x5", display({})), (Mode { { 640, 480 } }));
    EXPECT_EQ(ChooseFullScreenMode(true, " 900x 700", display({})), (Mode { { 900, 700 } }));
    tried.clear();
    EXPECT_EQ(ChooseFullScreenMode(true, "800x600", display({ { 800, 600 }, { 640, 480 } })), std::nullopt);
    EXPECT_EQ(tried, (std::vector<std::pair<int, int>> { { 800, 600 }, { 640, 480 } }));
}

// The switch through the real window (on the headless video driver): the mode follows the rules,
// the buffer is re-created at the mode or at the larger game view, Use565 and PageFlip choose the
// surface, and the screen shows the buffer from its top-left pixel, never more than the mode or the
// window holds; leaving clears it all.
TEST_F(PresentTest, FullScreenComesAndGoesThroughTheWindowAndShowsNoMoreThanTheMode)
{
    const std::string savedNamespace = platform::GetMarkerNamespace();
    platform::SetMarkerNamespace("test-present-full-screen-");
    platform::MainWindow& window = GetMainWindow();
    if (!platform::InitVideo() || !window.Create("present test", 640, 480)) {
        platform::SetMarkerNamespace(savedNamespace);
        GTEST_SKIP() << "no video";
    }
    // Closing the main window saves the player's files and asks the program to end, as it does in
    // the client: the files go to a scratch folder, and the request is taken back.
    datakit::TempInstallFolder scratch;
    const std::string savedDir = GetSession().currentDir;
    GetSession().currentDir = scratch.Path() + "/";
    ConfigOptions& o = GetOptions();
    const ConfigOptions saved = o;
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    // The screen shows the top-left `width` x `height` of the ring, converted when `to565`.
    const auto expectShown = [this](int width, int height, bool to565) {
        ASSERT_EQ(surface.width, width);
        ASSERT_EQ(surface.height, height);
        ASSERT_EQ(
            surface.memory.size(), static_cast<size_t>(render_test::RecordingSurface::pitchPixels(width)) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint16_t want = to565 ? Convert555To565(ScreenPixel(x, y)) : ScreenPixel(x, y);
                ASSERT_EQ(surface.At(x, y), want) << x << "," << y;
            }
    };

    // Before login with an 800 x 600 game view: a 640 x 480 mode over a buffer of the game view.
    SetGameWindowSize(800, 600);
    o.use565.value = true;
    o.pageFlip.value = true;
    o.fullScreenRes = "1024x768";
    EnterFullScreen();
    const BackBufferState& b = BackBuffer();
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(b.fullScreenActive && b.flipping && b.surfaceIs565);
    EXPECT_EQ(std::pair(b.width, b.height), std::pair(800, 600));
    EXPECT_EQ(surface.format, platform::PixelFormat16::Rgb565);
    FillByIndex();
    SetRingStart(123 * 800 + 700); // row 476 wraps to the memory's start after 100 pixels
    const int locks = surface.locks;
    PresentFrame();
    EXPECT_EQ(surface.locks, locks + 1);
    expectShown(640, 480, true);

    // Leaving: the flags clear, and the window shows what its client area holds.
    LeaveFullScreen();
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(b.fullScreenActive || b.flipping || b.surfaceIs565);
    window.SetClientSize(640, 480);
    PresentFrame();
    EXPECT_EQ(surface.locks, locks + 1);
    expectShown(640, 480, false);

    // In the world FullScreenRes holds; a 5-5-5 surface is copied unchanged.
    SetInGameFlag(true);
    o.use565.value = false;
    EnterFullScreen();
    EXPECT_EQ(std::pair(b.width, b.height), std::pair(1024, 768));
    FillByIndex();
    SetRingStart(5 * 1024 + 1000);
    PresentFrame();
    expectShown(1024, 768, false);
    LeaveFullScreen();

    // A surface that cannot be made: the message, and full screen stays off.
    surface.refuseSize = true;
    {
        platform::MessageBoxRecorder boxes;
        EnterFullScreen();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Failed to create primary surface.");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Note!");
    }
    EXPECT_FALSE(b.fullScreenActive || b.flipping);
    LeaveFullScreen();

    SetInGameFlag(false);
    o = saved;
    SetGameWindowSize(viewWidth, viewHeight);
    window.Destroy();
    platform::MainMessageQueue().Clear();
    SetQuittingFlag(false);
    GetSession().currentDir = savedDir;
    platform::SetMarkerNamespace(savedNamespace);
}

TEST_F(PresentTest, ScreenViewsDrawWherePresentationShows)
{
    const int w = BackBuffer().width, h = BackBuffer().height;
    const std::vector<uint16_t> block(30 * 20, 0x7C1F);
    for (int32_t start : { 0, 3 * w, 10, 200 * w + 600, w * h }) {
        SCOPED_TRACE(start);
        std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), uint16_t { 0 });
        SetRingStart(start);
        BackBuffer().viewOffsetX = 4;
        BackBuffer().viewOffsetY = 1;
        // A block across the right edge and the ring's discontinuities, drawn at screen (620, 190).
        const SurfaceRect area { 0, 0, w, h };
        const std::vector<platform::SurfaceView> views = BackBufferScreenViews(area);
        EXPECT_LE(views.size(), 4u);
        for (const platform::SurfaceView& view : views)
            BlitImageInto(SpanCopy, block.data(), 30, 20, 620, 190, MakeRenderTarget(view));
        PresentFrame();
        for (int y = 180; y < 220; ++y)
            for (int x = 600; x < w; ++x)
                ASSERT_EQ(surface.At(x, y), x >= 620 && y >= 190 && y < 210 ? 0x7C1F : 0) << x << "," << y;
    }
}

TEST_F(PresentTest, BitmapPiecesAreUploadedWhereAsked)
{
    uint16_t* pixels = nullptr;
    BitmapHandle bitmap = CreateBackBufferBitmap(4, 3, &pixels);
    ASSERT_TRUE(bitmap);
    for (int i = 0; i < 12; ++i)
        pixels[i] = static_cast<uint16_t>(100 + i);
    EXPECT_EQ(CreateBackBufferBitmap(0, 3, &pixels), nullptr);
    EXPECT_EQ(pixels, nullptr);
    surface.SetSourceSize(20, 10, platform::PixelFormat16::Rgb555);
    BlitBitmapToDC(surface, 5, 6, 3, 5, bitmap.get(), 1, 1); // only 3 x 2 of it exists
    ASSERT_EQ(surface.uploads.size(), 1u);
    EXPECT_EQ(surface.uploads[0], (SurfaceRect { 5, 6, 8, 8 }));
    EXPECT_EQ(surface.At(5, 6), 105);
    EXPECT_EQ(surface.At(7, 7), 111);
    DeleteBitmapObject(bitmap);
    EXPECT_EQ(bitmap, nullptr);
}

} // namespace
