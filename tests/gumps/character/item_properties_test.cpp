// The item property pop-up in a scene: the hover in Follow Mouse, its place beside the pointer and
// at the screen's edges, the Single Click lifetime, the mode steps by double click and by the
// Always Up pop-up's close button, the title colour, and what shows when a list is short or gone.

#include <string>

#include <gtest/gtest.h>

#include "gump/button_gump.h"
#include "gump/html_document.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/status_gump.h"
#include "object_info_fixture.h"
#include "testkit/datakit/demo_art.h"
#include "world/target_lists.h"
#include "world/world_objects.h"

namespace {

using datakit::kClilocLabelledValue;
using datakit::kClilocNamed;

class ItemPropertiesTest : public object_info_test::ObjectInfoFixture {
protected:
    void SetUp() override
    {
        ObjectInfoFixture::SetUp();
        GetOptions().itemPropsIcon = true;
        SetItemPropsMode(2, 0);
        EnsureItemPropertiesGump();
        popup_ = FindItemPropsGump();
    }
    // A movable item on the ground with a list of `lines` lines (the name first).
    CDynamicItem* ItemWithList(int x, int y, int lines)
    {
        CDynamicItem* item = scene_.AddItem(datakit::demo::kIngots, x, y, 0);
        item->m_flags |= 0x20;
        std::vector<std::pair<uint32_t, std::u16string>> list { { kClilocNamed, u"some ingots" } };
        for (int i = 1; i < lines; ++i)
            list.push_back({ kClilocLabelledValue, u"Line\t" + std::u16string(1, char16_t(u'0' + i)) });
        DeliverList(item->GetSerial(), list);
        return item;
    }
    // A frame step: the hover update and the gumps' update, after `ms`.
    void Frame(uint32_t ms)
    {
        Tick(ms);
        UpdateGumps();
    }
    static std::u16string ViewText(const CRichTextGump* view)
    {
        std::u16string text;
        if (view && view->Document())
            for (const HtmlRun& run : view->Document()->runs)
                for (char16_t c : run.text)
                    if (c != u'\n')
                        text += c;
        return text;
    }
    bool Open() const { return IsValidGump(popup_) && !popup_->minimised; }

    CNewItemPropGump* popup_ = nullptr;
};

TEST_F(ItemPropertiesTest, FollowMouseOpensBesideThePointerAfterFourHundredMilliseconds)
{
    ASSERT_NE(popup_, nullptr);
    EXPECT_TRUE(popup_->minimised);
    CDynamicItem* item = ItemWithList(33, 33, 3);
    const auto [x, y] = ScreenPointOf(item);
    MoveTo(x, y);
    Frame(0);
    Frame(399);
    EXPECT_FALSE(Open());
    Frame(1);
    ASSERT_TRUE(Open());
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    EXPECT_EQ(popup_->x, hx - popup_->width - 10);
    EXPECT_EQ(popup_->y, hy + 10);
    EXPECT_EQ(ViewText(popup_->TitleView()), u"Some ingots");
    EXPECT_EQ(ViewText(popup_->BodyView()), u"Line: 1Line: 2");
    // The icon marks the pop-up's home while it stands beside the pointer.
    ASSERT_NE(popup_->icon, nullptr);

    // Leaving the object collapses it back to its home; the icon goes.
    MoveTo(5, 5);
    Frame(50);
    EXPECT_FALSE(Open());
    EXPECT_EQ(popup_->icon, nullptr);

    // Moving to the object and off it before the 400 ms opens nothing.
    MoveTo(x, y);
    Frame(0);
    Frame(200);
    MoveTo(5, 5);
    Frame(0);
    Frame(400);
    EXPECT_FALSE(Open());
}

TEST_F(ItemPropertiesTest, NearTheScreensEdgesThePopUpFlipsToTheOtherSideOfThePointer)
{
    CDynamicItem* item = ItemWithList(33, 33, 2);
    const uint32_t serial = item->GetSerial();
    const auto showAt = [&](int px, int py) {
        SetPointerPosition(px, py);
        ShowItemProperties(serial, 0, 1);
        clock_.Advance(400);
        ShowItemProperties(serial, 0, 1);
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        return std::pair { hx, hy };
    };
    auto [hx, hy] = showAt(20, 460);
    ASSERT_TRUE(Open());
    EXPECT_EQ(popup_->x, hx + 10) << "no room left of the pointer";
    EXPECT_EQ(popup_->y, hy - popup_->height) << "no room below the pointer";
    HideItemProperties();
    std::tie(hx, hy) = showAt(620, 100);
    EXPECT_EQ(popup_->x, hx - popup_->width - 10);
    EXPECT_EQ(popup_->y, hy + 10);
}

TEST_F(ItemPropertiesTest, SingleClickShowsTheListForAWhileThatGrowsWithIt)
{
    SetItemPropsMode(3, 0);
    CDynamicItem* item = ItemWithList(33, 33, 4);
    SendSingleClickRequest(item);
    ASSERT_TRUE(Open());
    Frame(4999);
    EXPECT_TRUE(Open());
    Frame(1);
    EXPECT_FALSE(Open()) << "4 lines: 4 x 500 + 3000 ms";

    // A double click on the collapsed pop-up steps the mode on (3 wraps to 0) and saves it.
    ASSERT_TRUE(popup_->visible);
    int px = popup_->minimisedWidth / 2, py = popup_->minimisedHeight / 2;
    popup_->LocalToScreen(px, py);
    Press(px, py);
    Release(px, py);
    Tick(100);
    Press(px, py);
    Release(px, py);
    EXPECT_EQ(GetItemPropsMode(), 0);
    EXPECT_EQ(GetOptions().itemPropsMode, "At Icon");
}

TEST_F(ItemPropertiesTest, AlwaysUpStaysOpenAndItsCloseButtonOrARightClickSwitchesToFollowMouse)
{
    CDynamicItem* item = ItemWithList(33, 33, 1);
    SetItemPropsMode(1, 0);
    ShowItemProperties(item->GetSerial(), 0, 1);
    ASSERT_TRUE(Open());
    EXPECT_GE(popup_->width, 278);
    EXPECT_GE(popup_->height, 144);
    // A list of its title alone shows "No significant properties..." here.
    EXPECT_EQ(ViewText(popup_->BodyView()), u"No significant properties...");
    EXPECT_TRUE(popup_->BodyView()->visible);
    // An object that has left the world: "No Data".
    item->Destroy();
    UpdateItemPropsGump(0);
    EXPECT_EQ(ViewText(popup_->BodyView()), u"No Data");

    ASSERT_TRUE(popup_->closeButton->visible);
    int bx = 8, by = 8;
    popup_->closeButton->LocalToScreen(bx, by);
    Press(bx, by);
    Release(bx, by);
    EXPECT_FALSE(Open());
    EXPECT_EQ(GetItemPropsMode(), 2);
    EXPECT_EQ(GetOptions().itemPropsMode, "Follow Mouse");

    SetItemPropsMode(1, 0);
    ASSERT_TRUE(Open());
    int rx = 100, ry = 60;
    popup_->LocalToScreen(rx, ry);
    HandleRightButtonDown(rx, ry);
    HandleRightButtonUp(rx, ry);
    EXPECT_FALSE(Open());
    EXPECT_EQ(GetItemPropsMode(), 2);
}

TEST_F(ItemPropertiesTest, TheTitleTakesAMobilesNotorietyColourAndAShortListShowsNoBodyBesideThePointer)
{
    CMobile* mobile = scene_.AddMobile(400, 34, 32, 0, 4);
    mobile->SetNotoriety(6); // hue 34
    DeliverList(mobile->GetSerial(), { { kClilocNamed, u"a brigand" } });
    SetItemPropsMode(1, 0);
    ShowItemProperties(mobile->GetSerial(), 0, 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(popup_->TitleView()->Document()->textColour, 0x5C00);

    // Follow Mouse: the title alone, no body view.
    SetItemPropsMode(2, 0);
    ShowItemProperties(mobile->GetSerial(), 0, 1);
    clock_.Advance(400);
    ShowItemProperties(mobile->GetSerial(), 0, 1);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(popup_->BodyView()->visible);
    EXPECT_EQ(popup_->height, 22);
}

TEST_F(ItemPropertiesTest, WithoutTheIconNothingStaysOnTheDesktopWhileCollapsed)
{
    GetOptions().itemPropsIcon = false;
    UpdateGumps();
    EXPECT_FALSE(popup_->visible);
    CDynamicItem* item = ItemWithList(33, 33, 2);
    ShowItemProperties(item->GetSerial(), 0, 1);
    clock_.Advance(400);
    ShowItemProperties(item->GetSerial(), 0, 1);
    EXPECT_TRUE(popup_->visible);
    EXPECT_EQ(popup_->icon, nullptr);
    HideItemProperties();
    UpdateGumps();
    EXPECT_FALSE(popup_->visible);
}

TEST_F(ItemPropertiesTest, TheTargetStatusBarNamesAnItemByTheFirstLineOfItsList)
{
    CDynamicItem* item = ItemWithList(33, 33, 2);
    ShowSelectedTargetGump(item->GetSerial());
    ASSERT_NE(GetTargetStatusGump(), nullptr);
    EXPECT_STREQ(GetTargetStatusGump()->name, "Some ingots");
}

} // namespace
