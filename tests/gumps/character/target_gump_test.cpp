// The quest arrow and the target gumps in a scene: the arrow turns toward its point and keeps to the
// game area's edge, and answers clicks; a target gump shows its mobile's hits, keeps the mobile in a
// status slot while it lives, follows it inside the game area and goes with it.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "gump/pointer_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/connection_registry.h"
#include "net/packet_manager.h"
#include "render/draw_grid.h"
#include "testkit/datakit/status_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world_scene_fixture.h"

namespace {

class TargetGumpTest : public world_scene::WorldSceneFixture {
protected:
    TargetGumpTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddStatusBarArt(gumps);
            datakit::AddTargetArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        ClearStatusSlots();
        // The close-status command goes out only over a game connection.
        CreateGameConnection();
        CreateWorldViewGump();
        ShowWorldViewGump();
    }
    void TearDown() override
    {
        ClearStatusSlots();
        WorldSceneFixture::TearDown();
        DestroyAllConnections();
    }
    static GumpRect GameArea()
    {
        int vx = 0, vy = 0;
        GetWorldViewOffset(vx, vy);
        return { vx, vy, vx + GetGameWindowWidth(), vy + GetGameWindowHeight() };
    }
    static std::vector<uint32_t> Slots() { return { StatusSlots(), StatusSlots() + kStatusSlotCount }; }
    static long SlotsHolding(uint32_t serial)
    {
        return std::count(StatusSlots(), StatusSlots() + kStatusSlotCount, serial);
    }
};

TEST_F(TargetGumpTest, TheArrowTurnsTowardItsPointAndKeepsToTheGameArea)
{
    // The player stands at (32, 32). Angles 0-31 show art 4501, 224-255 art 4500; a far point keeps
    // the arrow inside the game area.
    struct Case {
        int x, y;
    };
    const Case cases[] = { { 32, 10 }, { 31, 0 }, { 60, 32 }, { 32, 60 }, { 0, 32 }, { 200, 200 }, { 0, 0 } };
    for (const Case& c : cases) {
        ShowPointerGump(c.x, c.y, true);
        CPointerGump* arrow = GetPointerGump();
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->visible);
        int d = DirectionAngle(32, 32, c.x, c.y) / 32;
        d = d == 7 ? 0 : d + 1;
        EXPECT_EQ(arrow->artId, kPointerArtBase + d) << c.x << "," << c.y;
        const GumpRect area = GameArea();
        EXPECT_GE(arrow->x, area.left);
        EXPECT_GE(arrow->y, area.top);
        EXPECT_LE(arrow->x + arrow->width, area.right);
        EXPECT_LE(arrow->y + arrow->height, area.bottom);
    }
    const int angle = DirectionAngle(32, 32, 32, 10);
    EXPECT_TRUE(angle < 32 || angle >= 224);

    // One arrow only; hiding keeps it and its point, and the close-all operations leave it.
    ShowPointerGump(0, 0, false);
    CPointerGump* arrow = GetPointerGump();
    EXPECT_FALSE(arrow->visible);
    EXPECT_EQ(arrow->targetX, 0);
    EXPECT_FALSE(arrow->IsClosable());
    int arrows = 0;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        arrows += gump->IsPointerGump();
    EXPECT_EQ(arrows, 1);
}

TEST_F(TargetGumpTest, TheArrowFlashesOnOneFrameOfElevenAndAnswersClicks)
{
    ShowPointerGump(40, 32, true);
    CPointerGump* arrow = GetPointerGump();
    std::vector<std::vector<uint16_t>> frames;
    for (int i = 0; i < 22; ++i) {
        arrow->Update();
        frames.push_back(arrow->GetFrame(0)->pixels);
    }
    // Two flashing frames among 22, eleven apart, each unlike the plain ones.
    std::vector<int> odd;
    for (int i = 0; i < 22; ++i)
        if (frames[static_cast<size_t>(i)] != frames[static_cast<size_t>((i + 1) % 22 == 0 ? 1 : i + 1)]
            && frames[static_cast<size_t>(i)] != frames[static_cast<size_t>(i == 0 ? 2 : i - 1)])
            odd.push_back(i);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[1] - odd[0], 11);

    sent_.clear();
    arrow->OnLeftButtonUp(1, 1);
    arrow->OnRightButtonUp(1, 1);
    ASSERT_EQ(sent_.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent_[i][0], 0xBF);
        EXPECT_EQ(WordAt(sent_[i], 3), 0x07);
        EXPECT_EQ(sent_[i][5], i);
    }
}

TEST_F(TargetGumpTest, ATargetGumpShowsItsMobilesHitsWithAFullBarForZeroOfZero)
{
    CMobile* wolf = scene_.AddMobile(400, 34, 32, 0, 4);
    auto* target = new CTargetGump(wolf->GetSerial());
    target->AddToParent(nullptr);
    auto bar = [&](int hits, int maximum) {
        target->hits = hits;
        target->hitsMax = maximum;
        target->Redraw();
        return target->GetFrame(0)->pixels;
    };
    const auto full = bar(10, 10);
    EXPECT_EQ(bar(0, 0), full);
    EXPECT_EQ(bar(12, 10), full);
    const auto half = bar(5, 10);
    const auto none = bar(0, 10);
    EXPECT_NE(half, full);
    EXPECT_NE(half, none);
    // A poisoned mobile's bar is another colour.
    wolf->m_flags |= 0x04;
    EXPECT_NE(bar(10, 10), full);
    delete target;
}

TEST_F(TargetGumpTest, ATargetGumpKeepsItsMobileInAStatusSlotWhileItLives)
{
    CMobile* wolf = scene_.AddMobile(400, 34, 32, 0, 4);
    const uint32_t serial = wolf->GetSerial();
    sent_.clear();
    auto* target = new CTargetGump(serial);
    target->kind = 1;
    target->AddToParent(nullptr);
    // The status is asked for and the mobile takes the first free slot of the others' range.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x34 }));
    EXPECT_EQ(sent_[0][5], 4);
    EXPECT_EQ(SerialAt(sent_[0], 6), serial);
    EXPECT_EQ(Slots()[kFirstOtherSlot], serial);
    EXPECT_EQ(FindTargetGumpBySerial(serial), target);

    // It hangs under the mobile, inside the game area.
    UpdateGumps();
    ASSERT_TRUE(IsValidGump(target));
    const GumpRect area = GameArea();
    EXPECT_GE(target->x, area.left);
    EXPECT_LE(target->x, area.right);
    EXPECT_GE(target->y, area.top);
    EXPECT_LE(target->y, area.bottom);

    // Going, it tells the server to stop and frees the slot.
    sent_.clear();
    delete target;
    EXPECT_EQ(FindTargetGumpBySerial(serial), nullptr);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][0], 0xBF);
    EXPECT_EQ(WordAt(sent_[0], 3), 0x0C);
    EXPECT_EQ(SlotsHolding(serial), 0);

    // A visible status bar of the mobile keeps the server sending.
    target = new CTargetGump(serial);
    target->AddToParent(nullptr);
    CStatusGump* statusBar = OpenStatusGump(wolf, true);
    ASSERT_NE(statusBar, nullptr);
    sent_.clear();
    delete target;
    EXPECT_TRUE(sent_.empty());
    delete statusBar;
}

TEST_F(TargetGumpTest, AFullRangeGivesUpTheFirstMobileNoTargetGumpShows)
{
    CMobile* wolf = scene_.AddMobile(400, 34, 32, 0, 4);
    uint32_t* slots = StatusSlots();
    for (int i = kFirstOtherSlot; i < kStatusSlotCount; ++i)
        slots[i] = 0x9000 + static_cast<uint32_t>(i);
    // The first two are shown by target gumps; the third gives way.
    auto* first = new CTargetGump(0x9000 + kFirstOtherSlot);
    auto* second = new CTargetGump(0x9000 + kFirstOtherSlot + 1);
    sent_.clear();
    auto* target = new CTargetGump(wolf->GetSerial());
    EXPECT_EQ(slots[kFirstOtherSlot + 2], wolf->GetSerial());
    ASSERT_GE(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][0], 0xBF);
    EXPECT_EQ(SerialAt(sent_[0], 5), 0x9000u + kFirstOtherSlot + 2);
    delete target;
    delete second;
    delete first;

    // Every serial shown by a target gump: no slot.
    ClearStatusSlots();
    std::vector<CTargetGump*> shown;
    for (int i = kFirstOtherSlot; i < kStatusSlotCount; ++i) {
        slots[i] = 0x9000 + static_cast<uint32_t>(i);
        shown.push_back(new CTargetGump(slots[i]));
    }
    target = new CTargetGump(wolf->GetSerial());
    EXPECT_EQ(SlotsHolding(wolf->GetSerial()), 0);
    delete target;
    for (CTargetGump* gump : shown)
        delete gump;
}

TEST_F(TargetGumpTest, ATargetGumpGoesWithItsMobile)
{
    CMobile* wolf = scene_.AddMobile(400, 34, 32, 0, 4);
    const uint32_t serial = wolf->GetSerial();
    auto* target = new CTargetGump(serial);
    target->AddToParent(nullptr);
    const world_scene::Message removal = fakeshard::Delivered(fakeshard::Wire(0x1D).U32(serial).Fixed());
    GetMessageHandler(removal[0])(removal);
    UpdateGumps();
    EXPECT_EQ(FindTargetGumpBySerial(serial), nullptr);
}

} // namespace
