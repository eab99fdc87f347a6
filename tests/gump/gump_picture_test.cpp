// What the player sees of the gump layer: overlapping windows drawn over the world with the software
// cursor on top, compared with a golden picture; and the cursor arts' hot spots.

#include <gtest/gtest.h>

#include "../render/render_fixture.h"
#include "app/options.h"
#include "data/map.h"
#include "gump/cursor_images.h"
#include "gump/gump_art.h"
#include "gump/gump_redraw.h"
#include "gump_fixture.h"
#include "gumps/character/target_gump.h"
#include "render/present.h"
#include "testkit/datakit/cursor_art.h"
#include "testkit/imagekit/golden.h"

namespace {

using namespace gump_test;

constexpr int kWindowArt = 0x40;
constexpr int kPanelArt = 0x41;
constexpr int kFrameArt = 0x50;
constexpr int kScreenWidth = 200;
constexpr int kScreenHeight = 150;

class GumpPictureTest : public GumpFixture {
protected:
    void SetUp() override
    {
        GumpFixture::SetUp();
        // A window art with a see-through hole, and a smaller panel art.
        datakit::IdxMulPair gumps(0x100);
        std::vector<uint16_t> window(90 * 70);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                const bool border = x < 3 || y < 3 || x >= 87 || y >= 67;
                const bool hole = x >= 55 && x < 80 && y >= 40 && y < 60;
                window[static_cast<size_t>(y * 90 + x)] = hole ? 0
                    : border                                   ? Rgb555(28, 24, 12)
                                                               : Rgb555(8, 6, 4 + y / 10);
            }
        gumps.Set(kWindowArt, datakit::GumpArt(90, 70, window), datakit::GumpExtra(90, 70));
        std::vector<uint16_t> panel(60 * 40, Rgb555(4, 12, 20));
        gumps.Set(kPanelArt, datakit::GumpArt(60, 40, panel), datakit::GumpExtra(60, 40));
        // Nine 5 x 5 frame pieces, piece i all of colour i + 1.
        for (int i = 0; i < 9; ++i) {
            std::vector<uint16_t> piece(25, static_cast<uint16_t>(i + 1));
            gumps.Set(kFrameArt + i, datakit::GumpArt(5, 5, piece), datakit::GumpExtra(5, 5));
        }
        data_.folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        datakit::IdxMulPair art(0x4000);
        datakit::AddCursorArt(art);
        data_.folder.WritePair("artidx.mul", "art.mul", art);
        data_.Map();
        GetMainWindowState().clientWidth = kScreenWidth;
        GetMainWindowState().clientHeight = kScreenHeight;
        // As the window code does: the buffer covers the client area (raised to the game view, so the
        // picture below is its top-left corner).
        BackBuffer().width = kScreenWidth;
        BackBuffer().height = kScreenHeight;
        RecreateBackBufferDC();
        LoadCursorImages();
    }
    void TearDown() override
    {
        EnableSoftwareCursor(false);
        GumpFixture::TearDown();
    }

    render_test::DataFolder data_;
};

TEST_F(GumpPictureTest, CursorArtsGiveTheTableItsHotSpotsAndSizes)
{
    EXPECT_TRUE(HaveCursorImages());
    const CursorRow& arrow = GetCursorRow(3);
    EXPECT_TRUE(arrow.valid);
    EXPECT_EQ(arrow.hotX, 12);
    EXPECT_EQ(arrow.hotY, 12);
    EXPECT_EQ(arrow.largestWidth, 24); // 25 rounded down to even
    const CursorRow& target = GetCursorRow(42);
    EXPECT_EQ(target.hotX, 10);
    EXPECT_EQ(target.hotY, 10);
    EXPECT_EQ(GetCursorRow(40).hotX, 0);
    // The hot spot lands on the point the window reports.
    SetCursorKind(kCursorTarget);
    SetPointerPosition(100, 80);
    EXPECT_EQ(GetCurrentCursorRow(), 40); // outside the game every kind is the normal pointer
    int x = 0, y = 0;
    GetMouseHotSpot(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
}

TEST_F(GumpPictureTest, TheWarTintIsLeftOutInPeaceModeAwayFromTheFirstFacet)
{
    const int32_t saved = GetOptions().combatHueColor;
    GetOptions().combatHueColor = Rgb555(31, 0, 0);
    LoadCursorImages();
    const auto drawn = [](bool warMode) {
        std::vector<uint16_t> pixels(64 * 64, 0);
        DrawCursorImage(kCursorFirstArt, 0, 0, pixels.data(), 64, 64, warMode);
        return pixels;
    };
    const std::vector<uint16_t> tinted = drawn(true);
    EXPECT_EQ(drawn(false), tinted); // facet 0 draws set A in both modes
    ASSERT_TRUE(SetCurrentFacet(1));
    EXPECT_EQ(drawn(true), tinted);
    const std::vector<uint16_t> peace = drawn(false);
    EXPECT_NE(peace, tinted);
    // Set B is the art as it stands: no pixel of it was pulled toward the combat colour.
    GetOptions().combatHueColor = 0;
    LoadCursorImages();
    EXPECT_EQ(drawn(true), peace);
    SetCurrentFacet(0);
    GetOptions().combatHueColor = saved;
    LoadCursorImages();
}

TEST_F(GumpPictureTest, NinePartFramesTileEdgesAndCentreBetweenTheCorners)
{
    TestGump gump(0, 0, 23, 17);
    std::array<int, 9> ids;
    for (int i = 0; i < 9; ++i)
        ids[static_cast<size_t>(i)] = kFrameArt + i;
    ids[4] = 0; // no centre: the inside stays empty
    gump.DrawGumpArt(0, 0, 23, 17, ids, true, 0, 0);
    const GumpImage* frame = gump.GetFrame(0);
    ASSERT_NE(frame, nullptr);
    struct Case {
        int x, y;
        uint16_t colour;
    };
    const Case cases[] = { { 0, 0, 1 }, { 4, 4, 1 }, { 5, 0, 2 }, { 17, 4, 2 }, { 18, 0, 3 }, { 22, 4, 3 }, { 0, 5, 4 },
        { 4, 11, 4 }, { 10, 8, 0 }, { 22, 8, 6 }, { 0, 12, 7 }, { 10, 16, 8 }, { 22, 16, 9 } };
    for (const Case& c : cases)
        EXPECT_EQ(frame->pixels[static_cast<size_t>(c.y * frame->width + c.x)], c.colour) << c.x << "," << c.y;
    // An empty rectangle draws nothing.
    TestGump empty(0, 0, 8, 8);
    empty.DrawGumpArt(0, 0, 0, 8, ids, true, 0, 0);
    EXPECT_EQ(empty.GetFrame(0), nullptr);
}

TEST_F(GumpPictureTest, OverlappingGumpsWithTheCursor)
{
    CGump* back = NewArtGump(nullptr, kWindowArt, 12, 10);
    back->AddToParent(nullptr, 0);
    CGump* front = NewArtGump(nullptr, kWindowArt, 70, 45);
    front->AddToParent(nullptr, 0);
    CGump* panel = NewArtGump(nullptr, kPanelArt, 8, 8);
    panel->AddToParent(back, 0);
    back->BringToFront(0); // the back window (with its panel) comes over the other one

    EnableSoftwareCursor(true);
    SetCursorKind(kCursorNormal);
    platform::SetPointerPosition(150, 100);
    const BackBufferState& buffer = BackBuffer();
    const int w = buffer.width, h = buffer.height;
    // The same picture with the ring at the buffer's start and after a scroll that puts both of the
    // ring's seams through the windows (screen column 140, row 80).
    for (const int32_t ringStart : { 0, (h - 80) * w + (w - 140) }) {
        SCOPED_TRACE(ringStart);
        SetRingStart(ringStart);
        std::vector<uint16_t> world(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                world[static_cast<size_t>(y * w + x)] = Rgb555((2 + x / 20) & 31, (10 + y / 15) & 31, 4);
        CopyScreenRectIn({ 0, 0, w, h }, world.data(), w);

        RedrawGumps({ 0, 0, w, h }, 0);
        ComposeCursorIntoBackBuffer();
        imagekit::Image16 picture(kScreenWidth, kScreenHeight);
        CopyScreenRectOut({ 0, 0, kScreenWidth, kScreenHeight }, picture.pixels.data(), kScreenWidth);
        EXPECT_TRUE(imagekit::MatchesGolden("gump/overlapping_gumps_with_cursor", picture));

        // Taking the cursor out and presenting leaves the world alone in the buffer.
        RemoveCursorFromBackBuffer();
        RedrawGumps({}, 1);
        std::vector<uint16_t> after(world.size());
        CopyScreenRectOut({ 0, 0, w, h }, after.data(), w);
        EXPECT_EQ(after, world);
    }
    SetRingStart(0);
}

} // namespace
