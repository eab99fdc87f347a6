#pragma once
// Weapon abilities: the 29 special moves, the two a weapon gives (primary and secondary), the weapon
// the player holds, the ability the player has armed, and the arm/disarm request to the server. The
// world tick also counts down the action delay here.

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kWeaponAbilityCount = 29;
// What a weapon the table does not name (and bare hands) gives.
inline constexpr int kDefaultPrimaryAbility = 5;
inline constexpr int kDefaultSecondaryAbility = 11;
// The most weapons an ability's list holds.
inline constexpr int kAbilityWeaponListRoom = 14;

// "Invalid" for an id outside 1..29.
std::string_view GetWeaponAbilityName(int ability);
// 1028837 + id for 1..29, else 1028838.
int GetWeaponAbilityCliloc(int ability);
// 1061692 + id, whatever the id.
int GetWeaponAbilityTextCliloc(int ability);
// Gump art 20991 + id for 1..29, else 20992.
int GetWeaponAbilityIcon(int ability);

// The weapon table; the default pair for a graphic it does not name.
int GetWeaponPrimaryAbility(int graphic);
int GetWeaponSecondaryAbility(int graphic);
// The abilities of the weapon in hand (the default pair when there is none), and their icons.
int GetPrimaryAbility();
int GetSecondaryAbility();
int GetPrimaryAbilityIcon();
int GetSecondaryAbilityIcon();

// The graphic of the weapon in hand (0 for none) and the armed ability (0 for none).
int GetCurrentWeapon();
int GetActiveAbility();

// Once per world tick: the item in layer 1, else layer 2, becomes the current weapon; a change
// refreshes the combat ability books and the ability icons.
void UpdateCurrentWeapon();
// Arms the ability, or disarms it when it is the armed one, refreshes the books and icons and tells
// the server (encoded command 25 with the new armed ability, 0 when disarmed). An id outside 1..29
// does nothing.
void SetActiveAbility(int ability);
// Disarms without telling the server (the server disarmed it).
void ClearActiveAbility();

// Copies the ability's representative weapons (0 stands for bare hands) into `out` and answers their
// count; 0 for an id outside 1..29 or an output with too little room.
int GetAbilityWeapons(int ability, std::span<int> out);

// World ticks left before the arm/disarm action may run again; 0 allows it. The world tick counts
// it down.
int& ActionDelay();

// Test support: no weapon, nothing armed, no delay.
void ResetWeaponAbilitiesForTest();
