// The dirty list: no overlaps, the limits, splitting at the ring's wrap, the full redraw and
// scrolling by the ring start.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "gump/gump_manager.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/render_target.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::BackBufferTest;

class DirtyRectsTest : public BackBufferTest {
protected:
    int W() const { return BackBuffer().width; }
    int H() const { return BackBuffer().height; }
    // The view pixels a list of rectangles covers.
    std::vector<uint8_t> Area(const std::vector<WorldRect>& rects) const
    {
        std::vector<uint8_t> area(static_cast<size_t>(W() * H()), 0);
        for (const WorldRect& r : rects)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    area[static_cast<size_t>(y * W() + x)] = 1;
        return area;
    }
};

TEST_F(DirtyRectsTest, OverlapsAreCutAwayAndTheListCoversExactlyWhatWasAsked)
{
    AddDirtyRect({ 10, 10, 50, 50 });
    AddDirtyRect({ 10, 10, 50, 50 }); // equal: nothing
    AddDirtyRect({ 20, 20, 30, 30 }); // inside: nothing
    EXPECT_EQ(Listed(), (std::vector<WorldRect> { { 10, 10, 50, 50 } }));
    // A corner overlap adds a side part within the shared band and a full-width bottom part.
    AddDirtyRect({ 40, 40, 70, 60 });
    EXPECT_EQ(Listed(), (std::vector<WorldRect> { { 10, 10, 50, 50 }, { 50, 40, 70, 50 }, { 40, 50, 70, 60 } }));

    // Random rectangles: the list never overlaps itself and covers exactly their union.
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        ResetDirtyRectState();
        std::vector<uint8_t> want(64 * 64, 0), got(64 * 64, 0);
        for (int i = 0; i < 12; ++i) {
            const int l = static_cast<int>(random() % 60), t = static_cast<int>(random() % 60);
            const WorldRect r { l, t, l + 1 + static_cast<int>(random() % (64 - l)),
                t + 1 + static_cast<int>(random() % (64 - t)) };
            InvalidateRect(r);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    want[static_cast<size_t>(y * 64 + x)] = 1;
        }
        for (const WorldRect& r : Listed())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ASSERT_EQ(got[static_cast<size_t>(y * 64 + x)]++, 0) << "overlap at " << x << "," << y;
        ASSERT_EQ(got, want);
    }
}

TEST_F(DirtyRectsTest, AFullListTurnsIntoOneFullRedraw)
{
    for (int i = 0; i < kDirtyListLimit; ++i)
        AddDirtyRect({ i % 32 * 20, i / 32 * 20, i % 32 * 20 + 10, i / 32 * 20 + 10 });
    ASSERT_EQ(GetDirtyRectState().count, kDirtyListLimit);
    SetRingStart(1234);
    BackBuffer().pixels[77] = 0x7FFF;
    AddDirtyRect({ 630, 470, 640, 480 }); // the 257th, overlapping nothing
    EXPECT_TRUE(GetDirtyRectState().fullRedraw);
    EXPECT_EQ(Listed(), (std::vector<WorldRect> { { 0, 0, GetGameWindowWidth(), GetGameWindowHeight() } }));
    EXPECT_EQ(RingStart(), 0);
    EXPECT_EQ(BackBuffer().pixels[77], 0);
    InvalidateRect(WorldRect { 1, 1, 5, 5 });
    EXPECT_EQ(GetDirtyRectState().count, 1);

    // While the preview's items are removed the list may fill to its capacity.
    ResetDirtyRectState();
    GetDirtyRectState().multiPreviewRemoval = true;
    for (int i = 0; i < kDirtyListCapacity; ++i)
        AddDirtyRect({ i % 64 * 10, i / 64 * 10, i % 64 * 10 + 5, i / 64 * 10 + 5 });
    EXPECT_EQ(GetDirtyRectState().count, kDirtyListCapacity);
    EXPECT_FALSE(GetDirtyRectState().fullRedraw);
    AddDirtyRect({ 639, 479, 640, 480 });
    EXPECT_TRUE(GetDirtyRectState().fullRedraw);
}

TEST_F(DirtyRectsTest, RectanglesAreClippedAndIgnoredOutsideTheViewWhileRedrawingOrFading)
{
    InvalidateRect(WorldRect { -20, -5, 30, 10 });
    InvalidateRect(WorldRect { 630, 470, 700, 500 });
    InvalidateRect(static_cast<const WorldRect*>(nullptr));
    InvalidateRect(WorldRect { 640, 0, 700, 10 });
    InvalidateRect(WorldRect { 0, -10, 10, 0 });
    AddDirtyRect({ 5, 5, 5, 9 });
    EXPECT_EQ(Listed(), (std::vector<WorldRect> { { 0, 0, 30, 10 }, { 630, 470, 640, 480 } }));
    DeathFadeCounter() = 3;
    InvalidateRect(WorldRect { 100, 100, 110, 110 });
    RequestFullRedraw();
    EXPECT_EQ(GetDirtyRectState().count, 2);
    EXPECT_FALSE(GetDirtyRectState().fullRedraw);
    DeathFadeCounter() = 0;

    // Without a back buffer a full redraw does nothing, and the list still fills.
    ReleaseBackBufferBitmap();
    RequestFullRedraw();
    EXPECT_FALSE(GetDirtyRectState().fullRedraw);
    InvalidateRect(WorldRect { 100, 100, 110, 110 });
    EXPECT_EQ(GetDirtyRectState().count, 3);
}

TEST_F(DirtyRectsTest, RectanglesCrossingTheRingWrapArriveInPieces)
{
    // The wrap comes at view pixel (wx, wy) = (100, 300).
    SetRingStart(W() * H() - (300 * W() + 100));
    struct Case {
        WorldRect rect;
        std::vector<WorldRect> pieces;
    };
    const Case cases[] = {
        // The wrap inside both its column and row range: four pieces.
        { { 50, 250, 150, 350 },
            { { 50, 250, 100, 301 }, { 100, 250, 150, 300 }, { 100, 300, 150, 350 }, { 50, 301, 100, 350 } } },
        // Every column before the wrap column: split one row lower.
        { { 10, 290, 60, 310 }, { { 10, 290, 60, 301 }, { 10, 301, 60, 310 } } },
        // Every column at or after it: split at the wrap row.
        { { 100, 290, 160, 310 }, { { 100, 290, 160, 300 }, { 100, 300, 160, 310 } } },
        // Wholly before, wholly after: whole.
        { { 0, 0, 640, 300 }, { { 0, 0, 640, 300 } } },
        { { 0, 301, 640, 480 }, { { 0, 301, 640, 480 } } },
    };
    for (const Case& c : cases) {
        ResetDirtyRectState();
        InvalidateRect(c.rect);
        EXPECT_EQ(Listed(), c.pieces) << c.rect.left << "," << c.rect.top;
        // Each piece lies wholly on one side of the wrap.
        const int64_t w = static_cast<int64_t>(W()) * H() - RingStart();
        for (const WorldRect& p : Listed()) {
            const int64_t first = static_cast<int64_t>(p.top) * W() + p.left;
            const int64_t last = static_cast<int64_t>(p.bottom - 1) * W() + p.right - 1;
            EXPECT_EQ(first < w, last < w);
        }
    }
}

TEST_F(DirtyRectsTest, ScrollingMovesTheRingStartClearsTheEnteringStripsAndShiftsTheList)
{
    FillByIndex();
    SetRingStart(3);
    AddDirtyRect({ 630, 10, 640, 20 });
    ScrollViewAndInvalidate(8, 0);
    // Ring start less dx, wrapped to the end of the memory.
    EXPECT_EQ(RingStart(), W() * H() - 5);
    // (The new strip crosses the wrap, so it arrives in pieces.)
    EXPECT_EQ(Listed().front(), (WorldRect { 638, 10, 640, 20 }));
    EXPECT_EQ(Area(Listed()), Area({ { 638, 10, 640, 20 }, { 0, 0, 8, 480 } }));
    // The strip that entered is clear on screen (its memory was the old view's right edge).
    for (int y = 1; y < H(); ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(ScreenPixel(x, y), 0) << x << "," << y;
    EXPECT_NE(ScreenPixel(8, 5), 0);

    // Scrolling down and left: the bottom and right strips enter, the corner once.
    ResetDirtyRectState();
    ScrollViewAndInvalidate(-4, -6);
    EXPECT_EQ(RingStart(), 4 + 6 * W() - 5);
    EXPECT_EQ(Area(Listed()), Area({ { 636, 0, 640, 480 }, { 0, 474, 636, 480 } }));

    // A pending full redraw: nothing moves.
    ResetDirtyRectState();
    GetDirtyRectState().fullRedraw = true;
    const int32_t start = RingStart();
    ScrollViewAndInvalidate(30, 30);
    EXPECT_EQ(RingStart(), start);
    EXPECT_EQ(GetDirtyRectState().count, 0);

    // Far scrolls stay inside the memory.
    GetDirtyRectState().fullRedraw = false;
    ScrollBackBuffer(1 << 30, -(1 << 29));
    EXPECT_GE(RingStart(), 0);
    EXPECT_LE(RingStart(), W() * H());
}

// A window larger than the game area: the buffer's memory outside the view is shown beside the game
// area. The scroll clears the strips that leave the view, so that memory stays clear, and what enters
// (memory that was outside) arrives clear as well; every other view pixel shows what the view pixel
// (x - dx, y - dy) showed. A step at a time, as the walk scrolls, with the world drawn in between.
TEST_F(DirtyRectsTest, ScrollingALargerBufferKeepsWhatLiesOutsideTheViewClear)
{
    struct Case {
        int width, height; // the buffer's
        std::vector<std::pair<int, int>> steps;
    };
    const Case cases[] = {
        { 640, 480, { { 8, 0 }, { -4, -6 }, { 22, 22 } } },
        { 900, 700,
            { { 8, 0 }, { -8, 0 }, { 0, 6 }, { 0, -6 }, { -22, -22 }, { 22, -22 }, { 22, 22 }, { -30, 11 },
                { 700, -10 }, { -22, 22 } } },
        { 1000, 480, { { -22, -22 }, { -22, -22 }, { 22, 22 }, { 44, 0 } } },
    };
    const int viewWidth = GetGameWindowWidth(), viewHeight = GetGameWindowHeight();
    for (const Case& c : cases) {
        Make(c.width, c.height);
        BackBuffer().viewOffsetX = 40;
        BackBuffer().viewOffsetY = 30;
        std::vector<uint16_t>& pixels = BackBuffer().pixels;
        const int64_t size = static_cast<int64_t>(W()) * H();
        auto at = [&](int x, int y) {
            return static_cast<size_t>((RingStart() + static_cast<int64_t>(y) * W() + x) % size);
        };
        int round = 0;
        for (const auto& [dx, dy] : c.steps) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " step " << round << " by " << dx << ","
                                            << dy);
            ResetDirtyRectState();
            // The world drawn into the whole view.
            std::vector<uint16_t> before;
            for (int y = 0; y < viewHeight; ++y)
                for (int x = 0; x < viewWidth; ++x) {
                    const uint16_t v = static_cast<uint16_t>(1 + (x * 7 + y * 13 + round * 5) % 0x7FFE);
                    pixels[at(x, y)] = v;
                    before.push_back(v);
                }
            ScrollViewAndInvalidate(dx, dy);
            std::vector<uint8_t> inView(pixels.size(), 0);
            for (int y = 0; y < viewHeight; ++y)
                for (int x = 0; x < viewWidth; ++x) {
                    inView[at(x, y)] = 1;
                    const int fx = x - dx, fy = y - dy;
                    const bool moved = fx >= 0 && fx < viewWidth && fy >= 0 && fy < viewHeight;
                    ASSERT_EQ(pixels[at(x, y)], moved ? before[static_cast<size_t>(fy * viewWidth + fx)] : 0)
                        << x << "," << y;
                }
            for (size_t i = 0; i < pixels.size(); ++i) {
                if (!inView[i]) {
                    ASSERT_EQ(pixels[i], 0) << "memory " << i << " outside the view";
                }
            }
            ++round;
        }
    }
}

TEST_F(DirtyRectsTest, FullRedrawClearsAndAsksForTheWholeViewOnce)
{
    FillByIndex();
    SetRingStart(500);
    RequestFullRedraw();
    EXPECT_TRUE(GetDirtyRectState().fullRedraw);
    EXPECT_EQ(RingStart(), 0);
    EXPECT_EQ(std::count(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0), W() * H());
    BackBuffer().pixels[9] = 5;
    RequestFullRedraw(); // pending: nothing
    EXPECT_EQ(BackBuffer().pixels[9], 5);
    ClearBackgroundAndRedraw(); // forced
    EXPECT_EQ(BackBuffer().pixels[9], 0);
    EXPECT_EQ(GetDirtyRectState().count, 1);
    // Closing every gump but the view forces one too, pending or not: nothing of them may stay.
    BackBuffer().pixels[9] = 5;
    CloseAllGumpsExceptView();
    EXPECT_EQ(BackBuffer().pixels[9], 0);
    EXPECT_EQ(Listed(), (std::vector<WorldRect> { { 0, 0, GetGameWindowWidth(), GetGameWindowHeight() } }));
}

// Made again at the size it has (a window restored from minimised), the buffer keeps its memory yet
// starts as a new one does: black, with a full redraw asked for, and drawing no longer aimed at it.
// During a death fade the redraw waits, and the picture is black all the same.
TEST_F(DirtyRectsTest, ABufferMadeAgainAtItsSizeStartsBlackAsANewOne)
{
    for (const bool fading : { false, true }) {
        SCOPED_TRACE(fading);
        BackBufferState& b = BackBuffer();
        const uint16_t* memory = b.pixels.data();
        FillByIndex();
        SetRingStart(500);
        SetRenderTarget(MakeRenderTarget(b.pixels.data(), W(), H()));
        GetDirtyRectState().fullRedraw = false;
        DeathFadeCounter() = fading ? 3 : 0;
        CreateBackBuffer(W(), H());
        DeathFadeCounter() = 0;
        EXPECT_EQ(b.pixels.data(), memory);
        EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), 0), W() * H());
        EXPECT_EQ(GetRenderTarget().memory, nullptr);
        EXPECT_EQ(GetDirtyRectState().fullRedraw, !fading);
    }
    // Another size is a new bitmap of that size.
    CreateBackBuffer(W() + 4, H());
    EXPECT_EQ(BackBuffer().pixels.size(), static_cast<size_t>(W() * H()));
    EXPECT_TRUE(BackBuffer().HasPixels());
}

// Storage that held a larger bitmap is kept for a new one it has room for: black, a full redraw
// asked for (during a death fade it waits, and the picture is black all the same), drawing no
// longer aimed at it; a size beyond the room takes new storage of that size.
TEST_F(DirtyRectsTest, ABufferMadeAgainWithinItsStorageKeepsItAndStartsBlack)
{
    BackBufferState& b = BackBuffer();
    const int w = W(), h = H();
    const size_t whole = static_cast<size_t>(w * h);
    for (const bool fading : { false, true }) {
        SCOPED_TRACE(fading);
        b.pixels.resize(whole);
        FillByIndex();
        b.pixels.resize(whole / 2);
        const uint16_t* memory = b.pixels.data();
        SetRenderTarget(MakeRenderTarget(b.pixels.data(), w, h / 2));
        GetDirtyRectState().fullRedraw = false;
        DeathFadeCounter() = fading ? 3 : 0;
        CreateBackBuffer(w, h);
        DeathFadeCounter() = 0;
        EXPECT_EQ(b.pixels.data(), memory);
        EXPECT_EQ(b.pixels.size(), whole);
        EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), 0), w * h);
        EXPECT_EQ(GetRenderTarget().memory, nullptr);
        EXPECT_EQ(GetDirtyRectState().fullRedraw, !fading);
    }

    CreateBackBuffer(w, h + 8);
    EXPECT_EQ(b.pixels.size(), static_cast<size_t>(w * (h + 8)));
    EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), 0), w * (h + 8));
}

} // namespace
