// The appearance-and-name window (name rules, gender and race with their hair rows, the values
// the create request takes), the hue grids and colour texts, and the start location map.

#include <string>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/login_steps.h"
#include "app/session.h"
#include "gump/gump_manager.h"
#include "gump/list_box.h"
#include "gump/message_box.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/hue_control.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/start_map_gump.h"
#include "render/ascii_fonts.h"

namespace {

// Checks character creation from colour parsing to the create request's values. The window tests
// drive real gumps through clicks or direct handler calls, then read back the fields, the modal
// message and the shared creation choices. Entering an accepted name stores it and makes the start
// map, so the appearance window has to be filled in first. Template mode, choices and the open
// windows are global state, which the fixture resets around each test.
TEST(ColourText, HexDecimalAndNegativeForms)
{
    struct Case {
        const char* text;
        int32_t colour;
    };
    // Eight bits a channel shrink to five, with red highest: 16711680 is 0xFF0000, so red 31 gives
    // 31 << 10 = 0x7C00. A short "#ff" counts as red alone, unreadable text gives 0, -1 passes
    // through unchanged, and a number too large to hold ends as white.
    for (const Case& c : { Case { "#FFFFFF", 0x7FFF }, Case { "#00ff00", 0x03E0 }, Case { "16711680", 0x7C00 },
             Case { "-1", -1 }, Case { "#zz0000", 0 }, Case { "#ff", 0x7C00 }, Case { "", 0 }, Case { "cyan", 0 },
             Case { "99999999999999999999", 0x7FFF } })
        EXPECT_EQ(ParseColorText(c.text), c.colour) << c.text;
}

// Starts each test with a profession template and empty choices. The windows have to be gone
// before the base fixture shuts down, so TearDown deletes them first; a test may leave its
// creation window open.
class CreationWindows : public gump_test::ControlFixture {
protected:
    void SetUp() override
    {
        gump_test::ControlFixture::SetUp();
        CustomTemplateMode() = false;
        GetCharacterCreationChoices() = {};
    }
    void TearDown() override
    {
        DeleteStartMapGump();
        DeleteCharCreationGump();
        delete LoginFlowGumps().profession;
        CustomTemplateMode() = false;
        gump_test::ControlFixture::TearDown();
    }
    // The caller does not delete the returned window: DeleteCharCreationGump does, in TearDown or
    // at the end of a loop pass.
    static CCharCreationGump* MakeCreation()
    {
        auto* gump = new CCharCreationGump();
        gump->AddToParent(nullptr, 0);
        return gump;
    }
    // An empty result means that no modal gump is up or that it is not a CWaitingGump, so
    // comparing with "" checks that no such message is showing.
    static std::string ModalText()
    {
        auto* box = dynamic_cast<CWaitingGump*>(ModalGump());
        return box ? box->TextForDisplay() : std::string();
    }
};

TEST_F(CreationWindows, HueGrids)
{
    CHueControl clothing(0, 0, 125, 280, 3, nullptr, 0, false);
    // The starts repeat every four rows, one hue higher: row 0 is 201 and row 4 is 202.
    const int starts[] = { 201, 401, 801, 102, 202, 402, 802, 103 };
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(clothing.ValueAt(r, 0), starts[r]) << r;
    // Row 2 starts at 801 and each column adds 5, so column 19 is 801 + 19 * 5 = 896.
    EXPECT_EQ(clothing.ValueAt(2, 19), 896);
    EXPECT_LE(clothing.highest, 1001);

    CHueControl skin(0, 0, 125, 280, 9, nullptr, 0, false); // unknown kinds are human skin
    EXPECT_EQ(skin.kind, 0);
    EXPECT_EQ(skin.ValueAt(7, 7), 1057);

    CHueControl elven(0, 0, 125, 280, 6, nullptr, 0, false);
    // A new grid already has a value, that of its first cell, before any click.
    EXPECT_EQ(elven.value, 904);
    EXPECT_EQ(elven.selectedRow, 0);
    EXPECT_EQ(elven.selectedColumn, 0);
}

TEST_F(CreationWindows, ChoosingASwatchSetsTheHueAndHidesTheGrid)
{
    CCharCreationGump* gump = MakeCreation();
    ClickAt(gump->colourRows[CCharCreationGump::kHairRow], 20, 10);
    CHueControl* hair = gump->hueControls[CCharCreationGump::kHumanHair];
    ASSERT_TRUE(hair->visible);
    // The extra pixel puts the click just inside column 2 of row 0, not on the cell's edge.
    ClickAt(hair, hair->gridX + hair->cellWidth * 2 + 1, hair->gridY + 1);
    EXPECT_FALSE(hair->visible);
    EXPECT_EQ(gump->hairHue, 1101 + 16);
}

TEST_F(CreationWindows, AMansFacialHairRowShowsItsGridAndItsFieldOpensTheListBesideIt)
{
    CCharCreationGump* gump = MakeCreation();
    // The beard row and field depend on gender and race, so the test first makes sure that the
    // defaults are a human man.
    ASSERT_EQ(gump->gender, 0);
    ASSERT_EQ(gump->race, 0);
    ClickAt(gump->colourRows[CCharCreationGump::kFacialHairRow], 20, 10);
    CHueControl* beard = gump->hueControls[CCharCreationGump::kFacialHair];
    ASSERT_TRUE(beard->visible);
    ClickAt(beard, beard->gridX + beard->cellWidth * 3 + 1, beard->gridY + 1);
    EXPECT_FALSE(beard->visible);
    EXPECT_EQ(gump->facialHairHue, beard->ValueAt(0, 3));
    ClickAt(gump->facialHairField, 100, 10);
    auto* list = dynamic_cast<CListBoxControlEx*>(TopLevelGumpList());
    ASSERT_NE(list, nullptr);
    int fx = 0, fy = 0;
    gump->facialHairField->LocalToScreen(fx, fy);
    // 170 wide, 3 pixels into the field, unless a long name widens it about its middle.
    ASSERT_GE(list->width, 170);
    // Half the extra width is added back before comparing: a list 190 wide starts at fx - 7, and
    // -7 + 10 gives the same 3.
    EXPECT_EQ(list->x + (list->width - 170) / 2, fx + 3);
    delete list;
}

TEST_F(CreationWindows, NameRules)
{
    struct Case {
        const char* typed;
        const char* refusal; // null: accepted
    };
    // Four spaces are too short and "Bob  " is stored as "Bob", so outer spaces do not count
    // towards the name.
    for (const Case& c :
        { Case { "A", "Your character name is too short." }, Case { "    ", "Your character name is too short." },
            Case { "Bob.", "Your character name may not end with a period('.')." }, Case { "Bob  ", nullptr } }) {
        CCharCreationGump* gump = MakeCreation();
        gump->nameField->SetText(c.typed);
        gump->OnNameEntered();
        // The window hides whether the name is refused or accepted; the message or the start map
        // tells the two apart.
        EXPECT_FALSE(gump->visible) << c.typed;
        if (c.refusal) {
            EXPECT_EQ(ModalText(), c.refusal) << c.typed;
            EXPECT_EQ(StartMapGumpGlobal(), nullptr);
        } else {
            EXPECT_EQ(GetSession().characterName, "Bob");
            // A profession template: the map is made hidden and the request goes at once.
            ASSERT_NE(StartMapGumpGlobal(), nullptr);
            EXPECT_FALSE(StartMapGumpGlobal()->visible);
            EXPECT_EQ(GetCharacterCreationChoices().name, "Bob");
        }
        // Each pass needs a clean start, since a leftover message or map would answer the next
        // case's checks. Deleting a null modal gump does nothing.
        delete ModalGump();
        DeleteStartMapGump();
        DeleteCharCreationGump();
    }
}

TEST_F(CreationWindows, GenderAndRaceKeepAHairStyleTheyAllow)
{
    CCharCreationGump* gump = MakeCreation();
    EXPECT_EQ(gump->hairItem, 8251);
    EXPECT_TRUE(gump->facialHairField->visible);

    gump->OnFemale();
    // Row and item are set together, as a choice from the list would leave them; "Buns" is not
    // offered to men, so OnMale falls back to row 1.
    gump->hairRow = 10; // "Buns"
    gump->hairItem = 8262;
    EXPECT_FALSE(gump->facialHairField->visible);
    EXPECT_TRUE(gump->colourRows[CCharCreationGump::kSkirtRow]->visible);
    gump->OnMale();
    EXPECT_EQ(gump->hairRow, 1);
    EXPECT_EQ(gump->hairItem, 8251);
    EXPECT_EQ(gump->hairField->GetText(), "Short");

    gump->OnElf();
    EXPECT_FALSE(gump->facialHairField->visible);
    gump->hairRow = 1; // "Mid Long", for males only
    gump->hairItem = 12223;
    gump->OnFemale();
    // The fallback differs by race and gender: an elf woman gets row 3, not the row 1 that a human
    // man gets.
    EXPECT_EQ(gump->hairRow, 3);
    EXPECT_EQ(gump->hairItem, 12225);

    CharacterCreationChoices choices;
    // A beard is set on purpose although an elf woman cannot have one; the copy must drop both its
    // style and its hue.
    gump->facialHairItem = 8256;
    gump->skinHue = 1245;
    CopyAppearanceChoices(*gump, choices);
    // Female adds 1 and elf adds 2; the male elf in the start map test has 2.
    EXPECT_EQ(choices.flags, 3);
    // The request's skin hue is one above the window's: 1245 becomes 1246.
    EXPECT_EQ(choices.skinHue, 1246);
    EXPECT_EQ(choices.hairStyle, 12225);
    EXPECT_EQ(choices.beardStyle, 0);
    EXPECT_EQ(choices.beardHue, 0);
}

TEST_F(CreationWindows, TheStartMapChoosesByNameAndCreatesOnADoubleClick)
{
    // Without a profession template the map stays visible and waits for a choice, where a template
    // would send the request at once.
    CustomTemplateMode() = true;
    CCharCreationGump* creation = MakeCreation();
    creation->OnElf();
    creation->nameField->SetText("Elowen");
    creation->OnNameEntered();
    CStartMapGump* map = StartMapGumpGlobal();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->visible);
    EXPECT_EQ(map->chosenLocation, 0); // an elf starts at 0, a human at 2

    // Outside every name nothing changes; on a name it is chosen.
    ClickAt(map, 600, 20);
    EXPECT_EQ(map->chosenLocation, 0);
    // The click outside the names must age past the double-click time, or the next press would
    // count as its second half and create the character.
    clock_.Advance(1000);
    UpdateMouseHover();
    const StartLocationPlace& place = StartLocationPlaces()[5];
    ClickAt(map, place.x + 2, place.y);
    EXPECT_EQ(map->chosenLocation, 5);
    EXPECT_EQ(ModalText(), "");

    // A second press within the double-click time creates the character there.
    clock_.Advance(100);
    // The second press is far from the first and on no particular name; creation still goes ahead,
    // as the time between presses decides it.
    ClickAt(map, 300, 400);
    EXPECT_EQ(ModalText(), "Creating character... ");
    const CharacterCreationChoices& choices = GetCharacterCreationChoices();
    EXPECT_EQ(choices.name, "Elowen");
    EXPECT_EQ(choices.flags, 2);
    EXPECT_EQ(choices.startLocation, 255); // no start-location table
    delete ModalGump();

    // With a profession template only 1 to 4 are offered.
    CustomTemplateMode() = false;
    // The same map object follows the mode at each lookup: place 5 now gives -1, while place 3 is
    // still found.
    EXPECT_EQ(map->LocationAt(place.x + 2, place.y), -1);
    EXPECT_EQ(map->LocationAt(StartLocationPlaces()[3].x + 2, StartLocationPlaces()[3].y), 3);
}

} // namespace
