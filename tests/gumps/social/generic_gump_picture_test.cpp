// What the player sees of a server-described gump: the demo shard's window (its second page, with
// the radios and the HTML text with its scroll bar) drawn over a plain world by the real redraw,
// compared with a golden picture made from the data kit's art.

#include <gtest/gtest.h>

#include "data/hues.h"
#include "generic_gump_fixture.h"
#include "gump/gump_redraw.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/imagekit/golden.h"

namespace {

using namespace generic_gump_test;

constexpr int kWidth = 360;
constexpr int kHeight = 330;

class GenericGumpPictureTest : public GenericGumpFixture {
protected:
    GenericGumpPictureTest() { extraArt = datakit::AddLoginArt; }
    void SetUp() override
    {
        GenericGumpFixture::SetUp();
        datakit::HuesBuilder hues;
        datakit::demo::AddDemoHues(hues);
        hueBytes_ = hues.Build();
        LoadHuesFromBytes(hueBytes_);
    }

    // The screen's top-left kWidth x kHeight after the gumps are drawn over a plain world.
    imagekit::Image16 Screen()
    {
        const BackBufferState& buffer = BackBuffer();
        std::vector<uint16_t> world(static_cast<size_t>(buffer.width) * buffer.height, Rgb555(3, 9, 4));
        CopyScreenRectIn({ 0, 0, buffer.width, buffer.height }, world.data(), buffer.width);
        RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
        imagekit::Image16 picture(kWidth, kHeight);
        CopyScreenRectOut({ 0, 0, kWidth, kHeight }, picture.pixels.data(), kWidth);
        return picture;
    }

    std::vector<uint8_t> hueBytes_;
};

TEST_F(GenericGumpPictureTest, TheDemoGumpsSecondPage)
{
    CGenericGump* gump = Open(fakeshard::DemoGump::Layout(), fakeshard::DemoGump::Lines());
    // Its page button turns to page 2.
    ClickAt(gump, 230, 170);
    ASSERT_EQ(gump->currentPage, 2);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/generic_gump", Screen()));
    delete gump;
}

} // namespace
