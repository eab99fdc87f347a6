#pragma once
// Synthetic gump art of the spellbooks and the combat ability book: the open books of every kind
// with their minimised pictures, page corners, bookmarks, circle buttons and the separator; the
// spells' book icons and desktop icons; the weapon abilities' icons; and the paperdoll's ability
// book area (11060). Sizes are fixed, so tests can rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kBookWidth = 382;
inline constexpr int kBookHeight = 228;
inline constexpr int kMinimisedBookWidth = 44;
inline constexpr int kMinimisedBookHeight = 36;
inline constexpr int kSpellIconSize = 40;
inline constexpr int kAbilityIconSize = 40;
inline constexpr int kCornerSize = 16;
inline constexpr int kCircleButtonWidth = 22;
inline constexpr int kCircleButtonHeight = 16;

void AddSpellbookArt(IdxMulPair& gumps);
// Tile-data names for the weapons of the ability table that have no record yet, so the combat
// ability book can name them (each weapon's graphics share one name).
void AddWeaponTileData(TileDataBuilder& tiles);

} // namespace datakit
