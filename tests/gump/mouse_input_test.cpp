#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gump_fixture.h"
#include "net/send_game_message.h"
#include "net/world_object_messages.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/storage_reuse.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

using namespace gump_test;
using platform::MakeLParam;

class MouseInputTest : public GumpFixture {
protected:
    // Through the real window procedure, as the window layer hands input over.
    static void Send(uint32_t id, int x, int y, uintptr_t wParam = 0)
    {
        platform::SetPointerPosition(x, y);
        MainWindowProc(GetMainWindow(), id, wParam, MakeLParam(x, y));
    }
    static void Wheel(int delta)
    {
        MainWindowProc(GetMainWindow(), platform::WM_MOUSEWHEEL, uintptr_t(uint16_t(delta)) << 16, 0);
    }
};

TEST_F(MouseInputTest, PressesCaptureAndEveryReleaseEndsTheCapture)
{
    struct Case {
        const char* name;
        // What the pressed gump does in its press and release handlers.
        std::function<void(TestGump*, TestGump*)> arrange;
        std::vector<std::string> pressedEvents, otherEvents;
        bool pressedAlive;
    };
    const Case cases[] = {
        { "plain gump", [](TestGump*, TestGump*) {}, { "down 5,5", "up 45,5" }, {}, true },
        { "lets go itself", [](TestGump* p, TestGump*) { p->onLeftUp = [] { SetMouseCapture(nullptr); }; },
            { "down 5,5", "up 45,5" }, {}, true },
        { "closes its window in the press", [](TestGump* p, TestGump*) { p->onLeftDown = [p] { delete p; }; }, {}, {},
            false },
        { "closes its window in the release", [](TestGump* p, TestGump*) { p->onLeftUp = [p] { delete p; }; }, {}, {},
            false },
        { "hands the capture over", [](TestGump* p, TestGump* o) { p->onLeftUp = [o] { SetMouseCapture(o); }; },
            { "down 5,5", "up 45,5" }, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* other = new TestGump(50, 10, 30, 30);
        auto* pressed = new TestGump(10, 10, 30, 30);
        c.arrange(pressed, other);
        Send(platform::WM_LBUTTONDOWN, 15, 15, platform::MK_LBUTTON);
        EXPECT_EQ(GetPressedObjectSerial(), 0u);
        Send(platform::WM_LBUTTONUP, 55, 15);
        EXPECT_EQ(IsValidGump(pressed), c.pressedAlive);
        if (c.pressedAlive) {
            EXPECT_EQ(pressed->events, c.pressedEvents);
        }
        EXPECT_EQ(other->events, c.otherEvents);
        // Only a deliberate hand-over survives the release.
        EXPECT_EQ(GetMouseCapture(), std::string(c.name) == "hands the capture over" ? other : nullptr);
        // The next press goes to the gump under the pointer, not to a stale capture.
        SetMouseCapture(nullptr);
        Send(platform::WM_LBUTTONDOWN, 60, 20, platform::MK_LBUTTON);
        Send(platform::WM_LBUTTONUP, 60, 20);
        EXPECT_EQ(other->events, (std::vector<std::string> { "down 10,10", "up 10,10" }));
        GumpSystemShutdown();
    }
}

TEST_F(MouseInputTest, TheWheelPassesSpeechOverItemsAndReleasesTheCapture)
{
    auto* window = new TestGump(0, 0, 200, 200);
    auto* bark = new TestGump(20, 20, 50, 20, nullptr, { "bark" });
    CStaticItem item;
    bark->ownerObject = &item;
    Send(platform::WM_LBUTTONDOWN, 30, 25); // the press itself passes through to the window
    EXPECT_EQ(GetMouseCapture(), window);
    Wheel(-240);
    EXPECT_EQ(GetMouseCapture(), nullptr);
    Wheel(120);
    EXPECT_EQ(window->events, (std::vector<std::string> { "down 30,25", "wheel 30,25,-2", "wheel 30,25,1" }));
    EXPECT_TRUE(bark->events.empty());
    bark->ownerObject = nullptr;
}

TEST_F(MouseInputTest, RightClicksGoToTheWindowAndReleaseTheCapture)
{
    auto* window = new TestGump(100, 100, 50, 50);
    Send(platform::WM_RBUTTONDOWN, 110, 120);
    EXPECT_EQ(GetMouseCapture(), window);
    Send(platform::WM_RBUTTONUP, 300, 300);
    EXPECT_EQ(GetMouseCapture(), nullptr);
    EXPECT_EQ(window->events, (std::vector<std::string> { "rdown 10,20", "rup 200,200" }));
    // A press on nothing captures nothing.
    Send(platform::WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(GetMouseCapture(), nullptr);
    Send(platform::WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(GetMouseCapture(), nullptr);
    EXPECT_TRUE(IsLeftButtonDown());
    EXPECT_TRUE(IsRightButtonDown());
    int x = 0, y = 0;
    GetLastPressPosition(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    platform::SetCurrentKeyModifiers(platform::kModShift);
    Send(platform::WM_LBUTTONUP, 5, 5);
    platform::SetCurrentKeyModifiers(0);
    EXPECT_TRUE(WasShiftHeldAtLeftRelease());
}

TEST_F(MouseInputTest, DragsMoveTheWindowThroughTheHoverUpdate)
{
    auto* window = new DraggableGump(100, 100, 80, 60);
    auto* front = new TestGump(0, 0, 50, 50);
    Send(platform::WM_LBUTTONDOWN, 120, 110);
    EXPECT_EQ(TopLevelGumpList(), window);
    platform::SetPointerPosition(300, 250);
    UpdateMouseHover();
    EXPECT_EQ(window->x, 280);
    EXPECT_EQ(window->y, 240);
    // Dragged far off the screen, 50 pixels stay.
    platform::SetPointerPosition(2000, 2000);
    UpdateMouseHover();
    EXPECT_EQ(window->x, 640 - 50);
    EXPECT_EQ(window->y, 480 - 50);
    Send(platform::WM_LBUTTONUP, 2000, 2000);
    EXPECT_FALSE(window->dragging);
    EXPECT_EQ(GetMouseCapture(), nullptr);
    platform::SetPointerPosition(10, 10);
    UpdateMouseHover();
    EXPECT_EQ(window->x, 640 - 50);
    (void)front;
}

TEST_F(MouseInputTest, HoverEntersMovesTicksAndLeaves)
{
    auto* a = new TestGump(0, 0, 100, 100);
    auto* b = new TestGump(200, 0, 100, 100);
    platform::SetPointerPosition(10, 20);
    UpdateMouseHover();
    EXPECT_EQ(GetHoveredGump(), a);
    platform::SetPointerPosition(210, 30);
    UpdateMouseHover();
    EXPECT_EQ(a->events, (std::vector<std::string> { "move 10,20", "tick", "leave" }));
    EXPECT_EQ(b->events, (std::vector<std::string> { "move 10,30", "tick" }));
    // A captured gump under the pointer gets its captured move and two ticks.
    b->events.clear();
    SetMouseCapture(b);
    UpdateMouseHover();
    EXPECT_EQ(b->events, (std::vector<std::string> { "captured 10,30", "move 10,30", "tick", "tick" }));
    // A hovered gump that closes in its own move handler is simply forgotten.
    b->events.clear();
    SetMouseCapture(nullptr);
    b->onCapturedMove = nullptr;
    delete b;
    EXPECT_EQ(GetHoveredGump(), nullptr);
    UpdateMouseHover();
    EXPECT_EQ(GetHoveredGump(), nullptr);
}

TEST_F(MouseInputTest, RestingOverAnItemAsksForItsHelpTextOnce)
{
    platform::FakeClock clock(1000);
    platform::ScopedFakeClock useClock(clock);
    std::vector<std::vector<uint8_t>> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    auto* item = new CContainerItem(0x40000777, 0x0E75, 0, false);
    CWorldObject* under = item;
    WorldWindowHooks& hooks = GetWorldWindowHooks();
    const auto savedPick = hooks.pickWorldObjectAt;
    hooks.pickWorldObjectAt = [&](int, int) { return under; };
    platform::SetPointerPosition(100, 100);
    auto update = [&](uint32_t advance) {
        clock.Advance(advance);
        UpdateMouseHover();
    };
    update(0); // the item is seen
    update(500); // too early
    update(600); // 1100 ms since it was seen, the pointer at rest: the request goes next
    EXPECT_TRUE(sent.empty());
    update(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xB6);
    EXPECT_EQ(
        std::vector<uint8_t>(sent[0].begin() + 1, sent[0].begin() + 5), (std::vector<uint8_t> { 0x40, 0, 7, 0x77 }));
    // No answer came: after 2 s the machine starts again, and the same item is not asked again.
    for (int i = 0; i < 10; ++i)
        update(1000);
    EXPECT_EQ(sent.size(), 1u);
    // Away from it and back: a new request once the pointer rests again.
    under = nullptr;
    update(100);
    under = item;
    for (int i = 0; i < 4; ++i)
        update(600);
    EXPECT_EQ(sent.size(), 2u);
    // A moving pointer never rests long enough.
    under = nullptr;
    update(100);
    under = item;
    for (int i = 0; i < 10; ++i) {
        platform::SetPointerPosition(100 + i, 100);
        update(600);
    }
    EXPECT_EQ(sent.size(), 2u);
    hooks.pickWorldObjectAt = savedPick;
    SetGameMessageSink(nullptr);
    item->Destroy();
}

// The item under the pointer is deleted (0x1D) and the next one is made in its block, under the
// pointer: the help asked for is never the newcomer's until the pointer has rested on it.
TEST_F(MouseInputTest, PopupHelpNeverAsksForTheItemMadeInTheBlockOfTheOneItWatched)
{
    platform::FakeClock clock(1000);
    platform::ScopedFakeClock useClock(clock);
    std::vector<std::vector<uint8_t>> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    CDynamicItem* first = CreateServerObject(0x40000777, 0x1517, 0, false);
    ASSERT_NE(first, nullptr);
    CWorldObject* under = first;
    WorldWindowHooks& hooks = GetWorldWindowHooks();
    const auto savedPick = hooks.pickWorldObjectAt;
    hooks.pickWorldObjectAt = [&](int, int) { return under; };
    platform::SetPointerPosition(100, 100);
    auto update = [&](uint32_t advance) {
        clock.Advance(advance);
        UpdateMouseHover();
    };
    update(0); // the item is seen
    update(500);
    HandleDeleteObjectMessage(fakeshard::Wire(0x1D).U32(0x40000777).Fixed());
    CDynamicItem* next = CreateServerObject(0x40000778, 0x1517, 0, false);
    under = next;
    ASSERT_MADE_IN_SAME_BLOCK(next, first);
    update(600);
    update(0);
    EXPECT_TRUE(sent.empty());
    // The newcomer is seen as another object once the machine starts again, and asked for then.
    for (int i = 0; i < 6; ++i)
        update(1000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 5), (std::vector<uint8_t> { 0xB6, 0x40, 0, 7, 0x78 }));
    hooks.pickWorldObjectAt = savedPick;
    SetGameMessageSink(nullptr);
    next->Destroy();
}

} // namespace
