#pragma once
// Synthetic gump art of the container windows: a leather backpack window (60) with its minimised
// picture (80), a wooden box window (67), the plain window of unknown containers (9), and the amount
// window with its thumb and OK button (2140, 2117, 2118, 2141, 2142). Sizes are fixed, so tests can
// rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kBackpackWindowWidth = 230;
inline constexpr int kBackpackWindowHeight = 204;
inline constexpr int kBoxWindowWidth = 200;
inline constexpr int kBoxWindowHeight = 140;
inline constexpr int kAmountWindowWidth = 160;
inline constexpr int kAmountWindowHeight = 64;

void AddContainerArt(IdxMulPair& gumps);

} // namespace datakit
