// The fighting style window: the mode pair, the two values from the thumbs, what Apply sends and
// keeps, the one instance and its desktop record.

#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "gump/button_gump.h"
#include "gump/desktop_layout.h"
#include "gump/thumb_gump.h"
#include "gumps/character/fighting_style_gump.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/options_art.h"
#include "world_scene_fixture.h"

namespace {

using world_scene::Message;

// Runs the fighting style window inside a world scene built on generated gump art and checks
// button states, thumb positions, sent messages and the desktop image. Each test begins with the
// session bytes that SetUp writes, opens a window through Open and reads the outcome from the
// window, the session or WarModes. Some steps go through the mouse dispatch, others call the
// window's methods directly. The session bytes outlive a window, so the order of applying, closing
// and reopening matters within a test.
void WriteFightingStyleArt(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddFightingStyleArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

class FightingStyleTest : public world_scene::WorldSceneFixture {
protected:
    FightingStyleTest()
        : WorldSceneFixture(WriteFightingStyleArt)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        // Byte 0 is the mode a new window starts in, so a window opened by a test shows mode one
        // with its thumbs visible unless the test changes the byte first.
        uint8_t* stored = GetSession().warModeBytes;
        stored[0] = 1;
        stored[1] = 40;
        stored[2] = 60;
    }
    void TearDown() override
    {
        // Takes the head of the list until none is left. This ends only because deleting a gump
        // also unlinks it from the top-level list.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        ResetDesktopLayoutForTest();
        WorldSceneFixture::TearDown();
    }
    // Takes a point relative to the control; LocalToScreen rewrites lx and ly in place, so the
    // press and release get screen coordinates.
    static void Click(CGump* control, int lx, int ly)
    {
        control->LocalToScreen(lx, ly);
        Press(lx, ly);
        Release(lx, ly);
    }
    CFightingStyleGump* Open()
    {
        auto* window = new CFightingStyleGump(100, 100);
        window->AddToParent(nullptr);
        return window;
    }
    // The war-mode messages sent: {war, mode, A, B}.
    std::vector<Message> WarModes() const
    {
        std::vector<Message> out;
        // Nothing here clears sent_, so the result is the whole sequence in sending order, with
        // the leading 0x72 cut off.
        for (const Message& m : sent_)
            if (m[0] == 0x72)
                out.emplace_back(m.begin() + 1, m.end());
        return out;
    }
};

TEST_F(FightingStyleTest, TheModesExcludeEachOtherAndTheThumbsShowOnlyInModeOne)
{
    CFightingStyleGump* window = Open();
    EXPECT_EQ(window->ModeOneButton()->VisualState(), 1);
    EXPECT_EQ(window->ModeZeroButton()->VisualState(), 0);
    EXPECT_TRUE(window->ThumbA()->visible);
    // Pressing the mode that is on leaves it on.
    Click(window->ModeOneButton(), 10, 10);
    EXPECT_EQ(window->ModeOneButton()->VisualState(), 1);
    EXPECT_TRUE(window->ThumbB()->visible);
    Click(window->ModeZeroButton(), 10, 10);
    EXPECT_EQ(window->ModeOneButton()->VisualState(), 0);
    EXPECT_EQ(window->ModeZeroButton()->VisualState(), 1);
    EXPECT_FALSE(window->ThumbA()->visible);
    // Choosing the mode that is already on must not toggle it off.
    window->ChooseFightingModeZero();
    EXPECT_EQ(window->ModeZeroButton()->VisualState(), 1);
}

TEST_F(FightingStyleTest, ApplySendsTheModeAndTheThumbsValuesAndKeepsThem)
{
    CFightingStyleGump* window = Open();
    CThumbGump* a = window->ThumbA();
    CThumbGump* b = window->ThumbB();
    // The two ends of the track pin down the scale: minX gives 0 and maxX gives 100.
    a->x = a->minX;
    b->x = b->maxX;
    EXPECT_EQ(CFightingStyleGump::ThumbValue(a), 0);
    EXPECT_EQ(CFightingStyleGump::ThumbValue(b), 100);
    window->ApplyFightingStyle();
    // In mode 0 the hidden thumbs' values go along.
    window->ChooseFightingModeZero();
    window->ApplyFightingStyle();
    EXPECT_EQ(WarModes(), (std::vector<Message> { { 0, 1, 0, 100 }, { 0, 0, 0, 100 } }));
    EXPECT_EQ(FightingStyleMode(), 0);
    EXPECT_EQ(FightingStyleValueB(), 100);
    // The step areas move a shown thumb one pixel, within the track.
    window->ApplyFightingStyleAndClose();
    EXPECT_EQ(GetFightingStyleGump(), nullptr);
    window = Open();
    EXPECT_EQ(window->ModeZeroButton()->VisualState(), 1) << "the stored mode comes back";
    // The byte is set before the reopening because a new window takes its mode from it; mode one
    // is needed for the thumbs to be shown and stepped.
    GetSession().warModeBytes[0] = 1;
    delete window;
    window = Open();
    const int before = window->ThumbA()->x;
    window->ThumbARight();
    EXPECT_EQ(window->ThumbA()->x, before + 1);
    window->ThumbA()->x = window->ThumbA()->minX;
    window->ThumbALeft();
    EXPECT_EQ(window->ThumbA()->x, window->ThumbA()->minX);
}

TEST_F(FightingStyleTest, OneWindowAtATimeAndTheDesktopRecordBringsItBackMinimised)
{
    CFightingStyleGump* first = Open();
    CFightingStyleGump* second = Open();
    // Opening the second window destroyed the first, so this pointer may be looked up but no
    // longer followed.
    EXPECT_FALSE(IsValidGump(first));
    EXPECT_EQ(GetFightingStyleGump(), second);
    second->x = 70;
    second->y = 80;
    second->Minimise();
    const int iconX = second->x, iconY = second->y;
    const std::string image = BuildDesktopImage();
    // The image is built before this delete and read after it, so the window found next can only
    // come from the record.
    delete second;
    ReadDesktopRecords(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()), false);
    CFightingStyleGump* back = GetFightingStyleGump();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->minimised);
    EXPECT_EQ(back->x, iconX);
    EXPECT_EQ(back->y, iconY);
    // Restored, it opens where the record put it, not at the corner.
    back->Restore();
    EXPECT_EQ(back->x, iconX);
    EXPECT_EQ(back->y, iconY);
    // A right click closes it.
    int x = 5, y = 5;
    back->LocalToScreen(x, y);
    MoveTo(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(GetFightingStyleGump(), nullptr);
}

} // namespace
