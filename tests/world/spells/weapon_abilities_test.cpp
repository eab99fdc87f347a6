// Weapon abilities: the weapon table (its size, the pairs the protocol names, the two runs that
// mirror each other), each ability's weapon list, the ids and names of the abilities, the weapon in
// hand and the arm/disarm request.

#include <array>
#include <map>
#include <set>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "net/send_game_message.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/scenekit/scene.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Walks the whole 16-bit graphic range and counts each graphic whose pair differs from the
// default. A weapon whose own pair happened to be the default would not show up in the count.
TEST(WeaponTable, HoldsTheWeaponsInTheirPairs)
{
    std::map<std::pair<int, int>, int> pairs;
    for (int graphic = 0; graphic <= 0xFFFF; ++graphic) {
        // The map is keyed by both abilities together, so its size is the number of distinct
        // pairs, while the sum of its counts is the number of graphics.
        const std::pair<int, int> pair { GetWeaponPrimaryAbility(graphic), GetWeaponSecondaryAbility(graphic) };
        if (pair != std::pair { kDefaultPrimaryAbility, kDefaultSecondaryAbility })
            ++pairs[pair];
    }
    int graphics = 0;
    for (const auto& [pair, count] : pairs) {
        graphics += count;
        EXPECT_GE(pair.first, 1);
        EXPECT_LE(pair.second, 29);
    }
    EXPECT_EQ(graphics, 158);
    EXPECT_EQ(pairs.size(), 72u);
}

// Graphics in one row share the same two abilities, so a row states the pair once for all of them.
struct WeaponRow {
    std::vector<int> graphics;
    int primary;
    int secondary;
};

TEST(WeaponTable, NamesThePairsOfTheKnownWeaponsAndTheDefaultForOthers)
{
    const WeaponRow rows[] = {
        { { 3568, 3569 }, 13, 11 },
        { { 3570, 3571, 3572, 3573 }, 6, 5 },
        { { 3713, 3714, 5108, 5109 }, 4, 5 },
        { { 3907, 3908 }, 1, 5 },
        { { 5039, 5040 }, 1, 2 },
        { { 10146, 10221 }, 4, 14 },
        { { 10147, 10222 }, 20, 16 },
        { { 11550, 11562 }, 25, 28 },
        { { 11557, 11569 }, 16, 29 },
        // No weapon, a shield and anything unknown: the default pair.
        { { 0, 7107, 1, 65535 }, 5, 11 },
    };
    for (const WeaponRow& row : rows)
        for (int graphic : row.graphics) {
            EXPECT_EQ(GetWeaponPrimaryAbility(graphic), row.primary) << graphic;
            EXPECT_EQ(GetWeaponSecondaryAbility(graphic), row.secondary) << graphic;
        }
    // The runs 10147 to 10159 and 10222 to 10234 lie 75 apart and must agree step by step: 10149
    // with 10224, for example. A change to one run has to be made in the other as well.
    for (int k = 0; k <= 12; ++k) {
        EXPECT_EQ(GetWeaponPrimaryAbility(10222 + k), GetWeaponPrimaryAbility(10147 + k)) << k;
        EXPECT_EQ(GetWeaponSecondaryAbility(10222 + k), GetWeaponSecondaryAbility(10147 + k)) << k;
    }
}

TEST(WeaponTable, EveryAbilityListsWeaponsThatHaveIt)
{
    // Indexed by ability id, so the leading 0 only fills the place of ability 0, which does not
    // exist, and the loop starts at 1.
    const int lengths[30]
        = { 0, 11, 11, 10, 14, 12, 8, 11, 7, 8, 3, 11, 9, 7, 1, 3, 4, 3, 1, 1, 4, 1, 1, 2, 4, 1, 1, 2, 1, 1 };
    // The buffer is reused for each ability, so only the first count entries belong to the latest
    // call. Anything behind them may remain from an earlier, longer list.
    std::array<int, kAbilityWeaponListRoom> out {};
    for (int ability = 1; ability <= 29; ++ability) {
        SCOPED_TRACE(ability);
        const int count = GetAbilityWeapons(ability, out);
        // A wrong count ends the test here, because the loop below trusts it as the limit for
        // reading the buffer.
        ASSERT_EQ(count, lengths[ability]);
        for (int i = 0; i < count; ++i) {
            const int weapon = out[static_cast<size_t>(i)];
            // Bare hands stand ninth in ability 5's list and last in ability 11's.
            if (weapon == 0) {
                // Abilities 5 and 11 are the default pair, which is why bare hands, graphic 0,
                // appear in these two lists. The index counts from 0, so i == 8 is the ninth place
                // and i == 10 the last of eleven.
                EXPECT_TRUE((ability == 5 && i == 8) || (ability == 11 && i == 10)) << i;
                continue;
            }
            // This checks one direction only: a listed weapon must have the ability. The reverse
            // does not hold, since 11562 has abilities 25 and 28 like 11550, yet each of those
            // lists has one entry.
            EXPECT_TRUE(GetWeaponPrimaryAbility(weapon) == ability || GetWeaponSecondaryAbility(weapon) == ability)
                << weapon;
        }
    }
    // The loop above has already checked the lengths, so the count is ignored here and the order
    // of the entries is what matters.
    GetAbilityWeapons(10, out);
    EXPECT_EQ((std::vector<int>(out.begin(), out.begin() + 3)), (std::vector<int> { 5117, 9932, 9933 }));
    GetAbilityWeapons(23, out);
    EXPECT_EQ((std::vector<int>(out.begin(), out.begin() + 2)), (std::vector<int> { 10149, 10159 }));
    // Both lists are one entry long and name the same weapon, which has one of the abilities as
    // primary and the other as secondary.
    for (int ability : { 19, 21 }) {
        GetAbilityWeapons(ability, out);
        EXPECT_EQ(out[0], 10155);
    }
    for (int ability : { 25, 28 }) {
        GetAbilityWeapons(ability, out);
        EXPECT_EQ(out[0], 11550);
    }
    EXPECT_EQ(GetAbilityWeapons(0, out), 0);
    EXPECT_EQ(GetAbilityWeapons(30, out), 0);
    // Ability 1 needs eleven places and the buffer has two. The answer is 0 rather than a
    // shortened list, so a caller cannot take a partial result for a full one.
    std::array<int, 2> small {};
    EXPECT_EQ(GetAbilityWeapons(1, small), 0) << "a list with too little room takes nothing";
}

TEST(WeaponAbilityIds, NamesClilocsAndIconsWithTheirDefaults)
{
    std::set<std::string> names;
    for (int ability = 1; ability <= 29; ++ability) {
        const std::string name(GetWeaponAbilityName(ability));
        EXPECT_FALSE(name.empty());
        // The limit leaves one byte of the 32 for the terminating zero.
        EXPECT_LE(name.size(), 31u) << "a name fits its 32-byte field";
        names.insert(name);
        EXPECT_EQ(GetWeaponAbilityCliloc(ability), 1028837 + ability);
        EXPECT_EQ(GetWeaponAbilityIcon(ability), 20991 + ability);
    }
    EXPECT_EQ(names.size(), 29u);
    // The number lookups fall back to the values of ability 1: 1028837 + 1 and 20991 + 1. Only the
    // name tells an invalid id from a real first ability.
    for (int ability : { 0, 30, -1 }) {
        EXPECT_EQ(GetWeaponAbilityName(ability), "Invalid");
        EXPECT_EQ(GetWeaponAbilityCliloc(ability), 1028838);
        EXPECT_EQ(GetWeaponAbilityIcon(ability), 20992);
    }
    // This lookup adds the id to 1061692 without a range check: 40 is no ability, yet it gives
    // 1061732 instead of a default.
    EXPECT_EQ(GetWeaponAbilityTextCliloc(0), 1061692);
    EXPECT_EQ(GetWeaponAbilityTextCliloc(40), 1061732);
}

// Dresses a player in a small scene and captures what the client sends, so a test can check both
// the abilities of the held weapon and the exact bytes of the arming request.
class WeaponInHandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        ResetWeaponAbilitiesForTest();
        scene_.StandAt(32, 32, 0, 4, 400, 300);
        // The span is only a view, so each message is copied before it is kept. The sink captures
        // this fixture, so TearDown must put the former sink back before the fixture is gone.
        previous_ = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        SetGameMessageSink(previous_);
        ResetWeaponAbilitiesForTest();
    }
    // Puts an item on the player's tile and then attaches it to the given layer. Layer 1 is the
    // one-handed slot and layer 2 the two-handed slot.
    CDynamicItem* Hold(uint16_t graphic, int layer)
    {
        CDynamicItem* item = scene_.AddItem(graphic, 32, 32, 0);
        item->AttachToLayer(scene_.Player(), layer);
        return item;
    }
    // 0xD7: the player's serial, command 25, one type-0 value, the end byte (as the sink sees it).
    Bytes ArmMessage(uint32_t ability) const
    {
        // Serial and ability are written high byte first. The length field 0x000F covers the whole
        // message: 3 bytes of header, 4 of serial, 2 of command, 1 of type, 4 of value and the end
        // byte make 15.
        const uint32_t serial = scene_.Player()->GetSerial();
        return fakeshard::Delivered({ 0xD7, 0x00, 0x0F, uint8_t(serial >> 24), uint8_t(serial >> 16),
            uint8_t(serial >> 8), uint8_t(serial), 0x00, 0x19, 0x00, uint8_t(ability >> 24), uint8_t(ability >> 16),
            uint8_t(ability >> 8), uint8_t(ability), 0x0A });
    }

    scenekit::Scene scene_;
    std::vector<Bytes> sent_;
    GameMessageSink previous_;
};

TEST_F(WeaponInHandTest, TheOneHandedSlotGoesFirstThenTheTwoHanded)
{
    // With nothing held the weapon is graphic 0, which has the default pair 5 and 11. The test
    // updates after every change of equipment, before it reads the getters.
    UpdateCurrentWeapon();
    EXPECT_EQ(GetCurrentWeapon(), 0);
    EXPECT_EQ(GetPrimaryAbility(), 5);
    EXPECT_EQ(GetSecondaryAbility(), 11);
    // A shield in the second hand is the weapon, with the default pair.
    CDynamicItem* shield = Hold(7107, 2);
    UpdateCurrentWeapon();
    EXPECT_EQ(GetCurrentWeapon(), 7107);
    // Icons are 20991 plus the ability: 5 gives 20996 and 11 gives 21002.
    EXPECT_EQ(GetPrimaryAbilityIcon(), 20996);
    EXPECT_EQ(GetSecondaryAbilityIcon(), 21002);
    // The shield stays on layer 2 while the sword goes on layer 1, so this proves precedence
    // rather than mere replacement.
    CDynamicItem* sword = Hold(5039, 1);
    UpdateCurrentWeapon();
    EXPECT_EQ(GetCurrentWeapon(), 5039);
    EXPECT_EQ(GetPrimaryAbility(), 1);
    EXPECT_EQ(GetSecondaryAbility(), 2);
    sword->Destroy();
    shield->Destroy();
    UpdateCurrentWeapon();
    EXPECT_EQ(GetCurrentWeapon(), 0);
    EXPECT_TRUE(sent_.empty()) << "the weapon in hand is the client's own business";
}

TEST_F(WeaponInHandTest, ArmingTheArmedAbilityDisarmsIt)
{
    // Each accepted call sends one message. Repeating the armed ability sends ability 0, the
    // disarm request, instead of repeating 12.
    SetActiveAbility(12);
    EXPECT_EQ(GetActiveAbility(), 12);
    SetActiveAbility(12);
    EXPECT_EQ(GetActiveAbility(), 0);
    SetActiveAbility(3);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0], ArmMessage(12));
    EXPECT_EQ(sent_[1], ArmMessage(0));
    EXPECT_EQ(sent_[2], ArmMessage(3));
    // Out of range: nothing changes and nothing is sent.
    for (int ability : { 0, 30, -5 })
        SetActiveAbility(ability);
    // Ability 0 is refused here even though 0 is what a disarm sends. Passing 0 to
    // SetActiveAbility therefore does not disarm.
    EXPECT_EQ(GetActiveAbility(), 3);
    EXPECT_EQ(sent_.size(), 3u);
    // The server's disarm is not told back.
    ClearActiveAbility();
    EXPECT_EQ(GetActiveAbility(), 0);
    EXPECT_EQ(sent_.size(), 3u);
}

} // namespace
