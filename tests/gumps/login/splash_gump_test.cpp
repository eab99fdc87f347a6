// The splash: its picture, its place as the gump manager's current box, and its timer.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "gump/gump_manager.h"
#include "gumps/login/splash_gump.h"
#include "testkit/datakit/canvas.h"

namespace {

using namespace gump_test;

// Shows a splash picture through the real gump code and checks it from the first frame to the
// timer's end. The fixture's constructor hands in the picture before SetUp runs, and ShowSplash
// makes the window that both the gump list and the modal slot then hold. Moving the test clock and
// calling UpdateGumps ends it, which reaches RecordFinish with the art id. The ids gather in a
// global, so SetUp has to empty it.
std::vector<int> g_finished;
void RecordFinish(int pictureArtId) { g_finished.push_back(pictureArtId); }

class SplashTest : public ControlFixture {
protected:
    SplashTest()
    {
        // A 640 x 480 picture whose every pixel tells its place.
        extraArt = [](datakit::IdxMulPair& gumps) {
            // Adding 1 after the remainder keeps pixel values off 0; the corner (639, 479), for
            // example, holds 1 + 20288 = 20289.
            datakit::Canvas picture(640, 480);
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    picture.Set(x, y, static_cast<uint16_t>(1 + (x * 31 + y) % 0x7FFE));
            datakit::PutCanvas(gumps, 277, picture);
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        g_finished.clear();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its splash up, so it goes here, before the
        // base fixture is taken down.
        delete GetSplashGump();
        ControlFixture::TearDown();
    }
};

TEST_F(SplashTest, ShowsItsPictureAtTheOriginAsTheCurrentBoxUntilItsTimeIsOver)
{
    ShowSplash(277, 5000, RecordFinish);
    CSplashGump* splash = GetSplashGump();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(TopLevelGumpList(), splash);
    EXPECT_EQ(ModalGump(), splash);
    const GumpImage* frame = splash->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 640);
    ASSERT_EQ(frame->height, 480);
    for (const auto& [x, y] :
        { std::pair { 0, 0 }, std::pair { 639, 0 }, std::pair { 17, 300 }, std::pair { 639, 479 } })
        EXPECT_EQ(frame->At(x, y), 1 + (x * 31 + y) % 0x7FFE) << x << "," << y;

    // A second splash while one is up is not made.
    ShowSplash(277, 100, RecordFinish);
    EXPECT_EQ(GetSplashGump(), splash);
    EXPECT_EQ(splash->next, nullptr);

    // At 4999 ms the first splash still stands, so the refused second call did not shorten its
    // time to 100 ms either.
    clock_.Advance(4999);
    UpdateGumps();
    EXPECT_TRUE(g_finished.empty());
    clock_.Advance(1);
    UpdateGumps();
    EXPECT_EQ(g_finished, std::vector<int> { 277 });
    EXPECT_EQ(GetSplashGump(), nullptr);
    EXPECT_EQ(ModalGump(), nullptr);
    EXPECT_EQ(TopLevelGumpList(), nullptr);
}

} // namespace
