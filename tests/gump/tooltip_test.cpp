// Tooltips: the texts the string tables give gump art ids (with their fall-through), and the
// tooltip after the pointer rested: its delay, its place on either side of the pointer, and its life
// of one redraw.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "control_fixture.h"
#include "data/cliloc.h"
#include "data/localisation_io.h"
#include "data/string_table.h"
#include "gump/rich_text_gump.h"
#include "gump/tooltip_gump.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/object_info_art.h"
#include "testkit/datakit/string_table_writer.h"

namespace {

using gump_test::TestGump;

class TooltipTest : public gump_test::ControlFixture {
protected:
    TooltipTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) { datakit::AddObjectInfoArt(gumps); };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        const auto table = [](const char* name, size_t count) {
            datakit::StringTableContent content;
            content.name = name;
            content.charSize = 2;
            for (size_t i = 0; i < count; ++i)
                content.texts.push_back(std::u16string(name, name + std::char_traits<char>::length(name)) + u" "
                    + std::u16string(1, char16_t(u'0' + i % 10)));
            return datakit::BuildStringTableFile(content);
        };
        // gt_0000 reaches beyond the next table's base, so a short gt_1010 falls through to it.
        files_["language/gt_0000.enu"] = table("gt_0000", 1100);
        files_["language/gt_1010.enu"] = table("gt_1010", 2);
        files_["language/tooltips.enu"] = table("tooltips", 3);
        SetLocalisationFileReader([this](std::string_view name, std::vector<uint8_t>& out) {
            std::string key;
            for (char c : name)
                key.push_back(c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
            const auto it = files_.find(key);
            if (it == files_.end())
                return false;
            out = it->second;
            return true;
        });
        const std::vector<uint8_t> clilocs
            = datakit::BuildClilocFile({ { 500001, "a cliloc tooltip" }, { 600000, "another tooltip" } });
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        ResetTooltipState();
        GetOptions().useToolTips = true;
        GetOptions().toolTipPreDelay = 1000;
    }
    void TearDown() override
    {
        ResetTooltipState();
        DestroyStringTables();
        SetLocalisationFileReader({});
        GetClilocTable().Clear();
        ControlFixture::TearDown();
    }

    std::map<std::string, std::vector<uint8_t>> files_;
};

TEST_F(TooltipTest, GumpArtTextsComeFromTheirRangeTableOrFallThrough)
{
    struct Case {
        int id;
        std::u16string text;
    };
    const Case cases[] = {
        { -1, u"" }, { 0, u"gt_0000 0" }, { 1009, u"gt_0000 9" }, { 1011, u"gt_1010 1" },
        { 1012, u"gt_0000 2" }, // gt_1010 has two texts: the id falls through to gt_0000
        { 5500, u"" }, // no table reaches it
        { 100002, u"tooltips 2" }, { 500001, u"a cliloc tooltip" }, { 500002, u"" }, // no such cliloc
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGumpArtTooltipText(c.id), c.text) << c.id;
    // The tables are read once for the language.
    EXPECT_EQ(GetGumpArtTooltipText(1), u"gt_0000 1");
}

TEST_F(TooltipTest, ATooltipStandsBesideTheRestingPointerForOneRedraw)
{
    auto* left = new TestGump(100, 100, 100, 100, nullptr, { "opaque" });
    left->tooltipCliloc = 500001;
    auto* right = new TestGump(400, 300, 100, 100, nullptr, { "opaque" });
    right->tooltipCliloc = 600000;
    int cursorW = 0, cursorH = 0;

    // Nothing until the pointer has rested more than the delay on the same gump and text.
    MovePointer(150, 150);
    SetPointerPosition(150, 150);
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    GetCursorImageSize(cursorW, cursorH);
    EXPECT_EQ(BuildTooltipForRedraw(), nullptr);
    clock_.Advance(1000);
    EXPECT_EQ(BuildTooltipForRedraw(), nullptr);
    clock_.Advance(1);
    CTooltipGump* tooltip = BuildTooltipForRedraw();
    ASSERT_NE(tooltip, nullptr);
    // In the left half: right of the cursor image, its top at the pointer.
    EXPECT_EQ(tooltip->x, hx + cursorW);
    EXPECT_EQ(tooltip->y, hy);
    EXPECT_EQ(tooltip->width, tooltip->textWidth + 6);
    EXPECT_EQ(tooltip->height, tooltip->textHeight + 2);
    EXPECT_EQ(TopLevelGumpList(), tooltip);
    delete tooltip;

    // A changed text starts the wait again.
    left->tooltipCliloc = 600000;
    EXPECT_EQ(BuildTooltipForRedraw(), nullptr);
    clock_.Advance(1001);
    tooltip = BuildTooltipForRedraw();
    ASSERT_NE(tooltip, nullptr);
    delete tooltip;

    // In the right half and the lower half: left of and above the pointer.
    SetPointerPosition(450, 350);
    GetMouseHotSpot(hx, hy);
    EXPECT_EQ(BuildTooltipForRedraw(), nullptr);
    clock_.Advance(1001);
    tooltip = BuildTooltipForRedraw();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->x, hx - tooltip->width);
    EXPECT_EQ(tooltip->y, hy - tooltip->height);
    delete tooltip;

    // The redraw draws it and deletes it; with UseToolTips off none is made. (A first pass with nothing
    // to draw lets the redraw make the windows it keeps, such as the menu bar.)
    RedrawGumps({ 0, 0, 0, 0 }, 0);
    const size_t gumps = LiveGumpCount();
    RedrawGumps({ 0, 0, 640, 480 }, 0);
    EXPECT_EQ(LiveGumpCount(), gumps);
    GetOptions().useToolTips = false;
    clock_.Advance(5000);
    RedrawGumps({ 0, 0, 640, 480 }, 0);
    EXPECT_EQ(LiveGumpCount(), gumps);
}

TEST_F(TooltipTest, ALongTextIsLaidOutWiderThanHighButNoWiderThanTheScreen)
{
    std::u16string words;
    for (int i = 0; i < 60; ++i)
        words += u"word ";
    auto* tooltip = new CTooltipGump(0, 0, words);
    EXPECT_GT(tooltip->width, tooltip->height);
    EXPECT_LE(tooltip->width, 640);
    delete tooltip;
    // A very long text is cut to the screen instead of growing past it.
    auto* huge = new CTooltipGump(0, 0, std::u16string(4000, u'x'));
    EXPECT_LE(huge->width, 640);
    EXPECT_LE(huge->height, 480);
    delete huge;
}

} // namespace
