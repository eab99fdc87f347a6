// Status bars through the real mouse dispatch: the status slots and their reuse, snapping into
// groups and leaving them, closing a group, the stat locks, and the picture of a bar.

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "comms/system_messages.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/connection_registry.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/view_state.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/status_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/imagekit/golden.h"
#include "testkit/worldkit/storage_reuse.h"
#include "tests/gumps/character/world_scene_fixture.h"
#include "world/party.h"
#include "world/spells/spell_casting.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using datakit::kCompactBarHeight;
using datakit::kCompactBarWidth;

constexpr uint32_t kPlayer = 0x1000;

class StatusGumpTest : public gump_test::ControlFixture {
protected:
    StatusGumpTest() { extraArt = datakit::AddStatusBarArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ClearStatusSlots();
        // Each test's target cursor picks afresh: a new target makes a new target gump.
        GetLastTarget() = {};
        GetSession().playerSerial = kPlayer;
        // The close-status command goes out only over a game connection.
        CreateGameConnection();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        for (CMobile* mobile : mobiles_)
            delete mobile;
        DestroyAllConnections();
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        platform::SetCurrentKeyModifiers(0);
        GetPartyMembers() = {};
        GetLastTarget() = {};
        ClearStatusSlots();
        ControlFixture::TearDown();
    }
    CMobile* Mobile(uint32_t serial)
    {
        auto* mobile = new CMobile(serial, 225, 0);
        mobile->m_notoriety = 3; // unhued bars
        mobiles_.push_back(mobile);
        return mobile;
    }
    // A compact bar of the mobile at (x, y), named so that its bars are drawn.
    static CStatusGump* BarAt(CMobile* mobile, int x, int y)
    {
        CStatusGump* bar = OpenStatusGump(mobile, true);
        bar->MoveTo(x, y, false);
        std::snprintf(bar->record.name, sizeof bar->record.name, "Wolf %X", mobile->GetSerial());
        return bar;
    }
    bool SentCloseStatus(uint32_t serial) const
    {
        for (const Bytes& m : sent_)
            if (m.size() >= 9 && m[0] == 0xBF && m[3] == 0 && m[4] == 0x0C && m[5] == (serial >> 24)
                && m[8] == (serial & 0xFF))
                return true;
        return false;
    }

    std::vector<CMobile*> mobiles_;
    std::vector<Bytes> sent_;
    std::vector<std::string> lines_;
};

TEST_F(StatusGumpTest, AnEleventhOtherBarReusesTheFirstSlotNotShownByATargetGump)
{
    std::vector<CStatusGump*> bars;
    for (uint32_t i = 0; i < 10; ++i)
        bars.push_back(BarAt(Mobile(0x2000 + i), 10, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StatusSlots()[kFirstOtherSlot + i], 0x2000u + i);
    EXPECT_TRUE(lines_.empty());

    BarAt(Mobile(0x3000), 10, 10);
    EXPECT_EQ(StatusSlots()[kFirstOtherSlot], 0x3000u);
    EXPECT_EQ(FindStatusGumpBySerial(0x2000), nullptr);
    EXPECT_TRUE(SentCloseStatus(0x2000));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "You have too many non-party status bars open, reusing old status bar for new one.");

    // A serial a target gump shows keeps its slot: the next one is taken.
    auto* target = new CTargetGump(0x3000);
    target->AddToParent(nullptr);
    BarAt(Mobile(0x3001), 10, 10);
    EXPECT_EQ(StatusSlots()[kFirstOtherSlot], 0x3000u);
    EXPECT_EQ(StatusSlots()[kFirstOtherSlot + 1], 0x3001u);
    EXPECT_NE(FindStatusGumpBySerial(0x3000), nullptr);
    EXPECT_EQ(FindStatusGumpBySerial(0x2001), nullptr);

    // Closing a bar frees its slot and tells the server.
    sent_.clear();
    delete FindStatusGumpBySerial(0x3001);
    EXPECT_EQ(StatusSlots()[kFirstOtherSlot + 1], 0u);
    EXPECT_TRUE(SentCloseStatus(0x3001));
}

TEST_F(StatusGumpTest, ABarDraggedNextToAnotherSnapsFlushAndJoinsItsGroupWithOrWithoutAlt)
{
    for (uint32_t modifiers : { 0u, uint32_t(platform::kModAlt) }) {
        SCOPED_TRACE(modifiers);
        CStatusGump* target = BarAt(Mobile(0x2000 + modifiers), 300, 100);
        CStatusGump* moving = BarAt(Mobile(0x2100 + modifiers), 100, 300);
        platform::SetCurrentKeyModifiers(modifiers);
        // From (100, 300) to 10 pixels left of the target's place, level with it.
        Drag(moving, 20, 20, 300 - 10 - 100, 100 - 300);
        EXPECT_EQ(moving->x, 300 - kCompactBarWidth);
        EXPECT_EQ(moving->y, 100);
        EXPECT_EQ(moving->GroupHead(), target);
        EXPECT_EQ(target->GroupHead(), target);
        EXPECT_EQ(target->NextInGroup(), moving);
        platform::SetCurrentKeyModifiers(0);

        // The group moves as one.
        Drag(target, 20, 20, 0, 40);
        EXPECT_EQ(target->y, 140);
        EXPECT_EQ(moving->y, 140);
        EXPECT_EQ(moving->x, 300 - kCompactBarWidth);
        delete target;
        delete moving;
    }
}

TEST_F(StatusGumpTest, AGroupedBarReleasedWithAltLeavesItsGroup)
{
    CStatusGump* target = BarAt(Mobile(0x2000), 300, 100);
    CStatusGump* moving = BarAt(Mobile(0x2001), 100, 300);
    Drag(moving, 20, 20, 300 + 5 - 100, 100 - 300);
    ASSERT_EQ(moving->GroupHead(), target);
    EXPECT_EQ(moving->x, 300 + kCompactBarWidth);

    platform::SetCurrentKeyModifiers(platform::kModAlt);
    Drag(moving, 20, 20, 0, 200);
    platform::SetCurrentKeyModifiers(0);
    // The group moved as one, then the dragged bar left it at the release.
    EXPECT_EQ(target->y, 300);
    EXPECT_EQ(moving->y, 300);
    EXPECT_EQ(moving->GroupHead(), nullptr);
    EXPECT_EQ(target->GroupHead(), nullptr);
    EXPECT_EQ(target->NextInGroup(), nullptr);
    // Dragged again without Alt, it stays on its own.
    Drag(moving, 20, 20, 100, 0);
    EXPECT_EQ(moving->x, 300 + kCompactBarWidth + 100);
    EXPECT_EQ(target->x, 300);
    // A bar dropped just below the target snaps under it.
    CStatusGump* third = BarAt(Mobile(0x2002), 100, 400);
    Drag(third, 20, 20, 200, -45);
    EXPECT_EQ(third->GroupHead(), target);
    EXPECT_EQ(third->x, 300);
    EXPECT_EQ(third->y, 300 + kCompactBarHeight);
}

TEST_F(StatusGumpTest, ARightClickClosesTheWholeGroup)
{
    CStatusGump* target = BarAt(Mobile(0x2000), 300, 100);
    CStatusGump* below = BarAt(Mobile(0x2001), 100, 300);
    Drag(below, 20, 20, 200, -(300 - 100 - 6));
    ASSERT_EQ(below->GroupHead(), target);
    EXPECT_EQ(below->y, 100 + kCompactBarHeight);
    CStatusGump* alone = BarAt(Mobile(0x2002), 10, 400);
    const auto [x, y] = At(below, 20, 20);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { alone }));
    EXPECT_TRUE(SentCloseStatus(0x2000));
    EXPECT_TRUE(SentCloseStatus(0x2001));
}

TEST_F(StatusGumpTest, ADoubleClickOnAnotherMobilesBarUsesThatMobile)
{
    CStatusGump* bar = BarAt(Mobile(0x2000), 100, 100);
    const auto [x, y] = At(bar, 20, 20);
    sent_.clear();
    for (int i = 0; i < 2; ++i) {
        Press(x, y);
        Release(x, y);
    }
    EXPECT_EQ(sent_, (std::vector<Bytes> { { 0x06, 0x00, 0x00, 0x20, 0x00 } }));
}

TEST_F(StatusGumpTest, AStatLockButtonCyclesItsStateAndTellsTheServer)
{
    CMobile* player = Mobile(kPlayer);
    CStatusGump* window = OpenStatusGump(player, false);
    window->MoveTo(0, 0, false);
    ASSERT_NE(window->lockButtons[1], nullptr);
    // The sink sees the length word in host order.
    const Bytes expected[3]
        = { { 0xBF, 7, 0, 0, 0x1A, 1, 1 }, { 0xBF, 7, 0, 0, 0x1A, 1, 2 }, { 0xBF, 7, 0, 0, 0x1A, 1, 0 } };
    for (const Bytes& message : expected) {
        sent_.clear();
        ClickAt(window->lockButtons[1], 2, 2);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0], message);
    }
    EXPECT_EQ(window->lockButtons[0]->artId, 2435);
}

TEST_F(StatusGumpTest, ABarShowsTheHitsFractionAndAFullBarForNoMaximum)
{
    CStatusGump* bar = BarAt(Mobile(0x2000), 0, 0);
    const auto filled = [&] {
        // The hits bar's fill colour along its top row, counted from its left end.
        const GumpImage* overlay = bar->GetFrame(2);
        int count = 0;
        while (count < 120 && overlay->At(34 + count, 38) == overlay->At(34, 38) && overlay->At(34, 38) != 0)
            ++count;
        return count;
    };
    bar->record.hits = 30;
    bar->record.hitsMax = 60;
    bar->Redraw();
    EXPECT_EQ(filled(), 109 / 2);
    // The compact picture with its bars over it, as the bar is drawn.
    imagekit::Image16 picture(kCompactBarWidth, kCompactBarHeight, 0);
    const GumpImage* compact = bar->GetFrame(1);
    const GumpImage* overlay = bar->GetFrame(2);
    for (int y = 0; y < kCompactBarHeight; ++y)
        for (int x = 0; x < kCompactBarWidth; ++x)
            picture.At(x, y) = overlay->At(x, y) ? overlay->At(x, y) : compact->At(x, y);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/status_bar_half", picture));

    bar->record.hits = 0;
    bar->record.hitsMax = 0;
    bar->Redraw();
    EXPECT_EQ(filled(), 109);
    bar->record.hits = 90;
    bar->record.hitsMax = 60;
    bar->Redraw();
    EXPECT_EQ(filled(), 109);
}

// The expanded window's corner takes the first press after the window opens.
TEST_F(StatusGumpTest, TheFirstClickOnTheMinimiseCornerShrinksTheWindow)
{
    CStatusGump* window = OpenStatusGump(Mobile(kPlayer), false);
    window->MoveTo(0, 0, false);
    BarAt(Mobile(0x2000), 500, 400); // another window in front
    const auto [x, y] = At(window, 395, 155);
    MovePointer(x, y);
    UpdateMouseHover();
    Click(x, y);
    EXPECT_TRUE(window->IsCompact());
}

TEST_F(StatusGumpTest, APressWithTheTargetCursorTargetsTheBarsMobile)
{
    InstallClientWiring();
    CStatusGump* bar = BarAt(Mobile(0x2000), 100, 100);
    const uint8_t request[] = { 0x6C, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    GetMessageHandler(0x6C)(std::span<const uint8_t>(request));
    ASSERT_TRUE(GetTargetModeState().active);
    sent_.clear();
    const auto [x, y] = At(bar, 20, 20);
    Press(x, y);
    // The target response, then the new target gump's status request.
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0][0], 0x6C);
    EXPECT_EQ(sent_[1][0], 0x34);
    EXPECT_EQ(Bytes(sent_[0].begin() + 7, sent_[0].begin() + 11), (Bytes { 0, 0, 0x20, 0 }));
    Release(x, y);
}

TEST_F(StatusGumpTest, EnterOnTheNameFieldSendsTheNewNameUnlessItIsRejected)
{
    CStatusGump* bar = BarAt(Mobile(0x2000), 100, 100);
    bar->StartRename();
    auto* field = static_cast<CInputControl*>(bar->renameControl);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "Wolf 2000");
    field->SetText("Fang");
    sent_.clear();
    bar->OnEnterKey();
    ASSERT_EQ(sent_.size(), 1u);
    Bytes expected { 0x75, 0, 0, 0x20, 0, 'F', 'a', 'n', 'g' };
    expected.resize(35, 0);
    EXPECT_EQ(sent_[0], expected);

    TakeShownMessageBoxes();
    field->SetText("");
    sent_.clear();
    bar->OnEnterKey();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "Unacceptable name." }));
    while (ModalGump())
        delete ModalGump();
}

// The cast answers the cursor it brings as that cursor opens, and no other: not one after the
// wait, a cancel, a cursor of the client's own or a later cast (the party cast fizzled), nor one
// when the member has left the party.
TEST_F(StatusGumpTest, APartySpellButtonAnswersOnlyTheCursorItsCastBrings)
{
    InstallClientWiring();
    CMobile* member = Mobile(0x2000);
    GetPartyMembers().members[1].serial = 0x2000;
    CStatusGump* bar = BarAt(member, 100, 100);
    bar->Redraw();
    ASSERT_NE(bar->partyButtons[1], nullptr);
    const auto cursor = [](uint8_t flags) {
        const uint8_t request[] = { 0x6C, 0, 0, 0, 0, 9, flags, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        GetMessageHandler(0x6C)(std::span<const uint8_t>(request));
    };
    const auto answered = [this] {
        for (const Bytes& m : sent_)
            if (m[0] == 0x6C && Bytes(m.begin() + 7, m.begin() + 11) == (Bytes { 0, 0, 0x20, 0 }))
                return true;
        return false;
    };
    const struct {
        const char* name;
        std::function<void()> between;
        bool answers;
    } cases[] = {
        { "the next cursor", [] {}, true },
        { "a cursor after the wait", [this] { clock_.Advance(5001); }, false },
        { "a cursor after a cancel", [&] { cursor(3); }, false },
        { "a cursor after one of the client's own",
            [] {
                EnterTargetMode();
                LeaveTargetMode();
            },
            false },
        { "the cursor of a later cast", [] { CastSpell(42, 0, true); }, false },
        { "a cursor once the member left", [] { GetPartyMembers().members[1].serial = 0; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetPartyMembers().members[1].serial = 0x2000;
        SetHookTracing(true);
        TakeHookTrace();
        ClickAt(bar->partyButtons[1], 2, 2);
        const std::vector<std::string> trace = TakeHookTrace();
        SetHookTracing(false);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "CastSpell"), 1);
        c.between();
        sent_.clear();
        cursor(0);
        EXPECT_EQ(answered(), c.answers);
        EXPECT_EQ(GetTargetModeState().active, !c.answers);
        // Whatever came of it, the next cursor is nobody's.
        sent_.clear();
        cursor(0);
        EXPECT_FALSE(answered());
        LeaveTargetMode();
    }
    GetPartyMembers() = {};
}

TEST_F(StatusGumpTest, APartyMembersBarKeepsItsSpellButtonsOnTheScreen)
{
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    CStatusGump* other = BarAt(Mobile(0x2001), 100, 100);
    other->Redraw();
    ASSERT_EQ(other->partyButtons[0], nullptr);
    GetPartyMembers().members[1].serial = 0x2000;
    CStatusGump* bar = BarAt(Mobile(0x2000), 100, 100);
    bar->Redraw();
    ASSERT_NE(bar->partyButtons[0], nullptr);
    ASSERT_NE(bar->partyButtons[1], nullptr);
    int right = 0, bottom = 0;
    for (CGump* part : bar->partyButtons) {
        right = std::max(right, part->x + part->width);
        bottom = std::max(bottom, part->y + part->height);
    }

    // Dragged far out to the bottom right, then to the top left.
    bar->MoveTo(screenW + 500, screenH + 500, true);
    EXPECT_EQ(bar->x, screenW - 51 - right);
    EXPECT_EQ(bar->y, screenH - 51 - bottom);
    bar->MoveTo(-500, -500, true);
    EXPECT_EQ(bar->x, 50 - right);
    EXPECT_EQ(bar->y, 50 - bottom);

    // Any other bar keeps 50 pixels of itself on the screen.
    other->MoveTo(screenW + 500, -500, true);
    EXPECT_EQ(other->x, screenW - std::min(other->ShownWidth(), 50));
    EXPECT_EQ(other->y, std::min(other->ShownHeight(), 50) - other->ShownHeight());
    GetPartyMembers() = {};
}

TEST_F(StatusGumpTest, TheExpandedWindowsTooltipsFollowTheValueUnderThePointer)
{
    CStatusGump* window = OpenStatusGump(Mobile(kPlayer), false);
    window->tooltipCliloc = 1000;
    const struct {
        int x, y, cliloc;
    } cases[] = {
        { 60, 70, 1061146 }, { 60, 100, 1061147 }, { 60, 140, 1061148 }, // first column, row by row
        { 130, 70, 1061149 }, { 200, 100, 1061153 }, { 300, 151, 1061157 }, { 340, 69, 1061158 }, { 340, 100, 1061159 },
        { 340, 110, 1061160 }, { 340, 125, 1061161 }, { 340, 140, 1061162 }, { 122, 70, 1000 }, { 60, 96, 1000 },
        { 340, 90, 1000 }, { 20, 20, 1000 }, // between regions: its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->ToolTipClilocAt(c.x, c.y), c.cliloc) << c.x << "," << c.y;
    window->ShrinkToBar();
    EXPECT_EQ(window->ToolTipClilocAt(60, 70), 1000);
}

TEST_F(StatusGumpTest, HoveringABarHighlightsItsMobileInTheWorld)
{
    auto* view = new CMapGump();
    view->AddToParent(nullptr);
    SetWorldViewGump(view);
    CMobile* wolf = Mobile(0x2000);
    CStatusGump* bar = BarAt(wolf, 100, 100);
    const auto [x, y] = At(bar, 20, 20);
    MovePointer(x, y);
    UpdateMouseHover();
    EXPECT_EQ(view->HighlightedMobile(), wolf);
    EXPECT_EQ(HighlightedObject(), wolf);
    HighlightedObject() = nullptr;
    SetWorldViewGump(nullptr);
}

// ---- Bars whose mobile is deleted, in a world with the client's handlers ----

void WriteStatusGumps(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddStatusBarArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

class StatusBarInWorldTest : public world_scene::WorldSceneFixture {
protected:
    StatusBarInWorldTest()
        : WorldSceneFixture(WriteStatusGumps)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        ClearStatusSlots();
        GetSession().playerSerial = scene_.Player()->GetSerial();
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        ClearStatusSlots();
        WorldSceneFixture::TearDown();
    }
    static void Deliver(const world_scene::Message& message)
    {
        const world_scene::Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // A mobile coming into view (0x78), wearing nothing.
    static CMobile* Incoming(uint32_t serial, uint16_t x)
    {
        Deliver(fakeshard::Wire(0x78, true)
                    .U32(serial)
                    .U16(225)
                    .U16(x)
                    .U16(32)
                    .U8(0)
                    .U8(4)
                    .U16(0)
                    .U8(0)
                    .U8(3)
                    .U32(0)
                    .Var());
        CDynamicItem* object = FindObjectBySerial(serial);
        return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
    }
};

// The mobile goes (0x1D) and the next one comes in its block (0x78): the bar shows neither its
// hits nor acts on it, and is not that mobile's bar; its own mobile coming back is shown again.
TEST_F(StatusBarInWorldTest, ABarNeverShowsTheMobileMadeInTheBlockOfItsDeletedOne)
{
    CMobile* wolf = Incoming(0x111, 34);
    ASSERT_NE(wolf, nullptr);
    CStatusGump* bar = OpenStatusGump(wolf, true);
    bar->MoveTo(100, 100, false);
    std::snprintf(bar->record.name, sizeof bar->record.name, "Wolf");
    Deliver(fakeshard::Wire(0x1D).U32(0x111).Fixed());
    CMobile* next = Incoming(0x222, 33);
    ASSERT_NE(next, nullptr);
    ASSERT_MADE_IN_SAME_BLOCK(next, wolf);

    EXPECT_EQ(bar->Mobile(), nullptr);
    Deliver(fakeshard::Wire(0xA1).U32(0x222).U16(50).U16(25).Fixed());
    EXPECT_EQ(bar->record.hitsMax, 0);
    EXPECT_EQ(FindGumpForObject(next, false, false, TopLevelGumpList(), true), nullptr);
    // Double-clicked in war mode it attacks nobody.
    scene_.Player()->m_warMode = 1;
    sent_.clear();
    const auto [x, y] = std::pair(120, 120);
    for (int i = 0; i < 2; ++i) {
        Press(x, y);
        Release(x, y);
    }
    for (const world_scene::Message& m : sent_)
        EXPECT_NE(m[0], 0x05);
    scene_.Player()->m_warMode = 0;

    // Its own mobile comes back: the bar shows it and asks for its status.
    CMobile* back = Incoming(0x111, 35);
    sent_.clear();
    bar->Redraw();
    EXPECT_EQ(bar->Mobile(), back);
    EXPECT_EQ(sent_, (std::vector<world_scene::Message> { { 0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0x01, 0x11 } }));
}

} // namespace
