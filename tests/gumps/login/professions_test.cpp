// prof.txt reading (keys, bad lines, long lines, parent links), the linked stat and skill sliders
// keeping their sums within bounds, the start location and slot of the create request, and the
// profession window's unique-skills check.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/slider_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/linked_slider_group.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/professions.h"

namespace {

// Covers the path from a profession file to the values of a create request. The parser tests feed
// text to ParseProfessions and check the records and their parent links; the slider tests move one
// of three linked sliders and check how the other two make up the difference. The window tests
// then drive CProfessionGump by direct calls and by mouse, down to the choices it stores for
// character creation. Those choices, the template mode and the window itself are shared state,
// which the window fixture clears after each test.
constexpr const char* kProfText = "# comment lines and unknown keys are ignored\n"
                                  "Begin\n"
                                  "  Name warriors\n"
                                  "  Type Category\n"
                                  "  TopLevel TRUE\n"
                                  "  Children Fighter, Archer. \"Ghost\"\n"
                                  "  Colour blue\n"
                                  "End\n"
                                  "Begin\n"
                                  "  NAME \"Fighter\"\n"
                                  "  TrueName \"The Fighter\"\n"
                                  "  Desc 2\n"
                                  "  NameId 1061177\n"
                                  "  Gump 5591\n"
                                  "  Type profession\n"
                                  "  Stat Str 45\n"
                                  "  Stat dex 35\n"
                                  "  Stat INT 10\n"
                                  "  Skill Swordsmanship 30\n"
                                  "  skill mining 30\n"
                                  "  Skill Juggling 40\n"
                                  "  Skill\n"
                                  "End\n"
                                  "Begin\n"
                                  "  Name Archer\n"
                                  "  Children warriors\n"
                                  "  Desc\n"
                                  "End\n"
                                  "Begin\n"
                                  "  Name unfinished\n";

TEST(Professions, KeysAreReadAsFarAsTheyAreValid)
{
    const std::vector<ProfessionRecord> records = ParseProfessions(kProfText);
    ASSERT_EQ(records.size(), 3u); // the record without End is not kept
    const ProfessionRecord& warriors = records[0];
    EXPECT_TRUE(warriors.category);
    EXPECT_TRUE(warriors.topLevel);
    // Commas, full stops and quotes all separate or wrap names. "Ghost" has no record of its own
    // and still stays in the list.
    EXPECT_EQ(warriors.children, (std::vector<std::string> { "Fighter", "Archer", "Ghost" }));

    const ProfessionRecord& fighter = records[1];
    EXPECT_EQ(fighter.name, "Fighter");
    EXPECT_EQ(fighter.displayName, "The Fighter");
    // The number after Desc ends up as the profession; a bare Desc, as in Archer's record, leaves
    // it at 0.
    EXPECT_EQ(fighter.profession, 2);
    EXPECT_EQ(fighter.nameCliloc, 1061177);
    EXPECT_EQ(fighter.gumpArt, 5591);
    EXPECT_FALSE(fighter.category);
    EXPECT_FALSE(fighter.topLevel);
    EXPECT_EQ(fighter.strength, 45);
    EXPECT_EQ(fighter.dexterity, 35);
    EXPECT_EQ(fighter.intelligence, 10);
    ASSERT_EQ(fighter.skills.size(), 3u); // "Skill" without a keyword adds nothing
    EXPECT_EQ(fighter.skills[0].skill, 40);
    EXPECT_EQ(fighter.skills[1].skill, 45);
    // "Juggling" is no known skill, but its entry is kept with -1 and its value, so users of the
    // list must expect a negative number.
    EXPECT_EQ(fighter.skills[2].skill, -1);
    EXPECT_EQ(fighter.skills[2].value, 40);
    // Parent links are addresses of elements in the returned vector, so they hold only as long as
    // that vector is alive and not reallocated.
    EXPECT_EQ(fighter.parent, &records[0]);

    // Archer lists its own parent as a child: the link that would close a loop is not made.
    EXPECT_EQ(records[2].profession, 0);
    EXPECT_EQ(records[2].parent, &records[0]);
    // With Archer as its parent, a walk up the parent links from here would never end.
    EXPECT_EQ(records[0].parent, nullptr);
}

TEST(Professions, LongLinesAndOversizedListsStayBounded)
{
    // A 300-character line is read as 254 characters and a further line: "Begin" beyond the
    // first piece still starts a record of its own.
    std::string text = "Begin\nName " + std::string(300, 'x') + "\nEnd\n";
    text += "Begin\nChildren";
    for (int i = 0; i < 40; ++i)
        text += " c" + std::to_string(i);
    text += "\n";
    // Together with the first 40 names this offers 240 children to one record. Every one of these
    // lines is shorter than 254 characters, so only the limit on the list can hold the count down.
    for (int line = 0; line < 5; ++line) {
        text += "Children";
        for (int i = 0; i < 40; ++i)
            text += " d";
        text += "\n";
    }
    text += "Stat Str 99999999999\nEnd\n";
    const std::vector<ProfessionRecord> records = ParseProfessions(text);
    // The name line is 305 characters long, which leaves 51 x's as a further line. That rest must
    // neither start a record nor spoil the one it is in.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name.size(), kMaxProfessionName);
    EXPECT_LE(records[1].children.size(), kMaxProfessionListEntries);
    // The number in the text does not fit in 32 bits either; it has to stop at the largest 16-bit
    // value instead of wrapping round.
    EXPECT_EQ(records[1].strength, INT16_MAX);
}

TEST(Professions, SkillKeywords)
{
    // 0 is a valid skill number, so failure is told by -1. Upper and lower case make no
    // difference.
    EXPECT_EQ(SkillKeywordToNumber("Alchemy"), 0);
    EXPECT_EQ(SkillKeywordToNumber("cooking"), 13);
    EXPECT_EQ(SkillKeywordToNumber("FISHING"), 18);
    EXPECT_EQ(SkillKeywordToNumber("Mining"), 45);
    EXPECT_EQ(SkillKeywordToNumber("AnimalLore"), 2);
    // The keyword is a single word; the name written with a space matches nothing.
    EXPECT_EQ(SkillKeywordToNumber("Animal Lore"), -1);
    EXPECT_EQ(SkillKeywordToNumber(""), -1);
    EXPECT_EQ(SkillKeywordToNumber("Spellweaving"), 54);
}

// moved counts from 0, while the group knows its sliders by ids from 1. The before values add up
// to the total, 80 for stats and 100 for skills, so moving one slider is what upsets the sum.
struct RebalanceCase {
    const char* what;
    bool stats;
    std::array<int, 3> before;
    int moved;
    int to;
    std::array<int, 3> after;
};

class LinkedSliders : public gump_test::ControlFixture, public ::testing::WithParamInterface<RebalanceCase> { };

TEST_P(LinkedSliders, TheOthersGiveOrTakeWithinTheirBounds)
{
    const RebalanceCase& c = GetParam();
    CLinkedSliderGroup group(11, c.stats ? 80 : 100, c.stats ? 80 : 100, nullptr);
    std::vector<CSliderGump*> sliders;
    for (int i = 0; i < 3; ++i) {
        auto* s = new CSliderGump();
        // The range comes first, because a thumb can be placed for a value only once the ends of
        // its track are known.
        s->minimum = c.stats ? 10 : 0;
        s->maximum = c.stats ? 60 : 50;
        s->PlaceThumbForValue(c.before[static_cast<size_t>(i)]);
        group.Add(s, i + 1);
        sliders.push_back(s);
    }
    sliders[static_cast<size_t>(c.moved)]->PlaceThumbForValue(c.to);
    // The group is told of the change by hand, with the slider's id. In the first case the sum is
    // then 20 + 10 + 10 = 40, so the other two take 20 each and end at 30.
    group.OnValueChanged(c.moved + 1);
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sliders[static_cast<size_t>(i)]->value, c.after[static_cast<size_t>(i)]) << c.what << " slider " << i;
        sum += sliders[static_cast<size_t>(i)]->value;
    }
    EXPECT_EQ(sum, c.stats ? 80 : 100) << c.what;
    EXPECT_EQ(group.lastChanged, c.moved + 1);
    // These sliders were never added to a parent, so the test owns and deletes them.
    for (CSliderGump* s : sliders)
        delete s;
}

// The difference is split between the other two sliders, and what one cannot take or give goes to
// the other. With 60 lowered to 15, 45 points are to be handed out: the second gets 22 and the
// third 23. With the second stat raised to 60, the sum is 110 and 30 must go: the first can give
// only 10 before its minimum, so the third gives 20. With the first skill at 0, the second is
// already at its maximum of 50, so the third takes all 50.
INSTANTIATE_TEST_SUITE_P(Rebalance, LinkedSliders,
    ::testing::Values(RebalanceCase { "stat 60 to 20", true, { 60, 10, 10 }, 0, 20, { 20, 30, 30 } },
        RebalanceCase { "third stat raised, first at its minimum", true, { 50, 10, 20 }, 2, 30, { 40, 10, 30 } },
        RebalanceCase { "skill lowered to 5", false, { 50, 25, 25 }, 2, 5, { 50, 45, 5 } },
        RebalanceCase { "odd excess", true, { 60, 10, 10 }, 0, 15, { 15, 32, 33 } },
        RebalanceCase { "stat to its maximum", true, { 20, 30, 30 }, 1, 60, { 10, 60, 10 } },
        RebalanceCase { "skill to zero, others capped", false, { 50, 50, 0 }, 0, 0, { 0, 50, 50 } }));

TEST(CreateRequestValues, StartLocationAndLowestFreeSlot)
{
    // 255 is the answer when the choice has no entry, be it an empty list or an index past the
    // end. A negative choice falls back to the first entry, as the -2 below shows.
    EXPECT_EQ(StartLocationForChoice(3, {}), 255);
    EXPECT_EQ(StartLocationForChoice(1, { 4, 7, 9 }), 7);
    EXPECT_EQ(StartLocationForChoice(-2, { 4, 7, 9 }), 4);
    EXPECT_EQ(StartLocationForChoice(3, { 4, 7, 9 }), 255);

    EXPECT_EQ(LowestFreeSlot(std::vector<int32_t> {}), 0u);
    EXPECT_EQ(LowestFreeSlot(std::vector<int32_t> { 0, 1, 3 }), 2u);
    // The slots need not be sorted; with 0, 1 and 2 taken in any order, the next one is 3.
    EXPECT_EQ(LowestFreeSlot(std::vector<int32_t> { 2, 0, 1 }), 3u);
    // Only six listed slots count.
    EXPECT_EQ(LowestFreeSlot(std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 0 }), 0u);
}

class ProfessionWindow : public gump_test::ControlFixture {
protected:
    ProfessionWindow() { extraArt = datakit::AddLoginArt; }
    void TearDown() override
    {
        // The window is deleted through its entry in the login flow, which also reaches one that
        // is merely hidden. Deleting a null entry does nothing.
        delete LoginFlowGumps().profession;
        DeleteCharCreationGump();
        ResetProfessions();
        gump_test::ControlFixture::TearDown();
    }
    static std::string ModalText()
    {
        // The cast gives null both when no modal window is open and when it is of another type, so
        // either case reads as an empty text.
        auto* box = dynamic_cast<CWaitingGump*>(ModalGump());
        return box ? box->TextForDisplay() : std::string();
    }
};

TEST_F(ProfessionWindow, TheCustomTemplateNeedsThreeUniqueSkills)
{
    auto* gump = new CProfessionGump();
    gump->AddToParent(nullptr, 0);
    ASSERT_EQ(gump->buttons.size(), 1u); // no prof.txt: only the custom template
    gump->OnProfessionChosen(gump->buttons[0]);
    EXPECT_TRUE(CustomTemplateMode());
    EXPECT_TRUE(gump->buttons.empty());
    EXPECT_TRUE(gump->statSliders[0]->visible);

    // The equal skills are the first and the last, so comparing neighbours only would miss them.
    gump->skillNumbers = { 5, 7, 5 };
    gump->OnSkillsChosen();
    // The window is hidden, not destroyed: the same object is used again below with valid skills.
    EXPECT_FALSE(gump->visible);
    EXPECT_EQ(ModalText(), "You must have three unique skills chosen!");
    EXPECT_EQ(CharCreationGumpGlobal(), nullptr);

    gump->skillNumbers = { 5, 7, 9 };
    gump->OnSkillsChosen();
    EXPECT_NE(CharCreationGumpGlobal(), nullptr);
    const CharacterCreationChoices& choices = GetCharacterCreationChoices();
    // No slider was touched, so these are the starting values; they add up to 80.
    EXPECT_EQ(choices.stats, (std::array<uint8_t, 3> { 60, 10, 10 }));
    // Skill numbers and values alternate: skill 5 at 50, skill 7 at 50 and skill 9 at 0, which
    // makes 100.
    EXPECT_EQ(choices.skills, (std::array<uint8_t, 6> { 5, 50, 7, 50, 9, 0 }));
    EXPECT_EQ(choices.profession, 0);
}

// A press and its release may reach the window between two mouse updates (a quick click, a tap):
// the list still picks the row and the thumb still lands where it was let go.
TEST_F(ProfessionWindow, QuickClicksPickSkillsAndQuickDragsMoveThumbs)
{
    auto* gump = new CProfessionGump();
    gump->AddToParent(nullptr, 0);
    ASSERT_EQ(gump->buttons.size(), 1u);
    ClickAt(gump->buttons[0], 20, 20);
    ASSERT_TRUE(CustomTemplateMode());

    // Three entries of the test's own replace the list, so that each row's number differs from its
    // index and the two cannot be mixed up unnoticed.
    gump->skillList->ClearEntries();
    gump->skillList->AddEntry(4, std::string_view("Alchemy"));
    gump->skillList->AddEntry(9, std::string_view("Fishing"));
    gump->skillList->AddEntry(13, std::string_view("Mining"));
    CProfessionScrollChoiceGump* list = gump->skillList;
    const auto rowAt = [list](int row) {
        return At(list, list->textRect.left + 2, list->textRect.top + row * list->RowHeight() + 2);
    };
    // Held over mouse updates: the first update picks.
    ClickAt(gump->choiceFields[0], 10, 10);
    ASSERT_TRUE(list->visible);
    const auto [hx, hy] = rowAt(2);
    MovePointer(hx, hy);
    Press(hx, hy);
    UpdateMouseHover();
    UpdateMouseHover();
    // The list has already gone by the time of the release, which must not disturb the pick.
    Release(hx, hy);
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(gump->skillNumbers[0], 13);
    // Pressed and released at once: the release picks.
    ClickAt(gump->choiceFields[1], 10, 10);
    ASSERT_TRUE(list->visible);
    const auto [qx, qy] = rowAt(1);
    MovePointer(qx, qy);
    Click(qx, qy);
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(gump->skillNumbers[1], 9);
    // chosen holds the row's index, while skillNumbers receives the number stored with the entry,
    // here 9.
    EXPECT_EQ(list->chosen, 1);

    // A drag of the dexterity thumb to the right whose moves all come before the next update.
    CSliderGump* dexterity = gump->statSliders[1];
    // Dexterity starts at its minimum, so a drag to the right is the move that can show.
    ASSERT_EQ(dexterity->value, 10);
    const auto [tx, ty] = At(dexterity->Thumb(), 2, 2);
    MovePointer(tx, ty);
    Press(tx, ty);
    MovePointer(tx + 40, ty);
    Release(tx + 40, ty);
    // How far 40 pixels go depends on the length of the track, so only the direction is checked.
    EXPECT_GT(dexterity->value, 10);
    // The drag went through the linked group, so the other stats gave up what dexterity gained.
    EXPECT_EQ(gump->statSliders[0]->value + dexterity->value + gump->statSliders[2]->value, 80);
    // A capture left behind would send later mouse input to the thumb.
    EXPECT_EQ(GetMouseCapture(), nullptr);
}

// Back inside the custom template leads up to the profession choice again, in the same window; only
// Back from that top level leaves the window.
TEST_F(ProfessionWindow, BackInTheCustomTemplateReturnsToTheTopLevelAndKeepsTheWindow)
{
    auto* gump = new CProfessionGump();
    gump->AddToParent(nullptr, 0);
    ASSERT_EQ(gump->buttons.size(), 1u);
    ClickAt(gump->buttons[0], 20, 20);
    ASSERT_TRUE(CustomTemplateMode());
    ASSERT_TRUE(gump->choiceFields[0]->visible);

    CGump* back = nullptr;
    for (CGump* child = gump->firstChild; child; child = child->next)
        if (child->IsButtonGump() && child->artId == 5537)
            back = child;
    ASSERT_NE(back, nullptr);
    ClickAt(back, back->width / 2, back->height / 2);
    // This has to stop the test on failure: the lines after it read through gump, which would
    // dangle if the window had been destroyed.
    ASSERT_EQ(LoginFlowGumps().profession, gump);
    EXPECT_TRUE(gump->visible);
    EXPECT_FALSE(CustomTemplateMode());
    EXPECT_FALSE(gump->showingProfession);
    EXPECT_EQ(gump->buttons.size(), 1u) << "the top level's buttons are back";
    EXPECT_FALSE(gump->statSliders[0]->visible);
    EXPECT_FALSE(gump->choiceFields[0]->visible);
    // The list is a separate control from the fields that open it, so it is checked on its own.
    EXPECT_FALSE(gump->skillList->visible);
}

} // namespace
