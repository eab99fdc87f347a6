// The world view under the real mouse dispatch, in a scene with the demo art: what clicks, double
// clicks, drags and the right button send to the shard.

#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "data/map_view.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/gump_services_stand_in.h"
#include "gump/mouse_input.h"
#include "gumps/character/world_view_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/view_state.h"
#include "testkit/scenekit/scene.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_view_actions.h"

namespace {

using Message = std::vector<uint8_t>;

class WorldViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        platform::SetDoubleClickTimeForTest(500);
        GetMainWindowState().clientWidth = 640;
        GetMainWindowState().clientHeight = 480;
        MouseStartup();
        GumpSystemStartup();
        SetInGameFlag(true);
        scene_.StandAt(32, 32, 0, 4, 640, 480);
        CreateWorldViewGump();
        ShowWorldViewGump();
        view_ = GetWorldViewGump();
        previousSink_
            = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        GetWalkState() = WalkState {};
        ResetWorldViewActionsForTest();
    }
    void TearDown() override
    {
        SetGameMessageSink(previousSink_);
        GetTargetModeState() = {};
        TargetCallback() = nullptr;
        GetDragRecord() = {};
        GumpSystemShutdown();
        MouseShutdown();
        SetInGameFlag(false);
        GetWalkState() = WalkState {};
    }

    // A game-area point where the pick finds the object.
    static bool PointOn(const CWorldObject* object, int& x, int& y)
    {
        for (y = 0; y < 480; ++y)
            for (x = 0; x < 640; ++x)
                if (PickSelectableObjectAt(x, y, false) == object)
                    return true;
        return false;
    }
    void Press(int x, int y)
    {
        platform::SetPointerPosition(x, y);
        SetPointerPosition(x, y);
        HandleLeftButtonDown(x, y);
    }
    void Release(int x, int y) { HandleLeftButtonUp(x, y); }
    void Tick(uint32_t ms)
    {
        clock_.Advance(ms);
        UpdateMouseHover();
    }
    // The ids sent, without the popup help's requests that the hover makes.
    std::vector<uint8_t> Ids()
    {
        std::erase_if(sent_, [](const Message& m) { return m.empty() || m[0] == 0xB6; });
        std::vector<uint8_t> ids;
        for (const Message& m : sent_)
            ids.push_back(m[0]);
        return ids;
    }
    static uint32_t SerialAt(const Message& m, size_t at)
    {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }

    platform::FakeClock clock_ { 100000, 100000 };
    platform::ScopedFakeClock scoped_ { clock_ };
    scenekit::Scene scene_;
    CMapGump* view_ = nullptr;
    std::vector<Message> sent_;
    GameMessageSink previousSink_;
};

TEST_F(WorldViewTest, ClicksWaitForTheDoubleClickTimeAndDoubleClicksUse)
{
    CDynamicItem* item = scene_.AddItem(3701, 33, 33, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(item, x, y));

    // Two presses 100 ms apart: one use, no single click.
    Press(x, y);
    Release(x, y);
    Tick(100);
    Press(x, y);
    Release(x, y);
    Tick(600);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x06 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), item->GetSerial());

    // One press and release: the look request only once the double-click time has passed.
    sent_.clear();
    Press(x, y);
    Release(x + 3, y);
    Tick(400);
    EXPECT_TRUE(sent_.empty());
    Tick(200);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x09 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), item->GetSerial());
}

TEST_F(WorldViewTest, MovingFivePixelsWhileHeldLiftsTheItemAndTheReleaseSendsNothingMore)
{
    CDynamicItem* item = scene_.AddItem(3821, 33, 33, 0);
    item->m_flags |= 0x20; // movable
    ASSERT_TRUE(item->IsMovable());
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(item, x, y));
    Press(x, y);
    platform::SetPointerPosition(x + 4, y);
    SetPointerPosition(x + 4, y);
    Tick(10);
    EXPECT_FALSE(GetDragRecord().dragging); // 4 pixels is still a click
    platform::SetPointerPosition(x + 5, y);
    SetPointerPosition(x + 5, y);
    Tick(10);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), item->GetSerial());
    Release(x + 5, y);
    Tick(600);
    EXPECT_EQ(Ids(), (std::vector<uint8_t> { 0x07 }));
}

TEST_F(WorldViewTest, TheTargetCursorTakesTheClickAtTheRelease)
{
    CMobile* mobile = scene_.AddMobile(400, 33, 33, 0, 4);
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(mobile, x, y));
    // The server's target request goes through its own handler, which sets the answer.
    const uint8_t request[] = { 0x6C, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(GetMessageHandler(0x6C));
    GetMessageHandler(0x6C)(std::span<const uint8_t>(request));
    ASSERT_TRUE(GetTargetModeState().active);
    Press(x, y);
    Release(x, y);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x6C }));
    EXPECT_EQ(SerialAt(sent_[0], 2), 7u);
    EXPECT_EQ(SerialAt(sent_[0], 7), mobile->GetSerial());
    EXPECT_FALSE(GetTargetModeState().active);
}

TEST_F(WorldViewTest, HoldingTheRightButtonWalksTowardThePointer)
{
    // Right of the centre is screen direction 2.
    const int x = 600, y = 240;
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
    HandleRightButtonDown(x, y);
    Tick(30);
    ASSERT_FALSE(Ids().empty());
    EXPECT_EQ(sent_[0][0], 0x02);
    const int firstCount = static_cast<int>(sent_.size());
    HandleRightButtonUp(x, y);
    Tick(600);
    EXPECT_EQ(static_cast<int>(Ids().size()), firstCount); // no path walk for a single press
}

} // namespace
