#pragma once
// Synthetic gump art of the paperdoll: the doll's backgrounds (2000 the player's own, 2001
// another mobile's, 10 and 11 their placing sizes), the minimised tab (2030), the profile scroll
// (2002), the icon (113), the figures (12 male, 13 female, 14 and 15 the same shapes), the command
// buttons in three states, the slot box (9274 and its frame 9028), and the paperdoll pictures of
// the demo's worn items (50000 + their animation ids). Sizes are fixed, so tests can rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kPaperdollWidth = 262;
inline constexpr int kPaperdollHeight = 324;
inline constexpr int kPaperdollTabWidth = 90;
inline constexpr int kPaperdollTabHeight = 22;
inline constexpr int kSlotBoxSize = 20;
inline constexpr int kPaperdollButtonWidth = 62;
inline constexpr int kPaperdollButtonHeight = 22;

void AddPaperdollArt(IdxMulPair& gumps);

} // namespace datakit
