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
#include "gump/drag_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/world_view_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/art.h"
#include "render/picking.h"
#include "render/view_state.h"
#include "sent_ids.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/scenekit/scene.h"
#include "testkit/worldkit/storage_reuse.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"
#include "world_scene_fixture.h"

namespace {

using world_scene::Message;

class WorldViewTest : public world_scene::WorldSceneFixture {
protected:
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        CreateWorldViewGump();
        ShowWorldViewGump();
        view_ = GetWorldViewGump();
        GetWalkState() = WalkState {};
        ResetWorldViewActionsForTest();
    }
    void TearDown() override
    {
        GetTargetModeState() = {};
        TargetCallback() = nullptr;
        WorldSceneFixture::TearDown();
        GetWalkState() = WalkState {};
        ResetPathSearchForTest();
        SetGameWindowSize(640, 480);
    }

    // A game-area point where the pick finds the object.
    static bool PointOn(const CWorldObject* object, int& x, int& y)
    {
        for (y = 0; y < 480; y += 2)
            for (x = 0; x < 640; x += 2)
                if (PickSelectableObjectAt(x, y, false) == object)
                    return true;
        return false;
    }
    // Lifts the item as a drag from the world does, with the pointer at (x, y).
    CDragGump* Lift(CDynamicItem* item, int amount, int x = 320, int y = 240)
    {
        platform::SetPointerPosition(x, y);
        SetPointerPosition(x, y);
        PickUpWorldItem(item, amount);
        sent_.clear();
        return GetDragGump();
    }
    // A pointer position where a drag of a w x h picture lands on the land of (cx, cy), with no
    // object but land under the pointer itself.
    static bool GroundPointFor(int cx, int cy, int w, int h, int& x, int& y)
    {
        for (y = 0; y < 480; y += 2)
            for (x = 0; x < 640; x += 2) {
                const CWorldObject* under = PickSelectableObjectAt(x, y, false);
                if (under && !under->IsLand())
                    continue;
                const CWorldObject* cell = PickWorldObjectAt(x + w / 2 - 22, y + h / 2 - 22, false, false);
                if (cell && cell->IsLand() && cell->m_x == cx && cell->m_y == cy)
                    return true;
            }
        return false;
    }
    CMapGump* view_ = nullptr;
};

TEST_F(WorldViewTest, ClicksWaitForTheDoubleClickTimeAndDoubleClicksUse)
{
    // A rock: too heavy to move, and no object with a property list.
    CDynamicItem* item = scene_.AddItem(datakit::demo::kRock, 33, 33, 0);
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

    // One press and release: once the double-click time has passed, the context menu request
    // (ShiftForContext is off and Shift was not held), then the look request, for an object without
    // a property list.
    sent_.clear();
    Press(x, y);
    Release(x + 3, y);
    Tick(400);
    EXPECT_TRUE(sent_.empty());
    Tick(200);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0xBF, 0x09 }));
    EXPECT_EQ(WordAt(sent_[0], 3), 0x13);
    EXPECT_EQ(SerialAt(sent_[0], 5), item->GetSerial());
    EXPECT_EQ(SerialAt(sent_[1], 1), item->GetSerial());

    // With Shift held at the release there is no menu; a movable item has a property list and
    // sends nothing more.
    item->m_flags |= 0x20;
    sent_.clear();
    Press(x, y);
    platform::SetCurrentKeyModifiers(platform::kModShift);
    Release(x, y);
    platform::SetCurrentKeyModifiers(0);
    Tick(600);
    EXPECT_TRUE(Ids().empty());
}

// The highlighted item is deleted (0x1D) and the next one is made in its block elsewhere (0x1A):
// the world draws neither highlighted.
TEST_F(WorldViewTest, TheHighlightNeverPassesToTheItemMadeInTheBlockOfTheHighlightedOne)
{
    CDynamicItem* item = scene_.AddItem(datakit::demo::kRock, 33, 33, 0);
    item->m_flags |= 0x20; // movable: highlighted under the pointer
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(item, x, y));
    MoveTo(x, y);
    Tick(40);
    ASSERT_EQ(view_->HighlightedItem(), item);
    ASSERT_EQ(HighlightedObject(), item);
    const void* block = item;
    const uint32_t serial = item->GetSerial();
    const Message gone = fakeshard::Wire(0x1D).U32(serial).Fixed();
    GetMessageHandler(0x1D)(gone);
    GetMessageHandler(0x1A)(fakeshard::Delivered(
        fakeshard::Wire(0x1A, true).U32(serial + 1).U16(datakit::demo::kRock).U16(40).U16(40).U8(0).Var()));
    CDynamicItem* next = FindObjectBySerial(serial + 1);
    ASSERT_NE(next, nullptr);
    ASSERT_MADE_IN_SAME_BLOCK(next, block);
    EXPECT_EQ(HighlightedObject(), nullptr);
    EXPECT_EQ(view_->HighlightedItem(), nullptr);
}

TEST_F(WorldViewTest, MovingFivePixelsWhileHeldLiftsTheItemAndTheReleaseDropsIt)
{
    CDynamicItem* item = scene_.AddItem(3821, 33, 33, 0);
    item->m_flags |= 0x20; // movable
    ASSERT_TRUE(item->IsMovable());
    const uint32_t serial = item->GetSerial();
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
    EXPECT_EQ(SerialAt(sent_[0], 1), serial);
    Release(x + 5, y);
    Tick(600);
    // The picture took the release: the item goes down on the ground beside its old place.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07, 0x08 }));
    EXPECT_EQ(SerialAt(sent_[1], 1), serial);
    EXPECT_EQ(SerialAt(sent_[1], 10), 0xFFFFFFFFu);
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
    // The target response, then the new target gump's status request.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x6C, 0x34 }));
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

TEST_F(WorldViewTest, TheCursorAndTheRightButtonTakeTheirDirectionFromTheCentreOfTheGameArea)
{
    // The demo's 800 x 600 game area, moved inside a larger client area: its centre is (500, 350).
    GetMainWindowState().clientWidth = 1024;
    GetMainWindowState().clientHeight = 768;
    SetGameWindowSize(800, 600);
    view_->x = 100;
    view_->y = 50;
    struct Case {
        const char* name;
        int dx, dy; // the pointer from the centre
        int screenDirection; // 0 up, clockwise
        int walkDirection; // on the wire: the screen direction minus 1
    } cases[] = {
        { "up-left", -100, -100, 7, 6 },
        { "right", 200, 0, 2, 1 },
        { "down", 0, 150, 4, 3 },
        { "up", 0, -150, 0, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWalkState() = WalkState {};
        sent_.clear();
        const int x = 500 + c.dx, y = 350 + c.dy;
        MoveTo(x, y);
        Tick(30);
        // Near the centre, in peace: the arrow of that side, 8 + 23 rows on.
        UpdateCursorImage(); // as the pointer timer does every 25 ms
        EXPECT_EQ(GetCurrentCursorRow(), 31 + c.screenDirection);
        HandleRightButtonDown(x, y);
        Tick(30);
        HandleRightButtonUp(x, y);
        ASSERT_FALSE(sent_.empty());
        EXPECT_EQ(sent_[0][0], 0x02);
        EXPECT_EQ(sent_[0][1], c.walkDirection);
    }
}

TEST_F(WorldViewTest, ARightDoubleClickWalksThePathWithoutAStepTowardThePointer)
{
    // Two quick right clicks on the ground beside the player, quicker than a mouse update.
    const auto groundOf = [](int cx, int cy, int& x, int& y) {
        for (y = 0; y < 480; y += 2)
            for (x = 0; x < 640; x += 2)
                if (const CWorldObject* cell = PickWorldObjectAt(x, y, false, false);
                    cell && cell->IsLand() && cell->m_x == cx && cell->m_y == cy)
                    return true;
        return false;
    };
    int x = 0, y = 0;
    ASSERT_TRUE(groundOf(34, 32, x, y));
    MoveTo(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    ASSERT_TRUE(GetPathWalkState().active);
    // The path walks on the world ticks; the mouse update adds no step of its own.
    Tick(30);
    Tick(30);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(WorldViewTest, DroppingOnTheGroundWithinReachSendsTheDropAndEndsTheDrag)
{
    struct Case {
        int cellX, cellY;
        bool sent;
    };
    for (const Case c : { Case { 34, 33, true }, Case { 36, 32, false } }) {
        SCOPED_TRACE(c.cellX);
        CDynamicItem* item = scene_.AddItem(datakit::demo::kRock, 33, 31, 0);
        const uint32_t serial = item->GetSerial();
        CDragGump* drag = Lift(item, 1);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(GetMouseCapture(), drag);
        int x = 0, y = 0;
        ASSERT_TRUE(GroundPointFor(c.cellX, c.cellY, drag->width, drag->height, x, y));
        platform::SetPointerPosition(x, y);
        SetPointerPosition(x, y);
        Tick(10);
        Release(x, y);
        if (c.sent) {
            ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
            EXPECT_EQ(SerialAt(sent_[0], 1), serial);
            EXPECT_EQ(WordAt(sent_[0], 5), c.cellX);
            EXPECT_EQ(WordAt(sent_[0], 7), c.cellY);
            EXPECT_EQ(sent_[0][9], 0);
            EXPECT_EQ(SerialAt(sent_[0], 10), 0xFFFFFFFFu);
            EXPECT_EQ(GetDragGump(), nullptr);
            EXPECT_FALSE(GetDragRecord().dragging);
        } else {
            // Four cells from the view centre: refused, and the picture stays with the pointer.
            EXPECT_TRUE(Ids().empty());
            EXPECT_EQ(GetDragGump(), drag);
            delete drag;
        }
    }
}

TEST_F(WorldViewTest, DroppingOnAMobileGivesItToHimOnlyWithinThreeCells)
{
    for (const int distance : { 3, 4 }) {
        SCOPED_TRACE(distance);
        CMobile* mobile = scene_.AddMobile(400, 32 + distance, 32, 0, 4);
        int x = 0, y = 0;
        ASSERT_TRUE(PointOn(mobile, x, y));
        CDragGump* drag = Lift(scene_.AddItem(datakit::demo::kRock, 33, 31, 0), 1);
        Release(x, y);
        if (distance == 3) {
            ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
            EXPECT_EQ(WordAt(sent_[0], 5), 0xFFFF);
            EXPECT_EQ(WordAt(sent_[0], 7), 0xFFFF);
            EXPECT_EQ(SerialAt(sent_[0], 10), mobile->GetSerial());
            EXPECT_EQ(GetDragGump(), nullptr);
        } else {
            EXPECT_TRUE(Ids().empty());
            EXPECT_EQ(GetDragGump(), drag);
            delete drag;
        }
        mobile->Destroy();
    }
}

TEST_F(WorldViewTest, AfterARefusedDropThePictureKeepsFollowingThePointer)
{
    CMobile* mobile = scene_.AddMobile(400, 36, 32, 0, 4); // four cells: out of reach
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(mobile, x, y));
    CDragGump* drag = Lift(scene_.AddItem(datakit::demo::kRock, 33, 31, 0), 1);
    ASSERT_NE(drag, nullptr);
    Release(x, y);
    ASSERT_EQ(GetDragGump(), drag);
    EXPECT_EQ(GetMouseCapture(), drag);
    // A move far past the picture in one step: it follows, though the pointer is over none of its
    // pixels.
    const auto moveAndCheck = [&](int px, int py) {
        platform::SetPointerPosition(px, py);
        Tick(10);
        EXPECT_EQ(drag->GetX(), px - drag->width / 2);
        EXPECT_EQ(drag->GetY(), py - drag->height / 2);
    };
    moveAndCheck(x > 320 ? x - 200 : x + 200, y);
    // A right click while dragging (the world view walks meanwhile) keeps it too.
    HandleRightButtonDown(100, 100);
    HandleRightButtonUp(100, 100);
    EXPECT_EQ(GetMouseCapture(), drag);
    moveAndCheck(500, 400);
    delete drag;
    EXPECT_EQ(GetMouseCapture(), nullptr);
    mobile->Destroy();
}

TEST_F(WorldViewTest, ADropOnAPileOfTheSameHueStacksOntoItAndAnotherHueIsRefused)
{
    for (const uint16_t pileHue : { uint16_t(0), datakit::demo::kHueRed }) {
        SCOPED_TRACE(pileHue);
        CDynamicItem* pile = scene_.AddItem(datakit::demo::kIngots, 33, 33, 0, pileHue, 4);
        int x = 0, y = 0;
        ASSERT_TRUE(PointOn(pile, x, y));
        CDragGump* drag = Lift(scene_.AddItem(datakit::demo::kIngots, 31, 33, 0, 0, 2), 2);
        Release(x, y);
        if (pileHue == 0) {
            ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
            EXPECT_EQ(WordAt(sent_[0], 5), 33);
            EXPECT_EQ(WordAt(sent_[0], 7), 33);
            EXPECT_EQ(SerialAt(sent_[0], 10), pile->GetSerial());
        } else {
            EXPECT_TRUE(Ids().empty());
            EXPECT_EQ(GetDragGump(), drag);
            delete drag;
        }
        pile->Destroy();
    }
}

TEST_F(WorldViewTest, TheDragPictureShowsPilesByAmountAndStacksTwice)
{
    const ArtImage few = GetArtImage(kStaticArtBase + datakit::demo::kCoins + 1);
    CDragGump* coins = Lift(scene_.AddItem(datakit::demo::kCoins, 33, 33, 0, 0, 3), 3);
    ASSERT_TRUE(few && coins);
    EXPECT_EQ(coins->width, few.width);
    EXPECT_EQ(coins->height, few.height);
    // The drag gump sits centred on the pointer.
    EXPECT_EQ(coins->GetX(), 320 - few.width / 2);

    const ArtImage ingot = GetArtImage(kStaticArtBase + datakit::demo::kIngots);
    CDragGump* ingots = Lift(scene_.AddItem(datakit::demo::kIngots, 33, 33, 0, 0, 2), 2);
    ASSERT_TRUE(ingot && ingots);
    EXPECT_EQ(GetDragGump(), ingots);
    EXPECT_EQ(ingots->width, ingot.width + 5);
    EXPECT_EQ(ingots->height, ingot.height + 5);
    const GumpImage* picture = ingots->GetFrame(0);
    ASSERT_NE(picture, nullptr);
    // The second copy reaches the bottom-right corner region the first leaves empty.
    bool lowerRight = false;
    for (int yy = ingot.height; yy < ingot.height + 5; ++yy)
        for (int xx = 5; xx < ingot.width + 5; ++xx)
            lowerRight = lowerRight || picture->At(xx, yy) != 0;
    EXPECT_TRUE(lowerRight);
    delete ingots;
}

} // namespace
