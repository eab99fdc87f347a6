// The spell catalogue against the numbers the protocol and the books rely on: every spell's mana,
// minimum skill and tithing points, the art and text ids of each kind, the page groups, the kinds of
// the spellbook graphics, and what ids outside the catalogue answer.

#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/spells/spell_catalogue.h"

namespace {

// Rebuilding the table and clearing the flags before each test keeps the tests independent of
// their order: a flag set by one cannot show up as a stale mark in the next.
class SpellCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSpellTable();
        ClearSpellFlags();
    }
};

// The two lists run in parallel: entry i of both belongs to id first + i. The test loops over mana
// and indexes minSkill with the same i, so both must have the same length. The row that starts at
// 101 has 17 entries in each and so covers 101 to 117.
struct KindNumbers {
    int kind;
    int first;
    std::vector<int> mana;
    std::vector<int> minSkill;
};

// The per-spell numbers, in id order within each range.
const KindNumbers kNumbers[] = {
    { 2, 101, { 23, 13, 11, 7, 11, 11, 23, 17, 5, 17, 29, 17, 23, 41, 23, 17, 40 },
        { 40, 20, 20, 0, 20, 40, 70, 30, 20, 50, 65, 30, 99, 80, 60, 20, 80 } },
    { 3, 201, { 10, 10, 10, 10, 15, 20, 10, 20, 20, 10 }, { 5, 0, 15, 35, 25, 45, 55, 65, 5, 15 } },
    { 5, 401, { 0, 10, 10, 5, 5, 10 }, { 25, 25, 60, 40, 50, 70 } },
    { 6, 501, { 20, 30, 10, 25, 20, 30, 15, 10 }, { 60, 85, 0, 80, 30, 20, 50, 40 } },
    { 7, 601, { 24, 24, 32, 24, 32, 24, 10, 10, 34, 50, 40, 40, 32, 50, 70, 50 },
        { 0, 0, 10, 0, 10, 0, 38, 38, 24, 66, 52, 52, 24, 80, 38, 24 } },
};

TEST_F(SpellCatalogueTest, EverySpellHasTheManaAndMinimumSkillOfItsKind)
{
    // One mana cost for each run of eight ids. Integer division picks the entry: id 8 gives 7 / 8
    // = 0 and costs 4, id 9 gives 8 / 8 = 1 and costs 6, id 64 gives 63 / 8 = 7 and costs 50.
    const int kind1Mana[8] = { 4, 6, 9, 11, 14, 20, 40, 50 };
    for (int id = 1; id <= 64; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetSpellKind(id), 1);
        EXPECT_EQ(GetSpellMana(id), kind1Mana[(id - 1) / 8]);
        EXPECT_EQ(GetSpellMinSkill(id), 0);
    }
    for (const KindNumbers& k : kNumbers)
        for (size_t i = 0; i < k.mana.size(); ++i) {
            // The row's position gives the id, so inserting a number in the middle of a list would
            // shift the expectation of every later spell in that range.
            const int id = k.first + static_cast<int>(i);
            SCOPED_TRACE(id);
            EXPECT_EQ(GetSpellKind(id), k.kind);
            EXPECT_EQ(GetSpellMana(id), k.mana[i]);
            EXPECT_EQ(GetSpellMinSkill(id), k.minSkill[i]);
        }
    // Ids next to the ranges belong to no kind and cost nothing.
    for (int id : { 0, 65, 100, 118, 200, 211, 301, 400, 407, 500, 509, 600, 617, -1, 65536 }) {
        // Ids such as 118, 211, 407, 509 and 617 lie one past the end of a range, which catches a
        // range check that is off by one. The lookups must also accept negative ids and ids above
        // 16 bits.
        SCOPED_TRACE(id);
        EXPECT_EQ(GetSpellKind(id), kSpellKindNone);
        EXPECT_EQ(GetSpellMana(id), 0);
        EXPECT_EQ(GetSpellMinSkill(id), 0);
    }
}

TEST_F(SpellCatalogueTest, OnlyTheThirdKindCostsTithingPoints)
{
    // The sweep runs through the gaps between the ranges as well, so ids of other kinds and of no
    // kind must answer 0. Within the range, 207 costs 10, 208 costs 30 and 210 costs 15.
    for (int id = 1; id < 700; ++id) {
        int expected = 0;
        if (id >= 201 && id <= 210)
            expected = id == 208 ? 30 : id == 210 ? 15 : 10;
        EXPECT_EQ(GetSpellTithing(id), expected) << id;
    }
}

// The icon, iconGump, name and info numbers are offsets added to the spell id, not finished ids.
// For id 1 the icon offset 2239 gives art 2240. perGroup is how many consecutive spells share one
// page group.
struct KindArt {
    int kind;
    int first;
    int last;
    int icon;
    int iconGump;
    int name;
    int info;
    int perGroup;
};

// The two icon offsets differ only for kinds 5 and 6, where the gump art lies 32 above the other
// icon. For the other kinds both lookups give the same number.
const KindArt kArts[] = {
    { 1, 1, 64, 2239, 2239, 3002010, 1061289, 8 },
    { 2, 101, 117, 20379, 20379, 1060408, 1061289, 8 },
    { 3, 201, 210, 20535, 20535, 1060384, 1061289, 5 },
    { 5, 401, 406, 21103, 21135, 1060194, 1062862, 3 },
    { 6, 501, 508, 20747, 20779, 1060109, 1062778, 4 },
    { 7, 601, 616, 22399, 22399, 1070425, 1071441, 8 },
};

TEST_F(SpellCatalogueTest, ArtTextIdsAndPageGroupsFollowTheKind)
{
    for (const KindArt& k : kArts)
        for (int id = k.first; id <= k.last; ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(GetSpellIconArt(id), id + k.icon);
            EXPECT_EQ(GetSpellIconGumpArt(id), id + k.iconGump);
            EXPECT_EQ(GetSpellNameCliloc(id), id + k.name);
            EXPECT_EQ(GetSpellInfoCliloc(id), id + k.info);
            // Groups count from 1 and restart with each kind. Id 208 is seven past 201, so 7 / 5 +
            // 1 puts it in group 2, while 205 is still in group 1.
            EXPECT_EQ(GetSpellIndexInBook(id), (id - k.first) / k.perGroup + 1);
        }
    // Literal results back up the table, since a wrong offset repeated in both the table and the
    // catalogue would pass the loop above.
    EXPECT_EQ(GetSpellIconArt(1), 2240);
    EXPECT_EQ(GetSpellIndexInBook(64), 8);
    // No kind: art and name 0, the second cliloc and the group still answer.
    for (int id : { 0, 70, 300, 999 }) {
        EXPECT_EQ(GetSpellIconArt(id), 0);
        EXPECT_EQ(GetSpellIconGumpArt(id), 0);
        EXPECT_EQ(GetSpellNameCliloc(id), 0);
        // An id without a kind still gets a plausible number here, and group 1 below, so neither
        // answer shows whether a spell exists. The kind, art or name does.
        EXPECT_EQ(GetSpellInfoCliloc(id), id + 1061289);
        EXPECT_EQ(GetSpellIndexInBook(id), 1);
    }
}

TEST_F(SpellCatalogueTest, TheCatalogueHoldsTheHundredAndTwentySpellsInIdOrder)
{
    // The ranges below add up to 64 + 17 + 10 + 6 + 8 + 15 = 120. The test stops here on a
    // mismatch, because the fixed index 120 further down relies on it.
    ASSERT_EQ(GetSpellCount(), 120);
    std::vector<int> ids;
    for (int i = 0; i < GetSpellCount(); ++i)
        ids.push_back(GetSpellIdByIndex(i));
    // Comparing whole lists proves order, completeness and the absence of duplicates at once. The
    // last range ends at 615 although kind 7 reaches 616, which has no entry of its own.
    std::vector<int> expected;
    for (const auto& [first, last] : std::vector<std::pair<int, int>> {
             { 1, 64 }, { 101, 117 }, { 201, 210 }, { 401, 406 }, { 501, 508 }, { 601, 615 } })
        for (int id = first; id <= last; ++id)
            expected.push_back(id);
    EXPECT_EQ(ids, expected);
    // An index on either side of the list answers 0, which is no spell id.
    EXPECT_EQ(GetSpellIdByIndex(-1), 0);
    EXPECT_EQ(GetSpellIdByIndex(120), 0);
    // A set drops repeated names, so its final size equals the spell count only if no two spells
    // share a name.
    std::set<std::string> names;
    for (int id : ids) {
        EXPECT_FALSE(GetSpellName(id).empty()) << id;
        EXPECT_NE(GetSpellName(id), kBadSpellName) << id;
        names.insert(std::string(GetSpellName(id)));
        // The books cast from reagent lists and words for the first two kinds.
        if (GetSpellKind(id) <= 2) {
            EXPECT_FALSE(GetSpellReagents(id).empty()) << id;
            EXPECT_FALSE(GetSpellWords(id).empty()) << id;
        }
    }
    EXPECT_EQ(names.size(), 120u) << "every spell has a name of its own";
    // Reagents come as one string with a line break between names, not as a list.
    EXPECT_EQ(GetSpellReagents(1), "Emberseed\nPale Dust");
}

TEST_F(SpellCatalogueTest, Spell616HasAKindAndCostsButNoEntry)
{
    // Kind and costs answer for the id even though the catalogue lacks it, so a valid kind is no
    // proof that a spell can be listed or named.
    EXPECT_EQ(GetSpellKind(616), 7);
    EXPECT_EQ(GetSpellMana(616), 50);
    EXPECT_EQ(GetSpellMinSkill(616), 24);
    EXPECT_EQ(GetSpellName(616), "Bad Spell");
    // The texts of a missing spell are a placeholder rather than empty, so testing for an empty
    // string would not detect it. IsSpellInCatalogue does.
    EXPECT_EQ(GetSpellReagents(616), "Bad Spell");
    EXPECT_EQ(GetSpellWords(616), "Bad Spell");
    EXPECT_FALSE(IsSpellInCatalogue(616));
}

TEST_F(SpellCatalogueTest, SpellbookGraphicsAndIndexPagesByKind)
{
    // The last three graphics belong to no spellbook and must give kind 0. 3642 and 11601 each lie
    // just beside a real spellbook graphic.
    const std::pair<int, int> graphics[] = { { 3643, 1 }, { 3834, 1 }, { 8787, 2 }, { 8786, 3 }, { 9100, 5 },
        { 9120, 6 }, { 11600, 7 }, { 0, 0 }, { 3642, 0 }, { 11601, 0 } };
    for (const auto& [graphic, kind] : graphics)
        EXPECT_EQ(GetSpellbookKind(graphic), kind) << graphic;
    // Only kinds 1 and 2 have their own count in this table. The other kinds listed, including 0,
    // answer 2, so the count never falls to zero for them.
    const std::pair<int, int> pages[] = { { 1, 8 }, { 2, 4 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 7, 2 }, { 0, 2 } };
    for (const auto& [kind, count] : pages)
        EXPECT_EQ(GetSpellbookPageCount(kind), count) << kind;
}

TEST_F(SpellCatalogueTest, AMarkReadsZeroUntilTheServerSetsIt)
{
    // The first reading relies on SetUp having cleared the flags. Setting and clearing are both
    // checked, so a mark that could only be switched on would fail.
    EXPECT_EQ(LookupSpellFlag(42), 0);
    SetSpellFlag(42, true);
    EXPECT_EQ(LookupSpellFlag(42), 1);
    SetSpellFlag(42, false);
    EXPECT_EQ(LookupSpellFlag(42), 0);
}

} // namespace
