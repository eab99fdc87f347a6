// The spell, skill and ability icons on the desktop: the click machine (a double click acts, a
// single click or a held press only moves), what each icon sends, the ability icon following the
// weapon in hand and the armed ability, and the desktop file keeping them.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "app/session.h"
#include "data/skill_names.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gumps/character/icon_gump.h"
#include "render/art.h"
#include "testkit/datakit/spellbook_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/object_updates.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_objects.h"
#include "world_scene_fixture.h"

namespace {

using world_scene::Message;

// Places spell, skill and ability icons on the desktop of a world scene, clicks or drags them
// through the mouse dispatch, and checks the messages sent, positions, face pixels and desktop
// records. Clicks are told apart by time, so tests use Tick to let a click sequence run out and
// leave it out to make a double click. Spell flags, last spell, last skill and weapon abilities
// are shared client state, which SetUp resets. Whether an icon is hued is judged by comparing one
// pixel of its face with the same pixel in the plain art or in an earlier reading.
void WriteIconArt(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddSpellbookArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

class IconTest : public world_scene::WorldSceneFixture {
protected:
    IconTest()
        : WorldSceneFixture(WriteIconArt)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        BuildSpellTable();
        ClearSpellFlags();
        LastSpell() = -1;
        LastUsedSkill() = -1;
        LoadSkillNames();
        ResetWeaponAbilitiesForTest();
        // The scene's player exists only after the base SetUp, so the serial is taken here and not
        // earlier.
        GetSession().playerSerial = scene_.Player()->GetSerial();
        // Adds 1 for each report line whose caption is exactly "error: ", trailing space included.
        // The lambda holds this, so TearDown must remove it before the fixture is destroyed.
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += caption == std::string("error: "); });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        ResetWeaponAbilitiesForTest();
        WorldSceneFixture::TearDown();
    }
    // Makes the icon a top-level gump, where CountIcons looks, and hands back the concrete type so
    // that tests can reach its own members.
    template <typename Icon> Icon* Place(Icon* icon)
    {
        icon->AddToParent(nullptr);
        return icon;
    }
    // No time passes in here, so two calls in a row count as a double click.
    static void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    static int CountIcons()
    {
        int count = 0;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            count += g->IsSpellIconGump() || g->IsSkillIconGump() || g->IsAbilityIconGump();
        return count;
    }
    // The top-left pixel's colour on the icon's face and in the art it shows.
    static uint16_t FacePixel(const CGump* icon) { return icon->GetFrame(0)->At(20, 20); }

    int errors_ = 0;
};

TEST_F(IconTest, ASpellIconCastsOncePerDoubleClick)
{
    CSpellIconGump* icon = Place(new CSpellIconGump(200, 150, 5));
    EXPECT_EQ(icon->width, datakit::kSpellIconSize);
    EXPECT_EQ(icon->tooltipCliloc, 5 + 3002010);
    Click(210, 160);
    Click(210, 160);
    ASSERT_EQ(sent_.size(), 1u);
    // The length field 0x0009 covers all nine bytes, and the spell number 5 goes last, high byte
    // first.
    EXPECT_EQ(sent_[0], fakeshard::Delivered({ 0xBF, 0x00, 0x09, 0x00, 0x1C, 0x00, 0x02, 0x00, 0x05 }));
    EXPECT_EQ(LastSpell(), 5);
    // A third click within the double-click time starts a new sequence.
    Click(210, 160);
    // The cast ends the sequence, so four quick clicks give two casts and not three.
    EXPECT_EQ(sent_.size(), 1u);
    Click(210, 160);
    EXPECT_EQ(sent_.size(), 2u);
    EXPECT_EQ(icon->x, 200) << "clicks in place do not move it";
}

TEST_F(IconTest, AHeldPressOrASingleClickOnlyMovesTheIcon)
{
    CSpellIconGump* icon = Place(new CSpellIconGump(200, 150, 5));
    Press(210, 160);
    // The hold outlasts the double-click time, and the second Tick after the release lets any
    // waiting click run out, so both drag and click state must be back at 0.
    Tick(600);
    Release(210, 160);
    Tick(600);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(icon->dragged, 0);
    EXPECT_EQ(icon->clickState, 0);
    // A drag: the press point stays under the pointer, with no threshold.
    Press(210, 160);
    MoveTo(212, 161);
    Tick(10);
    // The press at (210, 160) is 10 pixels in from the icon's corner on both axes, so a pointer at
    // (212, 161) puts the corner at (202, 151), and later (300, 250) puts it at (290, 240).
    EXPECT_EQ(icon->x, 202);
    EXPECT_EQ(icon->y, 151);
    MoveTo(300, 250);
    Tick(600);
    Release(300, 250);
    EXPECT_EQ(icon->x, 290);
    EXPECT_EQ(icon->y, 240);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(IconTest, AMarkedSpellsIconIsHued)
{
    CSpellIconGump* icon = Place(new CSpellIconGump(200, 150, 12));
    const uint16_t plain = FacePixel(icon);
    EXPECT_EQ(plain, GetGumpArtPixel(GetSpellIconGumpArt(12), 20, 20));
    SetSpellFlag(12, true);
    // The face is a drawn picture, so it is rendered again after the flag changes and before the
    // pixel is read.
    RenderSpellIconGumps(12);
    EXPECT_NE(FacePixel(icon), plain);
    SetSpellFlag(12, false);
    RenderSpellIconGumps(12);
    EXPECT_EQ(FacePixel(icon), plain);
}

TEST_F(IconTest, ASkillIconUsesItsSkill)
{
    CSkillIconGump* icon = Place(new CSkillIconGump(100, 100, 1));
    EXPECT_EQ(icon->width, 2 * datakit::kSpellIconSize);
    EXPECT_EQ(icon->height, 2 * datakit::kSpellIconSize);
    Click(110, 110);
    Click(110, 110);
    ASSERT_EQ(sent_.size(), 1u);
    // Eight bytes in all, as the length field says: the skill number travels as the text "1 0"
    // with a closing zero byte.
    EXPECT_EQ(sent_[0], fakeshard::Delivered({ 0x12, 0x00, 0x08, 0x24, '1', ' ', '0', 0x00 }));
    EXPECT_EQ(LastUsedSkill(), 1);
}

TEST_F(IconTest, AnAbilityIconFollowsTheWeaponAndShowsTheArmedAbility)
{
    CAbilityIconGump* primary = Place(new CAbilityIconGump(100, 100, 1));
    CAbilityIconGump* secondary = Place(new CAbilityIconGump(150, 100, 2));
    // The constructor takes a slot, 1 or 2, not an ability. With bare hands the slots hold
    // abilities 5 and 11, which the tooltip numbers reveal.
    EXPECT_EQ(primary->tooltipCliloc, 1028837 + 5);
    EXPECT_EQ(secondary->tooltipCliloc, 1028837 + 11);
    const uint16_t bareHands = FacePixel(primary);
    CDynamicItem* weapon = scene_.AddItem(10147, 32, 32, 0);
    // The item must be on the player's layer before UpdateCurrentWeapon runs, since that call is
    // what moves the icons on to the weapon's abilities 20 and 16.
    weapon->AttachToLayer(scene_.Player(), 1);
    UpdateCurrentWeapon();
    EXPECT_EQ(primary->tooltipCliloc, 1028837 + 20);
    EXPECT_EQ(secondary->tooltipCliloc, 1028837 + 16);
    EXPECT_EQ(FacePixel(primary), GetGumpArtPixel(GetWeaponAbilityIcon(20), 20, 20));
    EXPECT_NE(FacePixel(primary), bareHands);
    // A double click arms the slot's ability: that icon turns hue 33, the other stays plain.
    const uint16_t plain = FacePixel(secondary);
    Click(160, 110);
    Click(160, 110);
    // The active ability is the weapon's ability number 16, not the slot number 2 that was
    // clicked.
    EXPECT_EQ(GetActiveAbility(), 16);
    EXPECT_NE(FacePixel(secondary), plain);
    EXPECT_EQ(FacePixel(primary), GetGumpArtPixel(GetWeaponAbilityIcon(20), 20, 20));
    // The server's disarm takes the hue away again.
    ClearActiveAbility();
    EXPECT_EQ(FacePixel(secondary), plain);
}

TEST_F(IconTest, ARightClickClosesAnIconButCloseAllLeavesIt)
{
    Place(new CSpellIconGump(200, 150, 5));
    Place(new CAbilityIconGump(100, 100, 1));
    CloseAllClosableGumps();
    EXPECT_EQ(CountIcons(), 2);
    MoveTo(210, 160);
    HandleRightButtonDown(210, 160);
    HandleRightButtonUp(210, 160);
    EXPECT_EQ(CountIcons(), 1);
    EXPECT_EQ(FindSpellIconGump(5), nullptr);
}

// A desktop image: the player's serial, then the records.
class DesktopImage {
public:
    DesktopImage() { Field(0, 4); }
    // Appends one record: tag, x, y, then a value whose width depends on the kind. With a 4-byte
    // value it takes 13 bytes, with a 1-byte value 10. Returning the object lets records be
    // chained.
    DesktopImage& Record(uint8_t tag, int32_t x, int32_t y, uint32_t value, int valueBytes)
    {
        Field(tag, 1).Field(static_cast<uint32_t>(x), 4).Field(static_cast<uint32_t>(y), 4);
        return Field(value, valueBytes);
    }
    std::vector<uint8_t> bytes;

private:
    DesktopImage& Field(uint32_t value, int count)
    {
        // Low byte first: 616 is 0x268 and becomes 68 02 00 00. The count must not exceed 4, as a
        // shift by 32 or more is undefined for this type.
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
};

TEST_F(IconTest, TheDesktopFileKeepsTheIconsAndLeavesOutUnknownIds)
{
    Place(new CSpellIconGump(200, 150, 42));
    Place(new CAbilityIconGump(120, 90, 2));
    Place(new CSkillIconGump(10, 20, 1));
    const std::string image = BuildDesktopImage();
    CloseAllGumpsExceptView();
    // The callback deletes the gump being visited, so a plain loop over next would read freed
    // memory. The world view is spared.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (!gump->IsWorldViewGump())
            delete gump;
    });
    ASSERT_EQ(CountIcons(), 0);
    ReadDesktopRecords(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()), false);
    ASSERT_EQ(CountIcons(), 3);
    const CSpellIconGump* spell = FindSpellIconGump(42);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->x, 200);
    EXPECT_EQ(spell->y, 150);
    const CAbilityIconGump* ability = FindAbilityIconGump(2);
    ASSERT_NE(ability, nullptr);
    EXPECT_EQ(ability->x, 120);

    // The older spell record counts from 0; ids no icon knows make none, each with a line.
    DesktopImage bad;
    // Old record value 6 becomes spell 7, the one valid entry. The other five each log an error,
    // so the three icons already there become four.
    bad.Record(kDesktopOldSpellIcon, 5, 5, 6, 1)
        .Record(kDesktopSpellIcon, 5, 5, 616, 4)
        .Record(kDesktopSpellIcon, 5, 5, 0xFFFFFFFF, 4)
        .Record(kDesktopSkillIcon, 5, 5, 200, 1)
        .Record(kDesktopAbilityIcon, 5, 5, 3, 1)
        .Record(kDesktopAbilityIcon, 5, 5, 0, 1);
    errors_ = 0;
    ReadDesktopRecords(bad.bytes, false);
    EXPECT_EQ(CountIcons(), 4);
    EXPECT_NE(FindSpellIconGump(7), nullptr);
    EXPECT_EQ(errors_, 5);
}

} // namespace
