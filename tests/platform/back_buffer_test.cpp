#include <vector>

#include <gtest/gtest.h>

#include "platform/back_buffer.h"

namespace {

using namespace platform;

TEST(BackBufferTest, RowsArePaddedToFourBytesAndBadSizesAreRefused)
{
    BackBuffer buffer;
    ASSERT_TRUE(buffer.Create(3, 2, PixelFormat16::Rgb565));
    EXPECT_EQ(buffer.PitchBytes(), 8);
    EXPECT_EQ(buffer.Format(), PixelFormat16::Rgb565);
    ASSERT_TRUE(buffer.Create(800, 600, PixelFormat16::Rgb555));
    EXPECT_EQ(buffer.PitchBytes(), 1600);
    EXPECT_EQ(buffer.Pixels()[800 * 600 - 1], 0);
    for (auto [w, h] : { std::pair { 0, 10 }, { 10, -1 }, { BackBuffer::kMaxSide + 1, 1 } }) {
        EXPECT_FALSE(buffer.Create(w, h, PixelFormat16::Rgb555));
        EXPECT_TRUE(buffer.Empty());
        EXPECT_EQ(buffer.View().Clip(), SurfaceRect {});
    }
}

// An 8 x 6 buffer with a 3-pixel pad at the end of every row, so clipping against the pitch shows.
class SurfaceViewTest : public ::testing::Test {
protected:
    static constexpr int kW = 8, kH = 6, kPitchPixels = 11;
    uint16_t memory[kPitchPixels * kH] = {};
    SurfaceView view { memory, kW, kH, kPitchPixels * 2 };

    uint16_t At(int x, int y) const { return memory[y * kPitchPixels + x]; }
    int Count(uint16_t colour) const
    {
        int n = 0;
        for (uint16_t p : memory)
            n += p == colour;
        return n;
    }
};

TEST_F(SurfaceViewTest, PixelsOutsideTheClipAreNeverTouched)
{
    view.SetPixel(-1, 0, 1);
    view.SetPixel(kW, 0, 1);
    view.SetPixel(0, kH, 1);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(view.PixelPtr(kW, 0), nullptr);
    view.FillRect({ -100, -100, 100, 100 }, 2);
    EXPECT_EQ(Count(2), kW * kH); // the row pads are untouched
    EXPECT_EQ(memory[kW], 0);
}

TEST_F(SurfaceViewTest, SubregionMovesTheOriginAndClipsToItsParent)
{
    SurfaceView sub = view.Subregion(-2, 3, 5, 10);
    EXPECT_EQ(sub.Clip(), (SurfaceRect { 2, 0, 5, 3 }));
    sub.SetPixel(1, 0, 9); // left of the buffer
    sub.SetPixel(2, 0, 7); // buffer (0, 3)
    sub.SetPixel(4, 2, 8); // buffer (2, 5)
    sub.SetPixel(4, 3, 9); // below the buffer
    EXPECT_EQ(At(0, 3), 7);
    EXPECT_EQ(At(2, 5), 8);
    EXPECT_EQ(Count(9), 0);
    EXPECT_EQ(sub.GetPixel(2, 0), 7);

    // Nested: clipped by both regions.
    SurfaceView inner = sub.Subregion(3, 1, 10, 10);
    EXPECT_EQ(inner.Clip(), (SurfaceRect { 0, 0, 2, 2 }));
    inner.FillRect({ 0, 0, 10, 10 }, 5);
    EXPECT_EQ(Count(5), 4);
    EXPECT_EQ(At(1, 4), 5);
    EXPECT_EQ(At(2, 5), 5);
}

TEST_F(SurfaceViewTest, SetClipNarrowsButNeverWidensBeyondTheParent)
{
    SurfaceView sub = view.Subregion(2, 2, 4, 3);
    sub.SetClip({ 1, 1, 2, 2 });
    sub.FillRect({ 0, 0, 4, 3 }, 3);
    EXPECT_EQ(Count(3), 1);
    EXPECT_EQ(At(3, 3), 3);
    sub.SetClip({ -10, -10, 100, 100 });
    EXPECT_EQ(sub.Clip(), (SurfaceRect { 0, 0, 4, 3 }));
    sub.FillRect({ -10, -10, 100, 100 }, 4);
    EXPECT_EQ(Count(4), 12);
}

TEST_F(SurfaceViewTest, RegionWhollyOutsideIsEmpty)
{
    SurfaceView far = view.Subregion(100, 100, 10, 10);
    EXPECT_TRUE(far.Clip().Empty());
    far.FillRect({ -200, -200, 400, 400 }, 6);
    EXPECT_EQ(far.PixelPtr(-100, -100), nullptr);
    EXPECT_EQ(Count(6), 0);
}

// Colours of two equal bytes are set as bytes: whole rows that lie end to end at once, else row by
// row; either way only the clipped rectangle changes, never a row's pad or a pixel beside it.
TEST(SurfaceViewFillTest, ColoursOfEqualBytesFillOnlyTheRectangle)
{
    struct Case {
        int pitchPixels;
        SurfaceRect region; // x, y, w, h of the subregion filled whole
        int filled;
    };
    const Case cases[] = {
        { 8, { 0, 0, 8, 6 }, 48 }, // every row, end to end
        { 8, { 0, 2, 8, 3 }, 24 }, // whole rows in the middle
        { 8, { 1, 1, 6, 4 }, 24 }, // part of each row
        { 11, { 0, 0, 8, 6 }, 48 }, // whole rows with pads between them
    };
    for (const uint16_t colour : { uint16_t { 0x0000 }, uint16_t { 0x0101 }, uint16_t { 0xFFFF } }) {
        for (const Case& c : cases) {
            std::vector<uint16_t> memory(static_cast<size_t>(c.pitchPixels) * 6, 0x1234);
            const SurfaceView view(memory.data(), 8, 6, c.pitchPixels * 2);
            view.Subregion(c.region.left, c.region.top, c.region.right, c.region.bottom)
                .FillRect({ -5, -5, 50, 50 }, colour);
            int filled = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < c.pitchPixels; ++x) {
                    const bool inside = x >= c.region.left && x < c.region.left + c.region.right && y >= c.region.top
                        && y < c.region.top + c.region.bottom;
                    const uint16_t p = memory[static_cast<size_t>(y * c.pitchPixels + x)];
                    EXPECT_EQ(p, inside ? colour : 0x1234) << "colour " << colour << " at " << x << "," << y;
                    filled += inside;
                }
            EXPECT_EQ(filled, c.filled);
        }
    }
}

} // namespace
