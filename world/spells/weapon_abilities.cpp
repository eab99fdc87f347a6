/*
 * Tracks the graphic of the weapon in hand and the armed ability, and derives names, icons and
 * cliloc numbers from ability ids. UpdateCurrentWeapon copies the held item's graphic into the
 * shared state, and the primary and secondary lookups search the weapon table with it.
 * SetActiveAbility switches the armed ability and tells the server. Both refresh the ability
 * windows after storing the new state. Ability ids start at 1, with 0 meaning none armed, and
 * weapon graphic 0 means bare hands.
 */
#include "world/spells/weapon_abilities.h"

#include <algorithm>
#include <array>

#include "app/hook_trace.h"
#include "gumps/character/ability_book_gump.h"
#include "gumps/character/icon_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kAbilityCommand = 25;
constexpr int kOneHandedLayer = 1;
constexpr int kTwoHandedLayer = 2;
// The three bases are one below the number of ability 1, because the 1-based id is added to them:
// ability 1 has cliloc 1028838 and icon 20992.
constexpr int kAbilityClilocBase = 1028837;
constexpr int kAbilityTextClilocBase = 1061692;
constexpr int kAbilityIconBase = 20991;

// The names of this world's weapon moves, by ability id (each fits a 32-byte field with its NUL).
constexpr const char* kAbilityNames[kWeaponAbilityCount] = { "Sunder Guard", "Rending Cut", "Concussive Blow",
    "Twin Strike", "Stagger", "Sweeping Arc", "Piercing Thrust", "Toxic Edge", "Drain Blow", "Hobble Shot",
    "Disarm Grip", "Crushing Swing", "Dismount Strike", "Clean Cut", "Shadow Feint", "Whirl Attack", "Riposte",
    "Stone Hide", "Foot Sweep", "Frenzied Flurry", "Nerve Strike", "Spirit Shear", "Lunging Charge", "Pinning Shot",
    "Blade Storm", "Barbed Volley", "Rapid Fire", "Weak Spot", "Hollow Point" };

// Rows must stay in ascending order of graphic, because FindWeapon does a binary search; a row out
// of place could be missed, and its weapon would then get the default abilities.
struct WeaponRow {
    uint16_t graphic;
    uint8_t primary;
    uint8_t secondary;
};

// Every weapon graphic with its two abilities, by graphic. Each weapon comes in two or four graphics
// that share one pair; 10222-10234 are the other facing of 10147-10159, 11562-11573 of 11550-11561.
constexpr WeaponRow kWeapons[] = {
    { 3568, 13, 11 },
    { 3569, 13, 11 },
    { 3570, 6, 5 },
    { 3571, 6, 5 },
    { 3572, 6, 5 },
    { 3573, 6, 5 },
    { 3713, 4, 5 },
    { 3714, 4, 5 },
    { 3716, 13, 4 },
    { 3717, 13, 4 },
    { 3719, 9, 7 },
    { 3720, 9, 7 },
    { 3721, 9, 7 },
    { 3722, 9, 7 },
    { 3723, 2, 5 },
    { 3724, 2, 5 },
    { 3740, 7, 1 },
    { 3741, 7, 1 },
    { 3778, 11, 8 },
    { 3779, 11, 8 },
    { 3780, 3, 5 },
    { 3781, 3, 5 },
    { 3782, 8, 2 },
    { 3783, 8, 2 },
    { 3784, 5, 6 },
    { 3785, 5, 6 },
    { 3786, 13, 9 },
    { 3787, 13, 9 },
    { 3788, 12, 5 },
    { 3789, 12, 5 },
    { 3790, 15, 11 },
    { 3791, 15, 11 },
    { 3792, 17, 5 },
    { 3793, 17, 5 },
    { 3794, 14, 7 },
    { 3795, 14, 7 },
    { 3796, 6, 15 },
    { 3797, 6, 15 },
    { 3798, 17, 12 },
    { 3799, 17, 12 },
    { 3800, 18, 11 },
    { 3801, 18, 11 },
    { 3802, 22, 2 },
    { 3803, 22, 2 },
    { 3907, 1, 5 },
    { 3908, 1, 5 },
    { 3909, 1, 11 },
    { 3910, 1, 11 },
    { 3911, 2, 13 },
    { 3912, 2, 13 },
    { 3913, 11, 4 },
    { 3914, 11, 4 },
    { 3915, 7, 6 },
    { 3916, 7, 6 },
    { 3917, 5, 9 },
    { 3918, 5, 9 },
    { 3921, 6, 13 },
    { 3922, 6, 13 },
    { 3932, 3, 7 },
    { 3933, 3, 7 },
    { 3934, 8, 1 },
    { 3935, 8, 1 },
    { 3937, 12, 2 },
    { 3938, 12, 2 },
    { 3939, 9, 4 },
    { 3940, 9, 4 },
    { 5039, 1, 2 },
    { 5040, 1, 2 },
    { 5042, 8, 11 },
    { 5043, 8, 11 },
    { 5044, 8, 11 },
    { 5045, 8, 11 },
    { 5048, 12, 7 },
    { 5049, 12, 7 },
    { 5050, 2, 8 },
    { 5051, 2, 8 },
    { 5108, 4, 5 },
    { 5109, 4, 5 },
    { 5110, 7, 11 },
    { 5111, 7, 11 },
    { 5112, 5, 12 },
    { 5113, 5, 12 },
    { 5114, 3, 13 },
    { 5115, 3, 13 },
    { 5116, 10, 4 },
    { 5117, 10, 4 },
    { 5121, 12, 2 },
    { 5122, 12, 2 },
    { 5123, 1, 7 },
    { 5124, 1, 7 },
    { 5125, 11, 12 },
    { 5126, 11, 12 },
    { 5176, 3, 7 },
    { 5177, 3, 7 },
    { 5178, 6, 2 },
    { 5179, 6, 2 },
    { 5180, 9, 12 },
    { 5181, 9, 12 },
    { 5182, 4, 2 },
    { 5183, 4, 2 },
    { 5185, 3, 17 },
    { 5186, 3, 17 },
    { 5187, 3, 17 },
    { 5188, 3, 17 },
    { 9932, 10, 1 },
    { 9933, 10, 1 },
    { 10146, 4, 14 },
    { 10147, 20, 16 },
    { 10148, 24, 7 },
    { 10149, 23, 18 },
    { 10150, 20, 9 },
    { 10151, 26, 24 },
    { 10152, 24, 20 },
    { 10153, 22, 12 },
    { 10154, 20, 3 },
    { 10155, 19, 21 },
    { 10156, 27, 15 },
    { 10157, 24, 27 },
    { 10158, 15, 20 },
    { 10159, 23, 17 },
    { 10221, 4, 14 },
    { 10222, 20, 16 },
    { 10223, 24, 7 },
    { 10224, 23, 18 },
    { 10225, 20, 9 },
    { 10226, 26, 24 },
    { 10227, 24, 20 },
    { 10228, 22, 12 },
    { 10229, 20, 3 },
    { 10230, 19, 21 },
    { 10231, 27, 15 },
    { 10232, 24, 27 },
    { 10233, 15, 20 },
    { 10234, 23, 17 },
    { 11550, 25, 28 },
    { 11551, 16, 8 },
    { 11552, 25, 5 },
    { 11553, 28, 6 },
    { 11554, 12, 29 },
    { 11555, 27, 2 },
    { 11556, 26, 13 },
    { 11557, 16, 29 },
    { 11558, 15, 22 },
    { 11559, 21, 9 },
    { 11560, 18, 3 },
    { 11561, 19, 12 },
    { 11562, 25, 28 },
    { 11563, 16, 8 },
    { 11564, 25, 5 },
    { 11565, 28, 6 },
    { 11566, 12, 29 },
    { 11567, 27, 2 },
    { 11568, 26, 13 },
    { 11569, 16, 29 },
    { 11570, 15, 22 },
    { 11571, 21, 9 },
    { 11572, 18, 3 },
    { 11573, 19, 12 },
};

// The explicit count is needed because 0 cannot mark the end of a list: it stands for bare hands
// and appears in the middle of the list for ability 5.
struct AbilityWeapons {
    int count;
    // Must have room for the longest list, the 14 weapons of ability 4; the places after the count
    // are zero.
    int weapons[kAbilityWeaponListRoom];
};

// Per ability, weapons that have it, as the ability book lists them; 0 is bare hands.
constexpr AbilityWeapons kAbilityWeapons[kWeaponAbilityCount] = {
    { 11, { 3740, 3741, 3907, 3908, 3909, 3910, 3934, 3935, 5039, 5123, 9932 } },
    { 11, { 3723, 3724, 3782, 3802, 3911, 3937, 5039, 5050, 5178, 5182, 11555 } },
    { 10, { 3780, 3781, 3932, 3933, 5114, 5115, 5176, 5185, 10154, 11560 } },
    { 14, { 3713, 3714, 3716, 3717, 3913, 3914, 3939, 3940, 5108, 5109, 5116, 5117, 5182, 10146 } },
    { 12, { 3570, 3713, 3723, 3780, 3784, 3788, 3792, 3907, 0, 3917, 5112, 11552 } },
    { 8, { 3570, 3571, 3784, 3796, 3915, 3921, 5178, 11553 } },
    { 11, { 3719, 3720, 3721, 3740, 3794, 3915, 3932, 5048, 5110, 5123, 10148 } },
    { 7, { 3778, 3779, 3782, 3934, 5042, 5050, 11551 } },
    { 8, { 3719, 3720, 3786, 3917, 3939, 5180, 10150, 11559 } },
    { 3, { 5117, 9932, 9933 } },
    { 11, { 3568, 3569, 3778, 3790, 3800, 3909, 3913, 5042, 5110, 5125, 0 } },
    { 9, { 3788, 3798, 3937, 5048, 5112, 5125, 5180, 10153, 11554 } },
    { 7, { 3568, 3716, 3786, 3911, 3921, 5114, 11556 } },
    { 1, { 10146 } },
    { 3, { 3790, 3796, 10156 } },
    { 4, { 10147, 10222, 11551, 11557 } },
    { 3, { 3792, 3798, 5185 } },
    { 1, { 3800 } },
    { 1, { 10155 } },
    { 4, { 10147, 10150, 10152, 10154 } },
    { 1, { 10155 } },
    { 1, { 3802 } },
    { 2, { 10149, 10159 } },
    { 4, { 10148, 10151, 10152, 10157 } },
    { 1, { 11550 } },
    { 1, { 10151 } },
    { 2, { 10156, 10157 } },
    { 1, { 11550 } },
    { 1, { 11557 } },
};

struct AbilityState {
    // Graphic 0 has no row in the weapon table, so empty hands get the default pair.
    int currentWeapon = 0;
    int activeAbility = 0;
    // Not used by the functions here; callers read and write it through ActionDelay.
    int actionDelay = 0;
};

AbilityState g_abilities;

// Guards the tables indexed by ability minus one; an id of 0 would otherwise read before the first
// element.
bool IsAbility(int ability) { return ability >= 1 && ability <= kWeaponAbilityCount; }

const WeaponRow* FindWeapon(int graphic)
{
    const auto* end = std::end(kWeapons);
    // Finds the first row whose graphic is not below the wanted one. That row may belong to
    // another weapon: 3715 lands on 3716, so the equality test below turns it into null. The end
    // test must come first, since the end position cannot be read.
    const auto* row = std::lower_bound(
        std::begin(kWeapons), end, graphic, [](const WeaponRow& r, int g) { return static_cast<int>(r.graphic) < g; });
    return row != end && row->graphic == graphic ? row : nullptr;
}

// The combat ability books and the ability icons show the weapon in hand and the armed ability.
void RefreshAbilityWindows()
{
    // Callers store the new state before this call, so that windows reading it through the getters
    // draw the new values.
    RefreshCombatAbilityBookGumps();
    RefreshAbilityIconGumps();
}

} // namespace

std::string_view GetWeaponAbilityName(int ability)
{
    return IsAbility(ability) ? std::string_view(kAbilityNames[ability - 1]) : std::string_view("Invalid");
}

// An id out of range is shown as ability 1, so the result is always an existing ability's number;
// 0 gives 1028838.
int GetWeaponAbilityCliloc(int ability) { return kAbilityClilocBase + (IsAbility(ability) ? ability : 1); }

// Adds the id without a range test, unlike its neighbours: ability 5 gives 1061697.
int GetWeaponAbilityTextCliloc(int ability) { return kAbilityTextClilocBase + ability; }

int GetWeaponAbilityIcon(int ability) { return kAbilityIconBase + (IsAbility(ability) ? ability : 1); }

// A graphic without a row, bare hands included, gets the default ability, so callers need no
// special case for it.
int GetWeaponPrimaryAbility(int graphic)
{
    const WeaponRow* row = FindWeapon(graphic);
    return row ? row->primary : kDefaultPrimaryAbility;
}

int GetWeaponSecondaryAbility(int graphic)
{
    const WeaponRow* row = FindWeapon(graphic);
    return row ? row->secondary : kDefaultSecondaryAbility;
}

// Looked up anew on each call, so the pair follows the current weapon with no cached copy to
// update. With graphic 3568 in hand the primary ability is 13 and its icon is 20991 + 13 = 21004.
int GetPrimaryAbility() { return GetWeaponPrimaryAbility(g_abilities.currentWeapon); }
int GetSecondaryAbility() { return GetWeaponSecondaryAbility(g_abilities.currentWeapon); }
int GetPrimaryAbilityIcon() { return GetWeaponAbilityIcon(GetPrimaryAbility()); }
int GetSecondaryAbilityIcon() { return GetWeaponAbilityIcon(GetSecondaryAbility()); }
int GetCurrentWeapon() { return g_abilities.currentWeapon; }
int GetActiveAbility() { return g_abilities.activeAbility; }

void UpdateCurrentWeapon()
{
    TraceHook("UpdateCurrentWeapon");
    const CPlayerMobile* player = GetPlayer();
    // Without a player the last known weapon stays in place.
    if (!player)
        return;
    // The one-handed layer wins, and the two-handed layer is looked at only when it is empty.
    // Whatever item is found counts, even one that has no row in the weapon table.
    const CDynamicItem* held = player->GetLayer(kOneHandedLayer);
    if (!held)
        held = player->GetLayer(kTwoHandedLayer);
    const int weapon = held ? held->m_graphic : 0;
    // Repeated calls with the same weapon stop here, which avoids needless window refreshes. A
    // change of weapon leaves the armed ability as it is.
    if (weapon == g_abilities.currentWeapon)
        return;
    g_abilities.currentWeapon = weapon;
    RefreshAbilityWindows();
}

void SetActiveAbility(int ability)
{
    // Id 0 is refused as well, so disarming goes through a second call with the armed id or
    // through ClearActiveAbility.
    if (!IsAbility(ability))
        return;
    // Works as a toggle: with 5 armed, choosing 5 again gives 0, while choosing 7 replaces it with
    // 7.
    g_abilities.activeAbility = ability == g_abilities.activeAbility ? 0 : ability;
    RefreshAbilityWindows();
    const CPlayerMobile* player = GetPlayer();
    CEncodedValue value;
    value.type = 0;
    // Sends the state after the toggle, not the argument, so the server receives 0 when the
    // ability is switched off.
    value.value = static_cast<uint32_t>(g_abilities.activeAbility);
    std::array<uint8_t, 32> message {};
    // The serial is 0 when there is no player, and the command is still sent. The span covers the
    // single local value, which outlives the call.
    if (BuildEncodedCommandMessage(message, player ? player->GetSerial() : 0, kAbilityCommand, std::span(&value, 1)))
        SendGameMessage(message);
}

// Changes the local state and the windows and sends nothing, unlike switching off through
// SetActiveAbility.
void ClearActiveAbility()
{
    g_abilities.activeAbility = 0;
    RefreshAbilityWindows();
}

int GetAbilityWeapons(int ability, std::span<int> out)
{
    if (!IsAbility(ability))
        return 0;
    const AbilityWeapons& list = kAbilityWeapons[ability - 1];
    // A span that is too small gets nothing, not a shortened list: ability 10 has three weapons,
    // so room for two returns 0 and leaves the span untouched.
    if (out.size() < static_cast<size_t>(list.count))
        return 0;
    // Copies just the counted entries, so elements of the span beyond the returned count keep
    // their old values.
    std::copy_n(list.weapons, list.count, out.begin());
    return list.count;
}

int& ActionDelay() { return g_abilities.actionDelay; }

// Puts the weapon, the armed ability and the delay back to 0 without refreshing windows or sending
// a message.
void ResetWeaponAbilitiesForTest() { g_abilities = AbilityState {}; }
