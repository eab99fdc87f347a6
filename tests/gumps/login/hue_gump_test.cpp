// The stand-alone hue picker (the dye form the server opens with 0x95 and the options form) and the
// race change window the server opens with 0xBF 0x2A, both through the installed handlers.

#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "gump/choice_gumps.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/list_box.h"
#include "gump/thumb_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/hue_control.h"
#include "gumps/login/hue_gump.h"
#include "gumps/login/race_change_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/datakit/control_art.h"
#include "testkit/fakeshard/wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;

class PickerWindows : public gump_test::ControlFixture {
protected:
    PickerWindows() { extraArt = datakit::AddLoginArt; }
    void SetUp() override
    {
        gump_test::ControlFixture::SetUp();
        InstallClientWiring();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        SetGameMessageSink({});
        gump_test::ControlFixture::TearDown();
    }
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = fakeshard::Delivered(message);
        ASSERT_NE(GetMessageHandler(delivered[0]), nullptr);
        GetMessageHandler(delivered[0])(delivered);
    }
    static void DeliverDye(uint32_t serial, uint16_t value, uint16_t graphic)
    {
        Deliver(Wire(0x95).U32(serial).U16(value).U16(graphic).Fixed());
    }
    static void DeliverRaceChange(uint8_t gender, uint8_t race)
    {
        Deliver(Wire(0xBF, true).U16(0x2A).U8(gender).U8(race).Var());
    }
    static std::vector<CHueGump*> Pickers()
    {
        std::vector<CHueGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (auto* picker = dynamic_cast<CHueGump*>(g))
                out.push_back(picker);
        return out;
    }
    static void RightClickAt(const CGump* gump, int lx, int ly)
    {
        const auto [x, y] = At(gump, lx, ly);
        HandleRightButtonDown(x, y);
        HandleRightButtonUp(x, y);
    }

    std::vector<Bytes> sent_;
};

TEST_F(PickerWindows, DyeRequestOpensOnePickerThatAnswersOnlyThroughOk)
{
    DeliverDye(0x40001234, 0x0007, 0x0FAB);
    DeliverDye(0x40001234, 0x0007, 0x0FAB); // the same item again: no second picker
    ASSERT_EQ(Pickers().size(), 1u);
    CHueGump* picker = Pickers()[0];
    EXPECT_EQ(picker->currentHue, 3);
    EXPECT_EQ(picker->shade, 1);
    EXPECT_EQ(picker->GetX(), (640 - picker->width) / 2);
    EXPECT_EQ(picker->GetY(), (480 - picker->height) / 2);

    RightClickAt(picker, 100, 60); // a right click does not cancel the dye form
    ASSERT_EQ(Pickers().size(), 1u);
    EXPECT_TRUE(sent_.empty());

    ClickAt(picker, 34 + 8 * 4 + 2, 34 + 8 * 2 + 2); // row 2, column 4 at shade 1
    EXPECT_EQ(picker->currentHue, (4 + 2 * 20) * 5 + 1 + 2);
    ClickAt(picker, 208 + 5, 138 + 5); // OK
    EXPECT_TRUE(Pickers().empty());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (Bytes { 0x95, 0x40, 0x00, 0x12, 0x34, 0x00, 0x07, 0x00, 223 }));
}

TEST_F(PickerWindows, GridCornersShadesAndMark)
{
    auto* picker = new CHueGump(100, 100, 0, 1, "Text", 2);
    picker->AddToParent(nullptr, 0);
    EXPECT_EQ(picker->shade, 0);
    ClickAt(picker, 193, 113); // the last cell, bounds included
    EXPECT_EQ(picker->currentHue, 997);
    // The mark: a cross whose centre is 4 pixels into the cell.
    const GumpImage* image = picker->GetFrame(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(
        image->pixels[static_cast<size_t>(34 + 3 + 9 * 8 + 1) * image->width + (34 + 3 + 19 * 8 + 1)], ScreenWhite());

    for (int i = 0; i < 6; ++i) // four steps up, the fifth and sixth do nothing
        picker->OnShadeUp();
    EXPECT_EQ(picker->shade, 4);
    EXPECT_EQ(picker->currentHue, 1001);
    ClickAt(picker, 193, 113);
    EXPECT_EQ(picker->currentHue, 1001);

    // The thumb dragged back to the track's start: shade 0 with the same cell.
    picker->OnThumbMoved(0, picker->shadeThumb->Range(), picker->shadeThumb);
    EXPECT_EQ(picker->shade, 0);
    EXPECT_EQ(picker->currentHue, 997);
    picker->OnShadeDown(); // at shade 0 nothing changes
    EXPECT_EQ(picker->currentHue, 997);
    // A press outside the grid moves nothing but the picker when dragged.
    ClickAt(picker, 10, 150);
    EXPECT_EQ(picker->currentHue, 997);
}

TEST_F(PickerWindows, OptionsFormStartsAtTheHuesShadeAndReportsToTheOptionsWindow)
{
    struct Case {
        int hue;
        int shade;
    };
    // Hues before the grid start at shade 0 rather than a negative one.
    for (const Case& c : { Case { 2, 0 }, Case { 1001, 4 }, Case { 58, 1 }, Case { 0, 0 }, Case { 1, 0 } }) {
        CHueGump picker(0, 0, 1800, 0, "", c.hue);
        EXPECT_EQ(picker.shade, c.shade) << c.hue;
        EXPECT_EQ(picker.currentHue, c.hue);
    }
    // The options form's answer goes to the options window (tests/gumps/character), never to the server.
    auto* picker = new CHueGump(100, 100, 1800, 0, "", 58);
    picker->optionsRow = true;
    picker->AddToParent(nullptr, 0);
    RightClickAt(picker, 100, 60); // cancels the options form
    EXPECT_TRUE(Pickers().empty());
    EXPECT_TRUE(sent_.empty());
}

TEST_F(PickerWindows, RaceChangeRequestOpensTheWindowForTheGivenGenderAndRace)
{
    DeliverRaceChange(1, 2); // an elven female
    CRaceChangeGump* window = RaceChangeGumpGlobal();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->gender, 1);
    EXPECT_EQ(window->race, 1);
    EXPECT_EQ(window->hairItem, 12224);
    EXPECT_EQ(window->hairField->GetText(), "Long Feather");
    EXPECT_FALSE(window->colourRows[CRaceChangeGump::kFacialHairRow]->visible);
    window->OnChildActivated(window->facialHairField); // no facial hair list for her
    EXPECT_EQ(TopLevelGumpList(), window);
    EXPECT_FALSE(window->IsClosable());

    DeliverRaceChange(0, 1); // a second request replaces the window
    window = RaceChangeGumpGlobal();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->gender, 0);
    EXPECT_EQ(window->race, 0);
    EXPECT_EQ(window->hairField->GetText(), "Short");
    EXPECT_TRUE(window->colourRows[CRaceChangeGump::kFacialHairRow]->visible);
    EXPECT_EQ(TopLevel().size(), 1u);

    DeliverRaceChange(0, 0x80); // a race byte of 128 or more only closes it
    EXPECT_EQ(RaceChangeGumpGlobal(), nullptr);
    DeliverRaceChange(0, 5); // no such race: nothing opens
    DeliverRaceChange(2, 1); // no such gender
    EXPECT_EQ(RaceChangeGumpGlobal(), nullptr);
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_TRUE(sent_.empty());
}

TEST_F(PickerWindows, RaceChangeAnswersWithTheChoiceOrDeclinesEmpty)
{
    DeliverRaceChange(0, 1);
    CRaceChangeGump* window = RaceChangeGumpGlobal();
    ASSERT_NE(window, nullptr);
    // A skin swatch, a hair style and a beard picked through the window's own controls.
    ClickAt(window->colourRows[CRaceChangeGump::kSkinRow], 20, 10);
    CHueControl* skin = window->hueControls[CRaceChangeGump::kHumanSkin];
    ASSERT_TRUE(skin->visible);
    ClickAt(skin, skin->gridX + skin->cellWidth * 1 + 1, skin->gridY + skin->cellHeight * 2 + 1);
    EXPECT_EQ(window->skinHue, skin->ValueAt(2, 1));
    FillInputControl(window->hairField, 8264, u"Receding");
    window->OnChildChanged(window->hairField);
    FillInputControl(window->facialHairField, 8256, u"Goatee");
    window->OnChildChanged(window->facialHairField);
    const int hairHue = window->hairHue, beardHue = window->facialHairHue, skinHue = window->skinHue;
    ClickAt(window, 550 + 5, 360 + 5); // OK
    EXPECT_EQ(RaceChangeGumpGlobal(), nullptr);
    ASSERT_EQ(sent_.size(), 1u);
    const auto u16 = [](int v) { return uint16_t(v); };
    EXPECT_EQ(sent_[0],
        fakeshard::Delivered(Wire(0xBF, true)
                                 .U16(0x2A)
                                 .U16(u16(skinHue + 1))
                                 .U16(8264)
                                 .U16(u16(hairHue + 1))
                                 .U16(8256)
                                 .U16(u16(beardHue + 1))
                                 .Var()));

    DeliverRaceChange(0, 1);
    ASSERT_NE(RaceChangeGumpGlobal(), nullptr);
    RightClickAt(RaceChangeGumpGlobal(), 300, 200);
    EXPECT_EQ(RaceChangeGumpGlobal(), nullptr);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1], fakeshard::Delivered(Wire(0xBF, true).U16(0x2A).Var()));
}

TEST_F(PickerWindows, AMansFacialHairRowShowsItsGridAndItsFieldOpensTheListBesideIt)
{
    DeliverRaceChange(0, 1);
    CRaceChangeGump* window = RaceChangeGumpGlobal();
    ASSERT_NE(window, nullptr);
    ClickAt(window->colourRows[CRaceChangeGump::kFacialHairRow], 20, 10);
    CHueControl* beard = window->hueControls[CRaceChangeGump::kFacialHair];
    ASSERT_TRUE(beard->visible);
    ClickAt(beard, beard->gridX + beard->cellWidth * 3 + 1, beard->gridY + 1);
    EXPECT_FALSE(beard->visible);
    EXPECT_EQ(window->facialHairHue, beard->ValueAt(0, 3));
    ClickAt(window->facialHairField, 100, 10);
    auto* list = dynamic_cast<CListBoxControlEx*>(TopLevelGumpList());
    ASSERT_NE(list, nullptr);
    int fx = 0, fy = 0;
    window->facialHairField->LocalToScreen(fx, fy);
    // 130 wide at the field's left edge, unless a long name widens it about its middle.
    ASSERT_GE(list->width, 130);
    EXPECT_EQ(list->x + (list->width - 130) / 2, fx);
}

TEST_F(PickerWindows, StyleListPicksTheRowClickedAfterItOpened)
{
    DeliverRaceChange(0, 1);
    CRaceChangeGump* window = RaceChangeGumpGlobal();
    ASSERT_NE(window, nullptr);
    ClickAt(window->hairField, 100, 10); // opens the list under the pointer; the release ends its capture
    auto* list = dynamic_cast<CListBoxControlEx*>(TopLevelGumpList());
    ASSERT_NE(list, nullptr);
    ClickAt(list, 10, 2 * CListBoxControl::kRowHeight + 2); // the third row: "Long", no hover update in between
    EXPECT_EQ(window->hairItem, 8252);
    EXPECT_EQ(window->hairField->GetText(), "Long");
    EXPECT_EQ(TopLevelGumpList(), window);
}

TEST_F(PickerWindows, RaceChangeOffersRecedingToHumanFemalesButNotBunsToMales)
{
    struct Case {
        uint8_t gender;
        uint16_t item;
        bool offered;
    };
    for (const Case& c : { Case { 1, 8264, true }, Case { 0, 8262, false }, Case { 1, 8262, true } }) {
        DeliverRaceChange(c.gender, 1);
        CRaceChangeGump* window = RaceChangeGumpGlobal();
        ASSERT_NE(window, nullptr);
        FillInputControl(window->hairField, c.item, u"");
        window->OnChildChanged(window->hairField);
        EXPECT_EQ(window->hairItem == c.item, c.offered) << int(c.gender) << " " << c.item;
    }
}

} // namespace
