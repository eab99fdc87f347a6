// The spellbook and the combat ability book in a scene with their demo art, opened and filled by
// the server's messages and worked with the real mouse dispatch: their pages, what a click, a double
// click and a drag do, and what they send.

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "gump/gump_manager.h"
#include "gumps/character/ability_book_gump.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "net/packet_manager.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/spellbook_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/imagekit/golden.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;

constexpr uint32_t kBook = 0x40000901;
constexpr int kBookX = 100;
constexpr int kBookY = 60;

void WriteBookArt(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddSpellbookArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

imagekit::Image16 Picture(const CGump* gump, int frame = 0)
{
    const GumpImage* image = gump->GetFrame(frame);
    imagekit::Image16 picture(image->width, image->height);
    picture.pixels = image->pixels;
    return picture;
}

class BookTest : public world_scene::WorldSceneFixture {
protected:
    BookTest()
        : WorldSceneFixture(WriteBookArt)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        BuildSpellTable();
        ClearSpellFlags();
        LastSpell() = -1;
        ResetWeaponAbilitiesForTest();
        GetSession().playerSerial = scene_.Player()->GetSerial();
        int w = 0, h = 0, baseline = 0;
        MeasureAsciiText(9, "Aq", w, h, baseline);
        lineHeight_ = h;
    }
    void TearDown() override
    {
        WorldSceneFixture::TearDown();
        ResetWeaponAbilitiesForTest();
        FreeAsciiFonts();
    }
    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // A kind-1 book in the world holding the spells, opened by the server.
    CSpellbookGump* OpenBook(const std::vector<int>& spells, uint16_t graphic = datakit::demo::kSpellbook)
    {
        CDynamicItem* item = scene_.AddItem(graphic, 33, 32, 0);
        item->SetSerial(kBook);
        const int first = spells.empty() ? 1 : *std::min_element(spells.begin(), spells.end());
        std::array<uint8_t, 8> bits {};
        for (int spell : spells)
            bits[static_cast<size_t>((spell - first) / 8)] |= uint8_t(1 << ((spell - first) % 8));
        Wire content(0xBF, true);
        content.U16(0x1B).U16(1).U32(kBook).U16(graphic).U16(uint16_t(first));
        for (uint8_t b : bits)
            content.U8(b);
        Deliver(content.Var());
        Deliver(Wire(0x24).U32(kBook).U16(0xFFFF).Fixed());
        auto* window = static_cast<CSpellbookGump*>(static_cast<CContainerItem*>(item)->m_openGump);
        if (window)
            window->MoveTo(kBookX, kBookY, false);
        return window;
    }
    static void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    static void DoubleClick(int x, int y)
    {
        Click(x, y);
        Click(x, y);
    }
    static int CountTopLevel(bool (CGump::*kind)() const)
    {
        int count = 0;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            count += (g->*kind)() ? 1 : 0;
        return count;
    }
    // The cast requests sent: the spell and the book serial (0 without one).
    std::vector<std::pair<int, uint32_t>> Casts()
    {
        std::vector<std::pair<int, uint32_t>> casts;
        for (const Message& m : sent_)
            if (m.size() >= 9 && m[0] == 0xBF && WordAt(m, 3) == 0x1C)
                casts.push_back(
                    m[6] == 1 ? std::pair { WordAt(m, 11), SerialAt(m, 7) } : std::pair { WordAt(m, 7), 0u });
        return casts;
    }

    int lineHeight_ = 1;
};

TEST_F(BookTest, AKindOneBookOfFiveSpellsHasEightIndexPagesThenOnePagePerSpell)
{
    CSpellbookGump* book = OpenBook({ 1, 3, 9, 12, 17 });
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(CountTopLevel(&CGump::IsSpellbookGump), 1);
    EXPECT_EQ(book->GetBookType(), 1);
    EXPECT_EQ(book->IndexPages(), 8);
    EXPECT_EQ(book->pageCount, 13);
    EXPECT_EQ(book->current, 1);
    EXPECT_EQ(book->width, datakit::kBookWidth);
    EXPECT_EQ(book->height, datakit::kBookHeight + 20);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/spellbook_index", Picture(book)));

    // The first spell page is 9: the spells at positions 0 and 1, their icons hit.
    book->current = 9;
    book->Render();
    EXPECT_EQ(book->SpellAt(60, 45, true), 1);
    EXPECT_EQ(book->SpellAt(230, 45, true), 3);
    EXPECT_EQ(book->SpellAt(150, 45, true), -1);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/spellbook_spell_page", Picture(book)));
    // The last spread shows the fifth spell alone.
    book->current = 13;
    book->Render();
    EXPECT_EQ(book->SpellAt(60, 45, true), 17);
    EXPECT_EQ(book->SpellAt(230, 45, true), -1);
    // A page past the end (a book that lost spells) comes back to the last spread.
    book->current = 40;
    book->Render();
    EXPECT_EQ(book->current, 13);
}

TEST_F(BookTest, IndexRowsAreFoundByTruncatingDivision)
{
    CSpellbookGump* book = OpenBook({ 1, 3, 9, 12, 17 });
    ASSERT_NE(book, nullptr);
    const int L = lineHeight_;
    const struct {
        int x, y, position;
    } cases[] = {
        { 60, 48, 0 }, // left page (circle 1), first row
        { 60, 48 - L + 1, 0 }, // a little above the first line still counts as it
        { 60, 48 + L, 1 },
        { 60, 48 + 2 * L, -1 }, // circle 1 has two spells
        { 230, 48, 2 }, // right page (circle 2)
        { 230, 48 + L, 3 },
        { 200, 48, -1 }, // between the pages
        { 60, 9, -1 },
        { 60, 195, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(book->IndexEntryAt(c.x, c.y), c.position) << c.x << ", " << c.y;
    // Icons only: the index gives no spell.
    EXPECT_EQ(book->SpellAt(60, 48, true), -1);
    EXPECT_EQ(book->SpellAt(60, 48, false), 1);
}

TEST_F(BookTest, ADoubleClickOnAnIndexEntryCastsAndASingleClickTurnsToItsPage)
{
    CSpellbookGump* book = OpenBook({ 1, 3, 9, 12, 17 });
    ASSERT_NE(book, nullptr);
    // Spell 12 is the second entry of the right page.
    DoubleClick(kBookX + 230, kBookY + 48 + lineHeight_);
    EXPECT_EQ(Casts(), (std::vector<std::pair<int, uint32_t>> { { 12, kBook } }));
    EXPECT_EQ(LastSpell(), 12);
    EXPECT_TRUE(book->minimised);
    Tick(600);
    EXPECT_EQ(Casts().size(), 1u) << "nothing more after the double click";

    // A double click restores the book; a single click on the entry turns to the spell's page
    // once the double-click time has passed.
    DoubleClick(book->x + 5, book->y + 5);
    ASSERT_FALSE(book->minimised);
    book->MoveTo(kBookX, kBookY, false);
    Click(kBookX + 60, kBookY + 48 + lineHeight_);
    EXPECT_EQ(book->current, 1);
    Tick(600);
    // Position 1 (spell 3) lies on page 8 + 1 + 1 = 10: the spread of page 9.
    EXPECT_EQ(book->current, 9);
    EXPECT_EQ(Casts().size(), 1u);

    // The corners turn the pages by two.
    Click(kBookX + 325, kBookY + 10);
    Tick(600);
    EXPECT_EQ(book->current, 11);
    Click(kBookX + 52, kBookY + 10);
    Tick(600);
    EXPECT_EQ(book->current, 9);
}

TEST_F(BookTest, EitherBookTurnsAtItsCornersAndMovesWhenDraggedOffItsEntries)
{
    CSpellbookGump* spellbook = OpenBook({ 1, 3, 9, 12, 17 });
    auto* abilities = static_cast<CCombatAbilityBookGump*>(CreateGumpByArtId(11010));
    ASSERT_TRUE(spellbook && abilities);
    for (CBookGump* book : { static_cast<CBookGump*>(spellbook), static_cast<CBookGump*>(abilities) }) {
        SCOPED_TRACE(book->GetDebugName());
        book->MoveTo(kBookX, kBookY, false);
        book->BringToFront();
        Click(kBookX + 325, kBookY + 10);
        Tick(600);
        EXPECT_EQ(book->current, 3);
        Click(kBookX + 52, kBookY + 10);
        Tick(600);
        EXPECT_EQ(book->current, 1);
        // A press on a page away from every entry carries the whole book along.
        Press(kBookX + 150, kBookY + 200);
        MoveTo(kBookX + 190, kBookY + 230);
        Tick(10);
        Release(kBookX + 190, kBookY + 230);
        Tick(600);
        EXPECT_EQ(book->x, kBookX + 40);
        EXPECT_EQ(book->y, kBookY + 30);
        EXPECT_EQ(book->current, 1);
        book->MoveTo(500, 400, false);
    }
    EXPECT_TRUE(Casts().empty());
    EXPECT_EQ(CountTopLevel(&CGump::IsSpellIconGump), 0);
}

TEST_F(BookTest, DraggingASpellOutTwiceLeavesOneIcon)
{
    CSpellbookGump* book = OpenBook({ 1, 3, 9, 12, 17 });
    ASSERT_NE(book, nullptr);
    book->current = 9;
    book->Render();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int x = kBookX + 60, y = kBookY + 50;
        Press(x, y);
        MoveTo(x + 30, y + 40);
        // The first move takes the icon out (or brings the open one), the next carries it.
        Tick(10);
        Tick(10);
        Release(x + 30, y + 40);
        Tick(600);
        ASSERT_EQ(CountTopLevel(&CGump::IsSpellIconGump), 1);
        CSpellIconGump* icon = FindSpellIconGump(1);
        ASSERT_NE(icon, nullptr);
        // The icon lies under the pointer, which holds it at its centre.
        EXPECT_EQ(icon->x + icon->width / 2, x + 30);
        EXPECT_EQ(icon->y + icon->height / 2, y + 40);
        EXPECT_EQ(TopLevelGumpList(), icon) << "in front";
        EXPECT_EQ(book->x, kBookX) << "the book stays where it was";
        // Move the icon away for the second drag.
        icon->MoveTo(400, 300, false);
    }
    EXPECT_TRUE(Casts().empty());
}

TEST_F(BookTest, ContentsRefreshTheOpenBookAndItsItemClosesIt)
{
    CSpellbookGump* book = OpenBook({ 1, 3 });
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->pageCount, 10);
    LastSpell() = 12;
    Wire content(0xBF, true);
    content.U16(0x1B).U16(1).U32(kBook).U16(datakit::demo::kSpellbook).U16(1).U8(0x05).U8(0x08);
    for (int i = 0; i < 6; ++i)
        content.U8(0);
    Deliver(content.Var());
    EXPECT_EQ(book->pageCount, 11);
    // The book holds the last spell (12, circle 2): it turns to that circle's index spread.
    EXPECT_EQ(book->current, 1);
    EXPECT_EQ(book->SpellAt(230, 48, false), 12);
    // The server opening it again brings the same window.
    Deliver(Wire(0x24).U32(kBook).U16(0xFFFF).Fixed());
    EXPECT_EQ(CountTopLevel(&CGump::IsSpellbookGump), 1);
    // The item going closes its window.
    Deliver(Wire(0x1D).U32(kBook).Fixed());
    EXPECT_EQ(CountTopLevel(&CGump::IsSpellbookGump), 0);
}

TEST_F(BookTest, AKindTwoBookHasFourIndexPages)
{
    CSpellbookGump* book = OpenBook({ 101, 102, 110, 117 }, 8787);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetBookType(), 2);
    EXPECT_EQ(book->IndexPages(), 4);
    EXPECT_EQ(book->pageCount, 8);
    EXPECT_EQ(book->artId, -1);
    // Index spreads 1-2 and 3-4: spell 117 is in group 3, the left page of the second spread.
    book->current = 3;
    book->Render();
    EXPECT_EQ(book->SpellAt(60, 48, false), 117);
    book->current = 5;
    book->Render();
    EXPECT_EQ(book->SpellAt(60, 45, true), 101);
    EXPECT_EQ(book->SpellAt(230, 45, true), 102);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/spellbook_kind2_spell_page", Picture(book)));
}

// ---- The combat ability book ----

TEST_F(BookTest, TheAbilityBookListsTheAbilitiesAndArmsTheWeaponsMoves)
{
    CDynamicItem* sword = scene_.AddItem(5039, 32, 32, 0);
    sword->AttachToLayer(scene_.Player(), 1);
    UpdateCurrentWeapon();
    CGump* gump = CreateGumpByArtId(11010);
    ASSERT_NE(gump, nullptr);
    ASSERT_TRUE(gump->IsCombatAbilityBookGump());
    auto* book = static_cast<CCombatAbilityBookGump*>(gump);
    EXPECT_EQ(CreateGumpByArtId(11010), gump) << "one book";
    book->MoveTo(kBookX, kBookY, false);
    EXPECT_EQ(book->pageCount, 64);
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/ability_book_index", Picture(book)));

    const int L = lineHeight_;
    const struct {
        int page, x, y, ability;
    } cases[] = {
        { 1, 60, 43, 1 }, { 1, 60, 43 + 8 * L, 9 }, { 1, 60, 43 + 9 * L, 0 }, // below the ninth row of a left page
        { 1, 220, 43, 10 }, { 1, 220, 43 + 3 * L, 13 }, { 1, 220, 43 + 4 * L, 0 }, { 3, 60, 43, 14 },
        { 5, 60, 43 + 2 * L, 29 }, { 5, 60, 43 + 3 * L, 0 }, // nothing past 29
        { 7, 60, 43, 0 }, // not an index spread
    };
    for (const auto& c : cases) {
        book->current = uint16_t(c.page);
        book->Render();
        EXPECT_EQ(book->IndexEntryAt(c.x, c.y), c.ability) << c.page << ": " << c.x << ", " << c.y;
    }
    book->current = 1;
    book->Render();
    // A double click on the primary icon arms the sword's first move; on it again disarms it.
    DoubleClick(kBookX + 222, kBookY + 110);
    EXPECT_EQ(GetActiveAbility(), 1);
    Tick(600);
    DoubleClick(kBookX + 222, kBookY + 110);
    EXPECT_EQ(GetActiveAbility(), 0);
    Tick(600);
    DoubleClick(kBookX + 222, kBookY + 155);
    EXPECT_EQ(GetActiveAbility(), 2);
    int armRequests = 0;
    for (const Message& m : sent_)
        armRequests += m[0] == 0xD7 ? 1 : 0;
    EXPECT_EQ(armRequests, 3);

    // An index entry turns to the ability's first page, 2n + 5.
    Tick(600);
    Click(kBookX + 60, kBookY + 43 + 11 * 0);
    Tick(600);
    EXPECT_EQ(book->current, 7);
}

TEST_F(BookTest, AnAbilityPageSplitsNineWeaponsSixAndThree)
{
    auto* book = static_cast<CCombatAbilityBookGump*>(CreateGumpByArtId(11010));
    ASSERT_NE(book, nullptr);
    std::array<int, kAbilityWeaponListRoom> weapons {};
    ASSERT_EQ(GetAbilityWeapons(12, weapons), 9);
    book->current = 2 * 12 + 5;
    book->Render();
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/ability_book_ability12", Picture(book)));
}

TEST_F(BookTest, DraggingTheSecondaryIconOutMakesAnAbilityIcon)
{
    auto* book = static_cast<CCombatAbilityBookGump*>(CreateGumpByArtId(11010));
    ASSERT_NE(book, nullptr);
    book->MoveTo(kBookX, kBookY, false);
    const int x = kBookX + 222, y = kBookY + 155;
    Press(x, y);
    MoveTo(x - 50, y + 30);
    Tick(10);
    Release(x - 50, y + 30);
    CAbilityIconGump* icon = FindAbilityIconGump(2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->x + icon->width / 2, x - 50);
    EXPECT_EQ(FindAbilityIconGump(1), nullptr);
}

} // namespace
