// The update range: the range the window's width asks for, the 750 ms between requests, the
// player's choice ending the automatic range, the server's answer, and the range colouring kept
// up to date as the view moves.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "comms/system_messages.h"
#include "data/map_view.h"
#include "gump/gump_manager.h"
#include "gumps/character/world_view_gump.h"
#include "net/connection_registry.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "render/view_state.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/update_range.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

class UpdateRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(100, 100, 0);
        ResetUpdateRange();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
        GumpSystemStartup();
        CreateWorldViewGump();
    }
    void TearDown() override
    {
        SetGameWindowSize(640, 480); // a test may have made it larger
        GumpSystemShutdown();
        DestroyAllConnections();
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        ResetUpdateRange();
        worldkit::DestroyAllWorldObjects();
    }
    // Whether the object's whole place was left to be redrawn since the last dirty-state reset (the
    // land around it changes colour too and covers parts of it). The dirty rectangles never overlap.
    static bool Redrawn(const CDynamicItem* item)
    {
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        const DirtyRectState& dirty = GetDirtyRectState();
        const int left = item->m_bounds.left - grid.scrollX, top = item->m_bounds.top - grid.scrollY;
        const int right = item->m_bounds.right - grid.scrollX, bottom = item->m_bounds.bottom - grid.scrollY;
        long covered = 0;
        for (int i = 0; i < dirty.count; ++i) {
            const WorldRect& d = dirty.rects[size_t(i)];
            const int w = std::min(right, d.right) - std::max(left, d.left);
            const int h = std::min(bottom, d.bottom) - std::max(top, d.top);
            covered += w > 0 && h > 0 ? long(w) * h : 0;
        }
        return dirty.fullRedraw || covered == long(right - left) * (bottom - top);
    }
    // The ranges sent (0xC8), in order.
    std::vector<int> Sent() const
    {
        std::vector<int> ranges;
        for (const auto& m : sent_)
            if (m.size() == 2 && m[0] == 0xC8)
                ranges.push_back(m[1]);
        return ranges;
    }

    platform::FakeClock clock_ { 100000, 100000 };
    platform::ScopedFakeClock scoped_ { clock_ };
    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    std::vector<std::vector<uint8_t>> sent_;
    std::vector<std::string> lines_;
};

TEST(UpdateRangeWidth, TheWindowWidthGivesTheRange)
{
    struct Case {
        int width, range;
    };
    for (const Case c : { Case { 640, 18 }, Case { 800, 18 }, Case { 440, 13 }, Case { 300, 10 }, Case { 88, 5 },
             Case { 0, 5 }, Case { 441, 14 } })
        EXPECT_EQ(RangeForWindowWidth(c.width), c.range) << c.width;
}

TEST_F(UpdateRangeTest, ChoicesAreSentAtMostEvery750MsAndEndTheAutomaticRange)
{
    // The window asks for 18, which is the range in force already: nothing goes out.
    UpdateRangeTick();
    EXPECT_TRUE(Sent().empty());

    DecreaseUpdateRange();
    EXPECT_EQ(Sent(), (std::vector<int> { 17 }));
    EXPECT_FALSE(GetUpdateRangeState().automatic);
    // Too early: kept pending, sent by a tick once 750 ms have passed.
    DecreaseUpdateRange();
    EXPECT_EQ(Sent(), (std::vector<int> { 17 }));
    clock_.Advance(750);
    UpdateRangeTick();
    EXPECT_EQ(Sent(), (std::vector<int> { 17 }));
    clock_.Advance(1);
    UpdateRangeTick();
    EXPECT_EQ(Sent(), (std::vector<int> { 17, 16 }));

    // Clamped to 5..18; the automatic range no longer follows the window.
    clock_.Advance(1000);
    MinUpdateRange();
    ModifyUpdateRange(-10);
    clock_.Advance(1000);
    UpdateRangeTick();
    EXPECT_EQ(Sent(), (std::vector<int> { 17, 16, 5 }));

    // The server's answer is the range in force; the info names both when they differ.
    ApplyUpdateRange(12, 1);
    EXPECT_EQ(player_->GetUpdateRange(), 12);
    UpdateRangeInfo();
    ApplyUpdateRange(5, 1);
    UpdateRangeInfo();
    EXPECT_EQ(
        lines_, (std::vector<std::string> { "Desired update range is 5, current is 12", "Current update range is 5" }));
}

TEST_F(UpdateRangeTest, AChangeByAMacrosNumberPastAnyRangeStopsAtTheLimit)
{
    // A macro's ModifyUpdateRange takes any 32-bit number from its text: the sum must not wrap round.
    ApplyUpdateRange(10, 1);
    ModifyUpdateRange(std::numeric_limits<int>::max());
    EXPECT_EQ(Sent(), (std::vector<int> { 18 }));
    clock_.Advance(1000);
    ModifyUpdateRange(std::numeric_limits<int>::min());
    EXPECT_EQ(Sent(), (std::vector<int> { 18, 5 }));
}

TEST_F(UpdateRangeTest, ARequestLeftFromTheGameSessionNeverGoesOutOnALoginConnection)
{
    CreateGameConnection();
    SetGamePhase(true);
    DecreaseUpdateRange();
    DecreaseUpdateRange();
    ASSERT_EQ(Sent(), (std::vector<int> { 17 }));
    ASSERT_TRUE(GetUpdateRangeState().pending);

    // The primary connection is a login one again: the pending 16 is dropped, not sent there.
    SetGamePhase(false);
    clock_.Advance(1000);
    UpdateRangeTick();
    EXPECT_EQ(Sent(), (std::vector<int> { 17 }));
    EXPECT_FALSE(GetUpdateRangeState().pending);

    // Nor does it come back on the next game connection.
    SetGamePhase(true);
    clock_.Advance(1000);
    UpdateRangeTick();
    EXPECT_EQ(Sent(), (std::vector<int> { 17 }));

    // Returning to the login screen clears a pending request too.
    DecreaseUpdateRange();
    DecreaseUpdateRange();
    ASSERT_TRUE(GetUpdateRangeState().pending);
    ResetUpdateRange();
    EXPECT_FALSE(GetUpdateRangeState().pending);
}

TEST_F(UpdateRangeTest, NothingIsAskedWithoutTheWorldView)
{
    GumpSystemShutdown();
    ASSERT_EQ(GetWorldViewGump(), nullptr);
    DecreaseUpdateRange();
    UpdateRangeTick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(GetUpdateRangeState().automatic);
}

TEST_F(UpdateRangeTest, ViewMovesRedrawWhatChangedColourSinceTheLastRefresh)
{
    SetViewCenter(100, 100, 0, 0);
    // The view looks at the cells east of the player, where the range's edge lies.
    WorldDrawGrid& grid = GetWorldDrawGrid();
    grid.scrollX = (105 - 100 + GetDrawFacetWidth()) * 22 - GetGameWindowHalfWidth();
    grid.scrollY = (105 + 100) * 22 + 20 - GetGameWindowHalfHeight();
    CDynamicItem* edge = AllocDynamicItem(0x40000001, 100, 0);
    edge->PlaceAt(106, 100, 0);
    CDynamicItem* far = AllocDynamicItem(0x40000002, 100, 0);
    far->PlaceAt(110, 100, 0);
    player_->SetUpdateRange(5);
    auto step = [&](int dx) {
        ResetDirtyRectState();
        MoveViewCenter(dx, 0, 0);
    };

    // Without colouring the edge's step into range draws nothing again.
    step(1);
    EXPECT_FALSE(Redrawn(edge));
    step(-1);

    SetRangeColorEnabled(true);
    step(1); // the edge comes into range
    EXPECT_TRUE(Redrawn(edge));
    EXPECT_FALSE(Redrawn(far));
    step(1); // nothing crosses the edge
    EXPECT_FALSE(Redrawn(edge));
    EXPECT_FALSE(Redrawn(far));

    // After a reset the first move redraws everything out of range, whether it changed or not.
    ResetUpdateRange();
    player_->SetUpdateRange(5);
    step(0);
    EXPECT_TRUE(Redrawn(far));
    EXPECT_FALSE(Redrawn(edge));
    EXPECT_EQ(GetUpdateRangeState().refreshX, 102);
    step(0);
    EXPECT_FALSE(Redrawn(far));
    SetRangeColorEnabled(false);
}

TEST_F(UpdateRangeTest, TheWholeOfAnEightHundredWideGameAreaChangesColour)
{
    // The game area of GamePlayWindowSize 800x600, centred on the player: an object twelve cells
    // east lies right of x 640, where only the larger game area reaches.
    SetGameWindowSize(800, 600);
    SetViewCenter(100, 100, 0, 0);
    WorldDrawGrid& grid = GetWorldDrawGrid();
    grid.scrollX = GetDrawFacetWidth() * 22 - GetGameWindowHalfWidth();
    grid.scrollY = 200 * 22 + 20 - GetGameWindowHalfHeight();
    CDynamicItem* east = AllocDynamicItem(0x40000001, 100, 0);
    east->PlaceAt(112, 100, 0);
    ASSERT_GT(east->m_bounds.left - grid.scrollX, 640);
    ASSERT_LT(east->m_bounds.right - grid.scrollX, 800);
    ASSERT_LT(east->m_bounds.bottom - grid.scrollY, 600);
    player_->SetUpdateRange(11);
    SetRangeColorEnabled(false); // a test before may have left it on
    SetRangeColorEnabled(true);
    MoveViewCenter(0, 0, 0); // the first move after a reset recolours everything

    // A step east brings it into range: it is drawn again in its colour.
    ResetDirtyRectState();
    MoveViewCenter(1, 0, 0);
    ASSERT_FALSE(GetDirtyRectState().fullRedraw);
    EXPECT_TRUE(Redrawn(east));
    // And back out of range: grey again.
    ResetDirtyRectState();
    MoveViewCenter(-1, 0, 0);
    ASSERT_FALSE(GetDirtyRectState().fullRedraw);
    EXPECT_TRUE(Redrawn(east));

    SetRangeColorEnabled(false);
}

} // namespace
