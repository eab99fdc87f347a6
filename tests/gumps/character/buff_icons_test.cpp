// The buff icons bar and the buff repository: 0xDF updates through the real handler fill the
// repository, its timers and the open bar; the bar's geometry in its four orientations, its hit
// test and tooltips, rotation by re-creation, closing, and the answers to bad updates.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/options.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "data/cliloc.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/html_document.h"
#include "gump/rich_text_gump.h"
#include "gump/tooltip_gump.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/data_repository.h"
#include "gumps/character/timer_manager.h"
#include "net/packet_manager.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/fakeshard/demo_buffs.h"
#include "testkit/fakeshard/wire.h"

namespace {

using fakeshard::DemoBuffMessage;
using fakeshard::DemoBuffRemoval;
using fakeshard::Wire;
using Bytes = std::vector<uint8_t>;

constexpr int kIcon = datakit::kBuffIconSide;
constexpr int64_t kNow = 5'000'000;

class BuffIconsTest : public gump_test::ControlFixture {
protected:
    BuffIconsTest() { extraArt = datakit::AddBuffIconArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        InstallClientWiring();
        ResetDesktopLayoutForTest();
        ResetTimerManagerForTest();
        GetDataRepository().Clear();
        clock_.SetCalendarSeconds(kNow);
        const Bytes cliloc = datakit::BuildClilocFile({ { 1075891, "Buffs" }, { 1075611, "~1_seconds~ seconds left" },
            { 1075700, "Blessing" }, { 1075710, "Strength +~1_amount~" } });
        GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
        SetReportLineObserver([this](const char* caption, const char* text) {
            if (std::string(caption) == "error: ")
                errors_.emplace_back(text);
        });
    }
    void TearDown() override
    {
        ResetTooltipState();
        SetReportLineObserver(nullptr);
        BuffIconRebuildRequest() = false;
        GetDataRepository().Clear();
        ResetTimerManagerForTest();
        ResetDesktopLayoutForTest();
        GetClilocTable().Clear();
        ControlFixture::TearDown();
    }
    static void Deliver(const Bytes& message) { GetMessageHandler(0xDF)(fakeshard::Delivered(message)); }
    static void Buff(uint16_t type, uint16_t seconds, uint16_t component = 0)
    {
        Wire w(0xDF, true);
        w.U32(1).U16(type).U16(1);
        w.U16(0).U16(component).U16(type).U16(0).U8(0).U8(0).U8(0).U8(0).U16(seconds).U8(0).U8(0).U8(0);
        w.U32(1075700).U32(1075710).U32(0).U16(0).U16(2).U8('1').U8(0).U8('0').U8(0).U16(0);
        Deliver(w.Var());
    }
    // A bar in the orientation, opened as the desktop or a key opens it.
    static CBuffIconsGump* OpenBar(int orientation)
    {
        WriteConfigKey(kCfgBuffIconsGumpOrientation, std::to_string(orientation), 0);
        ShowBuffIconsGump();
        return GetBuffIconsGump();
    }
    static std::vector<int> Arts(const CBuffIconsGump* bar)
    {
        std::vector<int> arts;
        for (const BuffIconRecord& icon : bar->Icons())
            arts.push_back(icon.iconArt);
        return arts;
    }
    // The bar's tooltip at a local point, as its text.
    static std::u16string Tooltip(CBuffIconsGump* bar, int lx, int ly)
    {
        CWideString text;
        bar->GetToolTipString(text, lx, ly);
        return text.GetBuffer() ? std::u16string(text.GetBuffer()) : std::u16string();
    }
    // What the tooltip the redraw builds says once the pointer has rested on the bar's local point:
    // its runs' texts, line breaks as '|'.
    std::u16string ShownTooltip(CBuffIconsGump* bar, int lx, int ly)
    {
        int sx = lx, sy = ly;
        bar->LocalToScreen(sx, sy);
        MovePointer(sx, sy);
        SetPointerPosition(sx, sy);
        ResetTooltipState();
        EXPECT_EQ(BuildTooltipForRedraw(), nullptr);
        clock_.Advance(static_cast<uint32_t>(GetOptions().toolTipPreDelay) + 1);
        CTooltipGump* tooltip = BuildTooltipForRedraw();
        if (!tooltip)
            return u"(none)";
        std::u16string shown;
        for (const HtmlRun& run : tooltip->view->Document()->runs)
            shown += run.text;
        std::replace(shown.begin(), shown.end(), u'\n', u'|');
        delete tooltip;
        return shown;
    }

    std::vector<std::string> errors_;
};

struct GeometryCase {
    int orientation;
    int backgroundWidth, backgroundHeight;
    // Size with up to three icons, where icons 0 and 1 lie, and where the rotation button lies.
    int width, height;
    int icon0X, icon0Y, icon1X, icon1Y;
    int buttonX, buttonY;
};

TEST_F(BuffIconsTest, EachOrientationPlacesItsIconsAndButtonAndHitsThem)
{
    // The data kit's backgrounds: 30081 38 x 100, 30079 74 x 100, 30080 and 30082 100 x 38.
    const GeometryCase cases[] = {
        { 0, 38, 100, 38, 120, 7, 120 - kIcon - 20, 7, 120 - kIcon - 20 - (kIcon + 3), 38 - 16 - 5, 120 - 16 },
        { 1, 74, 100, 74, 120, 25, 25, 25, 25 + kIcon + 3, 0, 0 },
        { 2, 100, 38, 120, 38, 20, 7, 20 + kIcon + 3, 7, -2, 38 - 16 - 3 },
        { 3, 100, 38, 120, 38, 120 - kIcon - 20, 7, 120 - kIcon - 20 - (kIcon + 3), 7, 120 - 16 - 3, 38 - 16 - 3 },
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        CBuffIconsGump* bar = OpenBar(c.orientation);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Orientation(), c.orientation);
        EXPECT_EQ(bar->BarWidth(), c.width);
        EXPECT_EQ(bar->BarHeight(), c.height);
        EXPECT_EQ(bar->RotationButtonX(), c.buttonX);
        EXPECT_EQ(bar->RotationButtonY(), c.buttonY);
        Buff(1009, 60);
        Buff(1010, 60);
        int x = 0, y = 0;
        bar->IconCell(0, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.icon0X, c.icon0Y));
        bar->IconCell(1, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.icon1X, c.icon1Y));
        // Two icons fit the first three places: the bitmap keeps its size.
        EXPECT_EQ(bar->FreeSlots(), 1);
        EXPECT_EQ(bar->GetFrame(0)->width, c.width);
        // A point on icon 0 is icon 0 (its art is drawn there); a point outside the icons is none.
        EXPECT_EQ(bar->IconIndexAt(c.icon0X + 2, c.icon0Y + 2), 0);
        EXPECT_NE(bar->GetFrame(0)->At(c.icon0X + kIcon / 2, c.icon0Y + 1), 0);
        EXPECT_EQ(bar->IconIndexAt(c.icon1X + 2, c.icon1Y + 2), 1);
        EXPECT_EQ(bar->IconIndexAt(1, 1), -1);
        delete bar;
        GetDataRepository().Clear();
        ResetTimerManagerForTest();
    }
}

TEST_F(BuffIconsTest, TheFourthIconGrowsTheBitmapAndARemovalShrinksIt)
{
    CBuffIconsGump* bar = OpenBar(2);
    for (uint16_t type : { 1001, 1002, 1005 })
        Buff(type, 30);
    ASSERT_EQ(bar->Icons().size(), 3u);
    EXPECT_EQ(bar->GetFrame(0)->width, 120);
    Buff(1006, 30);
    EXPECT_EQ(bar->BarWidth(), 120 + kIcon + 3);
    EXPECT_EQ(bar->GetFrame(0)->width, 120 + kIcon + 3 + 20);
    EXPECT_EQ(bar->GetFrame(0)->height, 38 + 20);
    EXPECT_EQ(bar->FreeSlots(), 0);
    EXPECT_EQ(bar->IconIndexAt(20 + 3 * (kIcon + 3) + 2, 9), 3);
    Deliver(DemoBuffRemoval(1002));
    EXPECT_EQ(Arts(bar), (std::vector<int> { 30028, 30046, 30025 }));
    EXPECT_EQ(bar->BarWidth(), 120);
    EXPECT_EQ(GetTimerManager().FindTimerByMasterId(1002), -1);
}

TEST_F(BuffIconsTest, UpdatesFollowTheRepositoryWithAndWithoutAnOpenBar)
{
    // Without a bar the repository and the timers still follow.
    Buff(1009, 40);
    Buff(1009, 50);
    ASSERT_EQ(GetDataRepository().Buffs().size(), 1u);
    const int32_t timer = GetTimerManager().FindTimerByMasterId(1009);
    ASSERT_NE(timer, -1);
    EXPECT_EQ(GetTimerManager().Timers().at(timer).GetLength(), 50);
    // A bar opened now is filled from the repository, the icon with its buff's timer.
    CBuffIconsGump* bar = OpenBar(1);
    ASSERT_EQ(bar->Icons().size(), 1u);
    EXPECT_EQ(bar->Icons()[0].iconArt, 30010);
    EXPECT_EQ(bar->Icons()[0].timerId, timer);
    // Two entries of one type in one message: one buff, one icon.
    Wire w(0xDF, true);
    w.U32(1).U16(1013).U16(2);
    for (int i = 0; i < 2; ++i)
        w.U16(0)
            .U16(0)
            .U16(1013)
            .U16(0)
            .U32(0)
            .U16(20)
            .U8(0)
            .U8(0)
            .U8(0)
            .U32(1075700)
            .U32(1075710)
            .U32(0)
            .U16(0)
            .U16(0)
            .U16(0);
    Deliver(w.Var());
    EXPECT_EQ(GetDataRepository().Buffs().size(), 2u);
    EXPECT_EQ(Arts(bar), (std::vector<int> { 30010, 30011 }));
    // A component's art shows live; a refill shows the buff type's own art again.
    Buff(1020, 30, 1010);
    EXPECT_EQ(Arts(bar).back(), 30029);
    GetDataRepository().PopulateBuffIconsGump();
    EXPECT_EQ(Arts(bar).back(), 30036);
}

TEST_F(BuffIconsTest, ARemovalTakesTheIconShownWithAComponentsArt)
{
    CBuffIconsGump* bar = OpenBar(2);
    Buff(1009, 30, 1010);
    ASSERT_EQ(Arts(bar), (std::vector<int> { 30029 }));
    Deliver(DemoBuffRemoval(1009));
    EXPECT_TRUE(bar->Icons().empty());
    EXPECT_TRUE(GetDataRepository().Buffs().empty());
}

TEST_F(BuffIconsTest, TooltipsNameTheBuffAndItsTimeLeft)
{
    CBuffIconsGump* bar = OpenBar(2);
    Buff(1009, 60);
    Buff(1010, 0); // no time limit
    int x = 0, y = 0;
    // The pointer resting on an icon shows the buff; on the bar, its name.
    bar->IconCell(0, x, y);
    EXPECT_EQ(ShownTooltip(bar, x + 2, y + 2), u"Blessing|Strength +10|60 seconds left");
    EXPECT_EQ(ShownTooltip(bar, 100, 35), u"|Buffs|");
    EXPECT_EQ(Tooltip(bar, 100, 35), u"Buffs");
    bar->IconCell(0, x, y);
    EXPECT_EQ(Tooltip(bar, x + 2, y + 2), u"<body align=left><B>Blessing<B><br>Strength +10<br>60 seconds left</body>");
    bar->IconCell(1, x, y);
    EXPECT_EQ(Tooltip(bar, x + 2, y + 2), u"<body align=left><B>Blessing<B><br>Strength +10</body>");
    // The frame tick's checks count the timed one down, five seconds at a time.
    clock_.SetCalendarSeconds(kNow + 5);
    GetTimerManager().CheckTimers(kNow + 5);
    bar->IconCell(0, x, y);
    EXPECT_EQ(Tooltip(bar, x + 2, y + 2), u"<body align=left><B>Blessing<B><br>Strength +10<br>55 seconds left</body>");
    // A buff of more than 9999 seconds shows every digit.
    Buff(1011, 12345);
    bar->IconCell(2, x, y);
    EXPECT_NE(Tooltip(bar, x + 2, y + 2).find(u"<br>12345 seconds left"), std::u16string::npos);
}

TEST_F(BuffIconsTest, RotationWritesTheNextOrientationAndTheBarComesBackWithItsCountdowns)
{
    CBuffIconsGump* bar = OpenBar(3);
    Buff(1009, 60);
    Buff(1010, 0);
    const int32_t timer = bar->Icons()[0].timerId;
    const auto [bx, by] = At(bar, bar->RotationButtonX() + 8, bar->RotationButtonY() + 8);
    Click(bx, by);
    EXPECT_EQ(GetBuffIconsGump(), nullptr);
    EXPECT_TRUE(BuffIconRebuildRequest());
    std::string stored;
    ASSERT_TRUE(ReadConfigKey(kCfgBuffIconsGumpOrientation, stored));
    EXPECT_EQ(stored, "0");
    // The frame tick serves the request.
    BuffIconRebuildRequest() = false;
    ShowBuffIconsGump();
    bar = GetBuffIconsGump();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Orientation(), 0);
    EXPECT_EQ(Arts(bar), (std::vector<int> { 30010, 30029 }));
    EXPECT_EQ(bar->Icons()[0].timerId, timer);
}

TEST_F(BuffIconsTest, RightClickClosesTheBarButCloseAllLeavesIt)
{
    CBuffIconsGump* bar = OpenBar(2);
    CloseAllClosableGumps();
    ASSERT_EQ(GetBuffIconsGump(), bar);
    const auto [x, y] = At(bar, 60, 30);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(GetBuffIconsGump(), nullptr);
    // A dragged bar leaves its place for the next one.
    bar = OpenBar(2);
    Drag(bar, 60, 30, 40, -20);
    EXPECT_EQ(GetDesktopSavedPlaces().buffBarX, bar->GetX());
    EXPECT_EQ(bar->GetX(), 10 + 40);
}

TEST_F(BuffIconsTest, BackAtTheLoginScreenTheBuffsGoButTheTimersStay)
{
    CBuffIconsGump* bar = OpenBar(2);
    Buff(1009, 60);
    const int32_t timer = GetTimerManager().FindTimerByMasterId(1009);
    GetDataRepository().Clear();
    EXPECT_TRUE(GetDataRepository().Buffs().empty());
    EXPECT_TRUE(bar->Icons().empty());
    EXPECT_EQ(GetTimerManager().FindTimerByMasterId(1009), timer);
    // The same type after the next login restarts the old timer with its new length.
    clock_.SetCalendarSeconds(kNow + 100);
    Buff(1009, 30);
    EXPECT_EQ(GetTimerManager().FindTimerByMasterId(1009), timer);
    EXPECT_EQ(GetTimerManager().Timers().at(timer).GetLength(), 30);
    EXPECT_EQ(bar->Icons()[0].timerId, timer);
}

TEST_F(BuffIconsTest, BadUpdatesChangeNothingAndSayOnceWhy)
{
    CBuffIconsGump* bar = OpenBar(2);
    // A type outside the icon table: nothing stored, no timer, no icon; one error line.
    Buff(999, 60);
    Buff(3000, 60);
    EXPECT_TRUE(GetDataRepository().Buffs().empty());
    EXPECT_TRUE(GetTimerManager().Timers().empty());
    EXPECT_TRUE(bar->Icons().empty());
    EXPECT_EQ(errors_.size(), 2u);
    // Types 1003 and 1004 are kept but have no icon.
    Buff(1003, 60);
    EXPECT_EQ(GetDataRepository().Buffs().size(), 1u);
    EXPECT_TRUE(bar->Icons().empty());
    // Removing a buff that is not there.
    errors_.clear();
    Deliver(DemoBuffRemoval(1040));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(GetDataRepository().Buffs().size(), 1u);
    // A duration of 0 takes a buff's timer away; a long one is kept whole.
    Buff(1009, 65535);
    EXPECT_EQ(GetTimerManager().GetTimeLeft(GetTimerManager().FindTimerByMasterId(1009)), 65535.0);
    Buff(1009, 0);
    EXPECT_EQ(GetTimerManager().FindTimerByMasterId(1009), -1);
    EXPECT_EQ(bar->Icons().size(), 1u);
}

} // namespace
