// The frame: the world and light passes per dirty rectangle at the ring's place, the death fade with
// its text and message, and the darkening step.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "net/connection_registry.h"
#include "net/send_game_message.h"
#include "render/frame.h"
#include "render/pixel_format.h"
#include "tests/render/render_fixture.h"

namespace {

using platform::SurfaceRect;

// Checks how a frame is put together by replacing the drawing, lighting and text hooks with
// recorders and then calling RenderFrame. SetUp installs the recorders and a game connection,
// without which a frame draws nothing. The world hook also paints the back buffer, so tests can
// compare both the list of rectangles and the pixels that reach the surface. The hooks, message
// sink, connection registry and options are shared state, which TearDown puts back.
class FrameTest : public render_test::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        ResetConnectionRegistryForTests();
        CreateGameConnection();
        // The span doesn't own its bytes, so each message is copied into sent for checking after
        // the call returns.
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
        FrameHooks& hooks = GetFrameHooks();
        saved = hooks;
        hooks.drawWorldInRect = [this](const SurfaceRect& r) {
            drawn.push_back(r);
            // The pass draws at game-view coordinates from the back buffer's pixel pointer.
            const RenderTarget target = BackBufferTarget().Clipped(r);
            for (int y = r.top; y < r.bottom; ++y) {
                int x0 = r.left, x1 = r.right;
                if (uint16_t* row = target.Row(y, x0, x1))
                    std::fill(row, row + (x1 - x0), kWorld);
            }
        };
        hooks.applyLighting = [this](const SurfaceRect& r) { lit.push_back("mono " + Text(r)); };
        hooks.applyColoredLighting = [this](const SurfaceRect& r) { lit.push_back("colour " + Text(r)); };
        hooks.showCentredBark = [this](const char* text, int font, int hue) {
            barks.push_back(std::string(text) + " font " + std::to_string(font) + " hue " + std::to_string(hue));
        };
    }
    void TearDown() override
    {
        // The installed hooks capture this fixture, so they and the sink must be gone before it is
        // destroyed.
        GetFrameHooks() = saved;
        SetGameMessageSink(nullptr);
        ResetConnectionRegistryForTests();
        GetOptions().coloredLighting = true;
        render_test::BackBufferTest::TearDown();
    }
    static std::string Text(const SurfaceRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom);
    }

    static constexpr uint16_t kWorld = 0x1234;
    FrameHooks saved;
    std::vector<SurfaceRect> drawn;
    std::vector<std::string> lit;
    std::vector<std::string> barks;
    std::vector<std::vector<uint8_t>> sent;
};

TEST_F(FrameTest, EachDirtyRectangleIsDrawnAndLitWhereTheScreenShowsIt)
{
    const int w = BackBuffer().width, h = BackBuffer().height;
    // View pixel (100, 300) is 300 * w + 100 pixels past the ring's start, which adds up to
    // exactly w * h and so wraps to index 0. The first rectangle below surrounds that point and is
    // split there, while the second is only cut at the view's right edge, 640.
    SetRingStart(w * h - (300 * w + 100)); // the wrap at view pixel (100, 300)
    InvalidateRect(WorldRect { 50, 250, 150, 350 });
    InvalidateRect(WorldRect { 600, 10, 700, 20 });
    GetOptions().coloredLighting = false;
    RenderFrame();
    EXPECT_EQ(drawn.size(), 5u); // four pieces of the first, one of the second
    EXPECT_EQ(lit.size(), 5u);
    EXPECT_EQ(lit.back(), "mono 600,10,640,20");
    EXPECT_EQ(GetDirtyRectState().count, 0);
    EXPECT_EQ(BackBuffer().drawOrigin, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = (x >= 50 && x < 150 && y >= 250 && y < 350) || (x >= 600 && y >= 10 && y < 20);
            // The surface must show view coordinates, so a piece written to the wrong side of the
            // wrap fails here. The second rectangle needs no right limit because x stops at w.
            ASSERT_EQ(surface.At(x, y), inside ? kWorld : 0) << x << "," << y;
        }

    // The coloured pass when ColoredLighting is on; a pending full redraw is drawn and cleared.
    GetOptions().coloredLighting = true;
    RequestFullRedraw();
    lit.clear();
    RenderFrame();
    // The whole view arrives as one piece, although the ring was started in mid-buffer above.
    EXPECT_EQ(lit, (std::vector<std::string> { "colour 0,0,640,480" }));
    EXPECT_FALSE(GetDirtyRectState().fullRedraw);
}

TEST_F(FrameTest, NothingIsDrawnWithoutAGameConnection)
{
    ResetConnectionRegistryForTests();
    InvalidateRect(WorldRect { 0, 0, 10, 10 });
    const int shows = surface.shows;
    RenderFrame();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(surface.shows, shows);
    // The skipped frame leaves the rectangle pending instead of discarding it.
    EXPECT_EQ(GetDirtyRectState().count, 1);
}

TEST_F(FrameTest, TheDeathFadeDarkensShowsItsTextAndEndsWithARedrawAndTheChoice)
{
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), uint16_t { 0x7FFF });
    SetRingStart(77);
    DeathFadeCounter() = 1;
    // The counter starts at 1 and each frame raises it by one, so these thirty frames end at 31.
    // The text comes when it reaches 16 and isn't repeated.
    for (int frame = 2; frame <= 31; ++frame) {
        const int shows = surface.shows;
        RenderFrame();
        EXPECT_EQ(surface.shows, shows + 1); // the gumps and the present go on
        EXPECT_EQ(DeathFadeCounter(), frame);
        EXPECT_EQ(barks.size(), frame >= 16 ? 1u : 0u);
        InvalidateRect(WorldRect { 0, 0, 10, 10 }); // ignored while fading
    }
    EXPECT_TRUE(drawn.empty());
    // The last InvalidateRect came after the last frame, so a count of 0 means the call itself was
    // dropped, not cleared by drawing.
    EXPECT_EQ(GetDirtyRectState().count, 0);
    EXPECT_EQ(barks, (std::vector<std::string> { "You are dead. font 3 hue 0" }));
    // Thirty steps: every channel at 1.
    EXPECT_EQ(surface.At(5, 5), Rgb555(1, 1, 1));
    EXPECT_TRUE(sent.empty());

    // The frame after counter 31 ends the fade: it sends the choice, blanks the buffer, moves the
    // ring from 77 back to 0 and leaves a full redraw for the next frame.
    RenderFrame();
    EXPECT_EQ(DeathFadeCounter(), 0);
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>> { { 0x2C, 2 } }));
    EXPECT_TRUE(GetDirtyRectState().fullRedraw);
    EXPECT_EQ(RingStart(), 0);
    EXPECT_EQ(BackBuffer().pixels[5], 0);
    RenderFrame();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(drawn.size(), 1u); // the whole view, drawn again
}

TEST_F(FrameTest, DarkeningLowersEveryNonZeroChannelInEitherFormat)
{
    struct Case {
        bool is565;
        uint16_t before, after;
    };
    // Green's extra low bit in 565 is dropped: full green, 31 << 6 plus 0x20, becomes 30 << 6, and
    // 0x20 alone becomes 0. The unused top bit in 555 is cleared too.
    const Case cases[] = {
        { false, Rgb555(31, 0, 5), Rgb555(30, 0, 4) },
        { false, 0, 0 },
        { false, 0x8000 | Rgb555(1, 1, 1), 0 },
        { true, static_cast<uint16_t>((31 << 11) | (31 << 6) | 0x20 | 31),
            static_cast<uint16_t>((30 << 11) | (30 << 6) | 30) },
        { true, static_cast<uint16_t>(0x20), 0 },
    };
    for (const Case& c : cases) {
        SetBackBuffer565(c.is565);
        uint16_t p = c.before;
        DarkenPixels(&p, 1);
        EXPECT_EQ(p, c.after) << c.is565 << " " << c.before;
    }
    // The format is global, so it goes back to 555 for the row below and for later tests.
    SetBackBuffer565(false);
    std::vector<uint16_t> row(7, 0x7FFF);
    for (int i = 0; i < 31; ++i)
        DarkenPixels(row.data(), 7);
    EXPECT_EQ(row, std::vector<uint16_t>(7, 0));
}

} // namespace
