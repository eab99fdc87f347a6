// The skills window and the skill groups: skillgrp.mul in both forms and hostile ones, the group
// editing rules, and the window through the real mouse dispatch: expanding a group, a skill dragged
// onto another group or out as an icon, renaming and deleting groups, the show toggles, the lock and
// use buttons.

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "app/session.h"
#include "comms/system_messages.h"
#include "data/skill_names.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/text_entry.h"
#include "gump/toggle_control.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/skill_groups.h"
#include "gumps/character/skill_gump.h"
#include "net/packet_manager.h"
#include "net/skill_messages.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/options_art.h"
#include "testkit/datakit/status_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/object_updates.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using Bytes = std::vector<uint8_t>;

// These tests cover the skill groups at three levels: the group file as bytes, the editing
// functions on a plain value, and the skills window in a scene. The file and editing tests need no
// scene. The window tests use a fixture that writes the demo files, sets the session names, loads
// fonts and skill names, and opens the window. They turn row numbers into screen points, press and
// release there, and then read the window, the shared groups and skill table, or the messages
// collected in sent_. That shared state is reset around each window test.
void WriteSkillsWindowFiles(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddJournalArt(gumps);
    datakit::AddStatusBarArt(gumps);
    datakit::AddSkillsArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    // Eight skills; the usable ones are 1, 3 and 5.
    const char* const names[]
        = { "Alchemy", "Anatomy", "Begging", "Camping", "Fishing", "Hiding", "Mining", "Tracking" };
    datakit::IdxMulPair skills;
    for (int i = 0; i < 8; ++i)
        skills.Set(i, datakit::SkillRecord(i % 2 == 1 && i < 6, names[i]));
    folder.WritePair("skills.idx", "skills.mul", skills);
}

// The cast to unsigned comes before the shift, so negative values split cleanly: 3 gives 03 00 00
// 00 and -1 gives FF FF FF FF.
Bytes LittleEndian(std::initializer_list<int32_t> values)
{
    Bytes out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

// The slot starts as zeros, so a shorter name is zero-padded. The copy has no bounds check: a name
// must not be longer than kSkillGroupNameSlot.
Bytes Name8(const std::string& name)
{
    Bytes slot(kSkillGroupNameSlot, 0);
    std::copy(name.begin(), name.end(), slot.begin());
    return slot;
}

// Each character takes two bytes, low byte first, and the high byte stays zero, so this suits
// plain ASCII names only. A name of 17 characters fills the slot and leaves no terminating zero,
// which one case below relies on.
Bytes Name16(const std::string& name)
{
    Bytes slot(2 * kSkillGroupNameSlot, 0);
    for (size_t i = 0; i < name.size(); ++i)
        slot[2 * i] = uint8_t(name[i]);
    return slot;
}

// Builds the table that ends a group file: one 32-bit group number per skill, with unlisted skills
// in group 0. The pair { 4, 2 } puts 02 00 00 00 at byte 16 of the table. Group numbers go in
// unchecked, so cases can pass -1 or 99, but the skill must be below kSkillGroupSkills.
Bytes Indexes(std::initializer_list<std::pair<int, int>> groups)
{
    std::vector<int32_t> all(kSkillGroupSkills, 0);
    for (const auto& [skill, group] : groups)
        all[size_t(skill)] = group;
    Bytes out;
    for (int32_t v : all)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(SkillGroupFile, BothFormsAndWhatHostileFilesGive)
{
    // The expected count includes group 0, which has no name in the file, so a file with count 3
    // carries two names. groupOf lists only the skills worth checking, and errors is the exact
    // number of error lines reported.
    struct Case {
        const char* what;
        Bytes file;
        int count;
        std::vector<std::string> names; // groups 1 ..
        std::vector<std::pair<int, int>> groupOf;
        int errors;
    };
    const Case cases[] = {
        { "8-bit names",
            Join({ LittleEndian({ 3 }), Name8("Crafts"), Name8("Fighting"), Indexes({ { 4, 2 }, { 7, 1 } }) }), 3,
            { "Crafts", "Fighting" }, { { 4, 2 }, { 7, 1 }, { 0, 0 } }, 0 },
        { "16-bit names after -1",
            Join({ LittleEndian({ -1, 3 }), Name16("Crafts"), Name16("Fighting"), Indexes({ { 4, 2 } }) }), 3,
            { "Crafts", "Fighting" }, { { 4, 2 } }, 0 },
        { "a 16-bit name of 17 units loses its last",
            Join({ LittleEndian({ -1, 2 }), Name16("ABCDEFGHIJKLMNOPQ"), Indexes({ { 1, 1 } }) }), 2,
            { "ABCDEFGHIJKLMNOP" }, { { 1, 1 } }, 0 },
        { "count 0", Join({ LittleEndian({ 0 }), Indexes({}) }), 1, {}, {}, 1 },
        { "count -5", Join({ LittleEndian({ -5 }), Indexes({ { 2, 3 } }) }), 1, {}, { { 2, 0 } }, 2 },
        { "13 groups: twelve are kept",
            [] {
                // Count 13 is followed by twelve names, G1 to G12. Groups 0 to 11 are kept, so
                // skill 0, filed under group 12, falls back to group 0 while skill 1 stays in 11.
                Bytes file = LittleEndian({ 13 });
                for (int g = 1; g < 13; ++g)
                    file = Join({ file, Name8("G" + std::to_string(g)) });
                return Join({ file, Indexes({ { 0, 12 }, { 1, 11 } }) });
            }(),
            12, { "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11" }, { { 0, 0 }, { 1, 11 } }, 1 },
        { "1000 groups in a short file", Join({ LittleEndian({ 1000 }), Name8("A") }), 1, {}, {}, 2 },
        { "indexes -1 and 99",
            Join({ LittleEndian({ 2 }), Name8("Crafts"), Indexes({ { 3, -1 }, { 5, 99 }, { 6, 1 } }) }), 2,
            { "Crafts" }, { { 3, 0 }, { 5, 0 }, { 6, 1 } }, 1 },
        { "an empty name: the group is left out",
            Join({ LittleEndian({ 3 }), Name8(""), Name8("Crafts"), Indexes({ { 2, 1 }, { 3, 2 } }) }), 2, { "Crafts" },
            { { 2, 0 }, { 3, 1 } }, 1 },
        { "cut in the indexes", Join({ LittleEndian({ 2 }), Name8("Crafts"), LittleEndian({ 1, 1 }) }), 1, {}, {}, 1 },
        { "bytes after the 55 skills", Join({ LittleEndian({ 1 }), Indexes({}), LittleEndian({ 7 }) }), 1, {}, {}, 1 },
        { "nothing", {}, 1, {}, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int errors = 0;
        // Comparing with a std::string compares the text rather than the pointers, and the result
        // adds 0 or 1. The observer holds a reference to the local counter, so it is taken off
        // again before the counter goes out of scope.
        SetReportLineObserver(
            [&errors](const char* caption, const char*) { errors += caption == std::string("error: "); });
        const SkillGroups groups = ParseSkillGroupFile(c.file, SkillGroups {});
        SetReportLineObserver(nullptr);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(groups.count, c.count);
        EXPECT_EQ(groups.names[0], kMiscellaneousGroup);
        for (size_t g = 0; g < c.names.size(); ++g)
            EXPECT_EQ(groups.names[g + 1], c.names[g]);
        for (const auto& [skill, group] : c.groupOf)
            EXPECT_EQ(groups.groupOf[size_t(skill)], group) << "skill " << skill;
        // Whatever the file held, every skill must end up in a group that exists.
        for (int32_t group : groups.groupOf)
            EXPECT_TRUE(group >= 0 && group < groups.count);
    }
    // The 8-bit form is what is written, group 0's name never.
    SkillGroups groups;
    groups.count = 2;
    groups.names[0] = "Renamed";
    groups.names[1] = "Crafts";
    groups.groupOf[9] = 1;
    const std::string image = BuildSkillGroupFile(groups);
    // Count 2 means one stored name, so the image is the count, the slot for Crafts and the index
    // table. "Renamed" appears nowhere in it.
    EXPECT_EQ(Bytes(image.begin(), image.end()), Join({ LittleEndian({ 2 }), Name8("Crafts"), Indexes({ { 9, 1 } }) }));
    const SkillGroups back = ParseSkillGroupFile(Bytes(image.begin(), image.end()), SkillGroups {});
    EXPECT_EQ(back.names[0], kMiscellaneousGroup) << "group 0's new name lasts until the next load";
    EXPECT_EQ(back.groupOf, groups.groupOf);
}

TEST(SkillGroupEditing, AddRenameMoveAndDeleteKeepEverySkillInAGroup)
{
    SkillGroups g;
    // The steps run in order on the same groups, so each expects what the earlier ones left.
    // Adding returns the new group's index, moving and renaming return 1 or 0, and deleting
    // returns how many skills were moved, or -1 when refused.
    struct Step {
        const char* what;
        std::function<int(SkillGroups&)> edit;
        int result;
        int count;
    };
    const Step steps[] = {
        { "add", [](SkillGroups& s) { return AddSkillGroup(s, "Crafts"); }, 1, 2 },
        { "add", [](SkillGroups& s) { return AddSkillGroup(s, "Fighting"); }, 2, 3 },
        { "move skill 4 to Fighting", [](SkillGroups& s) { return int(MoveSkillToGroup(s, 4, 2)); }, 1, 3 },
        { "move skill 5 to Fighting", [](SkillGroups& s) { return int(MoveSkillToGroup(s, 5, 2)); }, 1, 3 },
        { "move skill 6 to Crafts", [](SkillGroups& s) { return int(MoveSkillToGroup(s, 6, 1)); }, 1, 3 },
        { "move to a group that is not there", [](SkillGroups& s) { return int(MoveSkillToGroup(s, 6, 3)); }, 0, 3 },
        { "move skill 55", [](SkillGroups& s) { return int(MoveSkillToGroup(s, 55, 1)); }, 0, 3 },
        { "an empty name leaves the old one", [](SkillGroups& s) { return int(RenameSkillGroup(s, 1, "")); }, 0, 3 },
        { "a long name is cut to 16", [](SkillGroups& s) { return int(RenameSkillGroup(s, 1, "Crafts and Trades!")); },
            1, 3 },
        { "group 0 is not deleted", [](SkillGroups& s) { return DeleteSkillGroup(s, 0); }, -1, 3 },
        { "deleting Crafts moves its one skill", [](SkillGroups& s) { return DeleteSkillGroup(s, 1); }, 1, 2 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.edit(g), s.result);
        EXPECT_EQ(g.count, s.count);
    }
    EXPECT_EQ(g.names[1], "Fighting");
    EXPECT_EQ(g.groupOf[4], 1) << "Fighting moved down to 1";
    // Skill 6 was the one in Crafts, so deleting that group sent it to group 0.
    EXPECT_EQ(g.groupOf[6], 0);
    // Skills 4 and 5 followed Fighting from index 2 to index 1.
    EXPECT_EQ(CountSkillsInGroup(g, 1), 2);
    // Twelve at most.
    while (AddSkillGroup(g, "More") >= 0) { }
    // The loop ends only because adding returns a negative value once the groups are full. Two
    // groups were left, so ten more fit.
    EXPECT_EQ(g.count, kMaxSkillGroups);
}

class SkillGumpTest : public world_scene::WorldSceneFixture {
protected:
    SkillGumpTest()
        : WorldSceneFixture(WriteSkillsWindowFiles)
    {
    }
    // The base scene is set up first, and the window is opened last, once the fonts, session
    // names, groups and skill names are in place. A failed assertion here keeps the test body from
    // running with a null window_.
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        // The rows are hit by their text's width.
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        GetSession().acctId = "acct";
        GetSession().shardName = "shard";
        GetSession().characterName = "Hero";
        ResetSkillGroupsForTest();
        ClearSkillTable();
        LoadSkillNames();
        // No skill counts as used yet, so a later value of 1 can only come from the test's own
        // click.
        LastUsedSkill() = -1;
        // Drops notices left from earlier, because the tests compare the whole list of shown
        // boxes.
        TakeShownMessageBoxes();
        ShowSkillGump();
        window_ = GetSkillGump();
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(window_->width, datakit::kSkillsWidth);
    }
    // The fixture's own globals are cleared before the base takes the scene down, so the next test
    // starts without this one's groups, fonts or names.
    void TearDown() override
    {
        ResetSkillGroupsForTest();
        FreeAsciiFonts();
        GetSession().acctId.clear();
        GetSession().shardName.clear();
        GetSession().characterName.clear();
        WorldSceneFixture::TearDown();
    }
    // A screen point of a row's left part (its name) and of a header's arrow.
    std::pair<int, int> Row(int row, int dx = 40) const
    {
        // Rows are 17 pixels high and the point lies 8 pixels into one: row 2 is at ListTop() + 2
        // + 34 + 8. Rows count from the visible top of the list, so a scrolled list must be
        // brought back first. A dx of 5 hits a header's arrow, the default 40 its name.
        int x = window_->ListLeft() + dx, y = window_->ListTop() + 2 + 17 * row + 8;
        window_->LocalToScreen(x, y);
        return { x, y };
    }
    void ClickRow(int row, int dx = 40)
    {
        const auto [x, y] = Row(row, dx);
        Press(x, y);
        Release(x, y);
    }
    // The notice boxes are modal: each is taken off before the next click.
    static void CloseMessageBoxes()
    {
        for (CGump* gump = TopLevelGumpList(); gump;) {
            // The next pointer is read before the delete, since the gump cannot be read
            // afterwards.
            CGump* next = gump->next;
            if (gump->IsWaitingGump())
                delete gump;
            gump = next;
        }
    }
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, which the size check in the caller catches.
    std::string SavedFile() const
    {
        std::ifstream in(SkillGroupFilePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    using Rows = std::vector<CSkillGump::Row>;
    // Taken from GetSkillGump() in SetUp and not deleted by the fixture.
    CSkillGump* window_ = nullptr;
};

TEST_F(SkillGumpTest, AHeaderActsAtOnceAndASkillRowOnlyAfterTheDoubleClickTime)
{
    // A row is a pair: true with a group number for a header, false with a skill number for a
    // skill. The group starts collapsed, so its header is the only row.
    EXPECT_EQ(window_->Rows(), (Rows { { true, 0 } }));
    ClickRow(0, 5); // the arrow
    // One header and the eight demo skills.
    ASSERT_EQ(window_->Rows().size(), 9u);
    EXPECT_EQ(window_->Rows()[1], (CSkillGump::Row { false, 0 })) << "Alchemy first";
    EXPECT_EQ(window_->Rows()[8], (CSkillGump::Row { false, 7 }));
    // A press on the header's name selects it at once; a second one starts the rename.
    ClickRow(0);
    EXPECT_EQ(window_->SelectedGroup(), 0);
    ClickRow(0);
    ASSERT_NE(window_->RenameInput(), nullptr);
    EXPECT_EQ(window_->RenameInput()->GetText(), "Miscellaneous");
    // A click on a skill row ends the rename only once the double-click time has passed.
    ClickRow(2);
    EXPECT_NE(window_->RenameInput(), nullptr);
    // 600 ms is past the double-click time, so the pending single click on the skill row now takes
    // effect.
    Tick(600);
    EXPECT_EQ(window_->RenameInput(), nullptr);
    EXPECT_EQ(window_->SelectedGroup(), -1);
}

TEST_F(SkillGumpTest, ASkillDroppedOnACollapsedGroupGoesThereAndTheGroupsAreSaved)
{
    window_->OnNewGroup();
    ASSERT_EQ(GetSkillGroups().count, 2);
    window_->OnMouseWheel(0, 0, 1); // back to the top
    // Ten rows must be in view at once: row 9 is hit 163 pixels below the top of the list.
    window_->Resize(window_->width, 400, 0);
    ClickRow(0, 5);
    // Rows: Misc, 8 skills, "New Group" (collapsed). Hold Anatomy past the double-click time and
    // pull it onto the new group's header.
    const auto [sx, sy] = Row(2);
    const auto [hx, hy] = Row(9);
    Press(sx, sy);
    Tick(600);
    // Holding the button still was enough to pick the skill up. Row 2 is skill 1, since the header
    // takes row 0 and Alchemy row 1.
    EXPECT_EQ(window_->DraggedSkill(), 1);
    MoveTo(hx, hy);
    // The group under the pointer is read right after this hover update, before the release that
    // drops the skill there.
    UpdateMouseHover();
    EXPECT_EQ(window_->DropGroup(), 1);
    Release(hx, hy);
    EXPECT_EQ(GetSkillGroups().groupOf[1], 1);
    EXPECT_EQ(window_->DraggedSkill(), -1);
    const std::string saved = SavedFile();
    // Four bytes of count, one 17-byte name and 55 indexes of four bytes make 241. The drop itself
    // wrote the file; the test makes no call to save.
    ASSERT_EQ(saved.size(), 4u + 17u + 4u * 55u);
    // Skips the count, the name and skill 0's index, which leaves the low byte of skill 1's index
    // at offset 25.
    EXPECT_EQ(saved[4 + 17 + 4], 1) << "skill 1 in group 1";
}

TEST_F(SkillGumpTest, AUsableSkillDraggedOutBecomesAnIconUnderThePointer)
{
    ClickRow(0, 5);
    const auto [sx, sy] = Row(2); // Anatomy
    Press(sx, sy);
    const int outside = window_->x + window_->width + 30;
    // The first move stays inside the window and the second goes 30 pixels past its right edge,
    // with a hover update after each, as in a real drag.
    MoveTo(sx + 10, sy);
    UpdateMouseHover();
    MoveTo(outside, sy + 40);
    UpdateMouseHover();
    CGump* icon = TopLevelGumpList();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->IsSkillIconGump());
    EXPECT_EQ(static_cast<CSkillIconGump*>(icon)->skillId, 1);
    // The pointer holds the icon at its middle, so half the width is added to its left edge.
    EXPECT_EQ(icon->x + icon->width / 2, outside);
    Release(outside, sy + 40);
    EXPECT_EQ(GetSkillGroups().groupOf[1], 0) << "its group is unchanged";
}

TEST_F(SkillGumpTest, DeletingAGroupMovesItsSkillsAndGroupZeroStays)
{
    SkillGroups& groups = GetSkillGroups();
    AddSkillGroup(groups, "Crafts");
    AddSkillGroup(groups, "Empty");
    MoveSkillToGroup(groups, 3, 1);
    MoveSkillToGroup(groups, 5, 1);
    // The groups were changed directly and not through the window, so the list has to be redrawn
    // before its rows are compared and clicked.
    window_->RedrawList(-1);
    ASSERT_EQ(window_->Rows(), (Rows { { true, 0 }, { true, 1 }, { true, 2 } }));
    std::vector<std::string> lines;
    // The sink writes to a local vector, so it is removed below before the test ends.
    SetSystemMessageSink([&lines](int, int, const std::string& text) { lines.push_back(text); });
    ClickRow(0);
    // Delete acts on the selected group, here group 0, chosen by the click just before.
    window_->OnKey(text_keys::kDelete);
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> { "Cannot delete this group." });
    CloseMessageBoxes();
    ClickRow(1);
    window_->OnKey(text_keys::kDelete);
    EXPECT_EQ(groups.count, 2);
    EXPECT_EQ(groups.names[1], "Empty");
    EXPECT_EQ(groups.groupOf[3], 0);
    EXPECT_EQ(lines, std::vector<std::string> { "Skills moved to Miscellaneous." });
    // Empty moved down from index 2 to 1 when Crafts went, so the same row now selects it.
    ClickRow(1);
    window_->OnKey(text_keys::kDelete);
    EXPECT_EQ(groups.count, 1);
    EXPECT_EQ(lines.size(), 1u) << "an empty group moves nothing";
    SetSystemMessageSink(nullptr);
    // Twelve groups at most.
    for (int i = 0; i < 11; ++i)
        window_->OnNewGroup();
    // Group 0 and the eleven new ones fill the limit, so the next call must be refused with a
    // notice.
    EXPECT_EQ(groups.count, 12);
    window_->OnNewGroup();
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> { "Too many skill groups." });
}

TEST_F(SkillGumpTest, TheShowTogglesExcludeEachOtherAndTheButtonsSend)
{
    CToggleControl* real = window_->ShowRealToggle();
    CToggleControl* caps = window_->ShowCapsToggle();
    // LocalToScreen changes its arguments in place, so the offsets are copied first. The default
    // point lies just inside the control's corner; the use button is clicked further in, at 6, 6.
    const auto click = [](CGump* control, int lx = 2, int ly = 2) {
        int x = lx, y = ly;
        control->LocalToScreen(x, y);
        Press(x, y);
        Release(x, y);
    };
    click(caps);
    EXPECT_TRUE(caps->IsOn());
    click(real);
    EXPECT_TRUE(real->IsOn());
    EXPECT_FALSE(caps->IsOn());

    // The lock of Anatomy cycles 0, 1, 2, 0 and each state goes to the server; the use button sends
    // the skill and makes it the last one.
    ClickRow(0, 5);
    GetSkillTable()[1].lock = 0;
    // Shows the lock that was set directly in the table. The controls are looked up only after
    // this redraw, so the pointers belong to the list as it now stands.
    window_->RedrawList(-1);
    CGump* lock = nullptr;
    CGump* use = nullptr;
    for (CGump* child = window_->firstChild; child; child = child->next) {
        if (child->IsSkillLockButtonGump() && static_cast<CSkillLockButton*>(child)->skillId == 1)
            lock = child;
        // The command alone is not taken as proof: the button must also lie within 20 pixels of
        // the list's left edge. The loop does not stop at a match, so the last one found is kept.
        if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->command == 1
            && child->x < window_->ListLeft() + 20)
            use = child;
    }
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(use, nullptr);
    sent_.clear();
    for (int i = 0; i < 3; ++i)
        click(lock);
    ASSERT_EQ(sent_.size(), 3u);
    // The first three bytes, the message id and its length, are skipped. What remains is the skill
    // as a big-endian 16-bit number and the new lock: starting from 0, the three clicks send 1, 2
    // and 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Message(sent_[size_t(i)].begin() + 3, sent_[size_t(i)].end()),
            (Message { 0x00, 0x01, uint8_t((i + 1) % 3) }));
    sent_.clear();
    click(use, 6, 6);
    ASSERT_EQ(sent_.size(), 1u);
    // After the 0x24 byte comes the text "1 0" with its terminating zero; the 1 is the skill's
    // number, counted from 0.
    EXPECT_EQ(Message(sent_[0].begin() + 3, sent_[0].end()), (Message { 0x24, '1', ' ', '0', 0x00 }));
    EXPECT_EQ(LastUsedSkill(), 1);
}

// Another's skills (list type 1) come with their own locks: that window draws and sends them, and
// the player's own locks stay as they were.
TEST_F(SkillGumpTest, AnothersSkillsWindowShowsAndSendsItsListsLocks)
{
    // Set to differ from the lock 2 in the list below, so a mix-up between the two would show.
    GetSkillTable()[1].lock = 0;
    // Anatomy (number 2) at 50.0, locked.
    const Message list = Wire(0x3A, true).U8(1).U16(2).U16(500).U16(490).U8(2).U16(1000).U16(0).Var();
    GetMessageHandler(0x3A)(fakeshard::Delivered(list));
    CSkillGump* other = nullptr;
    // The player's own window from SetUp is open as well, so being a skill gump is not enough;
    // ShowsOwnCopy() tells the two apart.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsSkillGump() && static_cast<CSkillGump*>(gump)->ShowsOwnCopy())
            other = static_cast<CSkillGump*>(gump);
    ASSERT_NE(other, nullptr);
    // Its first group opens on the arrow.
    int x = other->ListLeft() + 5, y = other->ListTop() + 2 + 8;
    other->LocalToScreen(x, y);
    Press(x, y);
    Release(x, y);
    // Returns null when the window has no lock button for skill 1, so it is called after the group
    // has been opened.
    const auto lockOf = [](CSkillGump* window) -> CSkillLockButton* {
        for (CGump* child = window->firstChild; child; child = child->next)
            if (child->IsSkillLockButtonGump() && static_cast<CSkillLockButton*>(child)->skillId == 1)
                return static_cast<CSkillLockButton*>(child);
        return nullptr;
    };
    CSkillLockButton* lock = lockOf(other);
    ASSERT_NE(lock, nullptr);
    CreateBackBuffer(640, 480);
    // The windows are drawn once into a temporary buffer, so the art checked next is the one
    // chosen while drawing.
    RedrawGumps({ 0, 0, 640, 480 }, 0);
    ReleaseBackBufferBitmap();
    EXPECT_EQ(lock->normalArt, 2092) << "drawn with the list's lock: locked";
    EXPECT_EQ(GetSkillTable()[1].lock, 0) << "the player's own lock is untouched";

    sent_.clear();
    int lx = 2, ly = 2;
    lock->LocalToScreen(lx, ly);
    Press(lx, ly);
    Release(lx, ly);
    ASSERT_EQ(sent_.size(), 1u);
    // The click sends skill 1 with the list's own lock, 2. The player's lock is 0, and a click in
    // the player's own window would have sent 1.
    EXPECT_EQ(Message(sent_[0].begin() + 3, sent_[0].end()), (Message { 0x00, 0x01, 0x02 }));
    EXPECT_EQ(lock->normalArt, 2092);
    EXPECT_EQ(GetSkillTable()[1].lock, 0);
}

} // namespace
