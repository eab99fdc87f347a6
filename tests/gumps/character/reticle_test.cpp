// The target reticle in a scene: its halves follow the target, show its notoriety and its hits, and
// go together, with the reticle, whichever way one of them goes.

#include <vector>

#include <gtest/gtest.h>

#include "gump/reticle_gump.h"
#include "object_info_fixture.h"
#include "testkit/datakit/demo_art.h"
#include "world/target_lists.h"
#include "world/world_objects.h"

namespace {

using object_info_test::Wire;

class ReticleTest : public object_info_test::ObjectInfoFixture {
protected:
    void TearDown() override
    {
        DeleteReticle();
        ObjectInfoFixture::TearDown();
    }
    static std::vector<CGump*> Halves()
    {
        std::vector<CGump*> halves;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            if (gump->IsReticleGump())
                halves.push_back(gump);
        return halves;
    }
    // The last column of the health bar in the lower half's bitmap; -1 when no bar is drawn. The
    // trough under the bar is told apart by the picture drawn without one.
    static int BarEnd(CReticleGump& lower, int hits, int maximum, const std::vector<uint16_t>& empty)
    {
        ShowHitsOnReticle(lower.ownerSerial, hits, maximum);
        const GumpImage* frame = lower.GetFrame(0);
        int end = -1;
        for (int x = 0; x < frame->width; ++x)
            if (frame->pixels[static_cast<size_t>(11 * frame->width + x)]
                != empty[static_cast<size_t>(11 * frame->width + x)])
                end = x;
        return end;
    }
};

TEST_F(ReticleTest, SizeClassesGoByTheTargetsScreenWidth)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 65, 0 }, { 66, 1 }, { 100, 1 }, { 101, 2 } };
    for (const auto& [width, size] : cases)
        EXPECT_EQ(ReticleSizeClass(width), size) << width;
}

TEST_F(ReticleTest, TheHalvesStandOverAndUnderTheTargetWithItsNotorietyAndHits)
{
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    mobile->SetNotoriety(1);
    const uint32_t serial = mobile->GetSerial();
    sent_.clear();
    CReticle* reticle = CreateReticle(serial);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x34 }));
    EXPECT_EQ(SerialAt(sent_[0], 6), serial);
    EXPECT_EQ(sent_[0][5], 4);
    UpdateGumps();
    ASSERT_EQ(Halves().size(), 2u);
    CReticleGump& upper = *reticle->Upper();
    CReticleGump& lower = *reticle->Lower();
    // Over the head and under the feet, centred on the figure.
    const auto [cx, cy] = ScreenPointOf(mobile);
    EXPECT_LT(upper.y + upper.height, cy);
    EXPECT_GT(lower.y, cy);
    EXPECT_NEAR(upper.x + upper.width / 2, cx, 10);
    EXPECT_EQ(upper.verticalOffset, mobile->m_bounds.bottom - mobile->m_bounds.top + 30);

    // The health bar: from x 31 to 30 + 30 x the ratio (the clip's end excluded); a ratio that
    // cannot be taken shows a full bar.
    ShowHitsOnReticle(serial, 0, 100);
    const std::vector<uint16_t> empty = lower.GetFrame(0)->pixels;
    struct Case {
        int hits, maximum, end;
    };
    const Case cases[] = { { 50, 100, 44 }, { 100, 100, 59 }, { 0, 0, 59 }, { 120, 100, 59 }, { 1, 100, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(BarEnd(lower, c.hits, c.maximum, empty), c.end) << c.hits << "/" << c.maximum;
    // The status messages bring the hits; another serial's are not taken.
    Deliver(Wire(0xA1).U32(serial).U16(80).U16(20).Fixed());
    EXPECT_EQ(lower.hits, 20);
    EXPECT_EQ(lower.hitsMax, 80);
    Deliver(Wire(0xA1).U32(serial + 1).U16(80).U16(70).Fixed());
    EXPECT_EQ(lower.hits, 20);

    // A poisoned target's bar has another colour; the notoriety changes the upper half's mark.
    ShowHitsOnReticle(serial, 50, 100);
    const std::vector<uint16_t> healthy = lower.GetFrame(0)->pixels;
    mobile->m_flags |= 0x04;
    lower.Redraw();
    EXPECT_NE(lower.GetFrame(0)->pixels, healthy);
    const std::vector<uint16_t> innocent = upper.GetFrame(0)->pixels;
    mobile->SetNotoriety(7);
    upper.Redraw();
    EXPECT_NE(upper.GetFrame(0)->pixels, innocent);

    // Another target: an object that is no mobile has no bar and the plain mark.
    CDynamicItem* box = scene_.AddItem(datakit::demo::kWoodenBox, 33, 33, 0);
    reticle->SetTarget(box->GetSerial());
    UpdateGumps();
    const std::vector<uint16_t> before = lower.GetFrame(0)->pixels;
    ShowHitsOnReticle(box->GetSerial(), 10, 100);
    EXPECT_EQ(lower.GetFrame(0)->pixels, before);
    EXPECT_EQ(upper.verticalOffset, box->m_bounds.bottom - box->m_bounds.top + 20);
}

TEST_F(ReticleTest, OneHalfGoingTakesTheOtherAndTheReticleAlong)
{
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    // The target deleted: the next update takes everything away.
    CreateReticle(mobile->GetSerial());
    UpdateGumps();
    mobile->Destroy();
    UpdateGumps();
    EXPECT_EQ(GetReticle(), nullptr);
    EXPECT_TRUE(Halves().empty());

    // One half closed on its own (a close-all, say): the other half and the reticle go with it.
    CMobile* other = scene_.AddMobile(400, 33, 33, 0, 4);
    CReticle* reticle = CreateReticle(other->GetSerial());
    delete reticle->Upper();
    EXPECT_EQ(GetReticle(), nullptr);
    EXPECT_TRUE(Halves().empty());
    // Closing every window leaves nothing pointing at the halves either.
    CreateReticle(other->GetSerial());
    CloseAllGumpsExceptView();
    EXPECT_EQ(GetReticle(), nullptr);
    ShowTargetStatus(other->GetSerial());
    ASSERT_NE(GetReticle(), nullptr);
    EXPECT_EQ(Halves().size(), 2u);
}

TEST_F(ReticleTest, TheServerTargetListAnswersForItsSerials)
{
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    FollowerSerialList() = { mobile->GetSerial() };
    EXPECT_TRUE(IsInServerTargetList(mobile));
    EXPECT_FALSE(IsInServerTargetList(scene_.Player()));
    EXPECT_FALSE(IsInServerTargetList(nullptr));
    FollowerSerialList().clear();
}

} // namespace
