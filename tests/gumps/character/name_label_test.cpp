// Name labels in a scene with the demo art: Ctrl+Shift in the frame step labels the objects on
// screen, and a label takes clicks, double clicks, drags and drops for its object.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "gump/control_drawing.h"
#include "gump/drag_gump.h"
#include "gump/gump_manager.h"
#include "gump/gump_redraw.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gumps/character/name_label_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/draw_grid.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/scenekit/scene.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"
#include "world_scene_fixture.h"

namespace {

using world_scene::Message;

class NameLabelTest : public world_scene::WorldSceneFixture {
protected:
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        GetOptions().objectHandles = true;
        CreateWorldViewGump();
        ShowWorldViewGump();
        ResetWorldViewActionsForTest();
    }
    void TearDown() override
    {
        SetHookTracing(false);
        platform::SetCurrentKeyModifiers(0);
        SetAllNamesShown(false, false);
        GetTargetModeState() = {};
        SetGameWindowSize(640, 480);
        WorldSceneFixture::TearDown();
    }
    static void HoldKeys(uint32_t modifiers)
    {
        platform::SetCurrentKeyModifiers(modifiers);
        UpdateGumps();
    }
    static std::vector<CNameLabelGump*> Labels()
    {
        std::vector<CNameLabelGump*> labels;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            if (gump->IsNameLabelGump())
                labels.push_back(static_cast<CNameLabelGump*>(gump));
        return labels;
    }
    // A screen point inside the label.
    static std::pair<int, int> On(const CGump* label)
    {
        int x = 20, y = 10;
        label->LocalToScreen(x, y);
        return { x, y };
    }
    CDynamicItem* MovableItem(int x, int y, uint16_t graphic = datakit::demo::kRock)
    {
        CDynamicItem* item = scene_.AddItem(graphic, x, y, 0);
        item->m_flags |= 0x20;
        return item;
    }
};

constexpr uint32_t kCtrlShift = platform::kModCtrl | platform::kModShift;

TEST_F(NameLabelTest, CtrlShiftLabelsTheObjectsOnScreenAndLettingGoRemovesThem)
{
    CDynamicItem* rock = MovableItem(33, 33);
    scene_.AddItem(datakit::demo::kRock, 31, 33, 0); // not movable: no label
    CDynamicItem* far = MovableItem(80, 80); // off screen
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);

    HoldKeys(platform::kModCtrl);
    EXPECT_TRUE(Labels().empty());
    sent_.clear();
    HoldKeys(kCtrlShift);
    std::vector<uint32_t> labelled;
    for (CNameLabelGump* label : Labels())
        labelled.push_back(label->serial);
    std::sort(labelled.begin(), labelled.end());
    std::vector<uint32_t> expected { scene_.Player()->GetSerial(), mobile->GetSerial(), rock->GetSerial() };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(labelled, expected);
    EXPECT_EQ(FindAllNamesLabel(far->GetSerial()), nullptr);
    EXPECT_EQ(rock->m_nameLabel, FindAllNamesLabel(rock->GetSerial()));
    // Mobiles ask for their names; the answer fills the label later.
    int nameRequests = 0;
    for (const Message& m : sent_)
        nameRequests += m[0] == 0x98;
    EXPECT_EQ(nameRequests, 2);

    // A label sits over its object, in the world view's pixels.
    const CNameLabelGump* label = FindAllNamesLabel(rock->GetSerial());
    EXPECT_EQ(label->width, kNameLabelWidth);
    EXPECT_EQ(label->y + kNameLabelHeight, rock->m_bounds.top - GetWorldDrawGrid().scrollY);

    // An object that leaves the world takes its label at the next frame.
    rock->Destroy();
    UpdateGumps();
    EXPECT_EQ(Labels().size(), 2u);

    HoldKeys(platform::kModCtrl); // Shift let go
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(mobile->m_nameLabel, nullptr);

    // The setting off, or not in the game: no labels.
    GetOptions().objectHandles = false;
    HoldKeys(kCtrlShift);
    EXPECT_TRUE(Labels().empty());
    GetOptions().objectHandles = true;
    SetInGameFlag(false);
    HoldKeys(kCtrlShift);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(NameLabelTest, TheRefreshTickKeepsThePlayersLabelOverThePlayer)
{
    HoldKeys(kCtrlShift);
    CPlayerMobile* player = scene_.Player();
    CNameLabelGump* label = FindAllNamesLabel(player->GetSerial());
    ASSERT_NE(label, nullptr);
    const int before = label->y;
    // The player is drawn lower now (a step's pixel offset); the next refresh moves the label along.
    player->m_bounds.top += 12;
    player->m_bounds.bottom += 12;
    RefreshWorldObjects();
    ASSERT_EQ(FindAllNamesLabel(player->GetSerial()), label);
    EXPECT_EQ(label->y, before + 12);
}

TEST_F(NameLabelTest, AtMostAHundredLabelsInTheWorldListsOrder)
{
    std::vector<CDynamicItem*> items;
    for (int i = 0; i < 150; ++i)
        items.push_back(MovableItem(30 + i % 6, 30 + i / 6 % 6));
    HoldKeys(kCtrlShift);
    EXPECT_EQ(Labels().size(), 100u);
    // The world list is newest first.
    int labelled = 0;
    for (CDynamicItem* object = GetWorldLists().worldHead; object; object = object->m_worldNext)
        if (FindAllNamesLabel(object->GetSerial()))
            ++labelled;
        else if (labelled < 100 && object->IsMovable())
            ADD_FAILURE() << "an earlier object went without a label";
}

TEST_F(NameLabelTest, TheWholeOfAnEightHundredWideGameAreaIsLabelled)
{
    // GamePlayWindowSize 800x600 in a window of that size; the player's step keeps him in its middle.
    GetMainWindowState().clientWidth = 800;
    GetMainWindowState().clientHeight = 600;
    SetGameWindowSize(800, 600);
    scene_.Player()->ComputeStepDrawZ();
    CDynamicItem* right = MovableItem(38, 26); // 264 pixels right of the player
    CDynamicItem* beyond = MovableItem(42, 22); // 440 pixels right: past the edge
    CMobile* below = scene_.AddMobile(400, 38, 38, 0, 4); // 264 pixels below
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    ASSERT_GT(right->m_bounds.left - grid.scrollX, 640);
    ASSERT_GT(below->m_bounds.top - grid.scrollY, 480);

    HoldKeys(kCtrlShift);
    EXPECT_NE(FindAllNamesLabel(right->GetSerial()), nullptr);
    EXPECT_NE(FindAllNamesLabel(below->GetSerial()), nullptr);
    EXPECT_EQ(FindAllNamesLabel(beyond->GetSerial()), nullptr);
    // A frame keeps the labels: they are still on screen.
    RedrawGumps({ 0, 0, 800, 600 }, 1);
    EXPECT_NE(FindAllNamesLabel(right->GetSerial()), nullptr);
    EXPECT_NE(FindAllNamesLabel(below->GetSerial()), nullptr);
}

TEST_F(NameLabelTest, ALabelActsForItsObject)
{
    CDynamicItem* item = MovableItem(33, 33);
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    HoldKeys(kCtrlShift);
    sent_.clear();

    // A single click asks for the mobile's context menu once the double-click time has passed.
    const auto popups = [this] {
        const auto n = std::count_if(sent_.begin(), sent_.end(),
            [](const Message& m) { return m.size() == 9 && m[0] == 0xBF && WordAt(m, 3) == 0x13; });
        sent_.clear();
        return n;
    };
    auto [mx, my] = On(FindAllNamesLabel(mobile->GetSerial()));
    Press(mx, my);
    Release(mx, my);
    Tick(100);
    EXPECT_EQ(popups(), 0);
    Tick(600);
    EXPECT_EQ(popups(), 1);

    // A double click uses the item.
    sent_.clear();
    auto [ix, iy] = On(FindAllNamesLabel(item->GetSerial()));
    Press(ix, iy);
    Release(ix, iy);
    Tick(100);
    Press(ix, iy);
    Release(ix, iy);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x06 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), item->GetSerial());

    // With the target cursor a click answers it at once.
    Tick(600);
    const uint8_t request[] = { 0x6C, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    GetMessageHandler(0x6C)(std::span<const uint8_t>(request));
    sent_.clear();
    std::tie(mx, my) = On(FindAllNamesLabel(mobile->GetSerial()));
    Press(mx, my);
    Release(mx, my);
    // The target response, then the new target gump's status request.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x6C, 0x34 }));
    EXPECT_EQ(SerialAt(sent_[0], 7), mobile->GetSerial());

    // Dragging the item's label picks the item up.
    Tick(600);
    sent_.clear();
    const uint32_t itemSerial = item->GetSerial(); // the pick-up takes the item out of the world
    std::tie(ix, iy) = On(FindAllNamesLabel(itemSerial));
    Press(ix, iy);
    platform::SetPointerPosition(ix + 6, iy);
    SetPointerPosition(ix + 6, iy);
    Tick(10);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), itemSerial);
}

TEST_F(NameLabelTest, AnItemDroppedOnALabelGoesOntoItsObject)
{
    CDynamicItem* held = MovableItem(33, 31);
    const uint32_t heldSerial = held->GetSerial(); // the pick-up takes it out of the world
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    HoldKeys(kCtrlShift);
    CGump* label = FindAllNamesLabel(mobile->GetSerial());
    ASSERT_NE(label, nullptr);
    const auto [x, y] = On(label);
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
    PickUpWorldItem(held, 1);
    ASSERT_NE(GetDragGump(), nullptr);
    sent_.clear();
    Press(x, y);
    Release(x, y);
    ASSERT_FALSE(Ids().empty());
    EXPECT_EQ(sent_.back()[0], 0x08);
    EXPECT_EQ(SerialAt(sent_.back(), 1), heldSerial);
    EXPECT_EQ(SerialAt(sent_.back(), 10), mobile->GetSerial());
}

TEST_F(NameLabelTest, ALongNameIsCutToFitWithAnEllipsis)
{
    std::vector<std::vector<uint8_t>> fonts;
    for (int slot = 0; slot < kUnicodeFontCount; ++slot) {
        fonts.push_back(datakit::DemoUnicodeFontFile(slot));
        UseUnicodeFontBytes(slot, fonts.back());
    }
    LoadUnicodeFonts();
    CDynamicItem* item = MovableItem(33, 33);
    HoldKeys(kCtrlShift);
    CNameLabelGump* label = FindAllNamesLabel(item->GetSerial());
    ASSERT_NE(label, nullptr);
    // The text's columns: those holding the text colour.
    const auto textColumns = [&] {
        const GumpImage* frame = label->GetFrame(0);
        int first = -1, last = -1;
        for (int x = 0; x < frame->width; ++x)
            for (int y = 0; y < frame->height; ++y)
                if (frame->At(x, y) == ScreenColour(0x7FFF)) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return std::pair { first, last };
    };
    label->SetText8(std::string(200, 'W'));
    const auto [first, last] = textColumns();
    ASSERT_GE(first, 0);
    EXPECT_LE(last - first + 1, kNameLabelWidth - 5);
    label->SetText8("Wand");
    const auto [shortFirst, shortLast] = textColumns();
    EXPECT_LT(shortLast - shortFirst, last - first);
    UnloadUnicodeFonts();
}

} // namespace
